// Finding and reading a package's comic and information list: which index file is
// taken, and what a damaged package gives back.

#include <tests/support/ComicWithEveryElementKind.h>
#include <tests/support/Files.h>
#include <tests/support/LogCapture.h>
#include <tests/support/ModelTestSupport.h>
#include <tests/support/ZVLoggingLevelScope.h>

#include <ZVDodudKit/Model/Coding/DocumentNamespace.h>
#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Elements/Element.h>
#include <ZVDodudKit/Model/Formats/PageFormat.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVFoundation/Errors/ZVFileIOError.h>
#include <ZVFoundation/XML/ZVXMLArchiver.h>
#include <ZVFoundation/XML/ZVXMLFile.h>

#include <Platform/Core/PropertyListSerialization.h>

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

using namespace platform;

namespace {

using ZVDodudModel::DocumentNamespacePrefix;
using ZVDodudModel::DocumentNamespaceURL;

// Builds packages in temporary folders, calls the static lookup and loading functions of Dodud on
// them, and checks the returned path or comic together with the warnings, error and log text.
// Candidate choice is tested with filler bytes, while the loading tests use real documents that
// are saved through the archiver and then cut, flipped or renamed. Each test gets a fresh fixture
// and so an empty package folder. The paper preference is set through a static call and outlives a
// test, so the teardown sets it again.
class PackageLoadingTest : public modeltest::ModelTest {
protected:
    // One test switches the units to US or German ones; without this, later tests in the same
    // process would run with the last case's choice.
    void TearDown() override { PageFormat::setUnitsFromLocale(QLocale()); }

    QString inPackage(const QString& name) const { return QDir(package.path()).filePath(name); }
    // An ASSERT in a helper leaves just the helper, not the calling test, and it compiles because
    // the helper returns void. The test goes on after a failed write.
    void put(const QString& name, const QByteArray& bytes) const { ASSERT_TRUE(tftest::writeFile(inPackage(name), bytes)); }
    void put(const QString& name, qsizetype size) const { put(name, QByteArray(size, 'x')); }

    // A comic of two pages with one element each.
    static std::shared_ptr<Dodud> smallComic(double x)
    {
        auto comic = Dodud::newDodud();
        for (int i = 0; i < 2; ++i) {
            // The page has to be added first, since the element below is attached to whichever
            // page is last in the comic.
            comic->addPage(comic->newPage());
            auto element = std::make_shared<Element>(Size(20, 20), nullptr);
            // The x coordinate serves as a mark: comics built with 30 and 70 can be told apart
            // after loading by reading it back through firstX.
            element->setCenter(Point(x, 40));
            comic->addElementToElement(element, comic->pages().back());
        }
        return comic;
    }
    // Saved as the package's index, the way a save writes it (the previous index stays
    // as its backup).
    void save(const std::shared_ptr<Dodud>& comic, const QString& name = QStringLiteral("index.xml.gz")) const
    {
        Error error;
        ASSERT_TRUE(ZVXMLArchiver::archiveRootObject(Value(comic), inPackage(name), DocumentNamespacePrefix, DocumentNamespaceURL,
                                                     &error))
            << error.localizedFailureReason().toStdString();
    }
    // The bytes the project's writer gives the text as a compressed file.
    static QByteArray gzip(const QByteArray& text)
    {
        // The bytes go through a file because the writer takes a path. EXPECT is used here, as
        // ASSERT needs a function that returns void.
        const QString path = tftest::temporaryPath(QStringLiteral("compressed.xml.gz"));
        EXPECT_TRUE(ZVXMLFile::write(path, text, false));
        return tftest::readFile(path);
    }
    // Needs a comic whose first page has an element; a test that expects the elements to be
    // dropped checks countOfElements instead.
    static double firstX(const Dodud& comic) { return comic.pages().at(0)->elements().at(0)->center().x; }

    QTemporaryDir package;
    // Kept for the life of the fixture, because the tests look for progress messages such as
    // "loading from simple index.xml file..." in the captured log.
    tftest::ZVLoggingLevelScope level{ZVLogLevelInfo};
};

}  // namespace

