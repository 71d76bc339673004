// The standard comic opened, saved and exported through the engine (the comic document
// and the exporters), each against the floor named beside it, in the same run:
//
//   open the package        gzip -dc index.xml.gz | xmllint --noout -, then cp -r Images
//                           Thumbnails into a fresh folder
//   open the archive        tail -c +9 | bsdtar -xf - into a fresh folder, plus the line above
//   save, nothing changed   gzip -c of the same index XML, cp -al Images, cp -r Thumbnails
//   save after editing one  the line above plus the ten pages' thumbnails rendered and
//   element on 10 pages     encoded by a page imager of its own
//   save as archive         the unchanged save's floor plus bsdtar -b 128 -cf of the package
//   export PDF              our drawing of every page, recorded once, replayed into a
//                           cairo PDF file; also qpdf in.pdf out.pdf (rewriting that file)
//   export EPUB, CBZ        the exporter's rendering and encoding of the pages alone,
//                           written as files, then zip -X -9 of them
//
//   bench_files_export compare [--pages=N] [--rounds=N] [--out=DIR]
//       N rounds (at least 1; one untimed run of each side first unless --rounds=1),
//       ours first in odd rounds and the floor first in even ones; wall and processor
//       seconds (this process and its waited-for children) of each side; ratios ours /
//       floor taken round by round, min and median. The outputs stay in DIR for the
//       checks (package.toonfold, comic.dodud, ours.pdf, ours.epub, ours.cbz).
//   bench_files_export make <pages> <package>
//       the standard comic saved as a package, through the document
//   bench_files_export rss <open|save|edit-save|save-archive|pdf|epub|cbz> <package>
//       opens the package, does the work once; prints the resident set before the work
//       and the peak during it (the peak reset after the open), in KiB.
//
// The comic's clock is fixed, so every save writes the same history entry.

#include <bench/support/ExportFloors/ExportFloors.h>
#include <bench/support/StandardComic/StandardComic.h>

#include <Application/Documents/DodudDocument.h>
#include <Application/Documents/Files/TFDocumentTypes.h>
#include <Application/Documents/Settings/AdministratorSettings.h>
#include <Application/Documents/Settings/DocumentSettings.h>
#include <Application/Documents/Storage/ApplicationStorage.h>
#include <Application/Documents/ToonfoldDocumentsInitialize.h>
#include <Application/Exporters/ToonfoldExportersInitialize.h>

#include <ZVDodudKit/Logic/Rendering/HVPageImager.h>
#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Dodud/DodudClock.h>
#include <ZVDodudKit/Model/Elements/Element.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVGraphicsKit/Images/ZVImage.h>

#include <Platform/Core/Documents/DocumentController.h>
#include <Platform/Core/UserDefaults.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

namespace {

using namespace ToonfoldDocuments;

// --- The document environment: a private cache folder and settings.

struct Engine {
    explicit Engine(const QString& folder)
    {
        ZVDodudModel::DodudClock::setFixedDate(QDateTime(QDate(2026, 12, 17), QTime(9, 30), QTimeZone::utc()));
        ApplicationStorage::setShared(std::make_shared<ApplicationStorage>(folder + QStringLiteral("/cache"),
                                                                           QStringLiteral("com.zorvane.toonfold")));
        defaults = std::make_shared<platform::UserDefaults>(folder + QStringLiteral("/defaults.plist"));
        DocumentSettings::setUserDefaults(defaults);
        DocumentSettings::setAdministratorSettings(
            std::make_shared<AdministratorSettings>(QStringList{folder + QStringLiteral("/Admin Settings.plist")}));
        defaults->setBool(NewDocumentSaveAsPackageKey, true);
        controller = std::make_shared<platform::DocumentController>();
        DodudDocument::configureDocumentController(*controller);
    }
    ~Engine()
    {
        DocumentSettings::setUserDefaults(nullptr);
        DocumentSettings::setAdministratorSettings(nullptr);
        ApplicationStorage::setShared(nullptr);
    }

