#include <tests/support/Pixels.h>
#include <tests/support/ToolRun.h>
#include <tests/support/Files.h>
#include <tests/support/LogCapture.h>

#include <Platform/Graphics/GraphicsError.h>
#include <Platform/Graphics/ImageSource.h>
#include <Platform/Graphics/PDFContext.h>
#include <Platform/Graphics/PDFDocument.h>
#include <Platform/Graphics/RecordingContext.h>
#include <Platform/Graphics/ShadowBlurCache.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace platform;
using namespace tftest;

namespace {

// The rows pdfimages lists below its two header lines.
int rasterImageCount(const QString& pdf)
{
    QByteArray out;
    EXPECT_TRUE(ranSuccessfully(runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}), &out));
    const QList<QByteArray> lines = out.trimmed().split('\n');
    return std::max(0, int(lines.size()) - 2);
}

// The object numbers of the images pdfimages lists, one for each draw, in page order.
std::vector<int> imageObjects(const QString& pdf)
{
    QByteArray out;
    EXPECT_TRUE(ranSuccessfully(runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}), &out));
    std::vector<int> objects;
    const QList<QByteArray> lines = out.trimmed().split('\n');
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QList<QByteArray> columns = lines[i].simplified().split(' ');
        if (columns.size() > 10 && columns[2] == "image")
            objects.push_back(columns[10].toInt());
    }
    return objects;
}

QString pageSize(const QString& pdf, int page)
{
    QByteArray out;
    EXPECT_TRUE(ranSuccessfully(runTool(QStringLiteral("pdfinfo"),
                        {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page), pdf}), &out));
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Page +%1 size: +([0-9.]+ x [0-9.]+) pts").arg(page)).match(QString::fromUtf8(out));
    return m.hasMatch() ? m.captured(1) : QString::fromUtf8(out);
}

void expectValidPDF(const QString& pdf)
{
    EXPECT_TRUE(ranSuccessfully(runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf})));
}

// Renders page 1 of a PDF document into a fresh bitmap of its display size.
std::unique_ptr<BitmapContext> render(const PDFDocument& document, int page = 0)
{
    const Size size = document.displaySize(page);
    auto bitmap = makeBitmap(int(size.width), int(size.height));
    bitmap->drawPDFPage(document, page, Rect(0, 0, size.width, size.height));
    return bitmap;
}

// Both documents have `pages` pages, and each page renders to the same pixels in both.
void expectSamePages(const PDFDocument& a, const PDFDocument& b, int pages)
{
    ASSERT_EQ(a.pageCount(), pages);
    ASSERT_EQ(b.pageCount(), pages);
    for (int page = 0; page < pages; ++page) {
        SCOPED_TRACE(page);
        EXPECT_EQ(render(a, page)->image(), render(b, page)->image());
    }
}

}  // namespace

