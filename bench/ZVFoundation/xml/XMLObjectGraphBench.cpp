// Writing and reading a comic-sized object graph (about 200,000 objects) with the XML
// object-graph coder, against a bare tinyxml2 parse and print of the same bytes in the
// same run. Prints the throughput ratios (bare time / our time): write against print,
// read against parse, and both together; then the same under transparent huge pages.

#include <bench/ZVFoundation/xml/ComicGraph.h>

#include <ZVFoundation/XML/ZVXMLArchiver.h>
#include <ZVFoundation/XML/ZVXMLUnarchiver.h>

#include <bench/support/BenchmarkComparison.h>
#include <benchmark/benchmark.h>
#include <tinyxml2.h>

#include <cstdio>

namespace {

using platform::Value;
using benchgraph::comicXML;

void setBytes(benchmark::State& state)
{
    state.SetBytesProcessed(state.iterations() * int64_t(comicXML().size()));
}

void OursWrite(benchmark::State& state)
{
    for (auto _ : state) {
        ZVXMLArchiver archiver(benchgraph::Prefix, benchgraph::URL);
        archiver.encodeRootObject(benchgraph::comic());
        benchmark::DoNotOptimize(archiver.xmlText().data());
    }
    setBytes(state);
}

void OursRead(benchmark::State& state)
{
    for (auto _ : state) {
        QList<ZVXMLUnarchiver::Warning> warnings;
        Value root = ZVXMLUnarchiver::unarchiveObjectWithData(comicXML(), benchgraph::Prefix, QString(), &warnings);
        benchmark::DoNotOptimize(root);
        // Checking and releasing the graph are not reading (the reader's own tree is
        // released inside the timed part).
        state.PauseTiming();
        if (!benchgraph::isComic(root) || !warnings.isEmpty())
            state.SkipWithError("the graph did not read back");
        root = Value();
        state.ResumeTiming();
    }
    setBytes(state);
}

void BareParse(benchmark::State& state)
{
    for (auto _ : state) {
        tinyxml2::XMLDocument document(true, tinyxml2::COLLAPSE_WHITESPACE);
        benchmark::DoNotOptimize(document.Parse(comicXML().constData(), size_t(comicXML().size())));
    }
    setBytes(state);
}

void BarePrint(benchmark::State& state)
{
    tinyxml2::XMLDocument document;
    document.Parse(comicXML().constData(), size_t(comicXML().size()));
    for (auto _ : state) {
        tinyxml2::XMLPrinter printer(nullptr, true);
        document.Print(&printer);
        benchmark::DoNotOptimize(printer.CStr());
    }
    setBytes(state);
}

BENCHMARK(OursWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BarePrint)->Unit(benchmark::kMillisecond);
BENCHMARK(OursRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BareParse)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchgraph::registerClasses();
    std::printf("graph: %d objects, %lld bytes of XML\n", benchgraph::ObjectCount, static_cast<long long>(comicXML().size()));
    using Kind = benchsupport::Comparison::Kind;
    return benchsupport::runComparisons(argc, argv,
                                        {{"write: bare print / ours", {"OursWrite"}, {"BarePrint"}, Kind::PeerOverOurs},
                                         {"read:  bare parse / ours", {"OursRead"}, {"BareParse"}, Kind::PeerOverOurs},
                                         {"both:  bare / ours (goal 0.7)", {"OursWrite", "OursRead"}, {"BarePrint", "BareParse"}, Kind::PeerOverOurs}},
                                        {.alsoUnderHugePages = true});
}
