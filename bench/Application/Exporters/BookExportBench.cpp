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
#include <bench/support/StandardComic/StandardComic.h>

#include <Application/Exporters/CBZ/CBZPageNames.h>
#include <Application/Exporters/CBZ/CBZ_Exporter.h>
#include <Application/Exporters/EPUB/EPubBookFiles.h>
#include <Application/Exporters/EPUB/EPubPackageFile.h>
#include <Application/Exporters/EPUB/ePub_Exporter.h>
#include <Application/Exporters/ToonfoldExportersInitialize.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVFoundation/Additions/NSString+ZVAdditions.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>

namespace {

std::shared_ptr<Dodud> g_comic;
QTemporaryDir* g_folder = nullptr;

// The save panel answered at once, nothing shown.
class SilentSheets : public ExporterSheets {
public:
    explicit SilentSheets(QString path) : m_path(std::move(path)) {}
    void beginSavePanel(const SavePanel&, std::function<void(const SavePanelResult&)> completion) override
    {
        completion({1, m_path, QFileInfo(m_path).absolutePath()});
    }
    void beginProgressSheet(int) override {}
    void showPageProgress(int) override {}
    void endProgressSheet() override {}
    void showAlert(const Alert& alert) override
    {
        std::fprintf(stderr, "export failed: %s\n", qPrintable(alert.message));
        std::exit(1);
    }

private:
    QString m_path;
};

template <class T>
void exportTo(const QString& path)
{
    QFile::remove(path);
    auto exporter = Exporter::exporterForDodud<T>(g_comic, QStringLiteral("Standard"));
    exporter->exportInWindow(std::make_shared<SilentSheets>(path));
    if (!QFileInfo(path).isFile()) {
        std::fprintf(stderr, "no export at %s\n", qPrintable(path));
        std::exit(1);
    }
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

// The processor seconds of the zip processes run so far (the peer's processor time counts
// only its own process).
double childSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void zip(const QString& folder, const QStringList& arguments)
{
    QProcess zip;
    zip.setWorkingDirectory(folder);
    zip.start(QStringLiteral("zip"), QStringList{QStringLiteral("-X"), QStringLiteral("-q")} + arguments);
    if (!zip.waitForFinished(600000) || zip.exitStatus() != QProcess::NormalExit || zip.exitCode() != 0) {
        std::fprintf(stderr, "zip failed: %s\n", zip.readAllStandardError().constData());
        std::exit(1);
    }
}

// The pictures the exporter makes, one file a page, named as it names them in its archive.
template <class T>
QStringList renderPages(const QString& folder, const std::function<QString(int)>& name)
{
    auto exporter = Exporter::exporterForDodud<T>(g_comic, QStringLiteral("Standard"));
    exporter->beginExport();
    QStringList names;
    const auto& pages = g_comic->pages();
    for (int i = 0; i < int(pages.size()); ++i) {
        const QByteArray picture = exporter->generateImageDataForPage(pages[std::size_t(i)], T::format(), exporter->quality(), T::dpi());
        names.append(name(i));
        writeFile(folder + u'/' + names.last(), picture);
    }
    exporter->endExport();
    return names;
}

QString freshFolder(const char* name)
{
    QDir dir(g_folder->filePath(QLatin1String(name)));
    dir.removeRecursively();
    QDir().mkpath(dir.path());
    return dir.path();
}

void EPubExport(benchmark::State& state)
{
    for (auto _ : state)
        exportTo<ePub_Exporter>(g_folder->filePath(QStringLiteral("ours.epub")));
}

void EPubFloor(benchmark::State& state)
{
    using namespace ToonfoldExporters;
    const double zipStart = childSeconds();
    for (auto _ : state) {
        const QString folder = freshFolder("epub");
        const int count = int(g_comic->pages().size());
        const platform::Size size = g_comic->pageRect().size;
        const QString identifier = ZVAdditions::stringWithUUID();
        writeFile(folder + QStringLiteral("/mimetype"), epubMimetype());
        QDir(folder).mkdir(QStringLiteral("META-INF"));
        writeFile(folder + u'/' + EPubContainerEntry, epubContainerFile());
        writeFile(folder + u'/' + EPubDisplayOptionsEntry, epubDisplayOptionsFile());
        writeFile(folder + u'/' + EPubNavigationEntry, epubNavigationFile(identifier, QStringLiteral("Standard"), 0));
        const QStringList pictures = renderPages<ePub_Exporter>(folder, epubPagePictureName);
        EPubPackageFile package({QStringLiteral("Standard"), QString(), QString(), identifier, 0});
        QStringList entries{EPubContainerEntry, EPubDisplayOptionsEntry, EPubNavigationEntry};
        for (int i = 0; i < count; ++i) {
            writeFile(folder + u'/' + epubPageDocumentName(i), epubPageDocument(i, int(size.width), int(size.height)));
            package.addPage(i);
            entries << epubPageDocumentName(i) << pictures[i];
        }
        writeFile(folder + u'/' + EPubPackageEntry, package.text());
        entries << EPubPackageEntry;
        zip(folder, {QStringLiteral("-0"), QStringLiteral("../peer.epub"), QStringLiteral("mimetype")});
        zip(folder, QStringList{QStringLiteral("-9"), QStringLiteral("../peer.epub")} + entries);
        QFile::remove(g_folder->filePath(QStringLiteral("peer.epub")));
    }
    state.counters["zip_cpu_s"] = childSeconds() - zipStart;
}

void CBZExport(benchmark::State& state)
{
    for (auto _ : state)
        exportTo<CBZ_Exporter>(g_folder->filePath(QStringLiteral("ours.cbz")));
}

void CBZFloor(benchmark::State& state)
{
    const double zipStart = childSeconds();
    for (auto _ : state) {
        const QString folder = freshFolder("cbz");
        const int count = int(g_comic->pages().size());
        const QStringList pictures = renderPages<CBZ_Exporter>(
            folder, [count](int i) { return ToonfoldExporters::cbzPageEntryName(i + 1, count, QStringLiteral("jpg")); });
        zip(folder, QStringList{QStringLiteral("-9"), QStringLiteral("../peer.cbz")} + pictures);
        QFile::remove(g_folder->filePath(QStringLiteral("peer.cbz")));
    }
    state.counters["zip_cpu_s"] = childSeconds() - zipStart;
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
    exportTo<ePub_Exporter>(folder.filePath(QStringLiteral("warm.epub")));
    exportTo<CBZ_Exporter>(folder.filePath(QStringLiteral("warm.cbz")));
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
