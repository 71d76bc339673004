// The comic document's files: opening by type, the document's part of saving (the safe
// sibling, the window's seams, the timer), and a comic that comes back as it was saved.

#include <Application/Documents/DodudDocument.h>
#include <Application/Documents/Files/PackageInfo.h>
#include <Application/Documents/Files/PackageReader.h>
#include <Application/Documents/Files/TFDocumentTypes.h>
#include <Application/Documents/Files/TFFileIOError.h>
#include <Application/Documents/Settings/AdministratorSettings.h>
#include <Application/Documents/Settings/DocumentSettings.h>
#include <Application/Documents/Storage/ApplicationStorage.h>
#include <Application/Documents/Window/DodudWindowController.h>

#include <bench/support/StandardComic/StandardComic.h>
#include <tests/support/Files.h>
#include <tests/support/ModelTestSupport.h>
#include <tests/support/ToolRun.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Script/Script.h>

#include <Platform/Core/Documents/DocumentController.h>
#include <Platform/Core/UserDefaults.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cerrno>
#include <unistd.h>

namespace {

using namespace ToonfoldDocuments;

const QString kAppId = QStringLiteral("com.zorvane.toonfold");

// What the document tells its window during a save.
class RecordingWindow : public DodudWindowController {
public:
    void updateViewSettings() override { calls << u"view settings"_qs; }
    void beginSaveProgress() override { calls << u"begin"_qs; }
    SaveProgress saveProgress() override
    {
        // The two callbacks hold a plain pointer to this window, so the window must outlive the
        // save that uses them.
        SaveProgress progress;
        // The page maximum arrives as a double and is written without decimals when whole, so 4.0
        // is logged as "max 4".
        progress.setMaximum = [this](double m) { calls << QStringLiteral("max %1").arg(m); };
        progress.finalizeSave = [this] { calls << FinalizingSaveText; };
        return progress;
    }
    void dismissSaveWarningSheet() override { calls << u"dismiss"_qs; }
    void disableSyncTimers() override { calls << u"timer off"_qs; }
    void enableSyncTimers() override { calls << u"timer on"_qs; }
    void syncPageIconView() override { calls << u"sync"_qs; }
    // Grows for as long as the window lives; a test that writes more than once clears it between
    // writes.
    QStringList calls;
};

// Gives each test its own temporary folder, defaults file and document controller. Storage and
// settings are process-wide, so they are pointed into that folder before a test and withdrawn
// after it.
class DocumentFileIOTest : public modeltest::ModelTest {
protected:
    void SetUp() override
    {
        modeltest::ModelTest::SetUp();
        ApplicationStorage::setShared(std::make_shared<ApplicationStorage>(dir.filePath(u"cache"_qs), kAppId));
        defaults = std::make_shared<platform::UserDefaults>(dir.filePath(u"defaults.plist"_qs));
        DocumentSettings::setUserDefaults(defaults);
        DocumentSettings::setAdministratorSettings(
            std::make_shared<AdministratorSettings>(QStringList{dir.filePath(u"Admin Settings.plist"_qs)}));
        // With this preference set, OpeningByType expects a document that opens untitled to take
        // TFDocumentUTIType as its type.
        defaults->setBool(NewDocumentSaveAsPackageKey, true);
        controller = std::make_shared<platform::DocumentController>();
        // The controller must be configured before a test asks it for a document: documentWith and
        // open both cast what it makes to DodudDocument without checking.
        DodudDocument::configureDocumentController(*controller);
    }
    void TearDown() override
    {
        // Documents are closed first, while the shared storage and settings they were made with
        // are still installed.
        for (const auto& document : opened)
            document->close();
        DocumentSettings::setUserDefaults(nullptr);
        DocumentSettings::setAdministratorSettings(nullptr);
        ApplicationStorage::setShared(nullptr);
    }

    QString in(const QString& name) const { return dir.filePath(name); }

    // Makes an untitled document with a standard comic of the given number of pages and a short
    // script. It is kept in the opened list so that TearDown closes it.
    std::shared_ptr<DodudDocument> documentWith(int pages)
    {
        tfbench::StandardComicOptions options;
        options.pageCount = pages;
        auto document = std::static_pointer_cast<DodudDocument>(controller->makeUntitledDocumentOfType(TFDocumentUTIType, nullptr));
        document->setDodud(tfbench::makeStandardComic(options));
        document->setScriptData(QByteArray("{\\rtf1\\ansi PAGE 1}"));
        // Marks the whole comic dirty, as if no page had a thumbnail yet; the first save then has
        // one to write for each page.
        document->markDirtyPagesFrom(0, pages);
        opened.push_back(document);
        return document;
    }
    // Reads a file as the type the caller names, whatever the file holds, which lets a test open
    // one package under several types. Returns null on failure, and only a document that did open
    // is kept for closing.
    std::shared_ptr<DodudDocument> open(const QString& path, const QString& type, platform::Error* error = nullptr)
    {
        auto document = std::static_pointer_cast<DodudDocument>(
            controller->makeDocumentWithContentsOfURL(QUrl::fromLocalFile(path), type, error));
        if (document)
            opened.push_back(document);
        return document;
    }

