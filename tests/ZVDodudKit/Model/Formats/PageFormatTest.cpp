/*
 * Checks page formats: conversion between points and display units, the standard and user lists,
 * lookup by name, and storage of the user's list in a property list file. A format keeps its
 * measures in points in a dictionary, and its plain margin and width accessors convert through the
 * current units. Units, user list, file path and delegate are static state of PageFormat, so the
 * fixture points the path at a temporary folder and resets them after each test. Changes to the
 * user list, or to a format in it, are written at once and reported to the delegate. Setting
 * another path makes the list be read again, which the tests use to see what was really saved.
 */
#include <tests/support/ModelTestSupport.h>
#include <tests/support/LogCapture.h>
#include <tests/support/ZVLoggingLevelScope.h>

#include <ZVDodudKit/Model/Formats/PageFormat.h>
#include <ZVFoundation/Logging/ZVLog.h>

#include <Platform/Core/PropertyListSerialization.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace modeltest;
using namespace ZVDodudModel;
using platform::Size;
using platform::Value;
using platform::ValueMap;

namespace {

using tftest::LogCapture;
using tftest::ZVLoggingLevelScope;

// Derived tests can change the static state of PageFormat freely, as long as they save into
// m_folder.
class PageFormatTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        ASSERT_TRUE(m_folder.isValid());
        // The units are remembered here because they are shared by the whole process and several
        // tests change them.
        m_units = PageFormat::units();
        PageFormat::setUserPageFormatPath(userFile());
    }
    void TearDown() override
    {
        // The list is emptied while the path still leads into the temporary folder, so the
        // resulting save lands there. The path is taken away after that.
        PageFormat::setUserPageFormats({});
        PageFormat::setUserPageFormatPath(QString());
        PageFormat::setDelegate({});
        PageFormat::setUnits(m_units);
    }
    QString userFile() const { return m_folder.filePath(QStringLiteral("PageFormats.plist")); }
    static QByteArray contents(const QString& path)
    {
        // A missing or unreadable file gives an empty array, so a test that compares two readings
        // should first know that one is not empty.
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The size is stored as text, such as "{396, 612}", and one margin in points serves the four
    // sides. The orientation is taken as given and not worked out from the size, so a wide format
    // must be passed false.
    static std::shared_ptr<PageFormat> format(const QString& name, Size size, bool portrait = true, float margin = 18)
    {
        return std::make_shared<PageFormat>(ValueMap{{PageFormatNameKey, Value(name)},
                                                     {PageFormatSizeKey, Value(QStringLiteral("{%1, %2}").arg(size.width).arg(size.height))},
                                                     {PageFormatPortraitKey, Value(portrait)},
                                                     {PageFormatTopMarginKey, Value(margin)},
                                                     {PageFormatLeftMarginKey, Value(margin)},
                                                     {PageFormatRightMarginKey, Value(margin)},
                                                     {PageFormatBottomMarginKey, Value(margin)}});
    }

    // The folder and what was saved in it go when the fixture is destroyed, after TearDown.
    QTemporaryDir m_folder;
    int m_units = 0;
};

class Listener : public PageFormatDelegate {
public:
    void userPageFormatsDidChange() override { ++calls; }
    int calls = 0;
};

