// Saving a comic into a package and opening it again: the sample package and what the
// peers say of it, the edge cases of reading, and packages made to do harm.

#include <Application/Documents/Files/PackageInfo.h>
#include <Application/Documents/Files/PackageReader.h>
#include <Application/Documents/Files/PackageWriter.h>
#include <Application/Documents/Files/PageThumbnails.h>

#include <bench/support/StandardComic/StandardComic.h>
#include <tests/support/Files.h>
#include <tests/support/LogCapture.h>
#include <tests/support/ModelTestSupport.h>
#include <tests/support/TestPaths.h>
#include <tests/support/ToolRun.h>
#include <tests/support/ZVLoggingLevelScope.h>

#include <ZVDodudKit/Logic/Rendering/HVPageImager.h>
#include <ZVDodudKit/Model/Coding/DocumentNamespace.h>
#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Dodud/DodudClock.h>
#include <ZVDodudKit/Model/Formats/ViewSettings.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>
#include <ZVDodudKit/Model/Text/Caption.h>
#include <ZVFoundation/Services/ZVCoalescingUndoManager.h>
#include <ZVFoundation/XML/ZVXMLArchiver.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Script/Script.h>
#include <ZVGraphicsKit/Images/ZVImage.h>

#include <Platform/Core/SafeReplacement.h>
#include <Platform/Core/StringsFile.h>
#include <Platform/Text/AttributedString.h>
#include <Platform/Text/RTFWriter.h>

#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>
#include <QTimeZone>

#include <chrono>
#include <functional>
#include <future>
#include <thread>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

namespace {

using namespace ToonfoldDocuments;

QByteArray scriptRTF(const QString& text)
{
    return platform::RTFWriter::RTFFromAttributedString(platform::AttributedString(text));
}

std::shared_ptr<Dodud> standardComic(int pages)
{
    tfbench::StandardComicOptions options;
    options.pageCount = pages;
    return tfbench::makeStandardComic(options);
}

class PackageRoundTripTest : public modeltest::ModelTest {
protected:
    // Saves the way a document saves: into a fresh folder beside the destination, swapped
    // in when complete, with the last good package as the source of unchanged pictures.
    bool save(const std::shared_ptr<Dodud>& comic, const QString& destination, platform::Error* error = nullptr,
              QSet<Page*>* dirty = nullptr)
    {
        auto replacement = platform::SafeReplacement::begin(destination, platform::SafeReplacement::Kind::Folder, error);
        if (!replacement)
            return false;
        PackageWriter::Source source;
        source.dodud = comic;
        source.script = std::make_shared<Script>();
        source.scriptRTF = scriptRTF(QStringLiteral("PAGE 1\nCAPTION: Meanwhile, in the city.\n"));
        if (comic)
            source.thumbnailer = std::make_shared<HVPageImager>(comic->pageRect(), comic);
        source.scriptThumbnailPNG = QByteArray();
        source.workingStorage = saveWorking.path();
        source.lastPackagePath = QFileInfo::exists(destination) ? destination : QString();
        source.memo = memo;
        source.isDirty = [dirty](const std::shared_ptr<Page>& page) { return dirty && dirty->contains(page.get()); };
        source.markWritten = [dirty](const std::shared_ptr<Page>& page) { if (dirty) dirty->remove(page.get()); };
        source.progress.setMaximum = [this](double m) { progress << QStringLiteral("max %1").arg(m); };
        source.progress.finalizeSave = [this] { progress << FinalizingSaveText; };
        source.syncPageIconView = [this] { progress << QStringLiteral("sync"); };
        return PackageWriter::savePackageToPath(source, replacement->path(), error) && replacement->commit(error);
    }
    std::optional<PackageReader::Result> open(const QString& path, platform::Error* error = nullptr, bool isTemplate = false)
    {
        QTemporaryDir* working = openWorking.emplace_back(std::make_unique<QTemporaryDir>()).get();
        PackageReader::Options options;
        options.workingStorage = working->path();
        options.isTemplate = isTemplate;
        return PackageReader::readPackageFromPath(path, options, error);
    }
    QString in(const QString& name) const { return dir.filePath(name); }
    void put(const QString& path, const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(tftest::writeFile(path, bytes));
    }