    QTemporaryDir dir;
    std::shared_ptr<platform::UserDefaults> defaults;
    std::shared_ptr<platform::DocumentController> controller;
    std::vector<std::shared_ptr<DodudDocument>> opened;
};

// The failure reason names the file; with no system error it is the word and the code.
TEST(TFFileIOErrorTest, TheFailureReasonWithAndWithoutASystemError)
{
    // The error takes its system cause from errno as it is made, so a value left by an earlier
    // call would show up as an underlying error here.
    errno = 0;
    const TFFileIOError plain = TFFileIOError::fileIOError(-1004, u"/tmp/comic.toonfold/Info.plist"_qs);
    EXPECT_FALSE(plain.underlyingError());
    EXPECT_EQ(plain.localizedFailureReason(), u"\nError : -1004 (Info.plist)"_qs);
    EXPECT_EQ(plain.filePath(), u"/tmp/comic.toonfold/Info.plist"_qs);

    // Must be set directly before the error is made, since a library call in between could change
    // it.
    errno = EACCES;
    const TFFileIOError system = TFFileIOError::fileIOError(-1001, u"/tmp/comic.toonfold/Contents"_qs, u"Saving failed"_qs);
    ASSERT_TRUE(system.underlyingError());
    EXPECT_EQ(system.underlyingError()->code(), EACCES);
    // The system's own wording comes first and differs between platforms, so only the file name at
    // the end is compared. The code -1001 is left out once there is a system text to show.
    EXPECT_TRUE(system.localizedFailureReason().endsWith(u" (Contents)"_qs)) << system.localizedFailureReason().toStdString();
    EXPECT_FALSE(system.localizedFailureReason().contains(u"-1001"_qs));
    EXPECT_EQ(system.localizedDescription(), u"Saving failed"_qs);
}

// What opens by which type: current types keep their file, earlier generations open
// untitled with the preferred save type, templates are detached, version-1 packages and
// unknown names fail without an error; a URL that is no file fails without one too.
TEST_F(DocumentFileIOTest, OpeningByType)
{
    // One current package serves every row below, so the outcome of a row depends on the type name
    // alone and not on what is in the package.
    const QString package = in(u"comic.toonfold"_qs);
    ASSERT_TRUE(documentWith(2)->saveToURL(QUrl::fromLocalFile(package), TFDocumentUTIType,
                                           platform::Document::SaveOperation::Save, nullptr));
    // The keepsFile value counts only in rows that open; a row that fails is left before it is
    // looked at.
    struct Case {
        QString type;
        bool opens;
        bool keepsFile;
    };
    const Case cases[] = {
        {TFDocumentUTIType, true, true},
        {u"Toonfold Document"_qs, true, true},
        {TF2DocumentUTIType, true, false},
        {TF2TemplateUTIType, true, false},
        {TFTemplateUTIType, true, false},
        {TF1DocumentUTIType, false, false},
        {u"Portable Document Format"_qs, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type.toStdString());
        // The document is made without the controller, so its URL and type are set by hand before
        // reading. That gives the read a file to keep or to drop, which the checks below tell
        // apart.
        auto document = std::make_shared<DodudDocument>();
        opened.push_back(document);
        document->setFileURL(QUrl::fromLocalFile(package));
        document->setFileType(c.type);
        platform::Error error;
        ASSERT_EQ(document->readFromURL(QUrl::fromLocalFile(package), c.type, &error), c.opens);
        if (!c.opens) {
            // An empty domain means the error was never filled in, so the caller sees a refusal
            // without a reason.
            EXPECT_TRUE(error.domain().isEmpty()) << error.domain().toStdString();
            continue;
        }
        ASSERT_TRUE(document->dodud());
        EXPECT_EQ(document->dodud()->pages().size(), 2u);
        // Even a document that lost its file counts as unedited until something changes in it.
        EXPECT_FALSE(document->isDocumentEdited());
        EXPECT_EQ(document->fileURL().isEmpty(), !c.keepsFile);
        if (!c.keepsFile)
            EXPECT_EQ(document->fileType(), TFDocumentUTIType);
    }

    // A version-2 template's untitled document saves as a current package at a new place.
    auto untitled = open(package, TF2TemplateUTIType);
    ASSERT_TRUE(untitled);
    EXPECT_TRUE(untitled->fileURL().isEmpty());
    // The package already has thumbnails, yet the detached document lists its first page as dirty,
    // so a save to a new place draws that page again.
    EXPECT_TRUE(untitled->dirtyPages().contains(untitled->dodud()->pages()[0].get()));
    platform::Error error;
    // Without a file URL a plain save has nowhere to write and fails; the document needs saveToURL
    // with a place of its own.
    EXPECT_FALSE(untitled->save(&error));
    const QString saved = in(u"new.toonfold"_qs);
    ASSERT_TRUE(untitled->saveToURL(QUrl::fromLocalFile(saved), untitled->fileType(), platform::Document::SaveOperation::SaveAs, &error))
        << error.localizedFailureReason().toStdString();
    // The type is now worked out from the saved package instead of being given, which shows that
    // the result is recognised as well as readable.
    ASSERT_TRUE(open(saved, controller->typeForContentsOfURL(QUrl::fromLocalFile(saved), nullptr)));

    // A version-2 archive goes to the archive reader: a missing file is no archive.
    auto archive = std::make_shared<DodudDocument>();
    opened.push_back(archive);
    EXPECT_FALSE(archive->readFromURL(QUrl::fromLocalFile(in(u"comic.tf2arc"_qs)), TF2ArchiveUTIType, &error));
    // The document counts as an archive because of the type it was asked to read, even though the
    // reading failed.
    EXPECT_TRUE(archive->isArchiveDoc());

    // A fresh error, because the failed archive read above may have filled in the other one and
    // the domain is expected to stay empty here.
    platform::Error none;
    EXPECT_FALSE(archive->readFromURL(QUrl(u"https://example.com/comic.toonfold"_qs), TFDocumentUTIType, &none));
    EXPECT_TRUE(none.domain().isEmpty());
    EXPECT_FALSE(archive->writeToURL(QUrl(u"https://example.com/comic.toonfold"_qs), TFDocumentUTIType, &none));
    // A template can be opened but not written: the refusal comes from the type, as the path
    // itself is an ordinary local one, and no file may be left behind.
    EXPECT_FALSE(archive->writeToURL(QUrl::fromLocalFile(in(u"t.tftemplate"_qs)), TFTemplateUTIType, &none));
    EXPECT_TRUE(none.domain().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(in(u"t.tftemplate"_qs)));
}

// The version gate and a package of a script alone, through the document.
TEST_F(DocumentFileIOTest, VersionsAndAScriptOnlyPackage)
{
    // Each case changes its own copy of this package, so no case sees what another removed or
    // replaced.
    const QString good = in(u"good.toonfold"_qs);
    ASSERT_TRUE(documentWith(1)->saveToURL(QUrl::fromLocalFile(good), TFDocumentUTIType,
                                           platform::Document::SaveOperation::Save, nullptr));
    // Wraps the body in a minimal property list. With no body it is still a valid list without a
    // version, which differs from the empty bytes that choose the script-only case.
    const auto plist = [](const QByteArray& body) {
        return QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>") + body + "</dict></plist>";
    };
    struct Case {
        const char* name;
        QByteArray info;      // empty: only script.rtf is left
        QString reason;       // empty: opens
    };
    // The limit lies between 300, which still opens, and 301, which is refused; a list without a
    // version is accepted as well.
    const Case cases[] = {
        {"no ModelVersion", plist(""), QString()},
        {"ModelVersion 300", plist("<key>ModelVersion</key><integer>300</integer>"), QString()},
        {"ModelVersion 301", plist("<key>ModelVersion</key><integer>301</integer>"), NewerVersionReason},
        {"only script.rtf", QByteArray(), QString()},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString copy = in(QStringLiteral("case-%1.toonfold").arg(n++));
        ASSERT_TRUE(tftest::runTool(u"cp"_qs, {u"-a"_qs, good, copy}).succeeded());
        if (c.info.isEmpty()) {
            // The names are collected before the loop starts, so deleting entries inside it does
            // not disturb the walk.
            for (const QString& f : QDir(copy).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
                if (f != u"script.rtf")
                    QFileInfo(copy + u'/' + f).isDir() ? (void)QDir(copy + u'/' + f).removeRecursively() : (void)QFile::remove(copy + u'/' + f);
        } else {
            // The whole list is replaced, so the entries for panels and dirty pages go too; the
            // comic is still expected to open without them.
            ASSERT_TRUE(tftest::writeFile(copy + u"/Info.plist"_qs, c.info));
        }
        platform::Error error;
        auto document = open(copy, TFDocumentUTIType, &error);
        if (!c.reason.isEmpty()) {
            EXPECT_FALSE(document);
            // A version that is too new reports a domain and a reason, unlike the unsupported
            // types in OpeningByType, which leave the error empty.
            EXPECT_EQ(error.domain(), ContentErrorDomain);
            EXPECT_EQ(error.localizedFailureReason(), c.reason);
            continue;
        }
        ASSERT_TRUE(document) << error.localizedFailureReason().toStdString();
        EXPECT_EQ(document->fileURL(), QUrl::fromLocalFile(copy));
        EXPECT_TRUE(document->script());
        EXPECT_EQ(document->scriptData(), QByteArray("{\\rtf1\\ansi PAGE 1}"));
        // The script is read without the comic: with only script.rtf left, the document opens and
        // its comic is null.
        EXPECT_EQ(bool(document->dodud()), c.info.size() > 0);
        if (!document->dodud()) {
            // Saved again, it is a package of a script alone.
            ASSERT_TRUE(document->save(&error)) << error.localizedFailureReason().toStdString();
            // The save brings back the package's own files and a preview thumbnail, but no index,
            // pictures or page thumbnails, since there is no comic to write.
            EXPECT_EQ(tftest::filesBelow(copy), (QStringList{u"Contents/PkgInfo"_qs, u"Info.plist"_qs, u"QuickLook/Thumbnail.png"_qs,
                                                     u"script.rtf"_qs, u"script.xml"_qs}));
        }
    }
}

// A target that refuses writes fails at "Contents" with -1001; the window's timer runs
// again and its progress panel is dismissed. As root a read-only folder does not refuse,
// so the file system under /proc stands in for it, and the folder case runs as a user.
TEST_F(DocumentFileIOTest, ATargetThatRefusesWritesFailsAtContents)
{
    auto document = documentWith(1);
    auto window = std::make_shared<RecordingWindow>();
    document->setWindowController(window);
    QStringList targets{u"/proc/self/comic.toonfold"_qs};
    const QString readOnly = in(u"read-only"_qs);
    // The package folder must exist before it is made read-only, so that the write gets as far as
    // creating "Contents" inside it and fails there.
    ASSERT_TRUE(QDir().mkpath(readOnly + u"/comic.toonfold"_qs));
    ::chmod(QFile::encodeName(readOnly + u"/comic.toonfold"_qs).constData(), 0555);
    if (::geteuid() != 0)
        targets << readOnly + u"/comic.toonfold"_qs;
    for (const QString& target : targets) {
        SCOPED_TRACE(target.toStdString());
        window->calls.clear();
        platform::Error error;
        // Writing is called directly and not through saveToURL, so the reported path lies under
        // the target itself.
        EXPECT_FALSE(document->writeToURL(QUrl::fromLocalFile(target), TFDocumentUTIType, &error));
        EXPECT_EQ(error.code(), -1001);
        EXPECT_EQ(error.filePath(), target + u"/Contents"_qs);
        ASSERT_FALSE(window->calls.isEmpty());
        EXPECT_EQ(window->calls.mid(0, 2), (QStringList{u"view settings"_qs, u"begin"_qs}));
        EXPECT_EQ(window->calls.last(), u"timer on"_qs);
        EXPECT_TRUE(window->calls.contains(u"dismiss"_qs));
        // Each switching off must be matched by a switching on, also when the write fails early;
        // an unmatched one would leave the timers stopped after a failed save.
        EXPECT_EQ(window->calls.count(u"timer off"_qs), window->calls.count(u"timer on"_qs));
    }
    ::chmod(QFile::encodeName(readOnly + u"/comic.toonfold"_qs).constData(), 0755);
}

// Saved through the document and opened again, the comic is the same: its index, its
// pictures and its script. Thumbnails written by the save leave the dirty list; a page
// whose thumbnail file is missing (added after the last save) is marked on opening.
TEST_F(DocumentFileIOTest, SaveThenReopenGivesTheSameComic)
{
    auto document = documentWith(4);
    auto window = std::make_shared<RecordingWindow>();
    document->setWindowController(window);
    const QString package = in(u"comic.toonfold"_qs);
    platform::Error error;
    ASSERT_TRUE(document->saveToURL(QUrl::fromLocalFile(package), TFDocumentUTIType, platform::Document::SaveOperation::Save, &error))
        << error.localizedFailureReason().toStdString();
    // The log must match exactly. The timers go off twice and on twice, the last entry being
    // "timer on", and "max 4" fits the four pages, all of them dirty. The finishing text comes
    // before the page icons are synced, and the panel is dismissed before the timers are switched
    // on for the last time.
    EXPECT_EQ(window->calls, (QStringList{u"view settings"_qs, u"begin"_qs, u"timer off"_qs, u"timer off"_qs, u"max 4"_qs, FinalizingSaveText, u"sync"_qs,
                                          u"timer on"_qs, u"dismiss"_qs, u"timer on"_qs}));
    EXPECT_TRUE(document->dirtyPages().empty());
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_EQ(QDir(dir.path()).entryList({u"comic*"_qs}, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{u"comic.toonfold"_qs})
        << "nothing but the package is left beside it";
    // The format records the pages that were dirty as the save began; a second save has none.
    ASSERT_TRUE(document->save(&error)) << error.localizedFailureReason().toStdString();
    EXPECT_FALSE(Dodud::infoPListForPath(package)->contains(DirtyPagesKey));

    auto reopened = open(package, TFDocumentUTIType, &error);
    ASSERT_TRUE(reopened) << error.localizedFailureReason().toStdString();
    // No page is marked because the save wrote a thumbnail for each of them and opening finds them
    // all.
    EXPECT_TRUE(reopened->dirtyPages().empty());
    EXPECT_EQ(reopened->scriptData(), document->scriptData());
    const QString again = in(u"again.toonfold"_qs);
    ASSERT_TRUE(reopened->saveToURL(QUrl::fromLocalFile(again), TFDocumentUTIType, platform::Document::SaveOperation::SaveTo, &error));
    // The counts must agree before the loop, which uses the same index in both comics.
    ASSERT_EQ(reopened->dodud()->pages().size(), document->dodud()->pages().size());
    for (std::size_t i = 0; i < document->dodud()->pages().size(); ++i)
        EXPECT_EQ(reopened->dodud()->pages()[i]->elements().size(), document->dodud()->pages()[i]->elements().size()) << i;
    // Opened and saved once more, the index is the same but for the revision added by the
    // save and where the working pictures lie.
    auto third = open(again, TFDocumentUTIType, &error);
    ASSERT_TRUE(third);
    const QString once = in(u"once-more.toonfold"_qs);
    ASSERT_TRUE(third->saveToURL(QUrl::fromLocalFile(once), TFDocumentUTIType, platform::Document::SaveOperation::SaveTo, &error));
    // Returns the unpacked index without the parts that may differ between saves. The first
    // pattern is greedy and its dot stops at a line break, so it relies on the history standing on
    // one line; the second removes each working path whatever its text.
    const auto normalized = [](const QString& package) {
        QString xml = QString::fromUtf8(tftest::gunzipped(package + u"/index.xml.gz"_qs));
        xml.remove(QRegularExpression(u"<tf:revisionHistory>.*</tf:revisionHistory>"_qs));
        xml.remove(QRegularExpression(u"<tf:path><zv:string zva:string=\"[^\"]*\"/></tf:path>"_qs));
        return xml;
    };
    // Both files were written from a comic that had been opened from disk, so this compares one
    // round of reading and writing with the next.
    EXPECT_EQ(normalized(once), normalized(again));
    const QStringList pictures = tftest::filesBelow(package + u"/Images"_qs);
    // Without pictures the loop below would compare nothing and still pass.
    EXPECT_FALSE(pictures.isEmpty());
    EXPECT_EQ(tftest::filesBelow(again + u"/Images"_qs), pictures);
    for (const QString& picture : pictures)
        EXPECT_EQ(tftest::readFile(again + u"/Images/"_qs + picture), tftest::readFile(package + u"/Images/"_qs + picture))
            << picture.toStdString();

    // Thumbnail files count from one and pages from zero, so removing Page-004 leaves the page at
    // index 3 without a picture.
    ASSERT_TRUE(QFile::remove(package + u"/Thumbnails/Page-004.jpg"_qs));
    auto withNewPage = open(package, TFDocumentUTIType, &error);
    ASSERT_TRUE(withNewPage);
    // The last save recorded no dirty pages, so the one page marked here comes from its missing
    // file alone.
    ASSERT_EQ(withNewPage->dirtyPages().size(), 1u);
    EXPECT_EQ(withNewPage->dirtyPages().pages()[0], withNewPage->dodud()->pages()[3]);
}

}  // namespace