TEST_F(PageFormatTest, UnitsConvertWithTheFormatsFactors)
{
    // Each case is run in both directions, so inUnits must be the exact partner of points: 612
    // points are 612 / 72 = 8.5 inches.
    struct Case {
        int units;
        float points;
        float inUnits;
    };
    const Case cases[] = {
        {PageSizeUnitsInches, 18, 0.25f},
        {PageSizeUnitsInches, 612, 8.5f},
        {PageSizeUnitsMillimeters, 18, 6.3504f},   // 0.3528 mm a point, not 25.4 / 72
        {PageSizeUnitsCentimeters, 18, 0.63504f},
        {PageSizeUnitsPoints, 18, 18},
        {7, 18, 18},   // any other number is points
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units);
        EXPECT_FLOAT_EQ(PageFormat::convertValueFromPointsToUnits(c.points, c.units), c.inUnits);
        EXPECT_FLOAT_EQ(PageFormat::convertValueToPointsFromUnits(c.inUnits, c.units), c.points);

        // A format's readers and setters in units go through the same factors.
        PageFormat::setUnits(c.units);
        // A new format has margins of 18 points whatever the units are; only the number read
        // through topMargin() changes, for example 0.25 in inches.
        PageFormat f;
        EXPECT_FLOAT_EQ(f.topMargin(), PageFormat::convertValueFromPointsToUnits(18, c.units));
        EXPECT_FLOAT_EQ(f.topMarginInPoints(), 18);
        // The plain setter takes the current units and stores points: 0.25 in inches is stored as
        // 18. floatForKey reads the stored number without conversion.
        f.setLeftMargin(c.inUnits);
        EXPECT_FLOAT_EQ(f.floatForKey(PageFormatLeftMarginKey), c.points);
        // The setters ending in InPoints skip the conversion, so 36 is stored as 36 in each unit.
        f.setRightMarginInPoints(36);
        EXPECT_FLOAT_EQ(f.floatForKey(PageFormatRightMarginKey), 36);
        // convertFromPoints uses the current units, so setWidth turns the value back into 300
        // points. The height keeps its default of 600.
        f.setWidth(PageFormat::convertFromPoints(300));
        EXPECT_FLOAT_EQ(f.widthInPoints(), 300);
        EXPECT_FLOAT_EQ(f.heightInPoints(), 600);
    }
}