    std::shared_ptr<DodudDocument> open(const QString& path)
    {
        platform::Error error;
        const QUrl url = QUrl::fromLocalFile(path);
        const QString type = controller->typeForContentsOfURL(url, &error);
        auto document = type.isEmpty() ? nullptr
                                       : std::static_pointer_cast<DodudDocument>(controller->makeDocumentWithContentsOfURL(url, type, &error));
        if (!document || !document->dodud()) {
            std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(path), qPrintable(error.localizedFailureReason()));
            std::exit(1);
        }
        return document;
    }
    static void saveAs(DodudDocument& document, const QString& path, const QString& type = TFDocumentUTIType)
    {
        platform::Error error;
        if (!document.saveToURL(QUrl::fromLocalFile(path), type, platform::Document::SaveOperation::SaveAs, &error)) {
            std::fprintf(stderr, "cannot save %s: %s\n", qPrintable(path), qPrintable(error.localizedFailureReason()));
            std::exit(1);
        }
    }
    static void saveTo(DodudDocument& document, const QString& path, const QString& type)
    {
        platform::Error error;
        if (!document.saveToURL(QUrl::fromLocalFile(path), type, platform::Document::SaveOperation::SaveTo, &error)) {
            std::fprintf(stderr, "cannot save %s: %s\n", qPrintable(path), qPrintable(error.localizedFailureReason()));
            std::exit(1);
        }
    }
    static void save(DodudDocument& document)
    {
        platform::Error error;
        if (!document.save(&error)) {
            std::fprintf(stderr, "cannot save: %s\n", qPrintable(error.localizedFailureReason()));
            std::exit(1);
        }
    }
    void makePackage(int pages, const QString& path)
    {
        tfbench::StandardComicOptions options;
        options.pageCount = pages;
        auto document = std::static_pointer_cast<DodudDocument>(controller->makeUntitledDocumentOfType(TFDocumentUTIType, nullptr));
        document->setDodud(tfbench::makeStandardComic(options));
        saveAs(*document, path);
        document->close();
    }

    std::shared_ptr<platform::UserDefaults> defaults;
    std::shared_ptr<platform::DocumentController> controller;
};

// --- Commands

bool run(const QString& command, const QString& directory = QString())
{
    QProcess process;
    process.setWorkingDirectory(directory);
    process.start(QStringLiteral("sh"), {QStringLiteral("-c"), command});
    const bool ok = process.waitForFinished(1800000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!ok)
        std::fprintf(stderr, "failed: %s\n%s", qPrintable(command), process.readAllStandardError().constData());
    return ok;
}

QString quoted(const QString& path)
{
    return u'\'' + QString(path).replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}

// bsdtar storing and restoring no more than the archive does (bench/README.md).
const QString BsdtarPackOptions = QStringLiteral("-b 128 --no-acls --no-xattrs --no-fflags --numeric-owner");
const QString BsdtarExtractOptions = QStringLiteral("-b 128 --no-same-owner --no-same-permissions --no-acls --no-xattrs --no-fflags -m");

// --- Timing

struct Sample {
    double wall = 0, cpu = 0;
};

