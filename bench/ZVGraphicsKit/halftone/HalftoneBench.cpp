// The halftone fill of a page of about a million dots (3200 x 3200 points at the
// smallest spacing, 5 points, with dots of 2 to 5 points), drawn into a bitmap of one
// pixel per point, beside cairo filling the same circles directly on a surface of the
// same size: one cairo_arc and cairo_fill per circle (the peer), and all circles in one
// path. Time ratios to the peer are printed at the end of the run, then the same under
// transparent huge pages (each run draws into a new page-sized bitmap). "Turned" runs
// rotate the page a quarter turn, which the coverage mask of the upright case does not
// take: they measure the dots drawn as vector paths.

#include <Platform/Graphics/BitmapContext.h>
#include <Platform/Graphics/GraphicsContext.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>
#include <ZVGraphicsKit/Colour/ZVHalftone.h>

#include <bench/support/BenchmarkComparison.h>
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <QGuiApplication>

#include <cmath>
#include <cstdio>
#include <vector>
#include <numbers>
#include <string>

using platform::Color;
using platform::Rect;

namespace {

constexpr int kSide = 3200;
constexpr double kSpacing = 5;

std::shared_ptr<ZVGradient> darkening()
{
    return ZVGradient::gradientWithStartingColor(Color::blackColor(), Color::colorWithCalibratedWhite(0.6, 1));
}

const ZVHalftone::DotScreen& pageDots()
{
    static const ZVHalftone::DotScreen screen = [] {
        ZVHalftone halftone(darkening(), kSpacing, true);
        return halftone.dotScreenForPath(*ZVBezierPath::bezierPathWithRect(Rect(0, 0, kSide, kSide)));
    }();
    return screen;
}

void record(benchmark::State& state)
{
    state.counters["dots"] = double(pageDots().dots.size());
}

void halftone(benchmark::State& state, const ZVGradient& paint, bool turned = false)
{
    auto bitmap = platform::BitmapContext::create(kSide, kSide);
    platform::GraphicsContext::CurrentScope scope(bitmap.get());
    if (turned) {   // a quarter turn about the middle: the same pixels, drawn as vector dots
        bitmap->translateCTM(kSide / 2.0, kSide / 2.0);
        bitmap->rotateCTMByDegrees(90);
        bitmap->translateCTM(-kSide / 2.0, -kSide / 2.0);
    }
    const auto outline = ZVBezierPath::bezierPathWithRect(Rect(0, 0, kSide, kSide));
    ZVHalftone fill(darkening(), kSpacing, true);
    for (auto _ : state) {
        fill.fillPath(*outline, paint);
        benchmark::ClobberMemory();
    }
    record(state);
}

void BM_HalftoneOpaqueColour(benchmark::State& state)
{
    halftone(state, *ZVGradient::gradientWithSingleColor(Color::blackColor()));
}

void BM_HalftoneOpaqueColourTurned(benchmark::State& state)
{
    halftone(state, *ZVGradient::gradientWithSingleColor(Color::blackColor()), true);
}

void BM_HalftoneGradientPaintTurned(benchmark::State& state)
{
    halftone(state,
             *ZVGradient::gradientWithStartingColor(Color::colorWithCalibratedRed(1, 0, 0, 1),
                                                    Color::colorWithCalibratedRed(0, 0, 1, 1)),
             true);
}

void BM_HalftoneGradientPaint(benchmark::State& state)
{
    halftone(state,
             *ZVGradient::gradientWithStartingColor(Color::colorWithCalibratedRed(1, 0, 0, 1),
                                                    Color::colorWithCalibratedRed(0, 0, 1, 1)));
}

void cairoCircles(benchmark::State& state, bool onePath)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSide, kSide);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0, 0, 0);
    const auto& dots = pageDots().dots;
    for (auto _ : state) {
        for (const ZVHalftone::Dot& dot : dots) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, dot.center.x, kSide - dot.center.y, dot.diameter / 2, 0, 2 * std::numbers::pi);
            if (!onePath)
                cairo_fill(cr);
        }
        if (onePath)
            cairo_fill(cr);
        cairo_surface_flush(surface);
        benchmark::ClobberMemory();
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    record(state);
}

void BM_CairoCirclePerFill(benchmark::State& state)
{
    cairoCircles(state, false);
}

void BM_CairoCirclesInOnePath(benchmark::State& state)
{
    cairoCircles(state, true);
}

// The dot screen alone: the gradient sampled and every dot's size, without drawing.
void BM_HalftoneDotScreen(benchmark::State& state)
{
    const auto outline = ZVBezierPath::bezierPathWithRect(Rect(0, 0, kSide, kSide));
    ZVHalftone fill(darkening(), kSpacing, true);
    for (auto _ : state)
        benchmark::DoNotOptimize(fill.dotScreenForPath(*outline));
    record(state);
}

BENCHMARK(BM_HalftoneDotScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HalftoneOpaqueColour)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HalftoneGradientPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HalftoneOpaqueColourTurned)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HalftoneGradientPaintTurned)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoCirclePerFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoCirclesInOnePath)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::printf("%zu dots; time ratios to cairo with one fill per circle:\n", pageDots().dots.size());
    std::vector<benchsupport::Comparison> comparisons;
    for (const char* name : {"BM_HalftoneDotScreen", "BM_HalftoneOpaqueColour", "BM_HalftoneGradientPaint",
                             "BM_HalftoneOpaqueColourTurned", "BM_HalftoneGradientPaintTurned", "BM_CairoCirclesInOnePath"})
        comparisons.push_back({std::string(name) + " / cairo", {name}, {"BM_CairoCirclePerFill"}});
    return benchsupport::runComparisons(argc, argv, comparisons, {.alsoUnderHugePages = true});
}