TEST_F(PageFormatTest, TheLocaleChoosesUnitsAndTheDefaultPaper)
{
    // Units and paper are separate choices: a locale can be metric and still prefer Letter.
    struct Case {
        const char* locale;
        int units;
        bool letter;
    };
    const Case cases[] = {
        {"en_US", PageSizeUnitsInches, true},
        {"de_DE", PageSizeUnitsCentimeters, false},
        {"en_GB", PageSizeUnitsCentimeters, false},
        {"fr_CA", PageSizeUnitsCentimeters, true},   // metric, but Letter paper
        {"es_MX", PageSizeUnitsCentimeters, true},
        {"en_PH", PageSizeUnitsCentimeters, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        PageFormat::setUnitsFromLocale(QLocale(QString::fromLatin1(c.locale)));
        EXPECT_EQ(PageFormat::units(), c.units);
        EXPECT_EQ(PageFormat::prefersUSLetter(), c.letter);
        // A null name asks for the preferred paper, which makes the locale's choice visible
        // through the lookup.
        EXPECT_EQ(PageFormat::pageFormatWithName(QString())->name(), c.letter ? "US Letter" : "A4");
    }
    // TearDown restores the units by setUnits; this call also brings the paper preference back to
    // that of the default locale.
    PageFormat::setUnitsFromLocale(QLocale());
}

TEST_F(PageFormatTest, TheShippedListHoldsTheCommonPapersAndComicSizes)
{
    const PageFormat::List& formats = PageFormat::stdPageFormats();
    const auto letter = PageFormat::pageFormatWithName(QStringLiteral("US Letter"), formats);
    const auto a4 = PageFormat::pageFormatWithName(QStringLiteral("A4"), formats);
    ASSERT_TRUE(letter && a4);
    // At 72 points to the inch, 8.5 by 11 inches is exactly 612 by 792. A4 is held in whole
    // points, rounded from about 595.3 by 841.9.
    EXPECT_EQ(letter->size(), Size(612, 792));
    EXPECT_EQ(a4->size(), Size(595, 842));
    for (const char* name : {"US Comic Book", "Manga B5", "Manga A5", "Tabloid", "A3", "Square Webcomic"})
        EXPECT_TRUE(PageFormat::pageFormatWithName(QString::fromLatin1(name), formats)) << name;

    QStringList names;
    for (const auto& f : formats) {
        SCOPED_TRACE(f->name().toStdString());
        // Formats are looked up by name, so a repeated name would leave one of the two out of
        // reach.
        EXPECT_FALSE(names.contains(f->name()));
        names << f->name();
        EXPECT_TRUE(f->dictionary().contains(PageFormatGroupKey));
        EXPECT_GT(f->widthInPoints(), 0);
        EXPECT_GT(f->heightInPoints(), 0);
        // A square page counts as portrait, hence <= and not <. A new 600 by 600 format follows
        // the same rule.
        EXPECT_EQ(f->portrait(), f->widthInPoints() <= f->heightInPoints());
        // Margins that together reach the page's width or height would leave nothing to place
        // content on.
        EXPECT_GT(f->usableSize().width, 0);
        EXPECT_GT(f->usableSize().height, 0);
        // The keys are walked by pointer to avoid copying the strings. The margins must be stored
        // as numbers, while the size is text.
        for (const QString* key : {&PageFormatTopMarginKey, &PageFormatLeftMarginKey, &PageFormatRightMarginKey,
                                   &PageFormatBottomMarginKey})
            EXPECT_TRUE(f->dictionary().value(*key).isNumber());
    }
}

TEST_F(PageFormatTest, NewFormatsAndTheirOrientation)
{
    PageFormat blank;
    EXPECT_EQ(blank.name(), "New Format");
    EXPECT_EQ(blank.size(), Size(600, 600));
    EXPECT_TRUE(blank.portrait());
    // Margins of 18 on both sides leave 600 - 2 * 18 = 564.
    EXPECT_EQ(blank.usableSize(), Size(564, 564));
    EXPECT_EQ(blank.group(), "Other");

    // With inches set, the sizes below still compare in points, so size() does not depend on the
    // units.
    PageFormat::setUnits(PageSizeUnitsInches);
    auto tall = format(QStringLiteral("Tall"), Size(600, 800));
    tall->setPortrait(false);
    EXPECT_EQ(tall->size(), Size(800, 600));
    EXPECT_FALSE(tall->portrait());
    // Asking for the orientation a format already has must not swap the sides again, or a second
    // call would undo the first.
    tall->setPortrait(false);
    EXPECT_EQ(tall->size(), Size(800, 600));

    auto other = format(QStringLiteral("Other"), Size(600, 800));
    other->setPortrait(true);
    EXPECT_EQ(other->size(), Size(600, 800));
    // Unlike setPortrait, this leaves width and height alone, so flag and size can disagree
    // afterwards.
    other->setOrientation(1);   // the printing system's landscape: only the flag
    EXPECT_FALSE(other->portrait());
    EXPECT_EQ(other->size(), Size(600, 800));

    // From the printing system's page setup.
    const QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 20, 30, 40), QPageLayout::Point);
    PageFormat printed(layout);
    EXPECT_FALSE(printed.portrait());
    EXPECT_TRUE(printed.name().isEmpty());
    // The landscape layout gives the size already turned. Half a point of tolerance covers the
    // rounding of A4.
    EXPECT_TRUE(near(printed.size(), Size(842, 595), 0.5));
    EXPECT_FLOAT_EQ(printed.floatForKey(PageFormatLeftMarginKey), 10);
    EXPECT_FLOAT_EQ(printed.floatForKey(PageFormatTopMarginKey), 20);
    EXPECT_FLOAT_EQ(printed.floatForKey(PageFormatRightMarginKey), 30);
    EXPECT_FLOAT_EQ(printed.floatForKey(PageFormatBottomMarginKey), 40);
}