TEST(PDFContext, LayersBlendModesAndGradientsStayVector)
{
    auto pdf = PDFContext::createForData(Rect(0, 0, 200, 100));
    ASSERT_TRUE(pdf);
    pdf->beginPage();
    pdf->saveGState();
    pdf->clipToRect(Rect(0, 0, 200, 50));
    pdf->drawGradient(Gradient::axial({0, 0}, {200, 0}, {{0, {1, 1, 0, 1}}, {1, {0, 1, 1, 1}}}));
    pdf->restoreGState();
    pdf->setAlpha(0.5);
    pdf->beginTransparencyLayer();
    pdf->setFillColor({0, 0, 1, 1});
    pdf->fillRect(Rect(10, 60, 50, 30));
    pdf->fillRect(Rect(40, 60, 50, 30));
    pdf->endTransparencyLayer();
    pdf->setAlpha(1);
    pdf->setBlendMode(BlendMode::Multiply);
    pdf->setFillColor({0.5, 0.5, 0.5, 1});
    pdf->fillRect(Rect(150, 0, 50, 100));   // over the gradient's right end and over nothing
    pdf->setLineDash(0, {4, 2});
    pdf->strokeRect(Rect(100, 60, 30, 30));
    pdf->endPage();
    ASSERT_TRUE(pdf->close());
    const QByteArray data = pdf->data();
    ASSERT_TRUE(data.startsWith("%PDF-"));
    EXPECT_TRUE(data.contains("/Multiply"));
    EXPECT_TRUE(data.contains("/Transparency"));

    const QString path = writeTemporaryFile(QStringLiteral("vector.pdf"), data);
    expectValidPDF(path);
    EXPECT_EQ(pageSize(path, 1), QStringLiteral("200 x 100"));
    EXPECT_EQ(rasterImageCount(path), 0);

    // Read back: the layer did not darken its overlap, the multiply darkened the gradient.
    auto document = PDFDocument::createWithData(data);
    ASSERT_TRUE(document);
    auto bitmap = render(*document);
    EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 20, 25), premultiplied(0, 0, 1, 0.5), 3));
    EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 50, 25), premultiplied(0, 0, 1, 0.5), 3));
    // Gradient at x = 195.5: (1 − t, 1, t) with t = 195.5 / 200, times 0.5.
    const double t = 195.5 / 200;
    EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 195, 80), premultiplied((1 - t) * 0.5, 0.5, t * 0.5), 3));
    EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 170, 20), premultiplied(0.5, 0.5, 0.5), 3));   // over nothing
}

TEST(PDFContext, PagesHaveTheirOwnSizesAndOrigins)
{
    LogCapture log;
    auto pdf = PDFContext::createForData(Rect(0, 0, 200, 100));
    ASSERT_TRUE(pdf);
    pdf->setFillColor({0, 0, 1, 1});
    pdf->fillRect(Rect(0, 0, 200, 100));   // no page yet: ignored
    pdf->beginPage();
    EXPECT_EQ(pdf->fillColor(), RGBAColor::black());   // each page starts with a fresh state
    pdf->setFillColor({0, 0, 1, 1});
    pdf->fillRect(Rect(0, 0, 10, 10));
    pdf->beginPage(Rect(50, 50, 300, 400));   // ends the first page
    pdf->setFillColor({1, 0, 0, 1});
    pdf->fillRect(Rect(50, 50, 10, 10));      // the media box's corner
    pdf->beginTransparencyLayer();            // left open: ends with the page
    pdf->fillRect(Rect(340, 440, 10, 10));
    pdf->endPage();
    pdf->fillRect(Rect(0, 0, 400, 400));      // between pages: ignored
    ASSERT_TRUE(pdf->close());
    EXPECT_EQ(pdf->pageCount(), 2);
    EXPECT_FALSE(log.lines().isEmpty());

    const QString path = writeTemporaryFile(QStringLiteral("pages.pdf"), pdf->data());
    expectValidPDF(path);
    EXPECT_EQ(pageSize(path, 1), QStringLiteral("200 x 100"));
    EXPECT_EQ(pageSize(path, 2), QStringLiteral("300 x 400"));

    auto document = PDFDocument::createWithData(pdf->data());
    ASSERT_TRUE(document);
    EXPECT_EQ(document->pageCount(), 2);
    auto first = render(*document, 0);
    EXPECT_TRUE(pixelNear(pixelAt(*first, 5, 95), kBlue));
    EXPECT_TRUE(pixelNear(pixelAt(*first, 100, 50), kClear));
    auto second = render(*document, 1);
    EXPECT_TRUE(pixelNear(pixelAt(*second, 5, 395), kRed));
    EXPECT_TRUE(pixelNear(pixelAt(*second, 295, 5), kRed));
    EXPECT_TRUE(pixelNear(pixelAt(*second, 150, 200), kClear));
}

TEST(PDFContext, FlippedPagesRunDownFromTheTop)
{
    auto pdf = PDFContext::createForData(Rect(0, 0, 100, 100), true);
    ASSERT_TRUE(pdf);
    pdf->beginPage();
    EXPECT_TRUE(pdf->isFlipped());
    pdf->setFillColor({1, 0, 0, 1});
    pdf->fillRect(Rect(0, 0, 10, 10));
    ASSERT_TRUE(pdf->close());
    auto document = PDFDocument::createWithData(pdf->data());
    ASSERT_TRUE(document);
    auto bitmap = render(*document);
    EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 5, 5), kRed));
    EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 5, 95), kClear));
}

