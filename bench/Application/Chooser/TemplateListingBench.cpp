// Listing a folder of 500 templates for the chooser (DodudTemplatesCollection: the
// sorted entries, each package's preview decoded, its comic index looked for), beside
// the floor: reading the same 500 "QuickLook/Thumbnail.png" pictures with QImageReader
// and nothing else. The preview is the bundled blank template's (362 x 512).
//
// The goal: at most 1.2 times the floor. Ratios are printed at the end.

#include <Application/UI/Chooser/DodudTemplate.h>
#include <Application/UI/Chooser/DodudTemplatesCollection.h>
#include <Application/UI/ToonfoldUIInitialize.h>

#include <ZVFoundation/Logging/ZVLog.h>

#include <Platform/Core/Bundle.h>

#include <bench/support/BenchmarkComparison.h>
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kTemplates = 500;

// The packages are made on the first call, by the initializer of a static, and later calls return
// the same folder. QTemporaryDir removes it when the static is destroyed at exit.
const QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    static const bool made = [] {
        const QString preview = QDir(platform::Bundle::mainBundle().resourcePath())
                                    .filePath(QStringLiteral("Templates/Blank/Blank (with Styles).tftemplate/QuickLook/Thumbnail.png"));
        for (int i = 0; i < kTemplates; ++i) {
            // Padding to three digits makes name order equal number order: 7 gives "Template
            // 007.tftemplate", which sorts before "Template 010.tftemplate".
            const QString package = dir.filePath(QStringLiteral("Template %1.tftemplate").arg(i, 3, 10, QLatin1Char('0')));
            QDir().mkpath(package + QStringLiteral("/QuickLook"));
            QFile::copy(preview, package + QStringLiteral("/QuickLook/Thumbnail.png"));
            QFile index(package + QStringLiteral("/index.xml"));
            index.open(QIODevice::WriteOnly);
            // The index is 2048 spaces, not XML: enough for a listing that looks for the file
            // without parsing it.
            index.write(QByteArray(2048, ' '));
        }
        return true;
    }();
    (void)made;
    return dir;
}

QStringList previewPaths()
{
    QStringList paths;
    for (const QString& entry : QDir(folder().path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        paths << QDir(folder().path()).filePath(entry + QStringLiteral("/QuickLook/Thumbnail.png"));
    return paths;
}

void OursListing(benchmark::State& state)
{
    for (auto _ : state) {
        // A new collection for each iteration makes every pass list the folder again instead of
        // reusing loaded templates.
        DodudTemplatesCollection collection(QStringLiteral("Misc"), folder().path(), false);
        collection.setCollectScripts(true);
        collection.loadTemplates();
        // A short listing would look fast, so a wrong count turns the result into an error.
        if (collection.countOfTemplates() != std::size_t(kTemplates))
            state.SkipWithError("not every template was listed");
        benchmark::DoNotOptimize(collection.templates().data());
    }
}

void QImageReaderAlone(benchmark::State& state)
{
    // Gathered before the timed loop, so the floor contains no directory listing.
    const QStringList paths = previewPaths();
    for (auto _ : state) {
        int read = 0;
        for (const QString& path : paths) {
            QImageReader reader(path);
            const QImage image = reader.read();
            // Counting the decoded pictures lets the check below reject a floor that skipped some
            // of them.
            read += image.isNull() ? 0 : 1;
        }
        if (read != kTemplates)
            state.SkipWithError("not every preview was read");
    }
}

BENCHMARK(OursListing)->Unit(benchmark::kMillisecond);
BENCHMARK(QImageReaderAlone)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to be set first;
    // "offscreen" needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ToonfoldUIInitialize();
    zvSetLoggingLevel(ZVLogLevelWarn);
    // This call to folder() also creates the packages, which keeps that work out of the first
    // timed iteration.
    std::printf("%d templates in %s\n", kTemplates, qPrintable(folder().path()));
    // The names must equal those of the functions registered with BENCHMARK above.
    const std::vector<benchsupport::Comparison> comparisons = {
        {"OursListing / QImageReaderAlone (goal: at most 1.2)", {"OursListing"}, {"QImageReaderAlone"}},
    };
    return benchsupport::runComparisons(argc, argv, comparisons);
}