TEST_F(PageFormatTest, LookupByNameFallsBackToThePreferredPaper)
{
    // The expected paper depends on the locale the tests run under, so it is worked out rather
    // than written down.
    const QString preferred = PageFormat::prefersUSLetter() ? QStringLiteral("US Letter") : QStringLiteral("A4");
    PageFormat::addUserPageFormat(format(QStringLiteral("A4"), Size(100, 100)));   // a user format wins
    EXPECT_EQ(PageFormat::pageFormatWithName(QStringLiteral("A4"))->size(), Size(100, 100));
    // This removes the small A4 again, so that the lookups below find the standard formats.
    PageFormat::setUserPageFormats({});

    // The level must let warnings through, or the capture would stay empty whether or not one was
    // logged.
    ZVLoggingLevelScope level(ZVLogLevelWarn);
    LogCapture log;
    EXPECT_EQ(PageFormat::pageFormatWithName(QString())->name(), preferred);
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_EQ(PageFormat::pageFormatWithName(QStringLiteral("Folio 17"))->name(), preferred);
    EXPECT_EQ(log.count(QStringLiteral("Unable to find 'Folio 17', using standard format: '%1'").arg(preferred)), 1);
    // A list passed in is the whole search space: with an empty one there is no fallback and the
    // answer is null.
    EXPECT_EQ(PageFormat::pageFormatWithName(QStringLiteral("A4"), {}), nullptr);
}

TEST_F(PageFormatTest, UserFormatsRoundTripThroughTheirFile)
{
    auto listener = std::make_shared<Listener>();
    PageFormat::setDelegate(listener);
    const auto mine = format(QStringLiteral("Zine"), Size(396, 612), true, 12.5f);
    PageFormat::setUserPageFormats({mine, format(QStringLiteral("Strip"), Size(1200, 400), false, 9)});
    // Replacing the list counts as one change, however many formats it holds.
    EXPECT_EQ(listener->calls, 1);

    const Value stored = platform::PropertyListSerialization::propertyListWithContentsOfFile(userFile());
    ASSERT_EQ(stored.toMap().value(PageFormatListKey).toList().size(), 2);

    // Another file, then this one again: the list comes back from the file as it was.
    PageFormat::setUserPageFormatPath(m_folder.filePath(QStringLiteral("other.plist")));
    // Setting a path drops the list in memory, and a file that does not exist reads as an empty
    // list. Without this detour the checks below could pass on the old objects.
    EXPECT_TRUE(PageFormat::userPageFormats().empty());
    PageFormat::setUserPageFormatPath(userFile());
    const PageFormat::List back = PageFormat::userPageFormats();
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0]->dictionary(), mine->dictionary());
    // format() passes no group, so this is the default.
    EXPECT_EQ(back[0]->group(), "Other");
    EXPECT_FLOAT_EQ(back[0]->floatForKey(PageFormatTopMarginKey), 12.5f);
    EXPECT_FALSE(back[1]->portrait());
    EXPECT_EQ(back[1]->size(), Size(1200, 400));

    // A change to a listed format is saved at once; a change to a copy is not.
    const QByteArray before = contents(userFile());
    // The copy is not a member of the user list, so its setter has nothing to save.
    auto copy = std::static_pointer_cast<PageFormat>(back[0]->copy());
    copy->setTopMargin(PageFormat::convertFromPoints(40));
    EXPECT_EQ(contents(userFile()), before);
    // No explicit save is called; the setter of a listed format writes the file itself.
    back[0]->setTopMarginInPoints(40);
    EXPECT_NE(contents(userFile()), before);
    PageFormat::setUserPageFormatPath(m_folder.filePath(QStringLiteral("other.plist")));
    PageFormat::setUserPageFormatPath(userFile());
    EXPECT_FLOAT_EQ(PageFormat::userPageFormats()[0]->floatForKey(PageFormatTopMarginKey), 40);
    // The two calls are the new list and the edit of the listed format. Editing the copy and
    // switching paths were not announced.
    EXPECT_EQ(listener->calls, 2);
}

