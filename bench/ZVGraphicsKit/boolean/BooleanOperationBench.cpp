// Union, intersection and difference of seeded random pairs of curved outlines (the
// tests' generator): ours against lib2geom's path intersection graph on the same pairs
// in the same run. Prints the ratio of the times (ours / lib2geom) per operation.

#include <tests/ZVGraphicsKit/Boolean/Lib2geomPaths.h>
#include <tests/ZVGraphicsKit/Boolean/RandomOutlines.h>

#include <ZVGraphicsKit/Boolean/ZVBezierPathBoolean.h>

#include <2geom/intersection-graph.h>
#include <benchmark/benchmark.h>
#include <bench/support/RatioReporter.h>

#include <cstdio>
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
    for (int operation = 0; operation < 3; ++operation) {
        benchmark::RegisterBenchmark((std::string("Ours/") + kNames[operation]).c_str(), Ours, operation)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("Lib2geom/") + kNames[operation]).c_str(), Lib2geom, operation)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* name : kNames) {
        const std::string ours = std::string("Ours/") + name, theirs = std::string("Lib2geom/") + name;
        if (reporter.times.count(ours) && reporter.times.count(theirs) && reporter.times[theirs] > 0)
            std::printf("ratio ours / lib2geom, %s: %.3f\n", name, reporter.times[ours] / reporter.times[theirs]);
    }
    benchmark::Shutdown();
    return 0;
}