Sample timed(const std::function<void()>& work)
{
    const double cpu = tfbench::ownProcessorSeconds() + tfbench::childProcessorSeconds();
    QElapsedTimer timer;
    timer.start();
    work();
    return {double(timer.nsecsElapsed()) / 1e9, tfbench::ownProcessorSeconds() + tfbench::childProcessorSeconds() - cpu};
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double minimum(const std::vector<double>& v)
{
    return *std::min_element(v.begin(), v.end());
}

struct Side {
    std::function<void()> prepare = [] {};   // untimed, before every run
    std::function<void()> work;
};

// Ours and the floor in alternating rounds; prints one line of figures.
void compare(const char* label, double goal, int rounds, const Side& ours, const Side& peer)
{
    if (rounds > 1) {
        ours.prepare(), ours.work();
        peer.prepare(), peer.work();
    }
    std::vector<Sample> a, b;
    for (int round = 1; round <= rounds; ++round) {
        const auto one = [](const Side& side, std::vector<Sample>* into) {
            side.prepare();
            into->push_back(timed(side.work));
        };
        if (round % 2)
            one(ours, &a), one(peer, &b);
        else
            one(peer, &b), one(ours, &a);
    }
    std::vector<double> wallOurs, wallPeer, wallRatio, cpuRatio;
    for (std::size_t i = 0; i < a.size(); ++i) {
        wallOurs.push_back(a[i].wall);
        wallPeer.push_back(b[i].wall);
        wallRatio.push_back(a[i].wall / b[i].wall);
        cpuRatio.push_back(a[i].cpu / std::max(b[i].cpu, 1e-6));
    }
    const double m = median(wallRatio);
    std::printf("%-40s ours %8.3f s (min %8.3f)  floor %8.3f s (min %8.3f)  ratio min %5.2f median %5.2f  cpu ratio min %5.2f "
                "median %5.2f  %s\n",
                label, median(wallOurs), minimum(wallOurs), median(wallPeer), minimum(wallPeer), minimum(wallRatio), m,
                minimum(cpuRatio), median(cpuRatio),
                goal <= 0 ? "(reported)" : QStringLiteral("(goal at most %1: %2)").arg(goal).arg(m <= goal ? u"met"_qs : u"missed"_qs).toUtf8().constData());
    std::fflush(stdout);
}

// One side alone, for a figure printed beside a ratio.
void measureAlone(const char* label, int rounds, const Side& side)
{
    if (rounds > 1)
        side.prepare(), side.work();
    std::vector<double> wall, cpu;
    for (int round = 0; round < rounds; ++round) {
        side.prepare();
        const Sample s = timed(side.work);
        wall.push_back(s.wall);
        cpu.push_back(s.cpu);
    }
    std::printf("%-40s %8.3f s (min %8.3f), cpu %8.3f s\n", label, median(wall), minimum(wall), median(cpu));
    std::fflush(stdout);
}

// --- The works

// Moves one element on each of ten pages spread over the comic by a point, to and fro.
void editTenPages(Dodud& comic)
{
    static double step = 1;
    const auto& pages = comic.pages();
    const std::size_t stride = std::max<std::size_t>(1, pages.size() / 10);
    for (std::size_t i = 0, edited = 0; i < pages.size() && edited < 10; i += stride, ++edited) {
        const auto& elements = pages[i]->elements();
        if (elements.empty())
            continue;
        const std::shared_ptr<Element>& element = elements.back();
        element->moveToPoint(platform::Point(element->center().x + step, element->center().y));
    }
    step = -step;
}

// The floor of a save: the index compressed, the pictures linked, the thumbnails copied.
void saveFloor(const QString& indexXML, const QString& package, const QString& fresh)
{
    if (!run(QStringLiteral("mkdir %1 && gzip -c %2 > %1/index.xml.gz && cp -al %3/Images %1/Images && cp -r %3/Thumbnails %1/")
                 .arg(quoted(fresh), quoted(indexXML), quoted(package))))
        std::exit(1);
}

void renderThumbnails(HVPageImager& imager, Dodud& comic)
{
    const auto& pages = comic.pages();
    const std::size_t stride = std::max<std::size_t>(1, pages.size() / 10);
    imager.setHighRes(true);
    for (std::size_t i = 0, made = 0; i < pages.size() && made < 10; i += stride, ++made) {
        const std::shared_ptr<ZVImage> picture = imager.iconForPage(pages[i]);
        if (!picture || picture->JPEGRepresentation().isEmpty()) {
            std::fprintf(stderr, "no thumbnail of page %zu\n", i + 1);
            std::exit(1);
        }
    }
    imager.setHighRes(false);
}

int compareAll(int pages, int rounds, const QString& out)
{
    QTemporaryDir scratch;
    Engine engine(scratch.path());
    const QString package = out + QStringLiteral("/package.toonfold");
    QDir(package).removeRecursively();
    QElapsedTimer making;
    making.start();
    engine.makePackage(pages, package);
    std::printf("standard comic: %d pages, made and saved in %.1f s; %d rounds\n", pages, double(making.nsecsElapsed()) / 1e9, rounds);
    const QString indexXML = scratch.filePath(QStringLiteral("index.xml"));
    if (!run(QStringLiteral("gzip -dc %1/index.xml.gz > %2").arg(quoted(package), quoted(indexXML))))
        return 1;
    const QString fresh = scratch.filePath(QStringLiteral("fresh"));
    const auto clearFresh = [&] { QDir(fresh).removeRecursively(); };

    // Every open makes a working storage in the cache; the next run's preparation removes
    // it, untimed, so the disk does not fill over the rounds.
    QStringList storages;
    const auto removeStorages = [&] {
        for (const QString& storage : std::exchange(storages, {}))
            QDir(storage).removeRecursively();
    };
    const auto openAndClose = [&](const QString& path) {
        const std::shared_ptr<DodudDocument> opened = engine.open(path);
        storages << opened->workingStorage();
        opened->close();
    };
    compare("open the package", 2, rounds, {removeStorages, [&] { openAndClose(package); }},
            {clearFresh, [&] {
                 if (!run(QStringLiteral("gzip -dc index.xml.gz | xmllint --noout - && mkdir %1 && cp -r Images Thumbnails %1/").arg(quoted(fresh)),
                          package))
                     std::exit(1);
             }});

    const std::shared_ptr<DodudDocument> document = engine.open(package);
    const std::shared_ptr<Dodud> comic = document->dodud();
    const QString archive = out + QStringLiteral("/comic.dodud");
    Engine::saveTo(*document, archive, TFArchiveUTIType);
    compare("open the archive", 2, rounds, {removeStorages, [&] { openAndClose(archive); }},
            {clearFresh, [&] {
                 if (!run(QStringLiteral("mkdir %1 && tail -c +9 %2 | bsdtar -x %3 -f - -C %1 && gzip -dc index.xml.gz | xmllint --noout - "
                                         "&& mkdir %1/copy && cp -r Images Thumbnails %1/copy/")
                              .arg(quoted(fresh), quoted(archive), BsdtarExtractOptions),
                          package))
                     std::exit(1);
             }});
    compare("save, nothing changed", 1.5, rounds, {[] {}, [&] { Engine::save(*document); }},
            {clearFresh, [&] { saveFloor(indexXML, package, fresh); }});

    HVPageImager imager(comic->pageRect(), comic);
    compare("save after editing 10 pages", 0, rounds,
            {[&] {
                 editTenPages(*comic);
                 if (document->dirtyPages().size() < 10 && comic->pages().size() >= 10) {
                     std::fprintf(stderr, "the edit marked %zu pages\n", document->dirtyPages().size());
                     std::exit(1);
                 }
             },
             [&] { Engine::save(*document); }},
            {clearFresh, [&] {
                 saveFloor(indexXML, package, fresh);
                 renderThumbnails(imager, *comic);
             }});

    const QString packed = scratch.filePath(QStringLiteral("floor.tar"));
    compare("save as archive", 1.5, rounds, {[] {}, [&] { Engine::saveTo(*document, archive, TFArchiveUTIType); }},
            {[&] {
                 clearFresh();
                 QFile::remove(packed);
             },
             [&] {
                 saveFloor(indexXML, package, fresh);
                 if (!run(QStringLiteral("bsdtar -c %1 -f %2 -C %3 .").arg(BsdtarPackOptions, quoted(packed), quoted(package))))
                     std::exit(1);
             }});

    const QString pdf = out + QStringLiteral("/ours.pdf");
    const tfbench::PageRecordings recordings = tfbench::recordPages(comic);
    compare("export PDF", 1.2, rounds, {[] {}, [&] {
                if (!tfbench::exportPDF(comic, pdf))
                    std::exit(1);
            }},
            {[] {}, [&] {
                 // Into nothing: the disk is shared, and the floor need not keep its file.
                 if (!tfbench::replayPagesIntoPDF(recordings, comic->pageRect().size, QStringLiteral("/dev/null")))
                     std::exit(1);
             }});
    measureAlone("  qpdf in.pdf out.pdf of our PDF", rounds, {[] {}, [&] {
                     if (!run(QStringLiteral("qpdf %1 %2").arg(quoted(pdf), quoted(scratch.filePath(QStringLiteral("qpdf.pdf"))))))
                         std::exit(1);
                 }});
    std::printf("  our PDF: %lld bytes\n", QFileInfo(pdf).size());
    QFile::remove(scratch.filePath(QStringLiteral("qpdf.pdf")));

    const QString epub = out + QStringLiteral("/ours.epub"), cbz = out + QStringLiteral("/ours.cbz");
    compare("export EPUB", 1.1, rounds, {[] {}, [&] { tfbench::exportEPub(comic, epub); }},
            {[] {}, [&] {
                 if (!tfbench::writeEPubFloor(comic, scratch.filePath(QStringLiteral("epub")), scratch.filePath(QStringLiteral("peer.epub"))))
                     std::exit(1);
             }});
    compare("export CBZ", 1.1, rounds, {[] {}, [&] { tfbench::exportCBZ(comic, cbz); }},
            {[] {}, [&] {
                 if (!tfbench::writeCBZFloor(comic, scratch.filePath(QStringLiteral("cbz")), scratch.filePath(QStringLiteral("peer.cbz"))))
                     std::exit(1);
             }});
    document->close();
    return 0;
}

// --- Resident memory

long statusKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLong();
    return -1;
}

