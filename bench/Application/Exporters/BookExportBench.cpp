// The book (EPUB) and comic-archive (CBZ) exports of the standard 200-page comic, each
// against its floor: the exporter's own rendering and encoding of the same pages (same
// format, quality and resolution) written as files, then `zip -X -9` of those files
// (the book's "mimetype" stored with -0 first, as the format wants). What the export adds
// to the floor is its zip writer, the book's texts and the safe replacement.
//
// One export takes seconds, so each case runs once a round; one untimed export of each
// kind comes before the rounds (the photos' decoding, the fonts, the page imager's caches).
//
//   taskset -c 6 nice bench_book_export [--rounds=N]

#include <bench/support/BenchmarkComparison.h>
#include <bench/support/ExportFloors/ExportFloors.h>
#include <bench/support/StandardComic/StandardComic.h>

#include <Application/Exporters/ToonfoldExportersInitialize.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

std::shared_ptr<Dodud> g_comic;
QTemporaryDir* g_folder = nullptr;

void EPubExport(benchmark::State& state)
{
    for (auto _ : state)
        tfbench::exportEPub(g_comic, g_folder->filePath(QStringLiteral("ours.epub")));
}

void EPubFloor(benchmark::State& state)
{
    const double zipStart = tfbench::childProcessorSeconds();
    for (auto _ : state) {
        if (!tfbench::writeEPubFloor(g_comic, g_folder->filePath(QStringLiteral("epub")), g_folder->filePath(QStringLiteral("peer.epub"))))
            std::exit(1);
        QFile::remove(g_folder->filePath(QStringLiteral("peer.epub")));
    }
    state.counters["zip_cpu_s"] = tfbench::childProcessorSeconds() - zipStart;
}

void CBZExport(benchmark::State& state)
{
    for (auto _ : state)
        tfbench::exportCBZ(g_comic, g_folder->filePath(QStringLiteral("ours.cbz")));
}

void CBZFloor(benchmark::State& state)
{
    const double zipStart = tfbench::childProcessorSeconds();
    for (auto _ : state) {
        if (!tfbench::writeCBZFloor(g_comic, g_folder->filePath(QStringLiteral("cbz")), g_folder->filePath(QStringLiteral("peer.cbz"))))
            std::exit(1);
        QFile::remove(g_folder->filePath(QStringLiteral("peer.cbz")));
    }
    state.counters["zip_cpu_s"] = tfbench::childProcessorSeconds() - zipStart;
}

BENCHMARK(EPubExport)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(EPubFloor)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(CBZExport)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(CBZFloor)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv)
{
    tfbench::useStandardComicEnvironment();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ToonfoldExportersInitialize();
    QTemporaryDir folder;
    g_folder = &folder;
    g_comic = tfbench::makeStandardComic();
    std::printf("standard comic: %zu pages\n", g_comic->pages().size());
    tfbench::exportEPub(g_comic, folder.filePath(QStringLiteral("warm.epub")));
    tfbench::exportCBZ(g_comic, folder.filePath(QStringLiteral("warm.cbz")));
    using Kind = benchsupport::Comparison::Kind;
    const int result = benchsupport::runComparisons(
        argc, argv,
        {{"EPUB: export / (render and encode + zip -X -9) (goal at most 1.1)", {"EPubExport/iterations:1"},
          {"EPubFloor/iterations:1"}, Kind::OursOverPeer},
         {"CBZ:  export / (render and encode + zip -X -9) (goal at most 1.1)", {"CBZExport/iterations:1"},
          {"CBZFloor/iterations:1"}, Kind::OursOverPeer}},
        {.warmupSeconds = 0});
    g_comic.reset();   // before the application object goes
    return result;
}
