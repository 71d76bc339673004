// Saving and opening the standard comic's package against the shell's tools doing the
// least the same work could take:
//   save: a save in which nothing changed (into a fresh folder beside the package, swapped
//         in) against `cp -r` of the package;
//   open: opening the package (index, script, thumbnails, pictures into the working
//         storage) against `gzip -dc index.xml.gz | xmllint --noout -` plus
//         `cp -r Images Thumbnails` into a fresh folder.
//
//   bench_package [pages] [rounds] [save|open]    ours / peer (time), min and median of each
//   (the third argument runs one of the two alone, for a profiler)
//
// One untimed run of each first; then rounds, ours first in odd rounds and the peer first
// in even ones.

#include <Application/Documents/Files/PackageReader.h>
#include <Application/Documents/Files/PackageWriter.h>
#include <bench/support/StandardComic/StandardComic.h>

#include <ZVDodudKit/Logic/Rendering/HVPageImager.h>
#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Script/Script.h>
#include <ZVDodudKit/Model/ZVDodudModelInitialize.h>

#include <Platform/Core/SafeReplacement.h>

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
#include <vector>

namespace {

using namespace ToonfoldDocuments;

bool save(const std::shared_ptr<Dodud>& comic, const std::shared_ptr<HVPageImager>& thumbnailer, const QString& working,
          const QString& destination)
{
    static const auto memo = std::make_shared<PackageWriter::Memo>();
    platform::Error error;
    auto replacement = platform::SafeReplacement::begin(destination, platform::SafeReplacement::Kind::Folder, &error);
    if (!replacement)
        return false;
    PackageWriter::Source source;
    source.dodud = comic;
    source.script = std::make_shared<Script>();
    source.thumbnailer = thumbnailer;
    source.workingStorage = working;
    source.lastPackagePath = QFileInfo::exists(destination) ? destination : QString();
    source.memo = memo;
    const bool ok = PackageWriter::savePackageToPath(source, replacement->path(), &error) && replacement->commit(&error);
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
    std::vector<double> ours, peer;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void report(const char* name, const Figures& f)
{
    const double minOurs = *std::min_element(f.ours.begin(), f.ours.end()), minPeer = *std::min_element(f.peer.begin(), f.peer.end());
    std::printf("%s: ours min %.1f ms median %.1f ms; peer min %.1f ms median %.1f ms; ratio min %.2f median %.2f\n", name, minOurs,
                median(f.ours), minPeer, median(f.peer), minOurs / minPeer, median(f.ours) / median(f.peer));
}

bool measure(int rounds, const std::function<bool()>& ours, const std::function<bool()>& peer, Figures* figures)
{
    if (!ours() || !peer())
        return false;
    for (int round = 1; round <= rounds; ++round) {
        const auto timed = [](const std::function<bool()>& f, std::vector<double>* into) {
            QElapsedTimer timer;
            timer.start();
            const bool ok = f();
            into->push_back(timer.nsecsElapsed() / 1e6);
            return ok;
        };
        const bool ok = round % 2 ? timed(ours, &figures->ours) && timed(peer, &figures->peer)
                                  : timed(peer, &figures->peer) && timed(ours, &figures->ours);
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
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QGuiApplication app(argc, argv);
    ZVDodudModelInitialize();
    const int pages = argc > 1 ? std::atoi(argv[1]) : 50;
    const int rounds = argc > 2 ? std::max(3, std::atoi(argv[2])) : 7;

    tfbench::StandardComicOptions options;
    options.pageCount = pages;
    const auto comic = tfbench::makeStandardComic(options);
    QTemporaryDir work, working;
    const QString package = work.filePath(QStringLiteral("comic.toonfold"));
    const auto thumbnailer = std::make_shared<HVPageImager>(comic->pageRect(), comic);
    if (!save(comic, thumbnailer, working.path(), package))
        return 1;
    std::printf("%d pages, %d rounds\n", pages, rounds);
    const QByteArray only = argc > 3 ? QByteArray(argv[3]) : QByteArray();
    Figures saving, opening;
    if (only != "open" && !measure(rounds, [&] { return save(comic, thumbnailer, working.path(), package); },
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
