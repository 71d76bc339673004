/*
 * Exercises the font assistant: the family list with its sections, the styles of the selected
 * family, the lookup of a face by family and style, and the bold and italic conversions. List
 * cases write a small property list into a temporary directory and build an assistant from its
 * path, while lookups and conversions use the shared assistant and need the named fonts installed.
 * Announced changes are collected by an observer that is added before the change and removed
 * before the case ends. Titles, families and separators are entries of one flat list, so expected
 * lists spell out all three.
 */
#include <ZVGraphicsKit/Type/CustomGroupNameCompare.h>
#include <ZVGraphicsKit/Type/ZVFontAssistant.h>

#include <Platform/Core/KeyValueObserving.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace ZVGraphicsKit;

using namespace platform;

namespace {

// Writes a "BundledFonts.plist" of (group, family) entries; a null text leaves the key out.
QString writeGroups(const QTemporaryDir& dir, std::initializer_list<std::pair<const char*, const char*>> entries)
{
    // The texts go into the XML unescaped, so a group or family with a markup character such as an
    // ampersand would break the list.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<array>\n";
    for (const auto& [group, family] : entries) {
        xml += "<dict>";
        if (group)
            xml += QByteArray("<key>GroupName</key><string>") + group + "</string>";
        if (family)
            xml += QByteArray("<key>FamilyName</key><string>") + family + "</string>";
        xml += "</dict>\n";
    }
    xml += "</array>\n</plist>\n";
    const QString path = dir.filePath(QStringLiteral("BundledFonts.plist"));
    // The file is closed when it goes out of scope on return, so the path can be read at once; it
    // stays valid as long as the caller's directory object.
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(xml);
    return path;
}

QString title(const char* group)
{
    // Titles sit in the same list as the families and are told apart by this prefix.
    return BundledFontPlistSectionTitlePrefix + QString::fromLatin1(group);
}

Font font(const char* name, double size = 12)
{
    Font f = Font::fontWithName(QString::fromLatin1(name), size);
    EXPECT_FALSE(f.isNull()) << name;
    return f;
}

// Counts the changes announced for each key.
class Recorder : public Object {
public:
    void observeValueForKeyPath(QStringView keyPath, Object*, const KeyValueChange& change, const void*) override
    {
        // An observer may also be told before a change; skipping that notice makes one change
        // count once.
        if (!change.isPrior)
            changes << keyPath.toString();
    }
    QStringList changes;
};

}  // namespace

TEST(ZVFontAssistant, FamilySectionsFollowTheGroupOrder)
{
    QTemporaryDir dir;
    const QString path = writeGroups(dir, {
        {"Other", "DejaVu Sans"}, {"FX", "Zap"}, {"Title", "Lobster Two"}, {"Dialogue", "Comic Neue"},
        {"Dialogue", "Anime Ace"}, {"Extras", "Odd One"}, {"System", "Lucida Grande"}, {"Other", nullptr},
        {nullptr, "Homeless"},
        // Listed twice: only under the group that sorts first.
        {"Other", "Comic Neue"},
    });
    ZVFontAssistant assistant(path);
    // The known groups come in the order Dialogue, Title, FX, Other, then the unknown Extras, and
    // families are sorted inside their group. The System entry and the two incomplete ones do not
    // appear. A separator stands between sections and not after the last.
    EXPECT_EQ(assistant.availableFontFamilies(),
              QStringList({title("Dialogue"), "Anime Ace", "Comic Neue", BundledFontPlistSeparator, title("Title"),
                           "Lobster Two", BundledFontPlistSeparator, title("FX"), "Zap", BundledFontPlistSeparator,
                           title("Other"), "DejaVu Sans", BundledFontPlistSeparator, title("Extras"), "Odd One"}));
}

