// The standard test comic (200 A4 pages) as users will load it, each figure against a
// floor or peer measured in the same run:
//
// - saving its index (index.xml.gz: encoding, deflating, writing) against `gzip -c` of
//   the same XML bytes, and encoding alone against tinyxml2 printing a document of the
//   same bytes (the coder's share);
// - loading the index with undo tracking started, as an open document has it, against
//   `gzip -dc index.xml.gz | xmllint --noout -` (the parse floor); goal within 2x;
// - drawing page 10 (it has every kind of element) at 300 dpi into a fresh bitmap against
//   replaying a recording of that very drawing into a fresh bitmap with cairo (the same
//   outlines, pictures and glyph outlines, with none of our work); goal within 1.3x; and
//   the same with the fast drawing path on.
// Before the rounds: the time to make the comic, and the resident memory a loaded comic
// takes (a fresh process of this program, before and after loading), per page.
//
//   taskset -c 6 nice bench_standard_comic [--rounds=N] [--huge-pages=no]

#include <bench/support/BenchmarkComparison.h>
#include <bench/support/StandardComic/StandardComic.h>

#include <ZVDodudKit/Model/Coding/DocumentNamespace.h>
#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Drawing/PlainDrawingContext.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Pictures/ImageManager.h>
#include <ZVDodudKit/Model/ZVDodudModelInitialize.h>
#include <ZVFoundation/XML/ZVXMLArchiver.h>
#include <ZVFoundation/XML/ZVXMLFile.h>
#include <ZVFoundation/XML/ZVXMLUnarchiver.h>

#include <Platform/Graphics/BitmapContext.h>
#include <Platform/Graphics/RecordingContext.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <tinyxml2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

using platform::Value;

constexpr double DPI = 300;
constexpr std::size_t DrawnPage = 9;   // page 10: photos, balloons, captions, shapes, group, lettering

QString shellQuoted(const QString& s)
{
    return QStringLiteral("'") + QString(s).replace(u'\'', QStringLiteral("'\\''")) + QStringLiteral("'");
}

// The processor time of this process's finished children, in seconds.
double childrenSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the command line with sh and times the iteration with the processor time of its
// processes (the shell's too, a millisecond or two); false when it did not exit with 0.
bool runTimed(benchmark::State& state, const QString& command)
{
    const double before = childrenSeconds();
    const bool ok = std::system(command.toLocal8Bit().constData()) == 0;
    state.SetIterationTime(childrenSeconds() - before);
    return ok;
}

// The resident set size of this process, in bytes.
std::uint64_t residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::uint64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * std::uint64_t(sysconf(_SC_PAGESIZE));
}

// What every case shares: the comic, its saved package, the XML of its index, and the
// page's drawing recorded once.
struct Fixture {
    QTemporaryDir folder;
    std::shared_ptr<Dodud> comic;
    QString package, index, plainIndex, gzipped;
    QByteArray xml;
    tinyxml2::XMLDocument bare;
    std::unique_ptr<platform::RecordingContext> recording, fastRecording;
    double makeMilliseconds = 0;

    static Fixture& shared()
    {
        static Fixture fixture;
        return fixture;
    }

private:
    Fixture()
    {
        QElapsedTimer timer;
        timer.start();
        comic = tfbench::makeStandardComic();
        makeMilliseconds = double(timer.nsecsElapsed()) / 1e6;
        package = folder.filePath(QStringLiteral("Standard.tfcomic"));
        QDir().mkpath(package);
        index = QDir(package).filePath(QStringLiteral("index.xml.gz"));
        plainIndex = folder.filePath(QStringLiteral("index.xml"));
        gzipped = folder.filePath(QStringLiteral("gzip-c.xml.gz"));
        ZVXMLArchiver archiver(ZVDodudModel::DocumentNamespacePrefix, ZVDodudModel::DocumentNamespaceURL);
        archiver.encodeRootObject(Value(comic));
        xml = archiver.xmlData();
        platform::Error error;
        if (!ZVXMLFile::write(index, xml, false, &error) || !ZVXMLFile::write(plainIndex, xml, false, &error)) {
            std::fprintf(stderr, "cannot write the index: %s\n", qPrintable(error.localizedDescription()));
            std::exit(1);
        }
        bare.Parse(xml.constData(), std::size_t(xml.size()));
        recording = record(false);
        fastRecording = record(true);
    }