TEST(PDFContext, FileIsReplacedOnlyWhenTheDocumentIsComplete)
{
    const QString path = writeTemporaryFile(QStringLiteral("kept.pdf"), "earlier");
    {
        auto pdf = PDFContext::createForFile(path, Rect(0, 0, 50, 50));
        ASSERT_TRUE(pdf);
        pdf->beginPage();
        pdf->fillRect(Rect(0, 0, 5, 5));
        QFile earlier(path);
        ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
        EXPECT_EQ(earlier.readAll(), QByteArray("earlier"));
    }   // closed by the destructor
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().startsWith("%PDF-"));
    expectValidPDF(path);

    Error error;
    EXPECT_FALSE(PDFContext::createForFile(temporaryPath(QStringLiteral("missing/folder/x.pdf")), Rect(0, 0, 50, 50),
                                           false, &error));
    EXPECT_EQ(error.code(), GraphicsErrorCannotWrite);
    for (const Rect& box : {Rect(0, 0, 0, 10), Rect(0, 0, NAN, 10), Rect::null(), Rect(0, 0, 1e9, 10)}) {
        Error boxError;
        EXPECT_FALSE(PDFContext::createForData(box, false, &boxError));
        EXPECT_EQ(boxError.code(), GraphicsErrorInvalidSize);
    }
}

