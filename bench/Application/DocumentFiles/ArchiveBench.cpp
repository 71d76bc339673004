// The single-file archive and importing, through DodudDocument, against peers doing the
// same work the shortest way:
//   save:   saving the standard comic (50 pages) as an archive against saving it as a
//           package plus `bsdtar -b 128 -cf` of that folder;
//   open:   opening that archive against `tail -c +9 | bsdtar -xf -` into a fresh folder
//           plus opening the folder as a package;
//   import: importing the package's pages into a new comic against opening the package
//           alone (a hidden document, closed again).
//
//   bench_archive [pages] [rounds] [save|open|import]   ours / peer, wall and processor
//   time (this process's and its children's), min and median of the ratio per round
//
// One untimed run of each side first; then rounds, ours first in odd rounds and the peer
// first in even ones. Nothing is dirty after the first save, on both sides.

#include <Application/Documents/DodudDocument.h>
#include <Application/Documents/Files/TFDocumentTypes.h>
#include <Application/Documents/Import/DodudImporter.h>
#include <Application/Documents/Settings/DocumentSettings.h>
#include <Application/Documents/Storage/ApplicationStorage.h>
#include <Application/Documents/ToonfoldDocumentsInitialize.h>
#include <bench/support/StandardComic/StandardComic.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>

#include <Platform/Core/Documents/DocumentController.h>
#include <Platform/Core/UserDefaults.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <utility>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <sys/resource.h>