    std::unique_ptr<platform::RecordingContext> record(bool fast) const
    {
        const auto& page = comic->pages()[DrawnPage];
        auto r = platform::RecordingContext::create(page->frame(), true);
        draw(*page, *r, fast);
        return r;
    }

public:
    // What an export of the page does: the page's fill and master page, its elements and
    // its foreground, at output quality.
    static void draw(Page& page, platform::GraphicsContext& target, bool fast)
    {
        ZVDodudModel::PlainDrawingContext context(&target);
        context.drawsHighQuality = true;
        context.drawingScale = float(DPI / 72);
        context.fastDrawPath = fast;
        context.page = std::static_pointer_cast<Page>(page.shared_from_this());
        const platform::Rect frame = page.frame();
        page.drawBackgroundInRect(frame, context);
        page.drawElementsInRect(frame, context);
        page.drawForegroundInRect(frame, context);
    }

    static std::unique_ptr<platform::BitmapContext> pageBitmap(const Page& page)
    {
        const double scale = DPI / 72;
        return platform::BitmapContext::create(int(page.frame().width() * scale + 0.5),
                                               int(page.frame().height() * scale + 0.5), scale, true);
    }
};

// --- Saving

void SaveIndex(benchmark::State& state)
{
    Fixture& f = Fixture::shared();
    const QString path = f.folder.filePath(QStringLiteral("saved.xml.gz"));
    for (auto _ : state) {
        ZVXMLArchiver archiver(ZVDodudModel::DocumentNamespacePrefix, ZVDodudModel::DocumentNamespaceURL);
        archiver.encodeRootObject(Value(f.comic));
        if (!archiver.writeToFile(path, false))
            state.SkipWithError("the index was not written");
    }
}

void EncodeIndex(benchmark::State& state)
{
    Fixture& f = Fixture::shared();
    for (auto _ : state) {
        ZVXMLArchiver archiver(ZVDodudModel::DocumentNamespacePrefix, ZVDodudModel::DocumentNamespaceURL);
        archiver.encodeRootObject(Value(f.comic));
        benchmark::DoNotOptimize(archiver.xmlText().data());
    }
}

void GzipCommand(benchmark::State& state)
{
    Fixture& f = Fixture::shared();
    const QString command = QStringLiteral("gzip -c %1 > %2").arg(shellQuoted(f.plainIndex), shellQuoted(f.gzipped));
    for (auto _ : state)
        if (!runTimed(state, command))
            state.SkipWithError("gzip failed");
}

void BarePrint(benchmark::State& state)
{
    Fixture& f = Fixture::shared();
    for (auto _ : state) {
        tinyxml2::XMLPrinter printer(nullptr, true);
        f.bare.Print(&printer);
        benchmark::DoNotOptimize(printer.CStr());
    }
}

// --- Loading

// What opening a document does with its package: the comic read (and upgraded) from
// its index, its pictures bound to its store.
std::shared_ptr<Dodud> loadComic(const QString& package)
{
    std::shared_ptr<Dodud> comic = Dodud::dodudWithContentsOfFile(package);
    if (comic)
        comic->reconnectImages();
    return comic;
}

void LoadIndex(benchmark::State& state)
{
    Fixture& f = Fixture::shared();
    for (auto _ : state) {
        std::shared_ptr<Dodud> comic = loadComic(f.package);
        if (!comic) {
            state.SkipWithError("the comic did not load");
            break;
        }
        comic->beginUndoTracking();
        state.PauseTiming();
        if (comic->pages().size() != f.comic->pages().size())
            state.SkipWithError("the comic loaded short");
        comic->endUndoTracking();
        comic->close();
        comic.reset();
        state.ResumeTiming();
    }
}

void XmllintCommand(benchmark::State& state)
{
    Fixture& f = Fixture::shared();
    const QString command = QStringLiteral("gzip -dc %1 | xmllint --noout -").arg(shellQuoted(f.index));
    for (auto _ : state)
        if (!runTimed(state, command))
            state.SkipWithError("xmllint failed");
}

// --- Drawing

template <bool Fast>
void DrawPage(benchmark::State& state)
{
    Fixture& f = Fixture::shared();
    Page& page = *f.comic->pages()[DrawnPage];
    for (auto _ : state) {
        auto bitmap = Fixture::pageBitmap(page);
        Fixture::draw(page, *bitmap, Fast);
        benchmark::DoNotOptimize(bitmap->image().constBits());
    }
}

template <bool Fast>
void ReplayPage(benchmark::State& state)
{
    Fixture& f = Fixture::shared();
    const Page& page = *f.comic->pages()[DrawnPage];
    const platform::RecordingContext& recording = Fast ? *f.fastRecording : *f.recording;
    for (auto _ : state) {
        auto bitmap = Fixture::pageBitmap(page);
        recording.replay(*bitmap);
        benchmark::DoNotOptimize(bitmap->image().constBits());
    }
}

