// Opening a 200-page first-version comic (every element kind, four photos) as the open
// does it: unpacking its archive into a fresh folder and reading it into today's model,
// pictures reconnected and balloons updated; against opening the same comic after we
// saved it as a package: reading its index and copying its pictures into a fresh
// working folder. Goal: within 1.5x.
//
//   taskset -c 6 nice bench_legacy_open [--rounds=N]

#include "LegacyComicGenerator.h"

#include <Application/Model/Dodud/Dodud+XMLAdditions.h>

#include <bench/support/BenchmarkComparison.h>
#include <bench/support/StandardComic/StandardComic.h>

#include <ZVDodudKit/Model/ZVDodudModelInitialize.h>

#include <ZVDodudKit/Model/Coding/DocumentNamespace.h>
#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Pictures/ImageManager.h>
#include <ZVFoundation/Archive/ZVTarchive.h>
#include <ZVFoundation/XML/ZVXMLArchiver.h>
#include <ZVFoundation/XML/ZVXMLFile.h>

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <stdexcept>

namespace {

constexpr int PageCount = 200;

// The test photos of the checkout (the build folder's cache names the checkout),
// or $TF_LEGACY_PHOTOS_DIR.
QString photosFolder()
{
    // A non-empty variable wins and is returned unchecked, without searching for a build folder.
    if (const QString set = qEnvironmentVariable("TF_LEGACY_PHOTOS_DIR"); !set.isEmpty())
        return set;
    // Linux only: /proc/self/exe links to the running program. The search starts in the program's
    // own folder and climbs until a cache file with the key turns up or cdUp() fails at the root.
    QDir folder = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absoluteDir();
    do {
        QFile cache(folder.filePath(QStringLiteral("CMakeCache.txt")));
        if (cache.open(QIODevice::ReadOnly)) {
            const QByteArray key("CMAKE_HOME_DIRECTORY:INTERNAL=");
            while (!cache.atEnd()) {
                const QByteArray line = cache.readLine().trimmed();
                if (line.startsWith(key))
                    return QFile::decodeName(line.mid(key.size())) + QStringLiteral("/tests/fixtures/photos");
            }
        }
    } while (folder.cdUp());
    throw std::runtime_error("no build folder above the program; set TF_LEGACY_PHOTOS_DIR");
}

// The input of both benchmarks: one comic, stored as a first-version archive and as a package.
// Both lie in the temporary folder, which must outlive the runs and is removed with the fixture.
struct Fixture {
    QTemporaryDir folder;
    QString archive;
    QString package;
    std::size_t elements = 0;

    // Built at the first call and then reused. main() makes that call before the benchmarks start,
    // so the building stays out of their timings.
    static Fixture& shared()
    {
        static Fixture fixture;
        return fixture;
    }