    QTemporaryDir dir, saveWorking;
    std::shared_ptr<PackageWriter::Memo> memo = std::make_shared<PackageWriter::Memo>();
    std::vector<std::unique_ptr<QTemporaryDir>> openWorking;
    QStringList progress;
};

// The sample comic of six pages, saved, checked by the peers and opened again; its
// thumbnails and Quick Look image after the reopen go on a contact sheet.
TEST_F(PackageRoundTripTest, TheSamplePackageIsWhatThePeersExpect)
{
    auto comic = standardComic(6);
    const QString package = tftest::testOutputPath(QStringLiteral("files/sample-package"));
    QDir(package).removeRecursively();
    platform::Error error;
    ASSERT_TRUE(save(comic, package, &error)) << error.localizedFailureReason().toStdString();
    EXPECT_EQ(progress, (QStringList{u"max 6"_qs, FinalizingSaveText, u"sync"_qs}));

    const QStringList files = tftest::filesBelow(package);
    for (const char* name : {"Contents/PkgInfo", "Info.plist", "script.rtf", "script.xml", "index.xml.gz", "QuickLook/Thumbnail.png",
                             "Thumbnails/Page-001.jpg", "Thumbnails/Page-006.jpg"})
        EXPECT_TRUE(files.contains(QLatin1StringView(name))) << name << "\n" << files.join(u'\n').toStdString();
    EXPECT_FALSE(files.contains(u"Masks/Page-001.png"_qs));
    EXPECT_TRUE(std::any_of(files.begin(), files.end(), [](const QString& f) { return f.startsWith(u"Images/"); }));

    const auto ran = [](const QString& tool, const QStringList& arguments, QByteArray* output = nullptr) {
        return tftest::ranSuccessfully(tftest::runTool(tool, arguments), output);
    };
    EXPECT_TRUE(ran(u"plistutil"_qs, {u"-i"_qs, package + u"/Info.plist"_qs, u"-f"_qs, u"bin"_qs, u"-o"_qs, in(u"info.bplist"_qs)}));
    EXPECT_TRUE(ran(u"gzip"_qs, {u"-t"_qs, package + u"/index.xml.gz"_qs}));
    put(in(u"index.xml"_qs), QByteArray());
    QByteArray inflated;
    EXPECT_TRUE(ran(u"gzip"_qs, {u"-dc"_qs, package + u"/index.xml.gz"_qs}, &inflated));
    put(in(u"index.xml"_qs), inflated);
    EXPECT_TRUE(ran(u"xmllint"_qs, {u"--noout"_qs, in(u"index.xml"_qs)}));
    EXPECT_TRUE(ran(u"xmllint"_qs, {u"--noout"_qs, package + u"/script.xml"_qs}));
    QByteArray text;
    EXPECT_TRUE(ran(u"unrtf"_qs, {u"--text"_qs, package + u"/script.rtf"_qs}, &text));
    EXPECT_TRUE(text.contains("Meanwhile, in the city.")) << text.constData();
    EXPECT_TRUE(ran(u"pngcheck"_qs, {package + u"/QuickLook/Thumbnail.png"_qs}));
    QByteArray identified;
    EXPECT_TRUE(ran(u"identify"_qs, {u"-format"_qs, u"%m %w %h\\n"_qs, package + u"/Thumbnails/Page-001.jpg"_qs}, &identified));
    const platform::Rect icon = HVPageImager(comic->pageRect(), comic).iconRect();
    EXPECT_EQ(identified.trimmed(), QStringLiteral("JPEG %1 %2").arg(qRound(icon.size.width)).arg(qRound(icon.size.height)).toUtf8());

    const auto opened = open(package, &error);
    ASSERT_TRUE(opened) << error.localizedFailureReason().toStdString();
    ASSERT_TRUE(opened->dodud);
    ASSERT_EQ(opened->dodud->pages().size(), 6u);
    EXPECT_TRUE(opened->dirtyPages.isEmpty());
    EXPECT_EQ(opened->scriptRTF, tftest::readFile(package + u"/script.rtf"_qs));

    // The contact sheet: the Quick Look image, then the six thumbnails as read back.
    const QImage quickLook(package + u"/QuickLook/Thumbnail.png"_qs);
    QList<QImage> thumbnails;
    for (const auto& page : opened->dodud->pages())
        thumbnails << page->thumbnail()->CGImage();
    const int gap = 16, thumbWidth = thumbnails[0].width(), thumbHeight = thumbnails[0].height();
    QImage sheet(gap + quickLook.width() + gap + 3 * (thumbWidth + gap), gap + std::max(quickLook.height(), 2 * (thumbHeight + gap)),
                 QImage::Format_RGB32);
    sheet.fill(QColor(120, 120, 128));
    QPainter painter(&sheet);
    painter.drawImage(gap, gap, quickLook);
    for (int i = 0; i < thumbnails.size(); ++i)
        painter.drawImage(2 * gap + quickLook.width() + (i % 3) * (thumbWidth + gap), gap + (i / 3) * (thumbHeight + gap), thumbnails[i]);
    painter.end();
    EXPECT_TRUE(sheet.save(tftest::contactSheetPath(u"package-thumbnails.png"_qs)));

    // Saving again with nothing changed links every picture, thumbnail and the Quick Look
    // image to the last package's file; a first page waiting for a new thumbnail gets a
    // new Quick Look image (its thumbnail is rendered again and linked only when its bytes
    // come out the same).
    const auto inodes = [&package] {
        QHash<QString, ino_t> found;
        for (const QString& file : tftest::filesBelow(package)) {
            struct stat st;
            ::stat(QFile::encodeName(package + u'/' + file).constData(), &st);
            found.insert(file, st.st_ino);
        }
        return found;
    };
    const QHash<QString, ino_t> first = inodes();
    ASSERT_TRUE(save(comic, package, &error));
    const QHash<QString, ino_t> second = inodes();
    for (auto it = first.begin(); it != first.end(); ++it) {
        const bool linked = it.key().startsWith(u"Images/") || it.key().startsWith(u"Thumbnails/");
        if (linked)
            EXPECT_EQ(second.value(it.key()), it.value()) << it.key().toStdString();
    }
    ASSERT_TRUE(save(comic, package, &error));
    const QHash<QString, ino_t> third = inodes();
    EXPECT_EQ(third.value(u"QuickLook/Thumbnail.png"_qs), second.value(u"QuickLook/Thumbnail.png"_qs));
    QSet<Page*> dirty{comic->pages()[0].get()};
    ASSERT_TRUE(save(comic, package, &error, &dirty));
    const QHash<QString, ino_t> fourth = inodes();
    EXPECT_NE(fourth.value(u"QuickLook/Thumbnail.png"_qs), third.value(u"QuickLook/Thumbnail.png"_qs));
    EXPECT_EQ(fourth.value(u"Thumbnails/Page-002.jpg"_qs), third.value(u"Thumbnails/Page-002.jpg"_qs));

    // A thumbnail of the last package that changed behind the writer's back (in place or
    // replaced) is not linked again for the working storage's: the page's bytes are written.
    const QString pageTwo = package + u"/Thumbnails/Page-002.jpg"_qs, templatePage = package + u"/Thumbnails/TemplatePage-001.jpg"_qs;
    const QByteArray ownPageTwo = tftest::readFile(pageTwo), ownTemplatePage = tftest::readFile(templatePage);
    QFile inPlace(pageTwo);
    ASSERT_TRUE(inPlace.open(QIODevice::ReadWrite | QIODevice::Truncate) && inPlace.write("not the thumbnail") > 0);
    inPlace.close();
    QFile::remove(templatePage);
    put(templatePage, "nor this");
    ASSERT_TRUE(save(comic, package, &error));
    EXPECT_EQ(tftest::readFile(pageTwo), ownPageTwo);
    EXPECT_EQ(tftest::readFile(templatePage), ownTemplatePage);
}

// Dirty pages are written, cleaned by the save, and restored on opening; a page added
// since the last save has no thumbnail and is marked on opening.
TEST_F(PackageRoundTripTest, DirtyPagesAndAPageAddedSinceTheLastSave)
{
    auto comic = standardComic(3);
    const QString package = in(u"comic.toonfold"_qs);
    QSet<Page*> dirty{comic->pages()[1].get()};
    ASSERT_TRUE(save(comic, package, nullptr, &dirty));
    EXPECT_TRUE(dirty.isEmpty()) << "written thumbnails leave the dirty set";
    const platform::Value listed = Dodud::infoPListForPath(package)->value(DirtyPagesKey);
    EXPECT_EQ(listed, platform::Value(platform::ValueList{platform::Value(1LL)}));
    auto opened = open(package);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->dirtyPages, QList<qint64>{1});

