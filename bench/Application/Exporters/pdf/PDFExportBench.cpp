// bench_pdf_export [rounds] [pages]
//
// Ours: the PDF exporter writing the standard comic (every page, no fixed picture
// resolution) into a file. Peer: the same pages drawn once, untimed, into recordings
// (cairo recording surfaces drawn as for a PDF: text kept as text, pictures unpadded and
// named for sharing), then replayed into a PDF file: what
// cairo's PDF surface costs for the same drawing. Rounds alternate which side runs
// first; min and median of each side and of the ratio ours / peer are printed (goal at
// most 1.2).
//
// Then the peak resident memory of a fresh process exporting 50 and 200 pages (the
// program runs itself with --rss N), and the size of our file beside qpdf's rewrite of
// it with object streams. TF_BENCH_KEEP_PDF=path keeps a copy of our file.

#include <Application/Exporters/PDF/PDF_Exporter.h>
#include <Application/Exporters/Printing/RVPrintView.h>
#include <Application/Exporters/ToonfoldExportersInitialize.h>
#include <bench/support/ExportFloors/ExportFloors.h>
#include <bench/support/StandardComic/StandardComic.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVGraphicsKit/Images/ZVImageRep.h>

#include <Platform/Graphics/PDFContext.h>
#include <Platform/Graphics/RecordingContext.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double minimum(const std::vector<double>& v)
{
    return *std::min_element(v.begin(), v.end());
}

double processorSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Real and processor seconds of one side's run.
struct Seconds {
    double real = 0, processor = 0;
};

template <class Work>
Seconds timed(Work work)
{
    QElapsedTimer timer;
    const double start = processorSeconds();
    timer.start();
    work();
    return {double(timer.nsecsElapsed()) / 1e9, processorSeconds() - start};
}

// Ours: the export of the comic.
Seconds exportComic(const std::shared_ptr<Dodud>& comic, const QString& path)
{
    return timed([&] {
        if (!tfbench::exportPDF(comic, path))
            std::exit(1);
    });
}

// Peer: the recordings replayed into a PDF file.
Seconds replayPages(const tfbench::PageRecordings& recordings, platform::Size size, const QString& path)
{
    return timed([&] {
        if (!tfbench::replayPagesIntoPDF(recordings, size, path)) {
            std::fprintf(stderr, "replay failed\n");
            std::exit(1);
        }
    });
}

long statusKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Prints: the peak of making the comic, the resident set before the export (what making
// it freed handed back), and the peak during the export (reset through
// /proc/self/clear_refs first), all in KiB.
int rssChild(int pages, bool drawOnly)
{
    tfbench::StandardComicOptions options;
    options.pageCount = pages;
    const std::shared_ptr<Dodud> comic = tfbench::makeStandardComic(options);
    const long making = statusKiB("VmHWM:");
    ::malloc_trim(0);
    const long before = statusKiB("VmRSS:");
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1) {
        std::fprintf(stderr, "cannot reset the peak (/proc/self/clear_refs)\n");
        return 1;
    }
    clear.close();
    QTemporaryDir dir;
    if (drawOnly) {
        // The drawing alone, each page into a recording that is dropped at once.
        const platform::Rect page(platform::Point(0, 0), comic->pageRect().size);
        RVPrintView view(comic, page.size, nullptr, nullptr);
        for (const auto& p : comic->pages()) {
            auto recording = platform::RecordingContext::create(page, true);
            platform::GraphicsContext::CurrentScope scope(recording.get());
            view.setCurrentPage(p);
            view.drawRect(page);
            p->purge();
            ZVImageRep::clearImageRepCache();
        }
    } else {
        exportComic(comic, dir.filePath(QStringLiteral("rss.pdf")));
    }
    std::printf("%ld %ld %ld\n", making, before, statusKiB("VmHWM:"));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    tfbench::useStandardComicEnvironment();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ToonfoldExportersInitialize();

    if (argc >= 3 && QByteArray(argv[1]) == "--rss")
        return rssChild(std::atoi(argv[2]), argc > 3 && QByteArray(argv[3]) == "draw");
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int pageCount = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;

    tfbench::StandardComicOptions options;
    options.pageCount = pageCount;
    const std::shared_ptr<Dodud> comic = tfbench::makeStandardComic(options);
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("ours.pdf"));
    const QString peer = dir.filePath(QStringLiteral("peer.pdf"));
    const auto recordings = tfbench::recordPages(comic);

    // Warm up both, untimed.
    exportComic(comic, ours);
    replayPages(recordings, comic->pageRect().size, peer);
    std::vector<double> oursTimes, peerTimes, ratios, oursCPU, peerCPU, ratiosCPU;
    for (int round = 0; round < rounds; ++round) {
        Seconds a, b;
        if (round % 2 == 0) {
            a = exportComic(comic, ours);
            b = replayPages(recordings, comic->pageRect().size, peer);
        } else {
            b = replayPages(recordings, comic->pageRect().size, peer);
            a = exportComic(comic, ours);
        }
        oursTimes.push_back(a.real);
        peerTimes.push_back(b.real);
        ratios.push_back(a.real / b.real);
        oursCPU.push_back(a.processor);
        peerCPU.push_back(b.processor);
        ratiosCPU.push_back(a.processor / b.processor);
    }
    std::printf("%d pages, %d rounds\n", pageCount, rounds);
    std::printf("ours (PDF export):        min %.3f s  median %.3f s   processor: min %.3f s  median %.3f s\n",
                minimum(oursTimes), median(oursTimes), minimum(oursCPU), median(oursCPU));
    std::printf("peer (recording replay):  min %.3f s  median %.3f s   processor: min %.3f s  median %.3f s\n",
                minimum(peerTimes), median(peerTimes), minimum(peerCPU), median(peerCPU));
    std::printf("ours / peer:              min %.2f    median %.2f      processor: min %.2f    median %.2f   (goal at most 1.2)\n",
                minimum(ratios), median(ratios), minimum(ratiosCPU), median(ratiosCPU));

    // A copy of our file for comparing two programs' output (`cmp` once the dates are
    // taken out): TF_BENCH_KEEP_PDF names where it goes.
    if (const QString keep = qEnvironmentVariable("TF_BENCH_KEEP_PDF"); !keep.isEmpty()) {
        QFile::remove(keep);
        if (!QFile::copy(ours, keep))
            std::fprintf(stderr, "cannot copy our file to %s\n", qPrintable(keep));
    }

    // File size beside qpdf's object streams.
    const QString compact = dir.filePath(QStringLiteral("compact.pdf"));
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--object-streams=generate"), ours, compact});
    if (qpdf.waitForFinished(600000) && qpdf.exitCode() == 0)
        std::printf("file: ours %lld bytes, peer %lld bytes, qpdf --object-streams=generate %lld bytes (%.1f %%)\n",
                    QFileInfo(ours).size(), QFileInfo(peer).size(), QFileInfo(compact).size(),
                    100.0 * double(QFileInfo(compact).size()) / double(QFileInfo(ours).size()));

    // Peak memory in fresh processes: the whole process's, and the export's rise over the
    // comic it exports (the comic itself grows with its pages; the export should not).
    long peaks[2] = {0, 0}, rises[2] = {0, 0};
    const int counts[2] = {50, 200};
    for (int i = 0; i < 2; ++i) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--rss"), QString::number(counts[i])});
        if (!child.waitForFinished(1800000) || child.exitCode() != 0) {
            std::fprintf(stderr, "rss run failed: %s\n", child.readAllStandardError().constData());
            continue;
        }
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        const long making = figures.value(0).toLong(), before = figures.value(1).toLong(),
                   during = figures.value(2).toLong();
        peaks[i] = std::max(making, during);
        rises[i] = during - before;
        std::printf("%d pages: peak RSS %ld KiB (making the comic %ld KiB); resident before the export %ld KiB, "
                    "peak during it %ld KiB, rise %ld KiB\n",
                    counts[i], peaks[i], making, before, during, rises[i]);
    }
    if (peaks[0] > 0 && peaks[1] > 0)
        std::printf("200 / 50 pages: peak RSS %.3f, the export's rise %.3f (goal within 10 %%)\n",
                    double(peaks[1]) / double(peaks[0]), double(rises[1]) / double(std::max(1L, rises[0])));
    return 0;
}
