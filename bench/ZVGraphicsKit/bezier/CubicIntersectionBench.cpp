// Cubic x cubic intersection of seeded random pairs: ours against lib2geom's Bezier
// clipping on the same pairs in the same run. Prints the time ratio (ours / lib2geom)
// after the table.

#include <ZVGraphicsKit/Bezier/ZVCubicBezierIntersection.h>

#include <2geom/bezier-curve.h>
#include <benchmark/benchmark.h>
#include <bench/support/BenchmarkComparison.h>

#include <cstdint>
#include <random>
#include <vector>

using namespace ZVGraphicsKit;

namespace {

// Holds each pair of curves twice, as the coordinate arrays our function takes and as the curve
// objects lib2geom takes, so neither timed loop pays for a conversion. Both forms must be filled
// from the same numbers.
struct Pair {
    double ax[4], ay[4], bx[4], by[4];
    Geom::CubicBezier a, b;
};

const std::vector<Pair>& pairs()
{
    // Built on the first call and kept for the whole process, so both benchmarks walk the same 256
    // pairs.
    static const std::vector<Pair> all = [] {
        std::mt19937 generator(20240611u);
        // Maps a 32-bit draw onto 0 to 100 with both ends included: 0 gives 0 and 4294967295 gives
        // 100.
        const auto coordinate = [&] { return double(generator()) / double(UINT32_MAX) * 100.0; };
        std::vector<Pair> result(256);
        for (Pair& p : result) {
            for (int i = 0; i < 4; ++i) {
                p.ax[i] = coordinate();
                p.ay[i] = coordinate();
            }
            for (int i = 0; i < 4; ++i) {
                p.bx[i] = coordinate();
                p.by[i] = coordinate();
            }
            p.a = Geom::CubicBezier(Geom::Point(p.ax[0], p.ay[0]), Geom::Point(p.ax[1], p.ay[1]),
                                    Geom::Point(p.ax[2], p.ay[2]), Geom::Point(p.ax[3], p.ay[3]));
            p.b = Geom::CubicBezier(Geom::Point(p.bx[0], p.by[0]), Geom::Point(p.bx[1], p.by[1]),
                                    Geom::Point(p.bx[2], p.by[2]), Geom::Point(p.bx[3], p.by[3]));
        }
        return result;
    }();
    return all;
}

void Ours(benchmark::State& state)
{
    // Fetched before the loop, so that generating the pairs stays off the clock.
    const auto& all = pairs();
    double ta[ZVCubicBezierMaxIntersections], tb[ZVCubicBezierMaxIntersections];
    for (auto _ : state)
        for (const Pair& p : all)
            benchmark::DoNotOptimize(cubicBezierIntersectInter(p.ax, p.ay, p.bx, p.by, ta, tb));
    // One iteration is a pass over all 256 pairs, so the reported rate is in pairs, not passes.
    state.SetItemsProcessed(state.iterations() * int64_t(all.size()));
}

void Lib2geom(benchmark::State& state)
{
    const auto& all = pairs();
    for (auto _ : state)
        for (const Pair& p : all)
            benchmark::DoNotOptimize(p.a.intersect(p.b, 1e-10));
    state.SetItemsProcessed(state.iterations() * int64_t(all.size()));
}

BENCHMARK(Ours);
BENCHMARK(Lib2geom);

}  // namespace

int main(int argc, char** argv)
{
    // The names must match the functions registered above.
    return benchsupport::runComparisons(argc, argv, {{"ours / lib2geom", {"Ours"}, {"Lib2geom"}}});
}