    // As if a page had been added after the save: its thumbnail file is missing.
    QFile::remove(package + u"/Thumbnails/Page-003.jpg"_qs);
    opened = open(package);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->dirtyPages, (QList<qint64>{2, 1}));
}

// Every save's index inflates to exactly what encoding the comic afresh gives, whatever
// changed since the last save: the stretches of the last index that a save reuses are
// only those whose bytes are the same. An unchanged comic reuses every stretch (the
// clock is fixed, so even the revision entry is the same); each change rewrites at least
// the stretches it touches.
TEST_F(PackageRoundTripTest, EverySaveWritesTheIndexAFreshEncodeGives)
{
    ZVDodudModel::DodudClock::setFixedDate(QDateTime(QDate(2026, 12, 17), QTime(9, 30), QTimeZone::utc()));
    auto comic = standardComic(6);
    auto undo = std::make_shared<ZVCoalescingUndoManager>();
    comic->setUndoManager(undo);
    comic->beginUndoTracking();
    const auto firstElement = [&comic](std::size_t page) { return comic->pages()[page]->elements().front(); };
    const auto nudge = [&](std::size_t page) {
        const auto element = firstElement(page);
        element->moveToPoint(platform::Point(element->center().x + 1, element->center().y));
    };
    const auto style = [&comic] { return comic->stylesheet()->styleWithName(StyleNameDefault, QStringLiteral("Caption")); };
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"nothing", [] {}},
        {"an element moved", [&] { nudge(2); }},
        {"undo", [&] { undo->undo(); }},
        {"redo", [&] { undo->redo(); }},
        {"a style value", [&] { style()->setFloatValue(style()->floatValueForKey(StyleStrokeWidth) + 1, StyleStrokeWidth); }},
        {"a style added", [&] { comic->stylesheet()->addStyle(Stylesheet::defaultStyleForType(QStringLiteral("Caption")), QStringLiteral("Caption")); }},
        {"the master page", [&] { comic->addElementToElement(std::make_shared<Caption>(platform::Size(90, 20), style()), comic->masterPage()); }},
        {"a page added", [&] { comic->addPage(comic->newPage(), 1); }},
        {"a page removed", [&] { comic->removeObjectFromPagesAtIndex(4); }},
        {"pages reordered", [&] { comic->movePageFrom(0, 3); }},
        {"the page format", [&] { comic->setLeftMargin(comic->leftMargin() + 2); }},
        {"the view settings", [&] { comic->viewSettings()->setZoomLevel(comic->viewSettings()->zoomLevel() * 2); }},
    };
    // Saved twice first: drawing its thumbnails settles the pictures' frames of the comic
    // as made, which the second index then holds.
    const QString package = in(u"comic.toonfold"_qs);
    ASSERT_TRUE(save(comic, package));
    ASSERT_TRUE(save(comic, package));
    for (const auto& step : changes) {
        step.change();
        ZVXMLArchiver archiver(ZVDodudModel::DocumentNamespacePrefix, ZVDodudModel::DocumentNamespaceURL);
        archiver.encodeRootObject(platform::Value(comic));
        const QByteArray fresh = archiver.xmlData();
        platform::Error error;
        ASSERT_TRUE(save(comic, package, &error)) << step.what << ": " << error.localizedFailureReason().toStdString();
        const QByteArray saved = tftest::gunzipped(package + u"/index.xml.gz"_qs);
        EXPECT_TRUE(saved == fresh) << step.what;
        EXPECT_GT(memo->index.stretchCount(), 6) << step.what;
        if (step.what == changes[0].what)
            EXPECT_EQ(memo->index.reusedCount(), memo->index.stretchCount()) << step.what;
        else
            EXPECT_LT(memo->index.reusedCount(), memo->index.stretchCount()) << step.what;
        // The reader's own path (several members inflated at once) opens it.
        auto opened = open(package, &error);
        ASSERT_TRUE(opened && opened->dodud) << step.what;
        EXPECT_EQ(opened->dodud->pages().size(), comic->pages().size()) << step.what;
    }
    ZVDodudModel::DodudClock::setFixedDate(std::nullopt);
}

