/*
 * Checks a comic document without a window: where its working files go, how settings shape a new
 * comic, which pages a change marks dirty, and what happens when the comic is replaced, closed or
 * reverted. SetUp installs storage, settings and a recording thumbnailer factory before a document
 * is made, since documents reach them through static setters, and TearDown removes them. The tests
 * about page marks edit the model through small helpers and read the marks back as a list of page
 * names, in the order they were made.
 */
#include <Application/Documents/DodudDocument.h>
#include <Application/Documents/Files/TFDocumentTypes.h>
#include <Application/Documents/Settings/AdministratorSettings.h>
#include <Application/Documents/Settings/DocumentSettings.h>
#include <Application/Documents/Storage/ApplicationStorage.h>

#include <ZVDodudKit/Logic/HVSmartUndoMonitor.h>
#include <ZVDodudKit/Logic/Rendering/HVPageImager.h>
#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Elements/Element.h>
#include <ZVDodudKit/Model/Formats/PageFormat.h>
#include <ZVDodudKit/Model/Formats/ViewSettings.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Pictures/ImageManager.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>

#include <ZVFoundation/Errors/ZVFileIOError.h>
#include <ZVFoundation/Services/ZVCoalescingUndoManager.h>
#include <ZVFoundation/Services/ZVNotificationCenter.h>

#include <Platform/Core/Documents/DocumentController.h>
#include <Platform/Core/PropertyListSerialization.h>

#include <tests/support/Files.h>
#include <tests/support/LogCapture.h>
#include <tests/support/ZVLoggingLevelScope.h>

#include <ZVFoundation/Services/ZVWorkingFolder.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <optional>

