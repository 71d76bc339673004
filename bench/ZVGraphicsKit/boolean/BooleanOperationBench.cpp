// Union, intersection and difference of seeded random pairs of curved outlines (the
// tests' generator): ours against lib2geom's path intersection graph on the same pairs
// in the same run. Prints the time ratio (ours / lib2geom) of each operation; then the
// same under transparent huge pages (every operation makes new paths).

#include <tests/ZVGraphicsKit/Boolean/Lib2geomPaths.h>
#include <tests/ZVGraphicsKit/Boolean/RandomOutlines.h>

#include <ZVGraphicsKit/Boolean/ZVBezierPathBoolean.h>

#include <2geom/intersection-graph.h>
#include <benchmark/benchmark.h>
#include <bench/support/BenchmarkComparison.h>

#include <string>
#include <vector>

using namespace ZVGraphicsKit;

namespace {

struct Pair {
    std::shared_ptr<ZVBezierPath> a, b;
    Geom::PathVector ga, gb;
};

// Overlapping pairs only: those are the work (nested and apart pairs are quick for
// both), and lib2geom accepts them all.
const std::vector<Pair>& pairs()
{
    static const std::vector<Pair> all = [] {
        RandomOutlines random(20240611);
        std::vector<Pair> result;
        while (result.size() < 200) {
            auto [a, b, kind] = random.pair();
            if (kind != "overlapping")
                continue;
            Geom::PathVector ga = toGeom(*a), gb = toGeom(*b);
            if (!Geom::PathIntersectionGraph(ga, gb).valid())
                continue;
            result.push_back(Pair{a, b, ga, gb});
        }
        return result;
    }();
    return all;
}

void Ours(benchmark::State& state, int operation)
{
    const auto& all = pairs();
    for (auto _ : state)
        for (const Pair& p : all)
            benchmark::DoNotOptimize(bezierPathWithBooleanOperation(p.a, operation, p.b));
    state.SetItemsProcessed(state.iterations() * int64_t(all.size()));
}

void Lib2geom(benchmark::State& state, int operation)
{
    const auto& all = pairs();
    for (auto _ : state) {
        for (const Pair& p : all) {
            Geom::PathIntersectionGraph graph(p.ga, p.gb);
            switch (operation) {
            case ZVBooleanOperationDifference: benchmark::DoNotOptimize(graph.getAminusB()); break;
            case ZVBooleanOperationIntersection: benchmark::DoNotOptimize(graph.getIntersection()); break;
            default: benchmark::DoNotOptimize(graph.getUnion()); break;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(all.size()));
}

const char* const kNames[] = {"Difference", "Intersection", "Union"};

}  // namespace

int main(int argc, char** argv)
{
    std::vector<benchsupport::Comparison> comparisons;
    for (int operation = 0; operation < 3; ++operation) {
        const std::string ours = std::string("Ours/") + kNames[operation], theirs = std::string("Lib2geom/") + kNames[operation];
        benchmark::RegisterBenchmark(ours.c_str(), Ours, operation)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(theirs.c_str(), Lib2geom, operation)->Unit(benchmark::kMillisecond);
        comparisons.push_back({std::string("ours / lib2geom, ") + kNames[operation], {ours}, {theirs}});
    }
    return benchsupport::runComparisons(argc, argv, comparisons, {.alsoUnderHugePages = true});
}
