// The smart guides and the grid at the speed a drag and a redraw need them, each against
// a floor measured in the same run:
//
// - one guideDragOfRect against 200 unselected elements of the standard comic (its first
//   pages' top-level elements), over a cycle of 16 drag steps that snap to the page, to
//   elements, by spacing or not at all, against the floor: sorting the same 200 centres
//   by distance and reading each extent once; goal within 3x;
// - the grid of a US comic-book page (477 x 733.5 points, 72 in 4 steps) drawn at zoom 1
//   and 4, against stroking the same lines as ready-made paths with the same widths,
//   colours and dashes; goal within 1.3x.
//
//   taskset -c 6 nice bench_snap [--rounds=N] [--huge-pages=no]

#include <bench/support/BenchmarkComparison.h>
#include <bench/support/StandardComic/StandardComic.h>

#include <ZVDodudKit/Subsystems/Tools/HVSmartGridSnapper.h>
#include <ZVDodudKit/Subsystems/Tools/HVSmartGridSnapperDelegate.h>
#include <ZVDodudKit/Subsystems/Tools/HVSmartGuideLiner.h>
#include <ZVDodudKit/Subsystems/Tools/HVSmartGuideLinerDataSource.h>
#include <ZVDodudKit/Subsystems/Tools/HVSmartGuideLinerDelegate.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Formats/PageFormat.h>
#include <ZVDodudKit/Model/Formats/ViewSettings.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/ZVDodudModelInitialize.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <Platform/Graphics/BitmapContext.h>
#include <Platform/Graphics/Color.h>
#include <Platform/Graphics/GraphicsContext.h>

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using platform::Point;
using platform::Rect;

// Answers the liner and the snapper from fixed fields, which keeps the view's share of the time
// small. The grid fixture sets the page and leaves the elements empty.
class BenchView : public platform::Object,
                  public HVSmartGuideLinerDataSource,
                  public HVSmartGuideLinerDelegate,
                  public HVSmartGridSnapperDelegate {
public:
    std::shared_ptr<Page> page;
    Element::ElementList elements;
    // Counts the dirty rectangles where a real view would redraw, so a notification costs the
    // timed drag no more than an increment.
    std::size_t dirtied = 0;

    std::shared_ptr<Page> pageForSmartGuideLiner(HVSmartGuideLiner&) override { return page; }
    Element::ElementList unselectedElementsForSmartGuideLiner(HVSmartGuideLiner&) override { return elements; }
    void smartGuideLinerDidDirtyRect(HVSmartGuideLiner&, Rect) override { ++dirtied; }
    std::shared_ptr<Page> pageForSmartGridSnapper(HVSmartGridSnapper&) override { return page; }
    bool smartGridSnapperShouldCenterGridOnPage(HVSmartGridSnapper&) override { return false; }
};

// Holds the liner, its 200 elements and the drag steps for the two guide benchmarks.
struct GuideFixture {
    GuideFixture()
    {
        tfbench::StandardComicOptions options;
        options.pageCount = 12;
        comic = tfbench::makeStandardComic(options);
        view = std::make_shared<BenchView>();
        view->page = comic->pages().front();
        // Takes elements in page order until there are 200; the loops run on over the later pages
        // but add nothing. A comic with fewer elements would give a shorter list.
        for (const auto& page : comic->pages())
            for (const auto& element : page->elements())
                if (view->elements.size() < 200)
                    view->elements.push_back(element);
        liner = std::make_shared<HVSmartGuideLiner>();
        liner->initWithViewSettings(comic->viewSettings());
        liner->setDataSource(view);
        liner->setDelegate(view);
        // A selection of one balloon's size, dragged about the middle of the page.
        for (int i = 0; i < 16; ++i)
            steps.push_back({Rect(150 + 23 * i, 200 + 31 * i, 90, 60), Point((i % 5) - 2.0, (i % 7) - 3.0)});
    }
    static GuideFixture& shared()
    {
        static GuideFixture fixture;
        return fixture;
    }

    std::shared_ptr<Dodud> comic;
    std::shared_ptr<BenchView> view;
    std::shared_ptr<HVSmartGuideLiner> liner;
    // Each pair is a rectangle and the offset it is dragged by. For i = 9 that is (357, 479) at 90
    // x 60 with an offset of (2, -1); offsets run from -2 to 2 across and from -3 to 3 down, zero
    // included.
    std::vector<std::pair<Rect, Point>> steps;
};

// One iteration is one drag step, taken in turn from the 16, so the reported time is an average
// over the cycle.
void GuideDrag(benchmark::State& state)
{
    GuideFixture& f = GuideFixture::shared();
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& [rect, delta] = f.steps[i++ % f.steps.size()];
        benchmark::DoNotOptimize(f.liner->guideDragOfRect(rect, delta));
    }
}

// The floor walks the same steps in the same order, one per iteration, and ranks the elements
// around the rectangle's centre without looking for alignments.
void SortAndReadExtents(benchmark::State& state)
{
    GuideFixture& f = GuideFixture::shared();
    std::size_t i = 0;
    for (auto _ : state) {
        const Rect rect = f.steps[i++ % f.steps.size()].first;
        const Element::ElementList elements = f.view->unselectedElementsForSmartGuideLiner(*f.liner);
        const Point centre = ZVCenterOfRect(rect);
        std::vector<std::pair<double, const Element*>> keyed;
        keyed.reserve(elements.size());
        for (const auto& element : elements)
            keyed.emplace_back(ZVDistanceBetweenPoints(centre, element->center()), element.get());
        // Compares distances alone; the pair's own ordering would go on to compare pointers on a
        // tie.
        std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        // The sum gives the extents a use, so the compiler cannot drop the reads.
        double sum = 0;
        for (const auto& [distance, element] : keyed)
            sum += element->extent().minY();
        benchmark::DoNotOptimize(sum);
    }
}