TEST(PDFContext, PicturesDrawnAgainShareOneImageUntilTheyChange)
{
    // A photo-like picture: every pixel differs from its neighbours.
    QImage photo(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(x * 4, y * 5, (x * y) % 256));

    // Draws the page plan into a PDF; `fresh` gives every draw a picture of its own, as
    // the documents were before pictures were shared.
    auto write = [&](bool fresh, const QString& name) {
        auto pdf = PDFContext::createForData(Rect(0, 0, 64, 48));
        auto draw = [&](const QImage& picture) {
            pdf->beginPage();
            pdf->setInterpolationQuality(InterpolationQuality::None);
            pdf->drawImage(Rect(0, 0, 64, 48), fresh ? picture.copy() : picture);
            pdf->endPage();
        };
        QImage picture = photo;
        draw(picture);
        draw(picture);
        pdf->beginPage();   // a part of it, and the whole picture twice
        pdf->setInterpolationQuality(InterpolationQuality::None);
        pdf->drawImage(Rect(0, 0, 32, 24), fresh ? picture.copy() : picture, Rect(0, 0, 32, 24));
        pdf->drawImage(Rect(32, 24, 32, 24), fresh ? picture.copy() : picture);
        pdf->drawImage(Rect(32, 0, 32, 24), fresh ? picture.copy() : picture);
        pdf->endPage();
        picture.setPixel(0, 0, qRgb(0, 0, 255));   // changed in place: a different picture
        draw(picture);
        draw(photo);   // the unchanged original again
        EXPECT_TRUE(pdf->close());
        const QString path = writeTemporaryFile(name, pdf->data());
        expectValidPDF(path);
        return path;
    };
    const QString shared = write(false, QStringLiteral("shared.pdf"));
    const QString separate = write(true, QStringLiteral("separate.pdf"));

    const std::vector<int> objects = imageObjects(shared);
    ASSERT_EQ(objects.size(), 7u) << testing::PrintToString(objects);   // the draws, in page order
    EXPECT_EQ(objects[0], objects[1]);
    EXPECT_EQ(objects[0], objects[3]);   // page 3's first whole picture and the untouched original on page 5
    EXPECT_EQ(objects[0], objects[6]);
    EXPECT_NE(objects[2], objects[0]);   // the part is an image of its own
    // Drawn twice on one page, still one image (the second draw goes through a group of
    // its own, so that the page lists the image once).
    EXPECT_EQ(objects[4], objects[0]);
    EXPECT_NE(objects[5], objects[0]);   // the changed picture
    EXPECT_EQ(std::set<int>(objects.begin(), objects.end()).size(), 3u);
    const std::vector<int> separateObjects = imageObjects(separate);
    EXPECT_EQ(std::set<int>(separateObjects.begin(), separateObjects.end()).size(), 7u);
    EXPECT_LT(QFileInfo(shared).size(), QFileInfo(separate).size());

    // Shared or not, the pages look the same, the changed pixel included.
    auto sharedDocument = PDFDocument::createWithFile(shared);
    auto separateDocument = PDFDocument::createWithFile(separate);
    ASSERT_TRUE(sharedDocument && separateDocument);
    ASSERT_NO_FATAL_FAILURE(expectSamePages(*sharedDocument, *separateDocument, 5));
    EXPECT_TRUE(pixelNear(pixelAt(*render(*sharedDocument, 3), 0, 0), kBlue));
    EXPECT_FALSE(pixelNear(pixelAt(*render(*sharedDocument, 4), 0, 0), kBlue));

    // Decoded afresh for every page (as after a picture cache is emptied), from memory
    // or from the file: one image, unless the decoded pixels were changed.
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && photo.save(&buffer, "PNG"));
    const QString file = writeTemporaryFile(QStringLiteral("photo.png"), png);
    auto fromData = ImageSource::createWithData(png);
    auto fromFile = ImageSource::createWithFile(file);
    ASSERT_TRUE(fromData && fromFile);
    QImage changed = fromData->createImage();
    changed.setPixel(0, 0, qRgb(0, 0, 255));
    auto decoded = PDFContext::createForData(Rect(0, 0, 64, 48));
    for (const QImage& picture : {fromData->createImage(), fromData->createImage(), fromFile->createImage(), changed}) {
        decoded->beginPage();
        decoded->drawImage(Rect(0, 0, 64, 48), picture);
        decoded->endPage();
    }
    ASSERT_TRUE(decoded->close());
    const QString decodedPath = writeTemporaryFile(QStringLiteral("decoded.pdf"), decoded->data());
    expectValidPDF(decodedPath);
    const std::vector<int> decodedObjects = imageObjects(decodedPath);
    ASSERT_EQ(decodedObjects.size(), 4u) << testing::PrintToString(decodedObjects);
    EXPECT_EQ(decodedObjects[0], decodedObjects[1]);
    EXPECT_EQ(decodedObjects[0], decodedObjects[2]);
    EXPECT_NE(decodedObjects[3], decodedObjects[0]);
    auto decodedDocument = PDFDocument::createWithFile(decodedPath);
    ASSERT_TRUE(decodedDocument);
    EXPECT_TRUE(pixelNear(pixelAt(*render(*decodedDocument, 3), 0, 0), kBlue));
    EXPECT_FALSE(pixelNear(pixelAt(*render(*decodedDocument, 2), 0, 0), kBlue));
}