TEST(ZVFontAssistant, UnreadableGroupsGiveAnEmptyList)
{
    QTemporaryDir dir;
    // A missing file gives the same empty list as a broken one, without an error for the caller to
    // handle.
    EXPECT_TRUE(ZVFontAssistant(dir.filePath(QStringLiteral("missing.plist"))).availableFontFamilies().isEmpty());
    const QString path = dir.filePath(QStringLiteral("broken.plist"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A key without its value, in a dictionary where the other lists have an array.
    file.write("<plist><dict><key>GroupName</key></dict></plist>");
    // Closing writes out the buffered text; without it the assistant could find an empty file, and
    // the case would pass for the wrong reason.
    file.close();
    EXPECT_TRUE(ZVFontAssistant(path).availableFontFamilies().isEmpty());
}

TEST(ZVFontAssistant, GroupOrder)
{
    // Two unknown groups compare as equal, so this comparison gives no order between them. Names
    // are matched by case: "dialogue" is unknown and sorts after Other.
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"Dialogue", "Title", -1}, {"Title", "FX", -1}, {"FX", "Other", -1}, {"Other", "Dialogue", 1},
        {"Other", "Extras", -1}, {"Extras", "Zeta", 0}, {"FX", "FX", 0}, {"dialogue", "Other", 1},
    };
    for (const Case& c : cases) {
        // The size of the result is not fixed, so it is reduced to its sign before comparing: 3
        // gives 1 - 0 = 1 and -2 gives 0 - 1 = -1.
        const int r = customGroupNameCompare(QString::fromLatin1(c.a), QString::fromLatin1(c.b));
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " " << c.b;
    }
}

TEST(ZVFontAssistant, ShippedGroupsHaveTheirSections)
{
    const auto shared = ZVFontAssistant::sharedFontAssistant();
    // Each call must return the same object, since a selection or an added family is state kept in
    // it.
    EXPECT_EQ(shared, ZVFontAssistant::sharedFontAssistant());
    const QStringList& list = shared->availableFontFamilies();
    QStringList titles;
    for (const QString& entry : list) {
        if (entry.startsWith(BundledFontPlistSectionTitlePrefix))
            titles << entry;
    }
    EXPECT_EQ(titles, QStringList({title("Dialogue"), title("Title"), title("FX"), title("Other")}));
    // Index 0 holds the Dialogue title, so this is the first family of the first section.
    EXPECT_EQ(list.indexOf(QStringLiteral("Comic Neue")), 1);
    EXPECT_EQ(list.count(QStringLiteral("DejaVu Serif")), 1);
}

TEST(ZVFontAssistant, SelectedFamilyAndItsStyles)
{
    QTemporaryDir dir;
    auto assistant = std::make_shared<ZVFontAssistant>(writeGroups(dir, {{"Dialogue", "Comic Neue"}}));
    auto recorder = std::make_shared<Recorder>();
    // The observer is handed over as a raw pointer, so the recorder has to outlive the
    // registration; both keys are removed at the end.
    assistant->addObserver(recorder.get(), u"stylesInSelectedFontFamily", KeyValueObservingOptionNew, nullptr);
    assistant->addObserver(recorder.get(), u"selectedFamily", KeyValueObservingOptionNew, nullptr);

    EXPECT_TRUE(assistant->stylesInSelectedFontFamily().isEmpty());
    assistant->setSelectedFamily(QStringLiteral("Comic Neue"));
    EXPECT_EQ(assistant->stylesInSelectedFontFamily(),
              QStringList({"Light", "Light Italic", "Regular", "Italic", "Bold", "Bold Italic"}));
    // The styles are announced before the family, so an observer that needs both must not rely on
    // the family being told first.
    EXPECT_EQ(recorder->changes, QStringList({"stylesInSelectedFontFamily", "selectedFamily"}));

    recorder->changes.clear();
    assistant->setSelectedFamily(QStringLiteral("Comic Neue"));
    // The same family again does not announce the styles; whether selectedFamily is announced is
    // left open here.
    EXPECT_FALSE(recorder->changes.contains(QStringLiteral("stylesInSelectedFontFamily")));

    // Key-value coding must reach the same state as the setter. An unknown family is kept as the
    // selection and simply has no styles.
    assistant->setValueForKey(Value(QStringLiteral("No Such Family")), u"selectedFamily");
    EXPECT_EQ(assistant->selectedFamily(), QStringLiteral("No Such Family"));
    EXPECT_TRUE(assistant->stylesInSelectedFontFamily().isEmpty());
    assistant->setSelectedFamily(QString());
    EXPECT_TRUE(assistant->stylesInSelectedFontFamily().isEmpty());
    // Read by key, missing styles are an empty list and not nil, so a binding gets a list in
    // either case.
    EXPECT_EQ(assistant->valueForKey(u"stylesInSelectedFontFamily"), Value(ValueList()));
    assistant->removeObserver(recorder.get(), u"stylesInSelectedFontFamily");
    assistant->removeObserver(recorder.get(), u"selectedFamily");
}