// Holds the grid in two forms: the snapper that draws it, and the snapper's own lines as paths
// ready to stroke.
struct GridFixture {
    GridFixture()
    {
        // Without a format of this name the comic is made with the default one, and the bitmaps
        // follow whatever size the page then has.
        const auto format = PageFormat::pageFormatWithName(QStringLiteral("US Comic Book"));
        comic = format ? Dodud::newDodudWithPageFormat(*format) : Dodud::newDodud();
        page = comic->newPage();
        comic->addPage(page);
        comic->viewSettings()->setShowGrid(true);
        view = std::make_shared<BenchView>();
        view->page = page;
        snapper = std::make_shared<HVSmartGridSnapper>();
        snapper->initWithViewSettings(comic->viewSettings());
        snapper->setDelegate(view);
        minor = snapper->_minorGridPathForPage(page);
        major = snapper->_majorGridPathForPage(page);
        // Copied because the dash belongs to the path, and the undashed originals are still needed
        // for the white lines beneath. The patterns set below are 1 on, 1 off for minor lines and
        // 3 on, 1 off for major ones.
        minorDashed = std::static_pointer_cast<ZVBezierPath>(minor->copy());
        majorDashed = std::static_pointer_cast<ZVBezierPath>(major->copy());
        const double one[] = {1, 1}, three[] = {3, 1};
        minorDashed->setLineDash(one, 2, 0);
        majorDashed->setLineDash(three, 2, 0);
    }
    static GridFixture& shared()
    {
        static GridFixture fixture;
        return fixture;
    }

    std::shared_ptr<Dodud> comic;
    std::shared_ptr<Page> page;
    std::shared_ptr<BenchView> view;
    std::shared_ptr<HVSmartGridSnapper> snapper;
    std::shared_ptr<ZVBezierPath> minor, major, minorDashed, majorDashed;
};

// Truncates and adds one, so that a fractional edge still fits: 477 x 733.5 points give 478 x 734
// pixels at zoom 1 and 1909 x 2935 at zoom 4.
std::unique_ptr<platform::BitmapContext> pageBitmap(const Page& page, int zoom)
{
    return platform::BitmapContext::create(int(page.size().width * zoom) + 1, int(page.size().height * zoom) + 1, zoom, true);
}

void DrawGrid(benchmark::State& state)
{
    GridFixture& f = GridFixture::shared();
    const int zoom = int(state.range(0));
    // The settings are shared by the runs at both zooms, so each run sets its own level before
    // drawing.
    f.comic->viewSettings()->setZoomLevel(float(zoom));
    const auto bitmap = pageBitmap(*f.page, zoom);
    // Makes the bitmap the current context. Declared after the bitmap, the scope ends before the
    // bitmap is freed.
    platform::GraphicsContext::CurrentScope scope(bitmap.get());
    for (auto _ : state)
        f.snapper->drawGridOnPage(f.page);
}

void StrokeReadyPaths(benchmark::State& state)
{
    GridFixture& f = GridFixture::shared();
    const int zoom = int(state.range(0));
    const auto bitmap = pageBitmap(*f.page, zoom);
    platform::GraphicsContext::CurrentScope scope(bitmap.get());
    // Widths in points shrink as the zoom grows: 0.25 and 0.5 at zoom 1, 0.0625 and 0.125 at zoom
    // 4.
    const double w = 0.25 / zoom;
    const auto white = *platform::Color::whiteColor().rgbaColor();
    const auto light = *platform::Color::lightGrayColor().rgbaColor();
    const auto dark = *platform::Color::darkGrayColor().rgbaColor();
    for (auto _ : state) {
        bitmap->saveGState();
        // Minor lines go first, so major ones lie on top. Each set is stroked solid in white and
        // then dashed in its colour, which leaves white in the gaps.
        for (const auto& [solid, dashed, width, color] :
             {std::tuple{f.minor.get(), f.minorDashed.get(), w, light}, std::tuple{f.major.get(), f.majorDashed.get(), 2 * w, dark}}) {
            solid->setLineWidth(width);
            dashed->setLineWidth(width);
            bitmap->setStrokeColor(white);
            solid->stroke();
            bitmap->setStrokeColor(color);
            dashed->stroke();
        }
        bitmap->restoreGState();
    }
}

}  // namespace

BENCHMARK(GuideDrag)->Unit(benchmark::kMicrosecond);
BENCHMARK(SortAndReadExtents)->Unit(benchmark::kMicrosecond);
// The argument becomes part of the benchmark's name, as in DrawGrid/4, and main refers to it in
// that form.
BENCHMARK(DrawGrid)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(StrokeReadyPaths)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    tfbench::useStandardComicEnvironment();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ZVDodudModelInitialize();
    // Both fixtures are built here so that the first iteration of a benchmark does not pay for
    // them.
    GuideFixture::shared();
    GridFixture::shared();
    using C = benchsupport::Comparison;
    return benchsupport::runComparisons(argc, argv,
                                        {C{"guide drag, 200 elements / sort and read extents", {"GuideDrag"}, {"SortAndReadExtents"}},
                                         C{"grid at zoom 1 / ready-made paths stroked", {"DrawGrid/1"}, {"StrokeReadyPaths/1"}},
                                         C{"grid at zoom 4 / ready-made paths stroked", {"DrawGrid/4"}, {"StrokeReadyPaths/4"}}},
                                        {.alsoUnderHugePages = false, .rounds = 5, .warmupSeconds = 0.3});
}