TEST(PDFContext, ShadowsCastAgainShareOneMaskImage)
{
    // Draws the page plan; with the blur cache off no mask is kept, so every shadow is
    // an image of its own, as before masks were shared.
    auto write = [](bool kept, const QString& name) {
        ShadowBlurCache& cache = ShadowBlurCache::forThisThread();
        const std::size_t capacity = cache.capacityBytes();
        cache.clear();
        cache.setCapacityBytes(kept ? ShadowBlurCache::DefaultCapacityBytes : 0);
        auto pdf = PDFContext::createForData(Rect(0, 0, 120, 80));
        auto balloon = [&](double x, double y, double width) {
            pdf->saveGState();
            pdf->setShadow(Shadow(Size(3, -3), 4, {0, 0, 0.5, 0.6}));
            pdf->setFillColor({1, 0.9, 0.2, 1});
            pdf->fillPath(Path::ellipse(Rect(x, y, width, 24)));
            pdf->restoreGState();
        };
        // Page by page: a balloon and a wider one; the same two again; the first one
        // moved and cast twice on one page, then beside the changed one.
        const std::vector<std::vector<std::pair<double, double>>> pages = {
            {{10, 40}, {60, 10}}, {{10, 40}, {60, 10}}, {{30, 20}, {10, 40}, {10, 40}}};
        for (const auto& page : pages) {
            pdf->beginPage();
            for (std::size_t i = 0; i < page.size(); ++i)
                balloon(page[i].first, page[i].second, i == 1 && page.size() == 2 ? 50 : 30);
            pdf->endPage();
        }
        EXPECT_TRUE(pdf->close());
        cache.clear();
        cache.setCapacityBytes(capacity);
        const QString path = writeTemporaryFile(name, pdf->data());
        expectValidPDF(path);
        return path;
    };
    const QString shared = write(true, QStringLiteral("shadows-shared.pdf"));
    const QString separate = write(false, QStringLiteral("shadows-separate.pdf"));

    // Each shadow's mask is listed (with its soft mask); unique objects tell the sharing.
    auto unique = [](const std::vector<int>& objects) { return std::set<int>(objects.begin(), objects.end()).size(); };
    const std::vector<int> sharedObjects = imageObjects(shared);
    const std::vector<int> separateObjects = imageObjects(separate);
    ASSERT_EQ(sharedObjects.size(), separateObjects.size());
    EXPECT_EQ(unique(separateObjects), separateObjects.size());
    // The balloons cast again on later pages take the images of their first casts.
    EXPECT_LT(unique(sharedObjects), unique(separateObjects));
    EXPECT_LT(QFileInfo(shared).size(), QFileInfo(separate).size());

    // Shared or not, every page looks the same, wherever the balloon was moved.
    auto sharedDocument = PDFDocument::createWithFile(shared);
    auto separateDocument = PDFDocument::createWithFile(separate);
    ASSERT_TRUE(sharedDocument && separateDocument);
    ASSERT_NO_FATAL_FAILURE(expectSamePages(*sharedDocument, *separateDocument, 3));
}

TEST(PDFContext, EffectsWithoutAVectorFormStillMakeAValidDocument)
{
    LogCapture log;
    QImage mask(2, 2, QImage::Format_Alpha8);
    mask.fill(QColor(0, 0, 0, 128));
    auto pdf = PDFContext::createForData(Rect(0, 0, 100, 100));
    ASSERT_TRUE(pdf);
    pdf->beginPage();
    pdf->setShadow(Shadow({3, -3}, 4, {0, 0, 0, 0.5}));
    pdf->fillRect(Rect(10, 10, 30, 30));
    pdf->clearShadow();
    pdf->setBlendMode(BlendMode::PlusDarker);   // no PDF form: drawn as multiply
    pdf->fillRect(Rect(20, 20, 30, 30));
    pdf->setBlendMode(BlendMode::Normal);
    pdf->clipToMask(Rect(50, 50, 40, 40), mask);
    pdf->fillRect(Rect(0, 0, 100, 100));
    ASSERT_TRUE(pdf->close());
    const QString path = writeTemporaryFile(QStringLiteral("effects.pdf"), pdf->data());
    expectValidPDF(path);
    EXPECT_GE(rasterImageCount(path), 1);   // the blurred shadow
}

