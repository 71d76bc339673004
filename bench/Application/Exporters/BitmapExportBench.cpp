// The image-file export of the standard comic as JPEG at 300 dpi, against pdftoppm
// rasterising our own PDF of the same pages at 300 dpi to JPEG at the same quality; and
// the export's peak memory.
//
//   bench_bitmap_export compare [pages] [rounds]   ours / pdftoppm (time), min and median
//   bench_bitmap_export rss <pages>                the peak resident memory of the export
//
// compare: the comic and its PDF (one page of the imager's PDF data per page, joined by
// qpdf) are made first; then one untimed run of each, then rounds of ours and the peer,
// ours first in odd rounds and the peer first in even ones. Both write every page as a
// JPEG file into an emptied folder.
// rss: the comic is made (and what that freed handed back), the peak of the resident set
// is reset (/proc/self/clear_refs), the export runs, and the new peak is printed with the
// resident set before the export and the rise over it.

#include <Application/Exporters/ImageFile/ImageFile_Exporter.h>
#include <Application/Exporters/ToonfoldExportersInitialize.h>
#include <bench/support/StandardComic/StandardComic.h>

#include <ZVDodudKit/Logic/Rendering/HVPageImager.h>
#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Pages/Page.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Nothing to show: the save panel answers at once with the output folder.
class BenchSheets : public ExporterSheets {
public:
    explicit BenchSheets(QString path) : m_path(std::move(path)) {}
    void beginSavePanel(const SavePanel&, std::function<void(const SavePanelResult&)> completion) override
    {
        completion({1, m_path, QFileInfo(m_path).path()});
    }
    void beginProgressSheet(int) override {}
    void showPageProgress(int) override {}
    void endProgressSheet() override {}
    void showAlert(const Alert& alert) override
    {
        std::fprintf(stderr, "alert: %s: %s\n", qPrintable(alert.title), qPrintable(alert.message));
        ++alerts;
    }
    int alerts = 0;

private:
    QString m_path;
};

bool exportJPEG(const std::shared_ptr<Dodud>& comic, const QString& folder)
{
    auto exporter = Exporter::exporterForDodud<ImageFile_Exporter>(comic, QStringLiteral("Comic"));
    exporter->chooseFormat(3);
    exporter->selectResolution(300);
    exporter->setQuality(0.75f);
    auto sheets = std::make_shared<BenchSheets>(folder);
    return exporter->exportInWindow(sheets) && sheets->alerts == 0;
}

bool makePDF(const std::shared_ptr<Dodud>& comic, const QString& work, const QString& pdf)
{
    HVPageImager imager(comic->pageRect(), comic);
    QStringList arguments{"--empty", "--pages"};
    int n = 0;
    for (const auto& page : comic->pages()) {
        const QString path = QStringLiteral("%1/page-%2.pdf").arg(work).arg(++n, 3, 10, QLatin1Char('0'));
        QFile file(path);
        const QByteArray data = imager.dataWithPDFInsideRect(comic->pageRect(), page);
        if (data.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
            return false;
        arguments.append(path);
    }
    arguments << "--" << pdf;
    return QProcess::execute(QStringLiteral("qpdf"), arguments) == 0;
}

bool runPdftoppm(const QString& pdf, const QString& folder)
{
    return QProcess::execute(QStringLiteral("pdftoppm"),
                             {"-r", "300", "-jpeg", "-jpegopt", "quality=75", pdf, folder + "/p"}) == 0;
}

void emptyFolder(const QString& folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

long statusKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field))).trimmed().split(' ').first().toLong();
    return -1;
}

int compare(int pages, int rounds)
{
    QTemporaryDir work(QDir::currentPath() + QStringLiteral("/bitmap-export-XXXXXX"));
    tfbench::StandardComicOptions options;
    options.pageCount = pages;
    auto comic = tfbench::makeStandardComic(options);
    const QString pdf = work.filePath("comic.pdf");
    if (!makePDF(comic, work.path(), pdf)) {
        std::fprintf(stderr, "could not make the PDF\n");
        return 1;
    }
    const QString ours = work.filePath("ours");   // made by the export
    const QString peer = work.filePath("peer");
    auto timeOurs = [&] {
        QDir(ours).removeRecursively();
        QElapsedTimer t;
        t.start();
        if (!exportJPEG(comic, ours))
            std::exit(1);
        return t.nsecsElapsed() / 1e9;
    };
    auto timePeer = [&] {
        emptyFolder(peer);
        QElapsedTimer t;
        t.start();
        if (!runPdftoppm(pdf, peer))
            std::exit(1);
        return t.nsecsElapsed() / 1e9;
    };
    timeOurs();
    timePeer();
    if (QDir(ours).entryList(QDir::Files).size() != pages || QDir(peer).entryList(QDir::Files).size() != pages) {
        std::fprintf(stderr, "not every page was written\n");
        return 1;
    }
    std::vector<double> o, p, r;
    for (int i = 1; i <= rounds; ++i) {
        double to, tp;
        if (i % 2) {
            to = timeOurs();
            tp = timePeer();
        } else {
            tp = timePeer();
            to = timeOurs();
        }
        o.push_back(to);
        p.push_back(tp);
        r.push_back(to / tp);
        std::printf("round %d: ours %.2f s, pdftoppm %.2f s, ratio %.3f\n", i, to, tp, to / tp);
        std::fflush(stdout);
    }
    std::printf("%d pages JPEG 300 dpi: ours %.2f s (min %.2f)  pdftoppm %.2f s (min %.2f)  ours/peer min %.3f median %.3f (%d rounds)\n",
                pages, median(o), *std::min_element(o.begin(), o.end()), median(p), *std::min_element(p.begin(), p.end()),
                *std::min_element(r.begin(), r.end()), median(r), rounds);
    return 0;
}

int rss(int pages)
{
    QTemporaryDir work(QDir::currentPath() + QStringLiteral("/bitmap-export-XXXXXX"));
    tfbench::StandardComicOptions options;
    options.pageCount = pages;
    auto comic = tfbench::makeStandardComic(options);
    ::malloc_trim(0);   // what making the comic freed goes back, so "before" is the comic itself
    const long before = statusKiB("VmRSS:");
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1) {
        std::fprintf(stderr, "cannot reset the peak (/proc/self/clear_refs)\n");
        return 1;
    }
    clear.close();
    if (!exportJPEG(comic, work.filePath("out")))
        return 1;
    const long peak = statusKiB("VmHWM:");
    std::printf("%d pages: resident before the export %.1f MiB, peak during it %.1f MiB, rise %.1f MiB\n", pages,
                before / 1024.0, peak / 1024.0, (peak - before) / 1024.0);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    tfbench::useStandardComicEnvironment();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The exporter's settings go to a private folder, never to the user's own.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("zorvane LLC"));
    QGuiApplication::setApplicationName(QStringLiteral("ToonfoldBench"));
    ToonfoldExportersInitialize();
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("compare");
    if (mode == u"compare")
        return compare(argc > 2 ? std::atoi(argv[2]) : 200, argc > 3 ? std::max(5, std::atoi(argv[3])) : 5);
    if (mode == u"rss" && argc > 2)
        return rss(std::atoi(argv[2]));
    std::fprintf(stderr, "usage: bench_bitmap_export compare [pages] [rounds] | rss <pages>\n");
    return 2;
}