namespace {

using namespace ToonfoldDocuments;

std::shared_ptr<platform::DocumentController> gController;
// Working storage of documents opened in a round, removed after it (untimed).
QStringList gLeftOver;

void removeLeftOvers()
{
    for (const QString& folder : std::exchange(gLeftOver, {}))
        QDir(folder).removeRecursively();
}

bool run(const QString& command)
{
    QProcess process;
    process.start(QStringLiteral("sh"), {QStringLiteral("-c"), command});
    return process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString quoted(const QString& path)
{
    return u'\'' + QString(path).replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}

bool saveAs(DodudDocument& document, const QString& path, const QString& type)
{
    platform::Error error;
    const bool ok = document.saveToURL(QUrl::fromLocalFile(path), type, platform::Document::SaveOperation::SaveTo, &error);
    if (!ok)
        std::fprintf(stderr, "save failed: %s\n", qPrintable(error.localizedFailureReason()));
    return ok;
}

// Opens the file as a hidden document and closes it; its working storage goes after the
// round, as an import's hidden document's stays until the application quits.
bool openAndClose(const QString& path)
{
    platform::Error error;
    const QUrl url = QUrl::fromLocalFile(path);
    auto document = std::static_pointer_cast<DodudDocument>(
        gController->makeDocumentWithContentsOfURL(url, gController->typeForContentsOfURL(url, nullptr), &error));
    if (!document || !document->dodud()) {
        std::fprintf(stderr, "open failed: %s\n", qPrintable(error.localizedFailureReason()));
        return false;
    }
    gLeftOver << document->workingStorage();
    document->close();
    return true;
}

struct Sample {
    double wall = 0, cpu = 0;
};

double cpuSeconds()
{
    rusage self {}, children {};
    ::getrusage(RUSAGE_SELF, &self);
    ::getrusage(RUSAGE_CHILDREN, &children);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(self.ru_utime) + seconds(self.ru_stime) + seconds(children.ru_utime) + seconds(children.ru_stime);
}

bool timed(const std::function<bool()>& f, std::vector<Sample>* into)
{
    const double cpu = cpuSeconds();
    QElapsedTimer timer;
    timer.start();
    const bool ok = f();
    into->push_back({timer.nsecsElapsed() / 1e6, (cpuSeconds() - cpu) * 1e3});
    return ok;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void report(const char* name, const std::vector<Sample>& ours, const std::vector<Sample>& peer)
{
    std::vector<double> wall, cpu, oursWall, peerWall;
    for (std::size_t i = 0; i < ours.size(); ++i) {
        wall.push_back(ours[i].wall / peer[i].wall);
        cpu.push_back(ours[i].cpu / peer[i].cpu);
        oursWall.push_back(ours[i].wall);
        peerWall.push_back(peer[i].wall);
    }
    std::printf("%s: ours median %.1f ms, peer median %.1f ms; ratio wall min %.2f median %.2f; cpu min %.2f median %.2f\n", name,
                median(oursWall), median(peerWall), *std::min_element(wall.begin(), wall.end()), median(wall),
                *std::min_element(cpu.begin(), cpu.end()), median(cpu));
    std::fflush(stdout);
}

bool measure(const char* name, int rounds, const std::function<bool()>& ours, const std::function<bool()>& peer)
{
    if (!ours() || !peer())
        return false;
    std::vector<Sample> o, p;
    for (int round = 1; round <= rounds; ++round) {
        const bool ok = round % 2 ? timed(ours, &o) && timed(peer, &p) : timed(peer, &p) && timed(ours, &o);
        removeLeftOvers();
        if (!ok)
            return false;
    }
    report(name, o, p);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    tfbench::useStandardComicEnvironment();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
        qputenv(variable, QFile::encodeName(home.filePath(QString::fromLatin1(variable))));
    QGuiApplication app(argc, argv);
    ToonfoldDocumentsInitialize();
    DocumentSettings::setUserDefaults(std::make_shared<platform::UserDefaults>(home.filePath(QStringLiteral("defaults.plist"))));
    ApplicationStorage::setShared(std::make_shared<ApplicationStorage>(home.filePath(QStringLiteral("cache")), QStringLiteral("com.zorvane.toonfold")));
    gController = std::make_shared<platform::DocumentController>();
    DodudDocument::configureDocumentController(*gController);

    const int pages = argc > 1 ? std::atoi(argv[1]) : 50;
    const int rounds = argc > 2 ? std::max(5, std::atoi(argv[2])) : 7;
    const QByteArray only = argc > 3 ? QByteArray(argv[3]) : QByteArray();
    std::printf("%d pages, %d rounds\n", pages, rounds);

    tfbench::StandardComicOptions options;
    options.pageCount = pages;
    auto document = std::make_shared<DodudDocument>();
    document->setDocumentController(gController);
    document->setDodud(tfbench::makeStandardComic(options));
    document->markDirtyPagesFrom(0, pages);
    QTemporaryDir work;
    const QString archive = work.filePath(QStringLiteral("comic.dodud"));
    const QString package = work.filePath(QStringLiteral("comic.toonfold"));
    const QString tarball = work.filePath(QStringLiteral("comic.tar"));
    const QString packOptions = QStringLiteral("-b 128 --no-acls --no-xattrs --no-fflags --numeric-owner");
    const QString extractOptions = QStringLiteral("-b 128 --no-same-owner --no-same-permissions --no-acls --no-xattrs --no-fflags -m");

    if (only.isEmpty() || only == "save") {
        if (!measure("archive save / package save + bsdtar -cf", rounds, [&] { return saveAs(*document, archive, TFArchiveUTIType); },
                     [&] {
                         return saveAs(*document, package, TFDocumentUTIType)
                             && run(QStringLiteral("bsdtar -c %1 -f %2 -C %3 .").arg(packOptions, quoted(tarball), quoted(package)));
                     }))
            return 1;
    } else if (!saveAs(*document, archive, TFArchiveUTIType) || !saveAs(*document, package, TFDocumentUTIType)) {
        return 1;
    }
    if (only.isEmpty() || only == "open") {
        const QString extracted = work.filePath(QStringLiteral("extracted.toonfold"));
        if (!measure("archive open / tail|bsdtar -xf + package open", rounds, [&] { return openAndClose(archive); },
                     [&] {
                         QDir(extracted).removeRecursively();
                         QDir().mkpath(extracted);
                         return run(QStringLiteral("tail -c +9 %1 | bsdtar -x %2 -f - -C %3").arg(quoted(archive), extractOptions, quoted(extracted)))
                             && openAndClose(extracted);
                     }))
            return 1;
    }
    if (only.isEmpty() || only == "import") {
        // Each import goes into a new comic of one page, made before the clock starts.
        std::shared_ptr<DodudDocument> target;
        const auto freshTarget = [&] {
            if (target) {
                const QString working = target->workingStorage();
                target->close();
                QDir(working).removeRecursively();
            }
            target = std::static_pointer_cast<DodudDocument>(gController->makeUntitledDocumentOfType(TFArchiveUTIType, nullptr));
        };
        freshTarget();
        const auto importOnce = [&] {
            DodudImporter importer;
            importer.setDodudDocument(target.get());
            const bool ok = importer.importComics({package}) && target->dodud()->pages().size() == std::size_t(pages) + 1;
            return ok;
        };
        std::vector<Sample> o, p;
        if (!importOnce() || !openAndClose(package))
            return 1;
        for (int round = 1; round <= rounds; ++round) {
            freshTarget();
            const bool ok = round % 2 ? timed(importOnce, &o) && timed([&] { return openAndClose(package); }, &p)
                                      : timed([&] { return openAndClose(package); }, &p) && timed(importOnce, &o);
            removeLeftOvers();
            if (!ok)
                return 1;
        }
        report("import / open alone", o, p);
        target->close();
    }
    document->close();
    return 0;
}