    // Each stage needs the one before: write the archive, unpack it, read the comic, save that
    // comic as the package. Any failure throws, and main() does not catch it, so the program ends
    // rather than timing incomplete input.
    Fixture()
    {
        const QDir photos(photosFolder());
        QStringList pictures;
        // Four pictures with distinct file names, as the archive writer requires; each page uses
        // three of them in rotation.
        for (const char* name : {"coffee.png", "astronaut.png", "rocket.jpg", "chelsea.png"})
            pictures << photos.filePath(QString::fromLatin1(name));
        archive = folder.filePath(QStringLiteral("Comic.tfc"));
        if (!tfbench::writeLegacyComicArchive(archive, PageCount, pictures))
            throw std::runtime_error("could not write the first-version comic");
        // The same comic saved by us: its index and its pictures.
        const QString unpacked = folder.filePath(QStringLiteral("unpacked"));
        QDir().mkpath(unpacked);
        if (!ZVTarchive::unarchivePath(archive, unpacked, nullptr))
            throw std::runtime_error("could not unpack the first-version comic");
        // The same reading call that OpenLegacy times, so both benchmarks open the same content.
        const std::shared_ptr<Dodud> comic = ToonfoldModel::dodudFromLegacyFolder(unpacked, archive, nullptr, nullptr);
        if (!comic)
            throw std::runtime_error("could not read the first-version comic");
        // Counted in the model that was read, not in the XML; main() prints it.
        elements = comic->countOfElements();
        package = folder.filePath(QStringLiteral("Comic.toonfold"));
        // The folder has to exist before the index is written into it.
        QDir().mkpath(package);
        ZVXMLArchiver archiver(ZVDodudModel::DocumentNamespacePrefix, ZVDodudModel::DocumentNamespaceURL);
        archiver.encodeRootObject(platform::Value(comic));
        platform::Error error;
        // The pictures are copied only once the index has been written; whichever step fails
        // leaves its reason in the shared error.
        if (!ZVXMLFile::write(package + QStringLiteral("/index.xml.gz"), archiver.xmlData(), false, &error)
            || !comic->imageManager()->copyImagesToPath(package, &error))
            throw std::runtime_error("could not save the package: " + error.localizedDescription().toStdString());
    }
};

// Times unpacking and reading together. The working folder is made and deleted inside the timed
// part, here as in OpenPackage, because its destructor runs after timing resumes.
void OpenLegacy(benchmark::State& state)
{
    Fixture& f = Fixture::shared();
    for (auto _ : state) {
        QTemporaryDir working;
        if (!ZVTarchive::unarchivePath(f.archive, working.path(), nullptr)) {
            state.SkipWithError("unpacking failed");
            return;
        }
        const std::shared_ptr<Dodud> comic = ToonfoldModel::dodudFromLegacyFolder(working.path(), f.archive, nullptr, nullptr);
        if (!comic) {
            state.SkipWithError("reading failed");
            return;
        }
        // Uses the result, so the compiler cannot drop the work as unused.
        benchmark::DoNotOptimize(comic->countOfElements());
        // Closing the comic is not part of opening it, so it stays off the clock.
        state.PauseTiming();
        comic->close();
        state.ResumeTiming();
    }
}
// Wall time counts the waiting on files that CPU time would miss. It also adds "/real_time" to the
// benchmark's name, which main() must spell out to find it.
BENCHMARK(OpenLegacy)->Unit(benchmark::kMillisecond)->UseRealTime();

// The counterpart of OpenLegacy: reading the index replaces unpacking and converting, and copying
// the pictures stands for extracting them.
void OpenPackage(benchmark::State& state)
{
    Fixture& f = Fixture::shared();
    for (auto _ : state) {
        QTemporaryDir working;
        const std::shared_ptr<Dodud> comic = Dodud::dodudWithContentsOfFile(f.package);
        if (!comic) {
            state.SkipWithError("reading failed");
            return;
        }
        // Both folders must be set before preservePackagedImages(), which copies from the packaged
        // one to the working one. A fresh working folder per iteration means no earlier copies are
        // found there.
        comic->imageManager()->setPackagedImageDir(f.package + QStringLiteral("/Images"));
        comic->imageManager()->setWorkingImageDir(working.filePath(QStringLiteral("Images")));
        if (!comic->imageManager()->preservePackagedImages()) {
            state.SkipWithError("copying the pictures failed");
            return;
        }
        benchmark::DoNotOptimize(comic->countOfElements());
        state.PauseTiming();
        comic->close();
        state.ResumeTiming();
    }
}
BENCHMARK(OpenPackage)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    // Order matters: Qt reads the platform name when the application object is constructed, and
    // the model is initialized before the fixture reads and saves a comic.
    tfbench::useStandardComicEnvironment();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ZVDodudModelInitialize();
    QElapsedTimer timer;
    timer.start();
    Fixture& f = Fixture::shared();
    std::printf("made the first-version comic (%d pages, %zu elements, archive %.1f MB) and its package in %lld ms\n", PageCount,
                f.elements, double(QFileInfo(f.archive).size()) / 1e6, timer.elapsed());
    using C = benchsupport::Comparison;
    // Five rounds by default. The first name is the measured side and the second its reference, so
    // the goal in the opening comment means a ratio of at most 1.5.
    return benchsupport::runComparisons(
        argc, argv, {C{"open the first-version comic / open it saved as a package", {"OpenLegacy/real_time"}, {"OpenPackage/real_time"}}},
        {.rounds = 5, .warmupSeconds = 0.5});
}
