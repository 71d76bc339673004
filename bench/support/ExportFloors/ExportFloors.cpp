/*
 * Runs the exports of a comic and the floors they are compared with, and reads the processor time
 * spent. For PDF, recordPages draws the pages into recordings and replayPagesIntoPDF plays them
 * into a file, so the two steps can be timed apart. The EPUB and CBZ floors share one path: empty
 * the folder, render the pages into it through the exporter, then zip the files. Since zip is a
 * child process, its time shows in childProcessorSeconds, not in ownProcessorSeconds.
 */
#include <bench/support/ExportFloors/ExportFloors.h>
#include <bench/support/ExportFloors/SilentExporterSheets.h>

#include <Application/Exporters/CBZ/CBZPageNames.h>
#include <Application/Exporters/CBZ/CBZ_Exporter.h>
#include <Application/Exporters/EPUB/EPubBookFiles.h>
#include <Application/Exporters/EPUB/EPubPackageFile.h>
#include <Application/Exporters/EPUB/ePub_Exporter.h>
#include <Application/Exporters/PDF/PDF_Exporter.h>
#include <Application/Exporters/Printing/RVPrintView.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVFoundation/Additions/NSString+ZVAdditions.h>

#include <Platform/Graphics/PDFContext.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include <sys/resource.h>