TEST(ZVFontAssistant, FamiliesAddedAutomaticallyComeFirst)
{
    QTemporaryDir dir;
    auto assistant = std::make_shared<ZVFontAssistant>(writeGroups(dir, {{"Dialogue", "Comic Neue"}}));
    auto recorder = std::make_shared<Recorder>();
    assistant->addObserver(recorder.get(), u"availableFontFamilies", KeyValueObservingOptionNew, nullptr);

    // Not added while the switch is off.
    assistant->faceOfFontWithFamily(QStringLiteral("DejaVu Sans"), QStringLiteral("Book"));
    // The two entries are the Dialogue title and its one family; the lookup above added nothing.
    EXPECT_EQ(assistant->availableFontFamilies().size(), 2);

    assistant->setAutomaticallyAddsFamilies(true);
    // Selecting a family adds it just as a face lookup does.
    assistant->setSelectedFamily(QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(assistant->faceOfFontWithFamily(QStringLiteral("DejaVu Serif"), QStringLiteral("Bold")),
              QStringLiteral("DejaVuSerif-Bold"));
    assistant->faceOfFontWithFamily(QStringLiteral("Comic Neue"), QStringLiteral("Bold"));   // listed already
    // A new family goes in directly behind the User title, so DejaVu Serif, added second, stands
    // before DejaVu Sans.
    EXPECT_EQ(assistant->availableFontFamilies(),
              QStringList({title("User"), "DejaVu Serif", "DejaVu Sans", BundledFontPlistSeparator, title("Dialogue"),
                           "Comic Neue"}));
    // Two families were added and two changes announced; the one already listed causes none.
    EXPECT_EQ(recorder->changes, QStringList({"availableFontFamilies", "availableFontFamilies"}));
    assistant->removeObserver(recorder.get(), u"availableFontFamilies");

    // An empty list gets the user section with its separator too.
    ZVFontAssistant empty(dir.filePath(QStringLiteral("none.plist")));
    empty.setAutomaticallyAddsFamilies(true);
    empty.faceOfFontWithFamily(QStringLiteral("Comic Neue"), QStringLiteral("Bold"));
    EXPECT_EQ(empty.availableFontFamilies(), QStringList({title("User"), "Comic Neue", BundledFontPlistSeparator}));
}

TEST(ZVFontAssistant, FacesByFamilyAndStyle)
{
    ZVFontAssistant& assistant = *ZVFontAssistant::sharedFontAssistant();
    EXPECT_EQ(assistant.faceOfFontWithFamily(QStringLiteral("Comic Neue"), QStringLiteral("Bold Italic")),
              QStringLiteral("ComicNeue-BoldItalic"));
    EXPECT_EQ(assistant.faceOfFontWithFamily(QStringLiteral("DejaVu Sans"), QStringLiteral("Condensed Oblique")),
              QStringLiteral("DejaVuSansCondensed-Oblique"));
    // Styles are matched by the name the family itself uses: Comic Neue has Italic and no Oblique.
    // An unknown style or family gives a null name.
    EXPECT_TRUE(assistant.faceOfFontWithFamily(QStringLiteral("Comic Neue"), QStringLiteral("Oblique")).isNull());
    EXPECT_TRUE(assistant.faceOfFontWithFamily(QStringLiteral("Nope"), QStringLiteral("Bold")).isNull());
    EXPECT_TRUE(assistant.faceOfFontWithFamily(QString(), QStringLiteral("Bold")).isNull());

    EXPECT_EQ(assistant.localizedStyleNameOfFont(font("ComicNeue-BoldItalic")), QStringLiteral("Bold Italic"));
    EXPECT_EQ(assistant.localizedStyleNameOfFont(font("DejaVuSans")), QStringLiteral("Book"));
    // A null font answers Regular here, unlike the face lookup, which answers null.
    EXPECT_EQ(assistant.localizedStyleNameOfFont(Font()), QStringLiteral("Regular"));
}

TEST(ZVFontAssistant, TraitTablesComeBeforeTheFontManager)
{
    enum Op { Have, NotHave, ToggleBold, ToggleItalic };
    // The trait is read by Have and NotHave and is 0 for the toggles. A toggle picks the direction
    // from the font's traits and may still end where it began: LintMcCreeIntlBB-Bold has no italic
    // trait, so italic is asked for, and the result is the same face.
    struct Case {
        const char* from;
        Op op;
        FontTraitMask trait;
        const char* to;
    } cases[] = {
        {"LintMcCreeIntlBB-Italic", Have, BoldFontMask, "LintMcCreeIntlBB-Bold"},
        {"LintMcCreeIntlBB-Bold", Have, ItalicFontMask, "LintMcCreeIntlBB-Bold"},
        {"LintMcCreeIntlBB-Bold", NotHave, ItalicFontMask, "LintMcCreeIntlBB-Bold"},
        {"DigitalStrip", Have, ItalicFontMask, "DigitalStripItalic"},
        {"DigitalStripItalic", NotHave, ItalicFontMask, "DigitalStrip"},
        // No row: the font manager.
        {"LintMcCreeIntlBB", Have, BoldFontMask, "LintMcCreeIntlBB-Bold"},
        {"LintMcCreeIntlBB-Italic", NotHave, ItalicFontMask, "LintMcCreeIntlBB"},
        {"LintMcCreeIntlBB-Bold", NotHave, BoldFontMask, "LintMcCreeIntlBB"},
        {"ComicNeue-Regular", Have, ItalicFontMask, "ComicNeue-Italic"},
        // The row's font is not installed: the font manager finds the family's face.
        {"HiredGoonsBB-Italic", Have, BoldFontMask, "HiredGoonsBB-BoldItalic"},
        // Toggling looks at the font's own traits only.
        {"LintMcCreeIntlBB-Bold", ToggleItalic, 0, "LintMcCreeIntlBB-Bold"},
        {"LintMcCreeIntlBB-Italic", ToggleBold, 0, "LintMcCreeIntlBB-Bold"},
        {"ComicNeue-Bold", ToggleBold, 0, "ComicNeue-Regular"},
        {"ComicNeue-BoldItalic", ToggleItalic, 0, "ComicNeue-Bold"},
        {"DigitalStripItalic", ToggleItalic, 0, "DigitalStrip"},
    };
    ZVFontAssistant& assistant = *ZVFontAssistant::sharedFontAssistant();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " op " + std::to_string(c.op) + " trait " + std::to_string(c.trait));
        // A fractional size, so that a conversion that rounds the size or falls back to a default
        // is noticed.
        const Font from = font(c.from, 13.5);
        Font to;
        switch (c.op) {
        case Have: to = assistant.convertFontToHaveTrait(from, c.trait); break;
        case NotHave: to = assistant.convertFontToNotHaveTrait(from, c.trait); break;
        case ToggleBold: to = assistant.fontWithBoldToggled(from); break;
        case ToggleItalic: to = assistant.fontWithItalicToggled(from); break;
        }
        EXPECT_EQ(to.fontName(), QString::fromLatin1(c.to));
        EXPECT_EQ(to.pointSize(), 13.5);
    }
    // A null font has no traits to toggle and comes back as null.
    EXPECT_TRUE(assistant.fontWithBoldToggled(Font()).isNull());
}

TEST(ZVFontAssistant, ItalicAndBoldAnswers)
{
    struct Case {
        const char* name;
        bool italic;
        bool bold;
    } cases[] = {
        {"LintMcCreeIntlBB-Bold", true, true},   // counts as italic though its traits say not
        {"DigitalStrip", false, false},          // not italic though its traits say so
        {"DigitalStripItalic", true, false},
        {"LintMcCreeIntlBB-Italic", true, false},
        {"ComicNeue-Bold", false, true},
        {"ComicNeue-BoldItalic", true, true},
        {"DejaVuSans", false, false},
    };
    ZVFontAssistant& assistant = *ZVFontAssistant::sharedFontAssistant();
    for (const Case& c : cases) {
        // This answer can differ from what toggling goes by: LintMcCreeIntlBB-Bold is italic here,
        // while fontWithItalicToggled treats it as not italic.
        EXPECT_EQ(assistant.isItalic(font(c.name)), c.italic) << c.name;
        EXPECT_EQ(assistant.isBold(font(c.name)), c.bold) << c.name;
    }
    // A null font is answered with false, so callers can ask without checking first.
    EXPECT_FALSE(assistant.isItalic(Font()));
}
