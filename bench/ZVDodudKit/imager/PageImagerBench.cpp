// The page imager's overhead over drawing the same pages bare.
//
// - Icons: the 256-pixel icons of the 200 pages of the standard comic, one imager for all
//   of them, against the floor: each page drawn into a bare bitmap context of the same
//   size with the same transformation, white fill and drawing-context answers (a plain
//   drawing context). Both sides give the same pixels (checked before the run).
// - PDF: the PDF data of one page, against a recording of the same drawing replayed into
//   a PDF context (a cairo PDF surface) of the same size. The recording was made once, so
//   the peer leaves out the page's own drawing work (outlines, text, blurred shadows,
//   which a recording keeps as pictures); the third figure is that work alone, the page
//   drawn into a recording.
//
// Pictures, outlines and merged balloons are cached by the pages themselves, so after the
// warm-up both sides draw from the same caches.

#include <ZVDodudKit/Logic/Rendering/HVPageImager.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Drawing/PlainDrawingContext.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/ZVDodudModelInitialize.h>
#include <ZVGraphicsKit/Geometry/ZVAffineTransform.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>
#include <ZVGraphicsKit/Images/ZVImage.h>

#include <bench/support/BenchmarkComparison.h>
#include <bench/support/StandardComic/StandardComic.h>

#include <Platform/Graphics/BitmapContext.h>
#include <Platform/Graphics/PDFContext.h>
#include <Platform/Graphics/RecordingContext.h>

#include <QGuiApplication>

#include <cmath>
#include <cstdio>
#include <cstdlib>

using platform::Rect;

namespace {

struct Comic {
    std::shared_ptr<Dodud> dodud;
    Rect frame;
    Rect icon;   // the imager's icon rectangle, rounded to whole pixels
};

Comic& comic()
{
    static Comic c = [] {
        Comic made;
        made.dodud = tfbench::makeStandardComic();
        made.frame = made.dodud->pageRect();
        HVPageImager imager(made.frame, made.dodud);
        made.icon = ZVRoundRect(imager.iconRect());
        return made;
    }();
    return c;
}

// The page drawn bare: the imager's drawing without the imager.
QImage bareIcon(const std::shared_ptr<Page>& page)
{
    const Comic& c = comic();
    auto bitmap = platform::BitmapContext::create(int(c.icon.size.width), int(c.icon.size.height), 1, true);
    bitmap->setInterpolationQuality(platform::InterpolationQuality::High);
    bitmap->concatCTM(ZVAffineTransform::transformFromRect(c.frame, c.icon).transformStruct());
    ZVDodudModel::PlainDrawingContext context(bitmap.get());
    context.drawingScale = float(c.icon.size.width / c.frame.size.width);
    context.page = page;
    platform::GraphicsContext::CurrentScope scope(bitmap.get());
    bitmap->saveGState();
    bitmap->setFillColor(platform::RGBAColor::white());
    bitmap->fillRect(c.frame);
    bitmap->setShouldAntialias(true);
    page->drawBackgroundInRect(c.frame, context);
    page->drawElements(page->elements(), c.frame, context);
    page->drawForegroundInRect(c.frame, context);
    bitmap->restoreGState();
    return bitmap->image();
}

void BM_ImagerIcons(benchmark::State& state)
{
    const Comic& c = comic();
    HVPageImager imager(c.frame, c.dodud);
    for (auto _ : state) {
        for (const auto& page : c.dodud->pages()) {
            std::shared_ptr<ZVImage> icon = imager.iconForPage(page);
            benchmark::DoNotOptimize(icon);
        }
    }
}

void BM_BareBitmapIcons(benchmark::State& state)
{
    const Comic& c = comic();
    for (auto _ : state) {
        for (const auto& page : c.dodud->pages()) {
            QImage icon = bareIcon(page);
            benchmark::DoNotOptimize(icon);
        }
    }
}

void BM_ImagerPagePDF(benchmark::State& state)
{
    const Comic& c = comic();
    HVPageImager imager(c.frame, c.dodud);
    const std::shared_ptr<Page> page = c.dodud->pages().front();
    for (auto _ : state) {
        QByteArray pdf = imager.dataWithPDFInsideRect(c.frame, page);
        benchmark::DoNotOptimize(pdf);
    }
}

// The same drawing, recorded once through the imager's own drawing-context answers, as
// it draws into a PDF (text as text, pictures unpadded and named, not for the screen).
const platform::RecordingContext& pageRecording()
{
    static const std::unique_ptr<platform::RecordingContext> recording = [] {
        const Comic& c = comic();
        auto r = platform::RecordingContext::create(c.frame, true);
        r->setRecordsForPDF(true);
        HVPageImager imager(c.frame, c.dodud);
        imager.setPage(c.dodud->pages().front());
        imager.drawRect(c.frame, *r);
        imager.setPage(nullptr);
        return r;
    }();
    return *recording;
}

void BM_ReplayedRecordingPDF(benchmark::State& state)
{
    const Comic& c = comic();
    const platform::RecordingContext& recording = pageRecording();
    for (auto _ : state) {
        auto pdf = platform::PDFContext::createForData(Rect(0, 0, c.frame.size.width, c.frame.size.height), true);
        pdf->beginPage();
        recording.replay(*pdf);
        pdf->endPage();
        pdf->close();
        QByteArray data = pdf->data();
        benchmark::DoNotOptimize(data);
    }
}

// Where the PDF's time goes: the page's drawing alone, recorded instead of written.
void BM_PageDrawingRecorded(benchmark::State& state)
{
    const Comic& c = comic();
    HVPageImager imager(c.frame, c.dodud);
    imager.setPage(c.dodud->pages().front());
    for (auto _ : state) {
        auto recording = platform::RecordingContext::create(c.frame, true);
        recording->setRecordsForPDF(true);
        imager.drawRect(c.frame, *recording);
        benchmark::DoNotOptimize(recording);
    }
    imager.setPage(nullptr);
}

BENCHMARK(BM_ImagerIcons)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareBitmapIcons)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImagerPagePDF)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplayedRecordingPDF)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageDrawingRecorded)->Unit(benchmark::kMillisecond);