TEST(PDFDocument, PagesAreDrawnAsTheyShowRotationIncluded)
{
    // A 200 × 100 page, red on its left half; a copy turned a quarter clockwise by qpdf.
    auto pdf = PDFContext::createForData(Rect(0, 0, 200, 100));
    ASSERT_TRUE(pdf);
    pdf->beginPage();
    pdf->setFillColor({1, 0, 0, 1});
    pdf->fillRect(Rect(0, 0, 100, 100));
    ASSERT_TRUE(pdf->close());
    const QString plain = writeTemporaryFile(QStringLiteral("plain.pdf"), pdf->data());
    const QString turned = temporaryPath(QStringLiteral("turned.pdf"));
    ASSERT_TRUE(ranSuccessfully(runTool(QStringLiteral("qpdf"), {QStringLiteral("--rotate=+90:1"), plain, turned})));

    auto document = PDFDocument::createWithFile(turned);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->pageCount(), 1);
    EXPECT_EQ(document->cropBox(0), Rect(0, 0, 200, 100));
    EXPECT_EQ(document->displaySize(0), Size(100, 200));
    EXPECT_TRUE(document->cropBox(1).isNull());
    EXPECT_EQ(document->displaySize(-1), Size());
    auto bitmap = render(*document);
    EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 50, 50), kRed));      // the left half turned to the top
    EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 50, 150), kClear));

    // Stretched into another rect, at half alpha, and as vectors into a PDF.
    auto stretched = makeBitmap(40, 40);
    stretched->setAlpha(0.5);
    stretched->drawPDFPage(*document, 0, Rect(0, 0, 40, 40));
    EXPECT_TRUE(pixelNear(pixelAt(*stretched, 20, 10), premultiplied(1, 0, 0, 0.5)));
    EXPECT_TRUE(pixelNear(pixelAt(*stretched, 20, 30), kClear));
    auto out = PDFContext::createForData(Rect(0, 0, 100, 200));
    out->beginPage();
    out->setBlendMode(BlendMode::Multiply);
    out->drawPDFPage(*document, 0, Rect(0, 0, 100, 200));
    ASSERT_TRUE(out->close());
    const QString redrawn = writeTemporaryFile(QStringLiteral("redrawn.pdf"), out->data());
    expectValidPDF(redrawn);
    EXPECT_EQ(rasterImageCount(redrawn), 0);
}

TEST(PDFDocument, DataThatIsNotAPDFIsRefused)
{
    for (const QByteArray& data : {QByteArray(), QByteArray("%PDF-1.4 nothing"), QByteArray("\x89PNG\r\n")}) {
        Error error;
        EXPECT_FALSE(PDFDocument::createWithData(data, &error));
        EXPECT_EQ(error.domain(), GraphicsErrorDomain);
        EXPECT_EQ(error.code(), GraphicsErrorInvalidDocument);
    }
    Error error;
    EXPECT_FALSE(PDFDocument::createWithFile(temporaryPath(QStringLiteral("none.pdf")), &error));
    EXPECT_EQ(error.code(), GraphicsErrorInvalidDocument);
}

TEST(RecordingContext, ReplaysIntoAnyTargetInItsUserSpace)
{
    auto recording = RecordingContext::create(Rect(0, 0, 20, 20));
    ASSERT_TRUE(recording);
    recording->setFillColor({1, 0, 0, 1});
    recording->fillRect(Rect(0, 0, 10, 10));
    recording->setFillColor({0, 0, 1, 1});
    recording->fillRect(Rect(10, 10, 30, 30));   // beyond the bounds: only 10..20 kept
    struct Case {
        double scale;
        bool flipped;
    };
    for (const Case& c : {Case{1, false}, Case{2, false}, Case{1, true}}) {
        SCOPED_TRACE(testing::Message() << c.scale << " " << c.flipped);
        auto bitmap = makeBitmap(int(40 * c.scale), int(40 * c.scale), c.scale, c.flipped);
        recording->replay(*bitmap);
        // User (5, 5) and (15, 15), then (25, 25) which the bounds cut off.
        auto at = [&](double x, double y) {
            const Point p = bitmap->ctm().apply({x, y});
            return pixelAt(*bitmap, int(p.x), int(bitmap->pixelsHigh() - p.y));
        };
        EXPECT_TRUE(pixelNear(at(5, 5), kRed));
        EXPECT_TRUE(pixelNear(at(15, 15), kBlue));
        EXPECT_TRUE(pixelNear(at(25, 25), kClear));
    }

    // The target's state applies to the replay as a whole.
    auto moved = makeBitmap(40, 40);
    moved->translateCTM(20, 0);
    moved->setAlpha(0.5);
    recording->replay(*moved);
    EXPECT_TRUE(pixelNear(pixelAt(*moved, 25, 35), premultiplied(1, 0, 0, 0.5)));
    EXPECT_TRUE(pixelNear(pixelAt(*moved, 5, 35), kClear));

    auto pdf = PDFContext::createForData(Rect(0, 0, 40, 40));
    pdf->beginPage();
    recording->replay(*pdf);
    ASSERT_TRUE(pdf->close());
    const QString path = writeTemporaryFile(QStringLiteral("replayed.pdf"), pdf->data());
    expectValidPDF(path);
    EXPECT_EQ(rasterImageCount(path), 0);
}