namespace {

using platform::Error;
using platform::Point;
using platform::Size;
using platform::Value;
using ToonfoldDocuments::AdministratorSettings;
using ToonfoldDocuments::ApplicationStorage;
using ToonfoldDocuments::DocumentSettings;

const QString kAppId = QStringLiteral("com.zorvane.toonfold");

// Hidden entries are included and the order is by name, so two snapshots can be compared directly.
// Names are compared, not contents.
QStringList snapshotNames(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// A document whose display name the test chooses (names a file could not have).
class NamedDocument : public DodudDocument {
public:
    explicit NamedDocument(QString name) : m_name(std::move(name)) {}
    QString displayName() const override { return m_name; }

private:
    QString m_name;
};

// A document that reads a comic from a file holding its page count, as the package
// reader will: into the comic it makes and the document's own working storage.
class CountedPagesDocument : public DodudDocument {
public:
    // Both checks come before setDodud, so a failed read leaves the document's comic as it was.
    // Text that is not a number stops at the first check, without making a working folder or
    // filling error; a storage failure fills error through workingStorage.
    bool readFromURL(const QUrl& url, const QString&, Error* error) override
    {
        bool ok = false;
        const int pages = tftest::readFile(url.toLocalFile()).toInt(&ok);
        if (!ok || workingStorage(error).isNull())
            return false;
        std::shared_ptr<Dodud> dodud = Dodud::newDodudWithPageFormat(*PageFormat::pageFormatWithName(QString()));
        for (int i = 0; i < pages; ++i)
            dodud->addPage(dodud->newPage());
        setDodud(dodud);
        return true;
    }

protected:
    // Revert reads the file into the document made here, so it has to be of this class: a plain
    // DodudDocument would not take the file for a page count.
    std::shared_ptr<platform::Document> makeDocumentForRevert() const override
    {
        return std::make_shared<CountedPagesDocument>();
    }
};

class DodudDocumentTest : public testing::Test {
protected:
    void SetUp() override
    {
        ApplicationStorage::setShared(std::make_shared<ApplicationStorage>(dir.path(), kAppId));
        defaults = std::make_shared<platform::UserDefaults>(dir.filePath(QStringLiteral("defaults.plist")));
        DocumentSettings::setUserDefaults(defaults);
        DocumentSettings::setAdministratorSettings(
            std::make_shared<AdministratorSettings>(QStringList{dir.filePath(QStringLiteral("Admin Settings.plist"))}));
        // Records what each thumbnailer is made for and still returns a working one. The lambda
        // captures this fixture, so TearDown must clear the factory before the fixture goes.
        DodudDocument::setPageThumbnailerFactory([this](const platform::Rect& frame, const std::shared_ptr<Dodud>& dodud) {
            thumbnailerFrames.push_back(frame);
            thumbnailerComics.push_back(dodud.get());
            return std::make_shared<HVPageImager>(frame, dodud);
        });
        controller = std::make_shared<platform::DocumentController>();
        // The type is ignored and a DodudDocument comes back, which is what makes the unchecked
        // cast in untitled() valid.
        controller->setDocumentFactory([](const QString&) { return std::make_shared<DodudDocument>(); });
    }
    void TearDown() override
    {
        DodudDocument::setPageThumbnailerFactory(nullptr);
        DocumentSettings::setUserDefaults(nullptr);
        DocumentSettings::setAdministratorSettings(nullptr);
        ApplicationStorage::setShared(nullptr);
    }

    QString cache() const { return dir.filePath(kAppId); }

    std::shared_ptr<DodudDocument> untitled()
    {
        // Null when the document cannot be made, for instance when its working storage fails, so
        // callers check the result before using it.
        return std::static_pointer_cast<DodudDocument>(controller->makeUntitledDocumentOfType(TFArchiveUTIType, nullptr));
    }

    // A comic of `pages` pages with one element on each page and on the master page.
    static std::shared_ptr<Dodud> comicWithPages(int pages)
    {
        std::shared_ptr<Dodud> dodud = Dodud::newDodudWithPageFormat(*PageFormat::pageFormatWithName(QString()));
        for (int i = 0; i < pages; ++i)
            dodud->addPage(dodud->newPage());
        for (const std::shared_ptr<Page>& page : dodud->pages())
            addShape(dodud, page);
        // The master page is not among pages(), so the loop above does not reach it.
        addShape(dodud, dodud->masterPage());
        return dodud;
    }
    static std::shared_ptr<Element> addShape(const std::shared_ptr<Dodud>& dodud, const std::shared_ptr<Page>& page)
    {
        auto shape = std::make_shared<Element>(Size(40, 30), Stylesheet::defaultStyleForType(QStringLiteral("Shape")));
        // The index is the current element count, which appends: 0 on an empty page, 1 on a page
        // with one element. The element shapeOn returns therefore stays the same when more are
        // added.
        dodud->addElement(shape, page, page->elements().size());
        return shape;
    }
    // The page must have an element, as front() on an empty list is undefined. On a page not
    // filled by comicWithPages, call addShape first.
    static std::shared_ptr<Element> shapeOn(const std::shared_ptr<Page>& page) { return page->elements().front(); }
    static void nudge(const std::shared_ptr<Element>& element)
    {
        // Each call moves the element one further to the right, so repeated calls are real changes
        // and not the same position set again.
        element->setCenter(Point(element->center().x + 1, element->center().y));
    }

    void writeAdminSettings(std::optional<bool> defaultToArchive)
    {
        const QString path = dir.filePath(QStringLiteral("Admin Settings.plist"));
        // The old file goes first, so that a call without a value leaves no file behind from the
        // case before it.
        QFile::remove(path);
        if (defaultToArchive) {
            platform::ValueMap settings{{ToonfoldDocuments::AdminDefaultToArchiveKey, Value(*defaultToArchive)}};
            // A failed ASSERT leaves this helper, not the test that called it, and it needs the
            // helper to return void.
            ASSERT_TRUE(platform::PropertyListSerialization::writePropertyList(Value(settings), path, platform::PropertyListFormat::XML));
        }
        // A fresh reader: the shared one keeps what it read.
        DocumentSettings::setAdministratorSettings(std::make_shared<AdministratorSettings>(QStringList{path}));
    }

    static QStringList pageNumbers(const DodudDocument& document)
    {
        // Keeps the order in which pages were marked, which the tests compare too. A page that is
        // neither the master nor in the list would show as the page count, "3" in a comic of three
        // pages, a number no real index can have.
        QStringList numbers;
        const Dodud::PageList& pages = document.dodud()->pages();
        for (const std::shared_ptr<Page>& page : document.dirtyPages().pages()) {
            const auto it = std::find(pages.begin(), pages.end(), page);
            numbers.append(page == document.dodud()->masterPage() ? QStringLiteral("master")
                                                                   : QString::number(it - pages.begin()));
        }
        return numbers;
    }

    QTemporaryDir dir;
    std::shared_ptr<platform::UserDefaults> defaults;
    std::shared_ptr<platform::DocumentController> controller;
    std::vector<platform::Rect> thumbnailerFrames;
    // Plain pointers, for comparing addresses. Shared ones would keep a replaced comic alive, and
    // AReplacedComicIsForgotten could not see it go.
    std::vector<const Dodud*> thumbnailerComics;
};

TEST_F(DodudDocumentTest, WorkingStorageFolders)
{
    // Names a document brings, in order; the folder each gets in the cache folder.
    const struct {
        const char* displayName;
        const char* folder;
    } cases[] = {
        {"Chapter 1/2", "Chapter 1:2"},
        {"  Spaced out \t", "Spaced out"},
        {"Same", "Same"},
        {"Same", "Same 1"},
        {" Same ", "Same 2"},
        {"", " 1"},
        {"   ", " 2"},
        {".", ". 1"},
        {"..", ".. 1"},
        {" .. ", ".. 2"},
    };
    std::shared_ptr<ApplicationStorage> storage = ApplicationStorage::shared();
    std::vector<std::shared_ptr<DodudDocument>> documents;
    // The rows share one storage and build on each other. " Same " is trimmed to "Same", finds
    // that name and "Same 1" taken, and gets "Same 2". An empty name cannot be a folder and "."
    // and ".." already mean one, so these start at the suffix 1; three spaces trim to nothing and
    // follow as " 2".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.displayName);
        auto document = std::make_shared<NamedDocument>(QString::fromUtf8(c.displayName));
        Error error;
        const QString path = document->workingStorage(&error);
        EXPECT_EQ(path, QDir(cache()).filePath(QString::fromUtf8(c.folder)));
        EXPECT_TRUE(QFileInfo(path + QStringLiteral("/Images")).isDir());
        // A second call must give the same path; a new search would find the name taken and move
        // on to the next number.
        EXPECT_EQ(document->workingStorage(), path) << "made once";
        EXPECT_TRUE(storage->documentTempPathsForCleanup().contains(path)) << "on the quit list";
        documents.push_back(document);
    }
    // Ten rows, ten entries: asking twice for a document's storage did not list it twice.
    EXPECT_EQ(storage->documentTempPathsForCleanup().size(), std::size(cases));
    // Nothing else was made: the names never reached the working folder itself or its
    // parent. The folder's list names each working storage as the application's.
    QStringList made;
    for (const auto& c : cases)
        made.append(QString::fromUtf8(c.folder));
    // This list is in the order of creation, so it is compared before the sorting below.
    EXPECT_EQ(storage->workingFolder()->entriesMade(), made);
    QStringList expected = made;
    // These two entries belong to the storage itself and not to a document.
    expected << QStringLiteral("ImageCache") << ZVWorkingStorageListName;
    // entryList returns names in name order, while made follows the rows.
    expected.sort();
    EXPECT_EQ(QDir(cache()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name), expected);
    // Had ".." been used as it stands, its "Images" folder would have landed here, beside the
    // application's folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{kAppId});
}

TEST_F(DodudDocumentTest, WorkingStorageFailures)
{
    // A cache folder that cannot be made (a file is in its way): an error, no folder, and
    // a new document gets no comic.
    {
        tftest::LogCapture log;
        // A file in the way stops the folder from being made for root too, which missing write
        // permission would not.
        tftest::writeFile(dir.filePath(QStringLiteral("blocked")), "a file");
        ApplicationStorage::setShared(std::make_shared<ApplicationStorage>(dir.filePath(QStringLiteral("blocked")), kAppId));
        Error error;
        EXPECT_FALSE(controller->makeUntitledDocumentOfType(TFArchiveUTIType, &error)) << "no document";
        EXPECT_EQ(error.localizedDescription(), QStringLiteral("Cache Error"));
        EXPECT_EQ(error.code(), ZVFileIOErrorCreateFolder);

        // Made directly, because the controller returns no document to ask in this state.
        auto document = std::make_shared<DodudDocument>();
        // Failure is a null string; CountedPagesDocument relies on the same sign.
        EXPECT_TRUE(document->workingStorage(&error).isNull());
        EXPECT_EQ(error.domain(), ZVFileIOErrorDomain);
        EXPECT_EQ(error.code(), ZVFileIOErrorCreateFolder);
        EXPECT_EQ(error.filePath(), dir.filePath(QStringLiteral("blocked/") + kAppId));
        EXPECT_FALSE(document->createNewDodud(&error));
        EXPECT_FALSE(document->dodud());
        // A folder that was not made must not be on the list to clean up.
        EXPECT_TRUE(ApplicationStorage::shared()->documentTempPathsForCleanup().isEmpty());
    }

    // Every numbered name taken: the document fails rather than share a folder. (In
    // memory where the system has it: ten thousand folders are slow to remove on disk.)
    const QString memory = QStringLiteral("/dev/shm");
    QTemporaryDir taken((QFileInfo(memory).isDir() && QFileInfo(memory).isWritable() ? memory : QDir::tempPath()) +
                        QStringLiteral("/tf-taken-XXXXXX"));
    ASSERT_TRUE(taken.isValid());
    ApplicationStorage::setShared(std::make_shared<ApplicationStorage>(taken.path(), kAppId));
    const QString cache = taken.filePath(kAppId);
    // The folder has to exist by now: mkdir below makes a single level and would fail without its
    // parent.
    ASSERT_EQ(ApplicationStorage::shared()->tempFolder(), cache);
    QDir folder(cache);
    ASSERT_TRUE(folder.mkdir(QStringLiteral("Taken")));
    // With the plain name, this makes 10001 folders. "Taken 10001" is still free, so a null result
    // shows that the search stops after 10000 tries and does not go on to it.
    for (int i = 1; i <= 10000; ++i)
        ASSERT_TRUE(folder.mkdir(QStringLiteral("Taken %1").arg(i)));
    // Taken before the attempt, to show afterwards that failing added nothing.
    const auto before = snapshotNames(cache);
    auto document = std::make_shared<NamedDocument>(QStringLiteral("Taken"));
    tftest::LogCapture log;
    Error error;
    EXPECT_TRUE(document->workingStorage(&error).isNull());
    EXPECT_EQ(error.domain(), ZVFileIOErrorDomain);
    EXPECT_EQ(error.code(), ZVFileIOErrorCreateFolder);
    EXPECT_TRUE(log.contains(QStringLiteral("createTempFile bailing out after 10000 iterations")));
    EXPECT_FALSE(document->createNewDodud(&error));
    EXPECT_FALSE(document->dodud());
    EXPECT_EQ(snapshotNames(cache), before);
    EXPECT_TRUE(ApplicationStorage::shared()->documentTempPathsForCleanup().isEmpty());
    EXPECT_TRUE(QDir(cache + QStringLiteral("/Taken")).isEmpty()) << "another document's folder is left alone";
}

TEST_F(DodudDocumentTest, NewComicFollowsTheSettings)
{
    // Page-size units to the major grid spacing, in points, for a blank comic (a comic
    // from the default template has the template's own).
    defaults->setBool(ToonfoldDocuments::CreateReallyBlankDocumentKey, true);
    const struct {
        qint64 units;
        double spacing;
    } grid[] = {
        {0, 72.0}, {3, 72.0}, {1, 20.0 / 25.4 * 72.0}, {2, 2.0 / 2.54 * 72.0}, {4, ViewSettings::DefaultMajorGridSpacing},
    };
    // Units 1 and 2 come to the same spacing, about 56.69 points, as 20 / 25.4 and 2 / 2.54 are
    // equal. Units 0 and 3 share 72, and 4 expects the default of ViewSettings.
    for (const auto& c : grid) {
        SCOPED_TRACE(c.units);
        defaults->setInteger(ToonfoldDocuments::PageSizeUnitsPreferenceKey, c.units);
        auto document = untitled();
        ASSERT_TRUE(document && document->dodud());
        EXPECT_NEAR(document->dodud()->viewSettings()->majorGridSpacing(), c.spacing, 0.01);
    }
    // The key is removed, not set to false, because its mere presence asks for a blank comic.
    defaults->removeObject(ToonfoldDocuments::CreateReallyBlankDocumentKey);

    // The import-images flag is the negation of "DontImportImages".
    for (const std::optional<bool> dontImport : {std::optional<bool>(), std::optional<bool>(false), std::optional<bool>(true)}) {
        if (dontImport)
            defaults->setBool(ToonfoldDocuments::DontImportImagesKey, *dontImport);
        else
            defaults->removeObject(ToonfoldDocuments::DontImportImagesKey);
        auto document = untitled();
        ASSERT_TRUE(document && document->dodud());
        // An absent key counts as false: images are imported for absent and for false, and not for
        // true.
        EXPECT_EQ(document->dodud()->importImages(), !dontImport.value_or(false));
    }

    // The file type: the administrator's "DefaultToArchive" before the user's choice.
    const struct {
        std::optional<bool> defaultToArchive;
        bool saveAsPackage;
        QString type;
    } types[] = {
        {true, true, TFArchiveUTIType},          {true, false, TFArchiveUTIType},
        {false, true, TFDocumentUTIType},        {false, false, TFArchiveUTIType},
        {std::nullopt, true, TFDocumentUTIType}, {std::nullopt, false, TFArchiveUTIType},
    };
    // A true "DefaultToArchive" wins over the user's choice, but false does not force a package:
    // with false and no package wanted the type is still the archive. False and absent give the
    // same results.
    for (const auto& c : types) {
        SCOPED_TRACE(testing::Message() << "DefaultToArchive " << (c.defaultToArchive ? (*c.defaultToArchive ? "true" : "false") : "absent")
                                        << ", package " << c.saveAsPackage);
        // The settings must be in place before untitled(), since the type is settled when the
        // document is made.
        writeAdminSettings(c.defaultToArchive);
        defaults->setBool(ToonfoldDocuments::NewDocumentSaveAsPackageKey, c.saveAsPackage);
        auto document = untitled();
        ASSERT_TRUE(document && document->dodud());
        EXPECT_EQ(document->fileType(), c.type);
        // Saving offers a single type, the document's own, and not a choice of both.
        EXPECT_EQ(document->writableTypesForSaveOperation(platform::Document::SaveOperation::SaveAs), QStringList{c.type});
        EXPECT_EQ(document->writableTypesForSaveOperation(platform::Document::SaveOperation::SaveTo), QStringList{c.type});
    }
}

TEST_F(DodudDocumentTest, AReallyBlankDocumentHasOneEmptyPageAndNoUndo)
{
    defaults->setBool(ToonfoldDocuments::CreateReallyBlankDocumentKey, false);   // present is enough
    auto document = untitled();
    ASSERT_TRUE(document);
    const std::shared_ptr<Dodud>& dodud = document->dodud();
    ASSERT_TRUE(dodud);
    ASSERT_EQ(dodud->pages().size(), 1u);
    EXPECT_TRUE(dodud->pages()[0]->elements().empty());
    EXPECT_EQ(dodud->pages()[0]->dodud(), dodud);
    // Making the first page must not leave an undo step or an edited mark, or a new document would
    // look changed before the user did anything.
    EXPECT_FALSE(document->undoManager()->canUndo());
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_EQ(dodud->undoManager(), document->coalescingUndoManager());
    EXPECT_EQ(dodud->imageManager()->workingImageDir(), document->workingStorage() + QStringLiteral("/Images"));
    // Just the last record is compared, so a thumbnailer made earlier during the set-up would not
    // matter.
    EXPECT_EQ(thumbnailerFrames.back(), dodud->pageRect());
    EXPECT_EQ(thumbnailerComics.back(), dodud.get());
    // A comic that is there already is kept.
    Error error;
    // Asking for an initial comic again succeeds without replacing the one in use.
    ASSERT_TRUE(document->chooseInitialDodud(&error));
    EXPECT_EQ(document->dodud(), dodud);
}

TEST_F(DodudDocumentTest, ChangesMarkTheirPagesOnce)
{
    // The shapes are added before the document takes the comic, so they leave no marks and the
    // lists below start empty.
    auto document = DodudDocument::documentWithDodud(comicWithPages(5));
    const std::shared_ptr<Dodud>& dodud = document->dodud();
    auto other = DodudDocument::documentWithDodud(comicWithPages(3));

    // A change on page k marks k, once however often it changes.
    nudge(shapeOn(dodud->pages()[2]));
    nudge(shapeOn(dodud->pages()[2]));
    nudge(shapeOn(dodud->pages()[4]));
    nudge(shapeOn(dodud->pages()[2]));
    // Page 2 changed three times, the last time after page 4, yet it is listed once and keeps its
    // first place.
    EXPECT_EQ(pageNumbers(*document), (QStringList{"2", "4"}));

    // The master page stands behind every page.
    nudge(shapeOn(dodud->masterPage()));
    nudge(shapeOn(dodud->masterPage()));
    // Pages 2 and 4 keep their places and the missing 0, 1 and 3 are added behind them. The master
    // page itself is not listed, unlike after a page format change.
    EXPECT_EQ(pageNumbers(*document), (QStringList{"2", "4", "0", "1", "3"}));

    // Another document's comic, and a template page, mark nothing here.
    document->dirtyPages().clear();
    nudge(shapeOn(other->dodud()->pages()[1]));
    // The template page gets a shape first because nudge needs one; adding it must leave no mark
    // either.
    addShape(dodud, dodud->templatePages().front());
    nudge(shapeOn(dodud->templatePages().front()));
    EXPECT_TRUE(document->dirtyPages().empty());
    EXPECT_EQ(pageNumbers(*other), QStringList{"1"});

    // Index ranges: from up to, not including, to; nothing when from is not below to.
    const struct {
        qint64 from, to;
        QStringList marked;
    } ranges[] = {
        {3, 3, {}}, {4, 2, {}}, {1, 3, {"1", "2"}}, {3, 100, {"3", "4"}}, {-2, 1, {"0"}},
    };
    for (const auto& r : ranges) {
        SCOPED_TRACE(testing::Message() << r.from << ".." << r.to);
        document->dirtyPages().clear();
        // Ranges are cut to the comic's five pages: 3..100 marks 3 and 4, and -2..1 marks page 0
        // alone.
        document->markDirtyPagesFrom(r.from, r.to);
        EXPECT_EQ(pageNumbers(*document), r.marked);
    }
}

TEST_F(DodudDocumentTest, APageFormatChangeMarksEveryPageAndRemakesTheThumbnailer)
{
    auto document = DodudDocument::documentWithDodud(comicWithPages(3));
    const std::shared_ptr<Dodud>& dodud = document->dodud();
    // Marking page 1 beforehand shows in the expected order: it stays first when the format change
    // adds the others.
    nudge(shapeOn(dodud->pages()[1]));
    const std::size_t made = thumbnailerFrames.size();
    // Holding the old thumbnailer keeps its address in use, so the new one cannot have the same
    // address and the comparison below is reliable.
    const std::shared_ptr<HVPageImager> before = document->pageThumbnailer();

    // The change is made on a copy, so the comic meets the new orientation in setPageFormat and
    // not before.
    std::shared_ptr<PageFormat> landscape = platform::copyOf(*dodud->pageFormat());
    landscape->setPortrait(false);
    dodud->setPageFormat(landscape);   // applies the format, which the comic announces

    EXPECT_EQ(pageNumbers(*document), (QStringList{"1", "0", "2", "master"}));
    // Exactly one new thumbnailer for one format change.
    ASSERT_EQ(thumbnailerFrames.size(), made + 1);
    ASSERT_TRUE(document->pageThumbnailer());
    EXPECT_NE(document->pageThumbnailer(), before);
    EXPECT_EQ(document->pageThumbnailer()->frame(), dodud->pageRect());
    EXPECT_EQ(thumbnailerFrames.back(), dodud->pageRect());
    // Wider than high shows that the page really turned; the checks above would also pass with an
    // unchanged rectangle.
    EXPECT_GT(dodud->pageRect().size.width, dodud->pageRect().size.height);
}

TEST_F(DodudDocumentTest, AReplacedComicIsForgotten)
{
    std::shared_ptr<Dodud> old = comicWithPages(2);
    // A weak pointer watches the comic without keeping it alive.
    std::weak_ptr<Dodud> oldLink = old;
    auto document = DodudDocument::documentWithDodud(old);
    document->setDodud(comicWithPages(2));
    // Counted once the second comic is in place, so that a thumbnailer made for it does not add to
    // the difference.
    const std::size_t made = thumbnailerFrames.size();

    // The old comic's element and page-format changes no longer reach the document.
    nudge(shapeOn(old->pages()[0]));
    nudge(shapeOn(old->masterPage()));
    // Announces a format change directly, with no new format needed.
    old->pageFormatChanged();
    EXPECT_TRUE(document->dirtyPages().empty());
    EXPECT_EQ(thumbnailerFrames.size(), made);

    // The old comic goes; the document and the new comic are not disturbed.
    old.reset();
    // The test has just let go of its own pointer, so an expired link shows that neither the
    // document nor its thumbnailer still holds the old comic.
    EXPECT_TRUE(oldLink.expired());
    nudge(shapeOn(document->dodud()->pages()[1]));
    document->dodud()->pageFormatChanged();
    // The element change marks page 1 first; the format change then adds page 0 and the master
    // page.
    EXPECT_EQ(pageNumbers(*document), (QStringList{"1", "0", "master"}));
    EXPECT_EQ(thumbnailerFrames.size(), made + 1);

    // Closing twice closes once, and the closed document hears nothing more.
    tftest::ZVLoggingLevelScope level(ZVLogLevelDebug);
    tftest::LogCapture log;
    document->close();
    document->close();
    // The first close does not write this message and the second does, so a count of 1 shows that
    // the second stopped early.
    EXPECT_EQ(log.count(QStringLiteral("already closing so bailing")), 1);
    // The marks from the changes above are still there and have to go before the check. The closed
    // document still has its comic, which is how the test can go on changing it.
    document->dirtyPages().clear();
    nudge(shapeOn(document->dodud()->pages()[0]));
    EXPECT_TRUE(document->dirtyPages().empty());
}

TEST_F(DodudDocumentTest, EditsAndReplacedPicturesMarkTheDocumentEdited)
{
    auto document = untitled();
    ASSERT_TRUE(document && document->dodud());
    const std::shared_ptr<Dodud>& dodud = document->dodud();
    std::shared_ptr<Element> shape = addShape(dodud, dodud->pages()[0]);
    // Adding the shape may have left undo steps and an edited mark. Both are cleared before
    // monitoring begins, so that the nudge below is the one change that counts.
    document->coalescingUndoManager()->removeAllActions();
    document->updateChangeCount(platform::Document::ChangeType::Cleared);
    document->smartUndoMonitor()->beginMonitoring();
    // With grouping by event off, the begin and end calls set the bounds of the group, and a
    // single undo takes back the whole nudge.
    document->coalescingUndoManager()->setGroupsByEvent(false);

    document->coalescingUndoManager()->beginUndoGrouping();
    nudge(shape);
    document->coalescingUndoManager()->endUndoGrouping();
    EXPECT_TRUE(document->isDocumentEdited());
    document->coalescingUndoManager()->undo();
    // Undoing the one change returns the document to unedited, which also gives the notification
    // below a clean start.
    EXPECT_FALSE(document->isDocumentEdited());

    // A replaced picture is announced with the comic as the sender and no undo step, and must mark
    // the document edited all the same.
    ZVNotificationCenter::defaultCenter().postNotificationName(HVImageFileReplacedNotification, dodud);
    EXPECT_TRUE(document->isDocumentEdited());
    document->close();
}

TEST_F(DodudDocumentTest, RevertReadsIntoAFreshComicAndWorkingStorage)
{
    const QString path = dir.filePath(QStringLiteral("Pages.toonfold"));
    tftest::writeFile(path, "3");
    auto document = std::make_shared<CountedPagesDocument>();
    document->setDocumentController(controller);
    Error error;
    ASSERT_TRUE(document->readFromURL(QUrl::fromLocalFile(path), TFArchiveUTIType, &error));
    // readFromURL was called directly and sets just the comic, so the test supplies the URL and
    // the type that revert uses.
    document->setFileURL(QUrl::fromLocalFile(path));
    document->setFileType(TFArchiveUTIType);
    // A copy of the pointer keeps this comic alive after the revert, so that the end of the test
    // can still change it.
    std::shared_ptr<Dodud> edited = document->dodud();
    const QString storage = document->workingStorage();
    addShape(edited, edited->pages()[0]);
    // Marks the document edited, so that the failed revert can be seen to leave the mark and the
    // good one to clear it.
    document->updateChangeCount(platform::Document::ChangeType::Done);

    // A file that cannot be read: the comic being edited stays, with its storage.
    tftest::writeFile(path, "not a count");
    // The read fails in the separate document from makeDocumentForRevert, before anything is
    // handed over to this one.
    EXPECT_FALSE(document->revertToContentsOfURL(document->fileURL(), TFArchiveUTIType, &error));
    EXPECT_EQ(document->dodud(), edited);
    EXPECT_EQ(document->workingStorage(), storage);
    EXPECT_TRUE(document->isDocumentEdited());

    tftest::writeFile(path, "2");
    ASSERT_TRUE(document->revertToContentsOfURL(document->fileURL(), TFArchiveUTIType, &error));
    ASSERT_NE(document->dodud(), edited);
    // Two pages, from the new file contents, and not the three of the comic being edited.
    EXPECT_EQ(document->dodud()->pages().size(), 2u);
    EXPECT_NE(document->workingStorage(), storage);
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_FALSE(document->undoManager()->canUndo());
    EXPECT_EQ(document->dodud()->undoManager(), document->coalescingUndoManager());
    EXPECT_TRUE(ApplicationStorage::shared()->documentTempPathsForCleanup().contains(document->workingStorage()));
    // The replaced folder stays on the list beside the new one, so that it too is cleaned up at
    // the end.
    EXPECT_TRUE(ApplicationStorage::shared()->documentTempPathsForCleanup().contains(storage));

    // The comic that went is no longer heard; the new one is.
    document->dirtyPages().clear();
    // The old comic still has the shape added to its page 0 before the revert.
    nudge(shapeOn(edited->pages()[0]));
    EXPECT_TRUE(document->dirtyPages().empty());
    // The reader makes pages without elements, so this page needs a shape before shapeOn can
    // return one.
    addShape(document->dodud(), document->dodud()->pages()[1]);
    nudge(shapeOn(document->dodud()->pages()[1]));
    // Adding and nudging both touch page 1 of the new comic, which leaves a single mark.
    EXPECT_EQ(pageNumbers(*document), QStringList{"1"});
    document->close();
}

}  // namespace
