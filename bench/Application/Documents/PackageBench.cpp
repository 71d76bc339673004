// Saving and opening the standard comic's package against the shell's tools doing the
// least the same work could take:
//   save: a save through the document in which nothing changed (into a fresh folder
//         beside the package, swapped in), its undo tracked as its window has it, against
//         `cp -r` of the package (TF_BENCH_ENCODE_PAGES=1: untracked, so every save
//         encodes the pages again);
//   open: opening the package (index, script, thumbnails, pictures into the working
//         storage) against `gzip -dc index.xml.gz | xmllint --noout -` plus
//         `cp -r Images Thumbnails` into a fresh folder.
//
//   bench_package [pages] [rounds] [save|open]    ours / peer (wall and processor time), min and
//                                                 median of each
//   (the third argument runs one of the two alone, for a profiler)
//
// One untimed run of each first; then rounds, ours first in odd rounds and the peer first
// in even ones. Processor time is this process's for ours and its children's for the peer.

#include <Application/Documents/DodudDocument.h>
#include <Application/Documents/Files/PackageReader.h>
#include <Application/Documents/Files/TFDocumentTypes.h>
#include <Application/Documents/Settings/DocumentSettings.h>
#include <Application/Documents/Storage/ApplicationStorage.h>
#include <Application/Documents/ToonfoldDocumentsInitialize.h>
#include <bench/support/StandardComic/StandardComic.h>

#include <ZVDodudKit/Logic/HVSmartUndoMonitor.h>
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
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sys/resource.h>
#include <time.h>
#include <vector>