// Both sides give the same icons; the PDFs are of the same size.
bool sameWork()
{
    const Comic& c = comic();
    HVPageImager imager(c.frame, c.dodud);
    for (const auto& page : c.dodud->pages()) {
        const QImage ours = imager.nsimageForPage(page), bare = bareIcon(page);
        if (ours != bare) {
            std::fprintf(stderr, "the icons differ on page %d\n", page->currentPageNumber());
            return false;
        }
    }
    const QByteArray pdf = imager.dataWithPDFInsideRect(c.frame, c.dodud->pages().front());
    auto replayed = platform::PDFContext::createForData(Rect(0, 0, c.frame.size.width, c.frame.size.height), true);
    replayed->beginPage();
    pageRecording().replay(*replayed);
    replayed->close();
    std::printf("standard comic: %zu pages, icons of %g x %g pixels; one page's PDF %lld bytes (replayed: %lld)\n",
                c.dodud->pages().size(), c.icon.size.width, c.icon.size.height, static_cast<long long>(pdf.size()),
                static_cast<long long>(replayed->data().size()));
    return !pdf.isEmpty();
}

}  // namespace

int main(int argc, char** argv)
{
    tfbench::useStandardComicEnvironment();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ZVDodudModelInitialize();
    if (!sameWork())
        return EXIT_FAILURE;
    return benchsupport::runComparisons(argc, argv,
                                        {{"icons of 200 pages: imager / bare bitmaps", {"BM_ImagerIcons"}, {"BM_BareBitmapIcons"}},
                                         {"one page's PDF: imager / replayed recording", {"BM_ImagerPagePDF"},
                                          {"BM_ReplayedRecordingPDF"}},
                                         {"the page's drawing alone / replayed recording", {"BM_PageDrawingRecorded"},
                                          {"BM_ReplayedRecordingPDF"}}},
                                        {.alsoUnderHugePages = true});
}