namespace tfbench {

namespace {

double seconds(const timeval& t)
{
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Runs in folder so that entry names stay relative to it. A relative archive path would be
// resolved there as well, so pass an absolute one.
bool zip(const QString& folder, const QStringList& arguments)
{
    QProcess zip;
    zip.setWorkingDirectory(folder);
    zip.start(QStringLiteral("zip"), QStringList{QStringLiteral("-X"), QStringLiteral("-q")} + arguments);
    // A zip that cannot start, runs past ten minutes (600000 ms), crashes or exits nonzero counts
    // as failed.
    const bool ok = zip.waitForFinished(600000) && zip.exitStatus() == QProcess::NormalExit && zip.exitCode() == 0;
    if (!ok)
        std::fprintf(stderr, "zip failed: %s\n", zip.readAllStandardError().constData());
    return ok;
}

QString freshFolder(const QString& path)
{
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

// The pictures the exporter makes, one file a page, named as it names them in its archive.
template <class T>
QStringList renderPages(const std::shared_ptr<Dodud>& comic, const QString& folder, const std::function<QString(int)>& name)
{
    auto exporter = Exporter::exporterForDodud<T>(comic, QStringLiteral("Standard"));
    exporter->beginExport();
    QStringList names;
    const auto& pages = comic->pages();
    for (int i = 0; i < int(pages.size()); ++i) {
        const QByteArray picture = exporter->generateImageDataForPage(pages[std::size_t(i)], T::format(), exporter->quality(), T::dpi());
        // The callback gets the index from 0 and names keeps page order, so entry i of the result
        // belongs to page i.
        names.append(name(i));
        if (!writeFile(folder + u'/' + names.last(), picture)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(names.last()));
            std::exit(1);
        }
    }
    exporter->endExport();
    return names;
}

template <class T>
void exportThroughPanel(const std::shared_ptr<Dodud>& comic, const QString& path)
{
    // Without this, a file from an earlier run would pass the isFile check below even if this
    // export wrote nothing.
    QFile::remove(path);
    auto exporter = Exporter::exporterForDodud<T>(comic, QStringLiteral("Standard"));
    exporter->exportInWindow(std::make_shared<SilentExporterSheets>(path));
    // The file itself is the proof of success, so it must exist by the time exportInWindow
    // returns.
    if (!QFileInfo(path).isFile()) {
        std::fprintf(stderr, "no export at %s\n", qPrintable(path));
        std::exit(1);
    }
}

}  // namespace

PageRecordings recordPages(const std::shared_ptr<Dodud>& comic)
{
    const platform::Rect page(platform::Point(0, 0), comic->pageRect().size);
    RVPrintView view(comic, page.size, nullptr, nullptr);
    PageRecordings recordings;
    for (const auto& p : comic->pages()) {
        auto recording = platform::RecordingContext::create(page, true);
        recording->setRecordsForPDF(true);
        {
            // The scope ends before the recording is moved into the list, so it is current only
            // while its own page is drawn.
            platform::GraphicsContext::CurrentScope scope(recording.get());
            view.setCurrentPage(p);
            view.drawRect(page);
        }
        recordings.push_back(std::move(recording));
    }
    return recordings;
}

bool replayPagesIntoPDF(const PageRecordings& recordings, platform::Size pageSize, const QString& path)
{
    const platform::Rect page(platform::Point(0, 0), pageSize);
    auto pdf = platform::PDFContext::createForFile(path, page, true);
    if (!pdf)
        return false;
    for (const auto& recording : recordings) {
        pdf->beginPage(page);
        recording->replay(*pdf);
        pdf->endPage();
    }
    return pdf->close();
}

bool exportPDF(const std::shared_ptr<Dodud>& comic, const QString& path)
{
    auto exporter = Exporter::exporterForDodud<PDF_Exporter>(comic, QStringLiteral("Standard"));
    platform::Error error;
    const bool ok = exporter->exportToFile(path, &error);
    if (!ok)
        std::fprintf(stderr, "PDF export failed: %s\n", qPrintable(error.localizedDescription()));
    // Called on both outcomes; unlike the panel exports, a failure here is returned as false and
    // the program goes on.
    exporter->endExport();
    return ok;
}

void exportEPub(const std::shared_ptr<Dodud>& comic, const QString& path)
{
    exportThroughPanel<ePub_Exporter>(comic, path);
}

void exportCBZ(const std::shared_ptr<Dodud>& comic, const QString& path)
{
    exportThroughPanel<CBZ_Exporter>(comic, path);
}

bool writeEPubFloor(const std::shared_ptr<Dodud>& comic, const QString& folder, const QString& output)
{
    using namespace ToonfoldExporters;
    freshFolder(folder);
    // zip adds to an archive that exists, so entries of an old output would survive.
    QFile::remove(output);
    const int count = int(comic->pages().size());
    const platform::Size size = comic->pageRect().size;
    const QString identifier = ZVAdditions::stringWithUUID();
    // The order of the chain matters: META-INF must exist before the entries inside it can be
    // written.
    bool ok = writeFile(folder + QStringLiteral("/mimetype"), epubMimetype()) && QDir(folder).mkdir(QStringLiteral("META-INF"))
        && writeFile(folder + u'/' + EPubContainerEntry, epubContainerFile())
        && writeFile(folder + u'/' + EPubDisplayOptionsEntry, epubDisplayOptionsFile())
        && writeFile(folder + u'/' + EPubNavigationEntry, epubNavigationFile(identifier, QStringLiteral("Standard"), 0));
    const QStringList pictures = renderPages<ePub_Exporter>(comic, folder, epubPagePictureName);
    EPubPackageFile package({QStringLiteral("Standard"), QString(), QString(), identifier, 0});
    // Two pages give 3 + 2 * 2 + 1 = 8 entries; mimetype is not among them, as it goes in by
    // itself.
    QStringList entries{EPubContainerEntry, EPubDisplayOptionsEntry, EPubNavigationEntry};
    for (int i = 0; i < count; ++i) {
        ok = ok && writeFile(folder + u'/' + epubPageDocumentName(i), epubPageDocument(i, int(size.width), int(size.height)));
        package.addPage(i);
        entries << epubPageDocumentName(i) << pictures[i];
    }
    ok = ok && writeFile(folder + u'/' + EPubPackageEntry, package.text());
    entries << EPubPackageEntry;
    // An EPUB needs mimetype as its first entry, uncompressed. The first call creates the archive
    // with it and the second adds the rest compressed, so the two cannot be swapped or merged.
    return ok && zip(folder, {QStringLiteral("-0"), output, QStringLiteral("mimetype")})
        && zip(folder, QStringList{QStringLiteral("-9"), output} + entries);
}

bool writeCBZFloor(const std::shared_ptr<Dodud>& comic, const QString& folder, const QString& output)
{
    freshFolder(folder);
    QFile::remove(output);
    const int count = int(comic->pages().size());
    // Entry names count from 1: with 12 pages, index 0 asks for the name of page 1 of 12.
    const QStringList pictures = renderPages<CBZ_Exporter>(
        comic, folder, [count](int i) { return ToonfoldExporters::cbzPageEntryName(i + 1, count, QStringLiteral("jpg")); });
    return zip(folder, QStringList{QStringLiteral("-9"), output} + pictures);
}

// A child's time is counted once it has ended and been waited for. The total covers the whole
// process so far, so take the difference of two readings.
double childProcessorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double ownProcessorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace tfbench