TEST_F(PackageLoadingTest, TheIndexIsTheFirstUsableCandidate)
{
    struct File {
        const char* name;
        qsizetype size;   // -1: a folder
    };
    // One package layout with its expected outcome. A null found stands for two expectations: no
    // index path, and a package that counts as script-only. The logged text needs to be just a
    // part of what is captured.
    struct Case {
        const char* what;
        std::vector<File> files;
        bool letter;
        const char* found;   // null: none
        const char* logged;
    };
    // The files hold nothing but the letter x, so the choice rests on name, size and paper
    // preference, not on content. The size limit is pinned from both sides: 1024 bytes is passed
    // over, 1025 is accepted. The folder case leaves out the length, since the size reported for a
    // folder depends on the file system.
    const Case cases[] = {
        {"compressed first", {{"index.xml.gz", 2000}, {"index.xml", 5000}}, false, "index.xml.gz", "loading from simple index.xml file..."},
        {"a truncated index is passed over", {{"index.xml.gz", 1024}, {"index.xml", 5000}}, false, "index.xml",
         "file is truncated - length: 1024"},
        {"the smallest usable size", {{"index.xml", 1025}}, false, "index.xml", "loading from simple index.xml file..."},
        {"a folder is no index", {{"index.xml.gz", -1}, {"index.xml", 2000}}, false, "index.xml", "file is truncated - length: "},
        {"the backup", {{"index.xml~", 2000}}, false, "index.xml~", "loading from backup index.xml file..."},
        {"the compressed backup", {{"index.xml~.gz", 2000}, {"index.xml~", 2000}}, false, "index.xml~.gz",
         "loading from backup index.xml file..."},
        {"the backup a save leaves", {{"index.xml.gz", 100}, {"index.xml.gz~", 2000}}, false, "index.xml.gz~",
         "loading from backup index.xml file..."},
        {"the older backup names first", {{"index.xml~", 2000}, {"index.xml.gz~", 2000}}, false, "index.xml~",
         "loading from backup index.xml file..."},
        {"US Letter preferred", {{"index-iso.xml", 2000}, {"index-trad.xml", 2000}}, true, "index-trad.xml",
         "loading from localized index.xml file..."},
        {"ISO preferred", {{"index-iso.xml.gz", 2000}, {"index-trad.xml", 2000}}, false, "index-iso.xml.gz",
         "loading from localized index.xml file..."},
        {"the other paper's index", {{"index-trad.xml", 2000}}, false, "index-trad.xml", "loading from fallback index.xml file..."},
        {"only a script", {{"script.xml", 5000}, {"index.xml.gz", 10}}, false, nullptr,
         "usable index.xml file could not be found in package: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder per case keeps the files of one case from becoming candidates in the next.
        QTemporaryDir folder;
        for (const File& f : c.files) {
            const QString path = QDir(folder.path()).filePath(QString::fromLatin1(f.name));
            if (f.size < 0)
                ASSERT_TRUE(QDir().mkpath(path));
            else
                ASSERT_TRUE(tftest::writeFile(path, QByteArray(f.size, 'x')));
        }
        // Has to come before the lookup, which consults it when both localized names are there:
        // en_US takes index-trad.xml first, de_DE takes index-iso.xml.gz.
        PageFormat::setUnitsFromLocale(QLocale(c.letter ? QStringLiteral("en_US") : QStringLiteral("de_DE")));
        // Opened before the lookup so that its messages are caught, and anew for each case so that
        // an earlier case's message cannot satisfy the check.
        tftest::LogCapture log;
        const QString found = Dodud::indexXMLForPath(folder.path());
        if (c.found)
            EXPECT_EQ(found, QDir(folder.path()).filePath(QString::fromLatin1(c.found)));
        else
            EXPECT_TRUE(found.isNull()) << found.toStdString();
        EXPECT_EQ(Dodud::isScriptOnlyAtPath(folder.path()), c.found == nullptr);
        EXPECT_TRUE(log.contains(QString::fromLatin1(c.logged))) << log.lines().join(u'\n').toStdString();
    }
}

TEST_F(PackageLoadingTest, AComicReadsBackFromItsPackageWithItsWarnings)
{
    save(smallComic(30));
    // The list starts with an entry of the caller's own. A size of 1 after loading shows that the
    // loader neither cleared the list nor added to it.
    QList<ZVXMLUnarchiver::Warning> warnings{ZVXMLUnarchiver::Warning{{QStringLiteral("type"), Value(QStringLiteral("earlier"))}}};
    Error error;
    const auto comic = Dodud::dodudWithContentsOfFile(package.path(), &warnings, &error);
    ASSERT_TRUE(comic);
    EXPECT_EQ(comic->pages().size(), 2u);
    EXPECT_EQ(firstX(*comic), 30);
    EXPECT_EQ(warnings.size(), 1) << "a sound comic adds no warning to the caller's list";

    // A member that does not decode is left out; the caller hears of it, once.
    QByteArray xml = write(Value(smallComic(30)));
    // Opening and closing tags are renamed together, so the XML stays well-formed and just the
    // class lookup fails. The space after the opening name spares longer names that begin the same
    // way. Both elements of the comic are hit, yet a single warning is expected.
    xml.replace("<tf:Element ", "<tf:NoSuchElement ").replace("</tf:Element>", "</tf:NoSuchElement>");
    put(QStringLiteral("index.xml.gz"), gzip(xml));
    // Drops the entry from the first half, because the comparison below is against the whole list.
    warnings.clear();
    const auto damaged = Dodud::dodudWithContentsOfFile(package.path(), &warnings, &error);
    ASSERT_TRUE(damaged);
    EXPECT_EQ(damaged->countOfElements(), 0u);
    EXPECT_EQ(warningTypes(warnings), QStringList{QStringLiteral("Invalid object")});
}

TEST_F(PackageLoadingTest, TheBackupASaveLeavesIsReadWhenTheIndexIsCutShort)
{
    // The second save moves the first one's file to index.xml.gz~, so the backup holds x = 30 and
    // the index x = 70.
    save(smallComic(30));
    save(smallComic(70));
    ASSERT_TRUE(QFile::exists(inPackage(QStringLiteral("index.xml.gz~"))));
    // The index of the last save was cut off while it was written.
    put(QStringLiteral("index.xml.gz"), tftest::readFile(inPackage(QStringLiteral("index.xml.gz"))).left(600));

    tftest::LogCapture log;
    const auto comic = Dodud::dodudWithContentsOfFile(package.path());
    ASSERT_TRUE(comic);
    EXPECT_TRUE(log.contains(QStringLiteral("file is truncated - length: 600")));
    EXPECT_TRUE(log.contains(QStringLiteral("loading from backup index.xml file...")));
    // A result of 70 would mean that the index had been read. Its 600 bytes are below the size
    // limit, so it is passed over and the backup is taken.
    EXPECT_EQ(firstX(*comic), 30) << "the comic as the save before wrote it";
}

TEST_F(PackageLoadingTest, ADamagedIndexGivesNoComicAndSaysWhy)
{
    const QByteArray xml = write(Value(smallComic(30)));
    // The sizes asserted here and below keep the cut files above the 1024-byte limit: half of more
    // than 4000 is over 2000, and more than 2100 less 1000 is over 1100. Smaller ones would be
    // passed over by size, and the decoding errors would go untested.
    ASSERT_GT(xml.size(), 4000);
    const QByteArray compressed = gzip(xml);
    ASSERT_GT(compressed.size(), 2100);
    QByteArray flipped = compressed;
    // XOR with a nonzero value changes each of these 60 bytes while the length stays the same, so
    // the damage shows up in decompression and not in the size check.
    for (qsizetype i = 200; i < 260; ++i)
        flipped[i] = char(flipped[i] ^ 0x5a);
    // A well-formed document whose root is a page, not a comic. The 2000 spaces added in the table
    // lift it over the size limit, and XML allows white space after the root element.
    const QByteArray page = write(Value(smallComic(30)->pages().at(0)));

    struct Case {
        const char* what;
        const char* name;
        QByteArray bytes;
        qint64 code;
    };
    const Case cases[] = {
        {"a damaged gzip stream", "index.xml.gz", flipped, ZVFileIODamagedData},
        {"a gzip stream cut short", "index.xml.gz", compressed.left(compressed.size() - 1000), ZVFileIODamagedData},
        {"XML cut short", "index.xml", xml.left(xml.size() / 2), ZVFileIODamagedData},
        {"XML cut before its last tag", "index.xml", xml.left(xml.size() - 3), ZVFileIODamagedData},
        {"a document of something else", "index.xml", page + QByteArray(2000, ' '), ZVFileIODamagedData},
        {"no index at all", "script.xml", xml, ZVFileIODamagedData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Being new, the folder holds no backup that loading could fall back on.
        QTemporaryDir folder;
        ASSERT_TRUE(tftest::writeFile(QDir(folder.path()).filePath(QString::fromLatin1(c.name)), c.bytes));
        QList<ZVXMLUnarchiver::Warning> warnings;
        Error error;
        tftest::LogCapture log;
        EXPECT_FALSE(Dodud::dodudWithContentsOfFile(folder.path(), &warnings, &error));
        EXPECT_EQ(error.domain(), ZVFileIOErrorDomain);
        EXPECT_EQ(error.code(), c.code);
        EXPECT_FALSE(error.localizedFailureReason().isEmpty());
    }
}

TEST_F(PackageLoadingTest, TheInformationListIsFoundUnderItsCurrentName)
{
    const QByteArray list = PropertyListSerialization::dataWithPropertyList(
        Value(ValueMap{{QStringLiteral("ModelVersion"), Value(300)}}), PropertyListFormat::XML);

    // Under the older name, it is renamed.
    put(QStringLiteral("info.plist"), list);
    // The lookup itself does the renaming, so the two checks of the disk have to follow this call.
    EXPECT_EQ(Dodud::infoPListFileForPath(package.path()), inPackage(QStringLiteral("Info.plist")));
    EXPECT_TRUE(QFile::exists(inPackage(QStringLiteral("Info.plist"))));
    EXPECT_FALSE(QFile::exists(inPackage(QStringLiteral("info.plist"))));
    const std::optional<ValueMap> read = Dodud::infoPListForPath(package.path());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->value(QStringLiteral("ModelVersion")).toInt(), 300);

    // Missing, or not a dictionary: none, and the error says so.
    QTemporaryDir empty;
    tftest::LogCapture log;
    Error error;
    EXPECT_TRUE(Dodud::infoPListFileForPath(empty.path()).isNull());
    EXPECT_TRUE(log.contains(QStringLiteral("No Info.plist file found for comic at path: ") + empty.path()));
    EXPECT_FALSE(Dodud::infoPListForPath(empty.path(), &error));
    EXPECT_EQ(error.domain(), ZVFileIOErrorDomain);
    // Two ways to fail: bytes that do not parse, and a valid property list whose root is an array.
    // Both overwrite the renamed file in the package.
    for (const QByteArray& bytes : {QByteArray("not a property list"),
                                    PropertyListSerialization::dataWithPropertyList(Value(ValueList{Value(1)}),
                                                                                    PropertyListFormat::XML)}) {
        put(QStringLiteral("Info.plist"), bytes);
        // Declared inside the loop so that the error of the first input cannot pass for that of
        // the second.
        Error notAList;
        EXPECT_FALSE(Dodud::infoPListForPath(package.path(), &notAList));
        EXPECT_FALSE(notAList.domain().isEmpty());
    }
    EXPECT_EQ(Dodud::infoPListPathForPath(QStringLiteral("/a/b.toonfold")), QStringLiteral("/a/b.toonfold/Info.plist"));
}

TEST_F(PackageLoadingTest, AComicWithEveryElementKindReadsBackAsItWasSaved)
{
    const auto comic = modeltest::comicWithEveryElementKind();
    save(comic);
    QByteArray saved;
    // Reads the saved text back for the comparison at the end, before anything is loaded from the
    // package.
    ASSERT_TRUE(ZVXMLFile::read(inPackage(QStringLiteral("index.xml.gz")), &saved));

    QList<ZVXMLUnarchiver::Warning> warnings;
    Error error;
    const auto loaded = Dodud::dodudWithContentsOfFile(package.path(), &warnings, &error);
    ASSERT_TRUE(loaded) << error.localizedFailureReason().toStdString();
    EXPECT_TRUE(warnings.isEmpty()) << warningTypes(warnings).join(u", ").toStdString();

    QSet<QString> kinds;
    for (const auto& element : loaded->elements())
        kinds.insert(element->className());
    for (const auto& page : loaded->pages())
        kinds.insert(page->className());
    for (const char* kind : {"Page", "ArtPage", "Panel", "ArtPanel", "Image", "Caption", "TextElement", "Balloon", "Bubble",
                             "Tail", "Lettering", "Shape", "GroupElement", "Stamp"})
        EXPECT_TRUE(kinds.contains(QString::fromLatin1(kind))) << kind;
    // The set above merges elements of the same kind, so the count is needed to notice one that
    // was lost.
    EXPECT_EQ(loaded->countOfElements(), comic->countOfElements());

    // Written again from the history it was saved with, it is the same document (the
    // date of the save aside).
    loaded->resetRevisionHistory();
    // Matches percent-encoded UTC times such as 2001-02-03%2004:05:06%20+0000. Being static, it
    // can be used in the lambda below without a capture.
    static const QRegularExpression date(QStringLiteral("\\d{4}-\\d\\d-\\d\\d%20\\d\\d:\\d\\d:\\d\\d%20\\+0000"));
    const auto undated = [](const QByteArray& xml) { return QString::fromUtf8(xml).replace(date, QStringLiteral("DATE")); };
    const QString again = undated(write(Value(loaded)));
    const QString original = undated(saved);
    EXPECT_EQ(again.size(), original.size());
    // Compared as a bool so that a failure does not print both documents whole. The lambda is
    // evaluated on failure alone.
    EXPECT_TRUE(again == original) << "first difference at " << [&] {
        qsizetype i = 0;
        while (i < again.size() && i < original.size() && again[i] == original[i])
            ++i;
        // Shows up to 400 characters around the first difference: at i = 1000 from 800 on, at i =
        // 50 from the start. If one text is the beginning of the other, i is the shorter length.
        return (original.mid(std::max<qsizetype>(0, i - 200), 400) + QStringLiteral("\n---\n")
                + again.mid(std::max<qsizetype>(0, i - 200), 400)).toStdString();
    }();
}