TEST(RecordingContext, UnboundedRecordingsAndPicturesChangedAfterwards)
{
    auto recording = RecordingContext::createUnbounded();
    QImage picture(1, 1, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::red);
    recording->setInterpolationQuality(InterpolationQuality::None);
    recording->drawImage(Rect(-10, -10, 10, 10), picture);
    picture.fill(Qt::blue);   // the caller's picture changes; the recording keeps what it drew

    auto bitmap = makeBitmap(20, 20);
    bitmap->translateCTM(10, 10);
    recording->replay(*bitmap);
    EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 5, 15), kRed));
    EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 15, 5), kClear));
    {
        LogCapture log;
        recording->replay(*recording);   // into itself: refused
        EXPECT_EQ(log.lines().size(), 1);
    }
}

TEST(RecordingContext, RecordedForPDFWritesWhatDrawingIntoThePDFWrites)
{
    QImage photo(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(x * 6, y * 8, (x * y) % 256));

    // The same picture on two pages, drawn directly and through recordings of each page.
    auto write = [&](bool recorded, bool forPDF, const QString& name) {
        auto pdf = PDFContext::createForData(Rect(0, 0, 40, 30));
        for (int page = 0; page < 2; ++page) {
            pdf->beginPage();
            auto recording = RecordingContext::create(Rect(0, 0, 40, 30));
            recording->setRecordsForPDF(forPDF);
            GraphicsContext& target = recorded ? static_cast<GraphicsContext&>(*recording) : *pdf;
            target.setInterpolationQuality(InterpolationQuality::None);
            target.drawImage(Rect(0, 0, 40, 30), photo);
            if (recorded)
                recording->replay(*pdf);
            pdf->endPage();
        }
        EXPECT_TRUE(pdf->close());
        const QString path = writeTemporaryFile(name, pdf->data());
        expectValidPDF(path);
        return path;
    };
    const QString direct = write(false, false, QStringLiteral("direct.pdf"));
    const QString forPDF = write(true, true, QStringLiteral("recorded-for-pdf.pdf"));
    const QString forScreen = write(true, false, QStringLiteral("recorded-for-screen.pdf"));

    // Shared as the direct drawing shares it; a recording for the screen pads every draw
    // into an image of its own.
    const std::vector<int> directObjects = imageObjects(direct), forPDFObjects = imageObjects(forPDF);
    ASSERT_EQ(forPDFObjects.size(), 2u);
    EXPECT_EQ(forPDFObjects[0], forPDFObjects[1]);
    ASSERT_EQ(directObjects.size(), 2u);
    EXPECT_EQ(directObjects[0], directObjects[1]);
    const std::vector<int> forScreenObjects = imageObjects(forScreen);
    ASSERT_EQ(forScreenObjects.size(), 2u);
    EXPECT_NE(forScreenObjects[0], forScreenObjects[1]);

    auto directDocument = PDFDocument::createWithFile(direct);
    auto recordedDocument = PDFDocument::createWithFile(forPDF);
    ASSERT_TRUE(directDocument && recordedDocument);
    for (int page = 0; page < 2; ++page)
        EXPECT_EQ(render(*directDocument, page)->image(), render(*recordedDocument, page)->image());

    auto recording = RecordingContext::create(Rect(0, 0, 10, 10));
    EXPECT_TRUE(recording->isDrawingToScreen());
    EXPECT_FALSE(recording->keepsTextAsText());
    recording->setRecordsForPDF(true);
    EXPECT_FALSE(recording->isDrawingToScreen());
    EXPECT_TRUE(recording->keepsTextAsText());
}