int residentMemory(const QString& work, const QString& package)
{
    QTemporaryDir scratch;
    Engine engine(scratch.path());
    const auto opening = [&] { return engine.open(package); };
    std::shared_ptr<DodudDocument> document;
    if (work != u"open")
        document = opening();
    const long before = statusKiB("VmRSS:");
    // The peak from here on (the kernel's high-water mark starts again at the current set).
    if (QFile clear(QStringLiteral("/proc/self/clear_refs")); clear.open(QIODevice::WriteOnly))
        clear.write("5");
    if (work == u"open") {
        document = opening();
    } else if (work == u"save") {
        Engine::save(*document);
    } else if (work == u"edit-save") {
        editTenPages(*document->dodud());
        Engine::save(*document);
    } else if (work == u"save-archive") {
        Engine::saveTo(*document, scratch.filePath(QStringLiteral("rss.dodud")), TFArchiveUTIType);
    } else if (work == u"pdf") {
        if (!tfbench::exportPDF(document->dodud(), scratch.filePath(QStringLiteral("rss.pdf"))))
            return 1;
    } else if (work == u"epub") {
        tfbench::exportEPub(document->dodud(), scratch.filePath(QStringLiteral("rss.epub")));
    } else if (work == u"cbz") {
        tfbench::exportCBZ(document->dodud(), scratch.filePath(QStringLiteral("rss.cbz")));
    } else {
        std::fprintf(stderr, "unknown work %s\n", qPrintable(work));
        return 2;
    }
    std::printf("before %ld peak %ld\n", before, statusKiB("VmHWM:"));
    document->close();
    return 0;
}