TEST_F(PageFormatTest, WithoutAPathNothingIsReadOrWritten)
{
    PageFormat::setUserPageFormatPath(QString());
    ZVLoggingLevelScope level(ZVLogLevelWarn);
    LogCapture log;
    EXPECT_TRUE(PageFormat::userPageFormats().empty());
    EXPECT_TRUE(PageFormat::userPageFormats().empty());
    // Two reads give two warnings: the failed attempt is not remembered as a loaded, empty list.
    EXPECT_EQ(log.count(QStringLiteral("trying to load user formats but path is not set")), 2);
    // Saving without a path must do nothing, so the folder SetUp made stays empty.
    PageFormat::saveUserPageFormats();
    EXPECT_TRUE(QDir(m_folder.path()).isEmpty());
}

// Keeps the process from writing files beyond a size while it lives: a write past it
// fails as on a full disk (EFBIG instead of the signal).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        // By default SIGXFSZ ends the process. Ignored, it lets the write return an error that the
        // code under test can handle.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        // Starting from the old values keeps the hard limit. An ordinary process that lowered it
        // could not raise it again.
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit is lifted before the handler returns, so that no write can meet the limit with
        // the default action in force.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_old{};
    void (*m_handler)(int) = nullptr;
};

TEST_F(PageFormatTest, AFailedWriteLeavesThePreviousFile)
{
    auto listener = std::make_shared<Listener>();
    PageFormat::setDelegate(listener);
    PageFormat::setUserPageFormats({format(QStringLiteral("Zine"), Size(396, 612))});
    const QByteArray before = contents(userFile());
    ASSERT_FALSE(before.isEmpty());
    {
        // The limit holds for each file the process writes, so the block keeps it to this one
        // save. The 64 bytes are too few for the list.
        FileSizeLimit full(64);
        ZVLoggingLevelScope level(ZVLogLevelError);
        LogCapture log;
        PageFormat::addUserPageFormat(format(QStringLiteral("Strip"), Size(1200, 400), false));
        EXPECT_EQ(log.count(QStringLiteral("unable to save user page formats")), 1);
    }
    EXPECT_EQ(contents(userFile()), before);
    // The failed save must not leave a partial or temporary file beside the old one.
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("PageFormats.plist")});
    EXPECT_EQ(PageFormat::userPageFormats().size(), 2u);   // the list in memory keeps the change
    // The delegate hears of the second change even though it could not be saved, since the list in
    // memory did change.
    EXPECT_EQ(listener->calls, 2);
}

TEST_F(PageFormatTest, AReadOnlyFolderLeavesThePreviousFile)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "a read-only folder does not stop the superuser";
    PageFormat::setUserPageFormats({format(QStringLiteral("Zine"), Size(396, 612))});
    const QByteArray before = contents(userFile());
    // Without write permission no file can be created or replaced in the folder. The file itself
    // stays writable, so a save that rewrote it in place would change it and fail the test.
    ASSERT_TRUE(QFile::setPermissions(m_folder.path(), QFile::ReadOwner | QFile::ExeOwner));
    PageFormat::addUserPageFormat(format(QStringLiteral("Card"), Size(200, 300)));
    // Write permission returns before the checks, so that TearDown can save and the temporary
    // folder can be removed.
    QFile::setPermissions(m_folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(contents(userFile()), before);
}

TEST_F(PageFormatTest, TheFirstSaveMakesTheDataFolder)
{
    // Neither of the two folders in this path exists yet, so the save has to create both levels.
    const QString path = m_folder.filePath(QStringLiteral("toonfold/data/PageFormats.plist"));
    PageFormat::setUserPageFormatPath(path);
    PageFormat::addUserPageFormat(format(QStringLiteral("Zine"), Size(396, 612)));
    EXPECT_TRUE(QFile::exists(path));
    // Just the text of the default path is looked at; nothing is saved there.
    EXPECT_TRUE(defaultUserPageFormatPath().endsWith(QStringLiteral("/PageFormats.plist")));
    EXPECT_TRUE(defaultUserPageFormatPath().startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
}

}  // namespace