// Which packages open, and with what reason the others do not.
TEST_F(PackageRoundTripTest, WhatOpensAndWhy)
{
    auto comic = standardComic(1);
    const QString good = in(u"good.toonfold"_qs);
    ASSERT_TRUE(save(comic, good));
    struct Case {
        const char* name;
        std::function<void(const QString&)> damage;
        QString reason;   // empty: opens
        bool hasComic;
    };
    const auto setInfo = [this](const QByteArray& bytes) {
        return [this, bytes](const QString& p) { put(p + u"/Info.plist"_qs, bytes); };
    };
    const auto versionPlist = [](const QByteArray& value) {
        return QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>ModelVersion</key>") + value + "</dict></plist>";
    };
    const Case cases[] = {
        {"as saved", [](const QString&) {}, QString(), true},
        {"no ModelVersion", setInfo(QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>")), QString(), true},
        {"ModelVersion 300", setInfo(versionPlist("<integer>300</integer>")), QString(), true},
        {"ModelVersion 301", setInfo(versionPlist("<integer>301</integer>")), NewerVersionReason, false},
        {"ModelVersion a string", setInfo(versionPlist("<string>new</string>")), NewerVersionReason, false},
        {"ModelVersion a list", setInfo(versionPlist("<array><integer>1</integer></array>")), NewerVersionReason, false},
        {"Info.plist no property list", setInfo(QByteArray("not a property list")), QString(), true},
        {"dirtyPages holding the page count", setInfo(QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                                                                 "<key>dirtyPages</key><array><integer>1</integer></array></dict></plist>")),
         QString(), true},
        {"damaged gzip", [this](const QString& p) {
             QByteArray bytes = tftest::readFile(p + u"/index.xml.gz"_qs);
             bytes.truncate(bytes.size() / 2);
             put(p + u"/index.xml.gz"_qs, bytes);
         }, UnloadableDataReason, false},
        {"only script.rtf", [](const QString& p) {
             for (const QString& f : QDir(p).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
                 if (f != u"script.rtf")
                     QFileInfo(p + u'/' + f).isDir() ? (void)QDir(p + u'/' + f).removeRecursively() : (void)QFile::remove(p + u'/' + f);
         }, QString(), false},
        {"no script and no index", [](const QString& p) {
             QFile::remove(p + u"/script.rtf"_qs);
             QFile::remove(p + u"/index.xml.gz"_qs);
         }, InvalidFileReason, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString copy = in(QStringLiteral("case-%1").arg(n++));
        ASSERT_TRUE(tftest::runTool(u"cp"_qs, {u"-a"_qs, good, copy}).succeeded());
        c.damage(copy);
        platform::Error error;
        const auto opened = open(copy, &error);
        if (c.reason.isEmpty()) {
            ASSERT_TRUE(opened) << c.name << ": " << error.localizedFailureReason().toStdString();
            EXPECT_EQ(bool(opened->dodud), c.hasComic) << c.name;
            EXPECT_TRUE(opened->script) << c.name;
            if (opened->dodud) {
                EXPECT_TRUE(opened->dirtyPages.isEmpty()) << c.name;
            }
        } else {
            EXPECT_FALSE(opened) << c.name;
            EXPECT_EQ(error.domain(), ContentErrorDomain) << c.name;
            EXPECT_EQ(error.localizedFailureReason(), c.reason) << c.name;
        }
    }
}

// A package with hostile parts: thumbnails that lead outside or would block, picture
// names that climb out, an empty thumbnail. It opens, with nothing read or written
// outside the package and the working storage, and without waiting.
TEST_F(PackageRoundTripTest, HostilePackagesOpenSafely)
{
    auto comic = standardComic(3);
    const QString package = in(u"hostile.toonfold"_qs);
    ASSERT_TRUE(save(comic, package));
    put(in(u"outside/secret.jpg"_qs), tftest::readFile(package + u"/Thumbnails/Page-001.jpg"_qs));
    QFile::remove(package + u"/Thumbnails/Page-001.jpg"_qs);
    ASSERT_TRUE(QFile::link(in(u"outside/secret.jpg"_qs), package + u"/Thumbnails/Page-002.jpg"_qs + u".tmp"_qs));
    QFile::remove(package + u"/Thumbnails/Page-002.jpg"_qs);
    QFile::rename(package + u"/Thumbnails/Page-002.jpg.tmp"_qs, package + u"/Thumbnails/Page-002.jpg"_qs);
    ASSERT_EQ(::mkfifo(QFile::encodeName(package + u"/Thumbnails/Page-001.jpg"_qs).constData(), 0600), 0);
    put(package + u"/Thumbnails/Page-003.jpg"_qs, QByteArray());
    // Picture records that name files outside the store's folder.
    QByteArray index;
    ASSERT_TRUE(tftest::ranSuccessfully(tftest::runTool(u"gzip"_qs, {u"-dc"_qs, package + u"/index.xml.gz"_qs}), &index));
    ASSERT_TRUE(index.contains("zva:string=\"coffee-400.jpg\"") && index.contains("zva:string=\"astronaut-400.jpg\""));
    index.replace("zva:string=\"coffee-400.jpg\"", "zva:string=\"../x\"");
    index.replace("zva:string=\"astronaut-400.jpg\"", "zva:string=\"/etc/passwd\"");
    QFile::remove(package + u"/index.xml.gz"_qs);
    put(package + u"/index.xml"_qs, index);
    const QByteArray passwd = tftest::readFile(u"/etc/passwd"_qs);
    // The open runs on the main thread, as a document's does. Should it wait on the FIFO, a
    // watchdog opens the FIFO's other end after a while, which lets it go on, and says so.
    const QByteArray fifo = QFile::encodeName(package + u"/Thumbnails/Page-001.jpg"_qs);
    std::atomic<bool> done{false}, hung{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 200 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (done)
            return;
        hung = true;
        const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    });
    platform::Error error;
    const auto opened = open(package, &error);
    done = true;
    watchdog.join();
    EXPECT_FALSE(hung) << "the open waited on a FIFO";
    ASSERT_TRUE(opened) << error.localizedFailureReason().toStdString();
    EXPECT_EQ(opened->dirtyPages, (QList<qint64>{0, 1, 2}));
    const QString working = openWorking.back()->path();
    // The link and the FIFO were not copied: the thumbnails of those pages are the
    // repair's, written into the working storage as plain files.
    EXPECT_EQ(tftest::filesBelow(working + u"/Thumbnails"_qs),
              (QStringList{u"Page-001.jpg"_qs, u"Page-002.jpg"_qs, u"Page-003.jpg"_qs, u"TemplatePage-001.jpg"_qs}));
    for (const QString& name : {u"Page-001.jpg"_qs, u"Page-002.jpg"_qs}) {
        const QFileInfo repaired(working + u"/Thumbnails/"_qs + name);
        EXPECT_TRUE(repaired.isFile() && !repaired.isSymLink() && repaired.size() > 0) << name.toStdString();
    }
    for (const auto& page : opened->dodud->pages())
        EXPECT_TRUE(page->thumbnail() && page->thumbnail()->isValid()) << "repaired";
    EXPECT_EQ(tftest::readFile(u"/etc/passwd"_qs), passwd);
    EXPECT_FALSE(QFileInfo::exists(working + u"/x"_qs));
    EXPECT_FALSE(QFileInfo::exists(package + u"/x"_qs));
    EXPECT_FALSE(opened->warnings.isEmpty()) << "the dropped picture records are reported";
}

// A target that refuses writes fails at "Contents" with -1001, and the thumbnail timer
// runs again.
TEST_F(PackageRoundTripTest, ATargetThatRefusesWritesFailsAtContents)
{
    auto comic = standardComic(1);
    PackageWriter::Source source;
    source.dodud = comic;
    source.thumbnailer = std::make_shared<HVPageImager>(comic->pageRect(), comic);
    source.disableSyncTimers = [this] { progress << u"timer off"_qs; };
    source.enableSyncTimers = [this] { progress << u"timer on"_qs; };
    platform::Error error;
    EXPECT_FALSE(PackageWriter::savePackageToPath(source, u"/proc/self/comic.toonfold"_qs, &error));
    EXPECT_EQ(progress, (QStringList{u"timer off"_qs, u"timer on"_qs}));
    EXPECT_EQ(error.code(), -1001);
    EXPECT_EQ(error.filePath(), u"/proc/self/comic.toonfold/Contents"_qs);
}

// A document of a script alone: the descriptive files, the script and its Quick Look
// image, nothing else.
TEST_F(PackageRoundTripTest, AScriptOnlyPackage)
{
    PackageWriter::Source source;
    source.script = std::make_shared<Script>();
    source.scriptRTF = scriptRTF(u"JOHN: Hello."_qs);
    QImage picture(64, 80, QImage::Format_RGB32);
    picture.fill(Qt::white);
    source.scriptThumbnailPNG = ZVImage::initWithCGImage(picture)->PNGRepresentation();
    const QString package = in(u"script.toonfold"_qs);
    platform::Error error;
    ASSERT_TRUE(PackageWriter::savePackageToPath(source, package, &error)) << error.localizedFailureReason().toStdString();
    EXPECT_EQ(tftest::filesBelow(package), (QStringList{u"Contents/PkgInfo"_qs, u"Info.plist"_qs, u"QuickLook/Thumbnail.png"_qs,
                                                u"script.rtf"_qs, u"script.xml"_qs}));
    const auto info = Dodud::infoPListForPath(package);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->value(ModelVersionKey), platform::Value(300LL));
    EXPECT_EQ(info->value(HasPanelsKey), platform::Value(false));
    const auto opened = open(package);
    ASSERT_TRUE(opened);
    EXPECT_FALSE(opened->dodud);
    EXPECT_EQ(opened->scriptRTF, source.scriptRTF);
}

// A template's translation table in UTF-8 is applied; one that is no strings file leaves
// the template as it was, and it still opens.
TEST_F(PackageRoundTripTest, TemplatesAreLocalizedByTheirStringsFile)
{
    const std::pair<const char*, QByteArray> cases[] = {
        {"UTF-8", QByteArray("/* Deutsch */\n\"Meanwhile\" = \"Unterdessen \xC3\xBC\";\n")},
        {"broken", QByteArray("<plist><dict></dict>")},
    };
    auto comic = standardComic(1);
    const QString package = in(u"template.tftemplate"_qs);
    ASSERT_TRUE(save(comic, package));
    for (const auto& [name, strings] : cases) {
        put(package + u"/Contents/Resources/en.lproj/Localizable.strings"_qs, strings);
        tftest::ZVLoggingLevelScope level(ZVLogLevelInfo);
        tftest::LogCapture log;
        platform::Error error;
        const auto opened = open(package, &error, true);
        ASSERT_TRUE(opened) << name;
        EXPECT_EQ(log.count(u"localizing template..."_qs), name == std::string_view("UTF-8") ? 1 : 0) << name;
        EXPECT_EQ(log.count(u"strings file was found, but was not loadable!"_qs), name == std::string_view("UTF-8") ? 0 : 1) << name;
        EXPECT_EQ(opened->dirtyPages, QList<qint64>{0}) << name;
    }
}

}  // namespace