BENCHMARK(SaveIndex)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(EncodeIndex)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(GzipCommand)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();
BENCHMARK(BarePrint)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(LoadIndex)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(XmllintCommand)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();
BENCHMARK_TEMPLATE(DrawPage, false)->Name("DrawPage")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_TEMPLATE(ReplayPage, false)->Name("ReplayPage")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_TEMPLATE(DrawPage, true)->Name("DrawPageFast")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_TEMPLATE(ReplayPage, true)->Name("ReplayPageFast")->Unit(benchmark::kMillisecond)->Iterations(3);

// The memory figure, in a fresh process of this program: the resident size before and
// after loading the package with undo tracking started.
int measureMemory(const QString& package)
{
    malloc_trim(0);
    const std::uint64_t before = residentBytes();
    std::shared_ptr<Dodud> comic = loadComic(package);
    if (!comic)
        return 1;
    malloc_trim(0);
    const std::uint64_t loaded = residentBytes();
    comic->beginUndoTracking();
    malloc_trim(0);
    const std::uint64_t after = residentBytes();
    std::printf("%llu %llu %llu %zu %zu\n", (unsigned long long)before, (unsigned long long)loaded,
                (unsigned long long)after, comic->pages().size(), comic->countOfElements());
    return 0;
}

void printMemory(const char* program, const Fixture& f)
{
    const QString command = QStringLiteral("%1 --measure-memory=%2").arg(shellQuoted(QString::fromLocal8Bit(program)),
                                                                          shellQuoted(f.package));
    FILE* out = popen(command.toLocal8Bit().constData(), "r");
    unsigned long long before = 0, loaded = 0, after = 0;
    std::size_t pages = 0, elements = 0;
    const bool read = out && std::fscanf(out, "%llu %llu %llu %zu %zu", &before, &loaded, &after, &pages, &elements) == 5;
    if (out)
        pclose(out);
    if (!read || pages == 0) {
        std::printf("memory: not measured (the comic did not load in a fresh process)\n");
        return;
    }
    const double grown = double(after - before), alone = double(loaded - before);
    std::printf("memory after loading with undo tracking (fresh process): %.1f MB resident, %.1f MB more than before "
                "loading; %.1f KB a page, %.2f KB an element (%zu pages, %zu elements); of which the loaded comic "
                "alone %.1f MB, %.1f KB a page\n",
                double(after) / 1e6, grown / 1e6, grown / 1e3 / double(pages), grown / 1e3 / double(elements), pages,
                elements, alone / 1e6, alone / 1e3 / double(pages));
}

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--measure-memory=", 17) == 0) {
            tfbench::useStandardComicEnvironment();
            qputenv("QT_QPA_PLATFORM", "offscreen");
            QGuiApplication app(argc, argv);
            ZVDodudModelInitialize();
            return measureMemory(QString::fromLocal8Bit(argv[i] + 17));
        }
    tfbench::useStandardComicEnvironment();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ZVDodudModelInitialize();
    const bool hugePagesRun = benchsupport::underHugePages();
    Fixture& f = Fixture::shared();
    if (!hugePagesRun) {
        std::printf("made the comic (%zu pages, %zu elements) in %.0f ms; its index is %.1f MB of XML, %.2f MB gzipped\n",
                    f.comic->pages().size(), f.comic->countOfElements(), f.makeMilliseconds, double(f.xml.size()) / 1e6,
                    double(QFileInfo(f.index).size()) / 1e6);
        printMemory(argv[0], f);
    }
    using C = benchsupport::Comparison;
    return benchsupport::runComparisons(
        argc, argv,
        {C{"save index.xml.gz / gzip -c of its XML", {"SaveIndex/iterations:2"}, {"GzipCommand/iterations:2/manual_time"},
           C::Kind::OursOverPeer, true},
         C{"encode the index / tinyxml2 print", {"EncodeIndex/iterations:2"}, {"BarePrint/iterations:2"}},
         C{"load, undo tracking on / gzip -dc | xmllint", {"LoadIndex/iterations:1"},
           {"XmllintCommand/iterations:2/manual_time"}, C::Kind::OursOverPeer, true},
         C{"page at 300 dpi / its recording replayed", {"DrawPage/iterations:3"}, {"ReplayPage/iterations:3"}},
         C{"fast path page / its recording replayed", {"DrawPageFast/iterations:3"}, {"ReplayPageFast/iterations:3"}}},
        {.alsoUnderHugePages = true, .rounds = 5, .warmupSeconds = 0.5});
}