namespace {

using namespace ToonfoldDocuments;

bool save(DodudDocument& document, const QString& package, platform::Document::SaveOperation operation)
{
    platform::Error error;
    const bool ok = document.saveToURL(QUrl::fromLocalFile(package), TFDocumentUTIType, operation, &error);
    if (!ok)
        std::fprintf(stderr, "save failed: %s\n", qPrintable(error.localizedFailureReason()));
    return ok;
}

bool open(const QString& package)
{
    QTemporaryDir working;
    PackageReader::Options options;
    options.workingStorage = working.path();
    platform::Error error;
    const auto result = PackageReader::readPackageFromPath(package, options, &error);
    if (!result || !result->dodud)
        std::fprintf(stderr, "open failed: %s\n", qPrintable(error.localizedFailureReason()));
    return result && result->dodud;
}

bool run(const QString& program, const QStringList& arguments, const QString& directory = QString())
{
    QProcess process;
    process.setWorkingDirectory(directory);
    process.start(program, arguments);
    return process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool copyPackage(const QString& package, const QString& parent)
{
    const QString copy = parent + QStringLiteral("/copy.toonfold");
    QDir(copy).removeRecursively();
    return run(QStringLiteral("cp"), {QStringLiteral("-r"), package, copy});
}

bool checkAndCopy(const QString& package)
{
    QTemporaryDir fresh;
    return run(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("gzip -dc index.xml.gz | xmllint --noout -")}, package)
        && run(QStringLiteral("cp"), {QStringLiteral("-r"), package + QStringLiteral("/Images"), package + QStringLiteral("/Thumbnails"),
                                      fresh.path()});
}

struct Figures {
    std::vector<double> ours, peer;        // wall time, ms
    std::vector<double> oursCPU, peerCPU;  // processor time, ms
};

// This process's processor time and its finished children's, in ms.
double ownCPU()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double childrenCPU()
{
    rusage usage;
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void report(const char* name, const char* kind, const std::vector<double>& ours, const std::vector<double>& peer)
{
    const double minOurs = *std::min_element(ours.begin(), ours.end()), minPeer = *std::min_element(peer.begin(), peer.end());
    std::vector<double> ratios;
    for (size_t i = 0; i < ours.size(); ++i)
        ratios.push_back(ours[i] / peer[i]);
    std::printf("%s (%s): ours min %.1f ms median %.1f ms; peer min %.1f ms median %.1f ms; ratio of mins %.2f, round by round min %.2f "
                "median %.2f\n",
                name, kind, minOurs, median(ours), minPeer, median(peer), minOurs / minPeer,
                *std::min_element(ratios.begin(), ratios.end()), median(ratios));
}

void report(const char* name, const Figures& f)
{
    report(name, "wall", f.ours, f.peer);
    report(name, "processor", f.oursCPU, f.peerCPU);
}

bool measure(int rounds, const std::function<bool()>& ours, const std::function<bool()>& peer, Figures* figures)
{
    if (!ours() || !peer())
        return false;
    for (int round = 1; round <= rounds; ++round) {
        const auto timed = [](const std::function<bool()>& f, std::vector<double>* into, std::vector<double>* intoCPU,
                              double (*cpu)()) {
            QElapsedTimer timer;
            const double cpuBefore = cpu();
            timer.start();
            const bool ok = f();
            into->push_back(timer.nsecsElapsed() / 1e6);
            intoCPU->push_back(cpu() - cpuBefore);
            return ok;
        };
        const auto timedOurs = [&] { return timed(ours, &figures->ours, &figures->oursCPU, ownCPU); };
        const auto timedPeer = [&] { return timed(peer, &figures->peer, &figures->peerCPU, childrenCPU); };
        const bool ok = round % 2 ? timedOurs() && timedPeer() : timedPeer() && timedOurs();
        if (!ok)
            return false;
    }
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
    ToonfoldDocuments::DocumentSettings::setUserDefaults(
        std::make_shared<platform::UserDefaults>(home.filePath(QStringLiteral("defaults.plist"))));
    ToonfoldDocuments::ApplicationStorage::setShared(std::make_shared<ToonfoldDocuments::ApplicationStorage>(
        home.filePath(QStringLiteral("cache")), QStringLiteral("com.zorvane.toonfold")));
    const auto controller = std::make_shared<platform::DocumentController>();
    DodudDocument::configureDocumentController(*controller);
    const int pages = argc > 1 ? std::atoi(argv[1]) : 50;
    const int rounds = argc > 2 ? std::max(3, std::atoi(argv[2])) : 7;

    tfbench::StandardComicOptions options;
    options.pageCount = pages;
    QTemporaryDir work;
    const QString package = work.filePath(QStringLiteral("comic.toonfold"));
    {
        auto made = std::make_shared<DodudDocument>();
        made->setDocumentController(controller);
        made->setDodud(tfbench::makeStandardComic(options));
        made->markDirtyPagesFrom(0, pages);
        if (!save(*made, package, platform::Document::SaveOperation::SaveAs))
            return 1;
        made->close();
    }
    // The comic as a user has it: opened from its package, with its window's undo.
    platform::Error error;
    const auto document = std::static_pointer_cast<DodudDocument>(
        controller->makeDocumentWithContentsOfURL(QUrl::fromLocalFile(package), TFDocumentUTIType, &error));
    if (!document) {
        std::fprintf(stderr, "open failed: %s\n", qPrintable(error.localizedFailureReason()));
        return 1;
    }
    if (qEnvironmentVariableIsEmpty("TF_BENCH_ENCODE_PAGES"))
        document->smartUndoMonitor()->beginMonitoring();
    std::printf("%d pages, %d rounds\n", pages, rounds);
    const QByteArray only = argc > 3 ? QByteArray(argv[3]) : QByteArray();
    Figures saving, opening;
    if (only != "open" && !measure(rounds, [&] { return save(*document, package, platform::Document::SaveOperation::Save); },
                 [&] { return copyPackage(package, work.path()); }, &saving))
        return 1;
    if (only != "open")
        report("save unchanged / cp -r", saving);
    if (only == "save")
        return 0;
    if (!measure(rounds, [&] { return open(package); }, [&] { return checkAndCopy(package); }, &opening))
        return 1;
    report("open / gzip|xmllint + cp -r Images Thumbnails", opening);
    return 0;
}