QString option(const QStringList& arguments, const QString& name, const QString& fallback)
{
    for (const QString& argument : arguments)
        if (argument.startsWith(name + u'='))
            return argument.mid(name.size() + 1);
    return fallback;
}

}  // namespace

int main(int argc, char** argv)
{
    tfbench::useStandardComicEnvironment();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath(QStringLiteral("cache"))));
    QGuiApplication app(argc, argv);
    ToonfoldDocumentsInitialize();
    ToonfoldExportersInitialize();
    const QStringList arguments = app.arguments().mid(1);
    const QString command = arguments.value(0);
    int result = 2;
    if (command == u"compare") {
        const QString out = option(arguments, QStringLiteral("--out"), home.filePath(QStringLiteral("out")));
        QDir().mkpath(out);
        result = compareAll(option(arguments, QStringLiteral("--pages"), QStringLiteral("200")).toInt(),
                            std::max(1, option(arguments, QStringLiteral("--rounds"), QStringLiteral("5")).toInt()), out);
    } else if (command == u"make" && arguments.size() == 3) {
        Engine engine(home.path());
        engine.makePackage(arguments[1].toInt(), arguments[2]);
        result = 0;
    } else if (command == u"rss" && arguments.size() == 3) {
        result = residentMemory(arguments[1], arguments[2]);
    } else {
        std::fprintf(stderr, "usage: bench_files_export compare [--pages=N] [--rounds=N] [--out=DIR] | make <pages> <package> | "
                             "rss <open|save|edit-save|save-archive|pdf|epub|cbz> <package>\n");
    }
    return result;
}
