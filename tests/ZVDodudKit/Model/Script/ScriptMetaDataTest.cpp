/*
 * Checks the keyword tables and settings a script carries: their defaults in English and
 * translated builds, their copying, and the notifications their changes post. Most tests make a
 * ScriptMetaData, fetch the table of one element type and compare its tags, through keywords() or
 * balloonTags(), with a list whose order counts. The string table and the units preference are
 * process-wide state, so a scope object sets them first and the metadata is made while that object
 * lives. Balloon tables hold tag objects with a keyword and a number, where the other tables are
 * compared by their keywords alone.
 */
#include <tests/support/ModelTestSupport.h>
#include "ScriptTestSupport.h"

#include <ZVDodudKit/Model/Formats/HVUnitsFormatter.h>
#include <ZVDodudKit/Model/Script/BalloonMetaDataTag.h>
#include <ZVDodudKit/Model/Script/Script.h>
#include <ZVDodudKit/Model/Script/ScriptBalloonTypeMetaData.h>
#include <ZVDodudKit/Model/Script/ScriptElementTypeMetaData.h>
#include <ZVDodudKit/Model/Script/ScriptElementTypes.h>
#include <ZVDodudKit/Model/Script/ScriptMetaData.h>

#include <Platform/Text/TextTab.h>

#include <gmock/gmock.h>

using platform::Value;
using platform::ValueList;
using scripttest::balloonTags;
using scripttest::keywords;
using Tags = std::vector<std::pair<QString, int>>;

namespace {

class ScriptMetaDataTest : public modeltest::ModelTest {};

// Gives the place of the one tab stop expected. A missing or foreign value yields -1, which none
// of the expected places equals, so the caller's comparison fails too instead of a null pointer
// being read. The checks are EXPECT because gtest's ASSERT cannot be used in a function that
// returns a value.
double tabStopLocation(const ScriptMetaData& metaData)
{
    EXPECT_EQ(metaData.tabStops().size(), 1);
    const platform::TextTab* tab = metaData.tabStops().isEmpty() ? nullptr : platform::TextTab::fromValue(metaData.tabStops().first());
    EXPECT_TRUE(tab && tab->tabStopType() == platform::NSLeftTabStopType);
    return tab ? tab->location() : -1;
}

// Keyword and type number in table order; the vectors are compared element by element, so a
// reordered table fails as well. "CONT" and "CONT." are two keywords of one type, 13.
const Tags EnglishBalloonTags = {{"EXCLAIM", 2}, {"WHISPER", 4}, {"THOUGHT", 1}, {"WEAK", 5}, {"CONT", 13}, {"CONT.", 13}};

}  // namespace

TEST_F(ScriptMetaDataTest, NewScriptHasTheEnglishTables)
{
    const auto script = std::make_shared<Script>();
    const std::shared_ptr<ScriptMetaData> metaData = script->metaData();
    ASSERT_TRUE(metaData);
    EXPECT_EQ(metaData->elementTypes(), QStringList({"balloon", "caption", "lettering", "page", "panel"}));
    EXPECT_EQ(keywords(metaData->metaDataForElementType(ScriptElementTypeCaption)), QStringList({"CAP", "CAPTION"}));
    EXPECT_EQ(keywords(metaData->metaDataForElementType(ScriptElementTypeLettering)), QStringList({"SFX", "TITLE"}));
    EXPECT_EQ(keywords(metaData->metaDataForElementType(ScriptElementTypePage)), QStringList({"PAGE"}));
    EXPECT_EQ(keywords(metaData->metaDataForElementType(ScriptElementTypePanel)), QStringList({"PANEL"}));
    const auto balloon = metaData->metaDataForElementType(ScriptElementTypeBalloon);
    // The balloon table must be of the subclass, as its tags carry a type besides the keyword; the
    // page table below must not be.
    ASSERT_TRUE(std::dynamic_pointer_cast<ScriptBalloonTypeMetaData>(balloon));
    EXPECT_EQ(balloonTags(balloon), EnglishBalloonTags);
    EXPECT_FALSE(std::dynamic_pointer_cast<ScriptBalloonTypeMetaData>(metaData->metaDataForElementType(ScriptElementTypePage)));
    // A type without a table gives null from both lookups, not an empty table.
    EXPECT_EQ(metaData->metaDataForElementType(QStringLiteral("stamp")), nullptr);
    EXPECT_EQ(ScriptElementTypeMetaData::defaultMetaDataForElementType(QStringLiteral("stamp")), nullptr);
    EXPECT_FALSE(metaData->matchCase());
    // isNull() holds for a string that was never set and not for one set to "", so these fields
    // must start unset rather than empty.
    EXPECT_TRUE(metaData->title().isNull() && metaData->author().isNull() && metaData->issue().isNull()
                && metaData->series().isNull() && metaData->copyright().isNull());
    EXPECT_EQ(metaData->displayNameForElementType(ScriptElementTypeBalloon), ScriptElementTypeBalloon);
}

TEST_F(ScriptMetaDataTest, TranslatedBuildOffersItsWordsAndTheEnglishOnes)
{
    // This must stand before the metadata is made, so that the default tables are built while the
    // translated strings are in force. PANEL is not given here.
    scripttest::TranslatedResources resources({{"EXCLAIM", "CRI"},
                                               {"WHISPER", "MURMURE"},
                                               {"THOUGHT", "PENSEE"},
                                               {"WEAK", "FAIBLE"},
                                               {"CONT", "SUITE"},
                                               {"CONT.", "SUITE."},
                                               {"CAPTION", "LEGENDE"},
                                               {"PAGE", "PAGE"},
                                               {"SFX", "BRUIT"},
                                               {"TITLE", "TITRE"}});
    const auto metaData = std::make_shared<ScriptMetaData>();
    // The translated tags come first and the whole English list follows, each pair with the same
    // type: "CRI" and "EXCLAIM" are both 2. That makes 12 tags.
    Tags expected = {{"CRI", 2}, {"MURMURE", 4}, {"PENSEE", 1}, {"FAIBLE", 5}, {"SUITE", 13}, {"SUITE.", 13}};
    expected.insert(expected.end(), EnglishBalloonTags.begin(), EnglishBalloonTags.end());
    EXPECT_EQ(balloonTags(metaData->metaDataForElementType(ScriptElementTypeBalloon)), expected);
    // "CAP" is kept as it is, so only "CAPTION" is added after the translation.
    EXPECT_EQ(keywords(metaData->metaDataForElementType(ScriptElementTypeCaption)), QStringList({"CAP", "LEGENDE", "CAPTION"}));
    EXPECT_EQ(keywords(metaData->metaDataForElementType(ScriptElementTypeLettering)),
              QStringList({"BRUIT", "TITRE", "SFX", "TITLE"}));
    // The translation of "PAGE" is the same word, so it is listed once and not twice.
    EXPECT_EQ(keywords(metaData->metaDataForElementType(ScriptElementTypePage)), QStringList({"PAGE"}));
}

TEST_F(ScriptMetaDataTest, BalloonEnglishTagsComeOnlyWhenExclaimIsTranslated)
{
    // Other words translated, "EXCLAIM" not: no English tags are added.
    scripttest::TranslatedResources resources({{"WHISPER", "MURMURE"}});
    // "MURMURE" takes the place and the type 4 of "WHISPER", which is then missing from the table.
    // The words without an entry stay English.
    EXPECT_EQ(balloonTags(ScriptElementTypeMetaData::defaultMetaDataForElementType(ScriptElementTypeBalloon)),
              Tags({{"EXCLAIM", 2}, {"MURMURE", 4}, {"THOUGHT", 1}, {"WEAK", 5}, {"CONT", 13}, {"CONT.", 13}}));
}

TEST_F(ScriptMetaDataTest, TabStopFollowsTheUnitsPreference)
{
    // The default place is a round number in the chosen unit, turned into points. 40 mm / 0.3528
    // mm per point and 4 cm / 0.03528 both give about 113.379, while inches and points give 144.
    const struct {
        int units;
        double points;
    } cases[] = {
        {0, 144.0},               // 2 in
        {1, 40 / 0.3528},         // 40 mm, about 113.4
        {2, 4 / 0.03528},         // 4 cm
        {3, 144.0},               // points, unconverted
        {7, 0.0},                 // no unit of the table
    };
    for (const auto& c : cases) {
        // The preference is set before the temporary metadata is made and removed at the end of
        // each pass, so no case sees the unit of the one before.
        scripttest::UnitsScope units(c.units);
        EXPECT_EQ(HVUnitsFormatter::unitsPreferenceValue(), c.units);
        EXPECT_NEAR(tabStopLocation(ScriptMetaData()), c.points, 1e-3) << "units " << c.units;
    }
}

TEST_F(ScriptMetaDataTest, UnitsFormatterConvertsByThePreference)
{
    // 72 points are one inch: 72 * 0.3528 = 25.4016 mm. The unknown unit 7 counts as points here,
    // label included, although the default tab stop for it is 0.
    const struct {
        int units;
        const char* label;
        int decimals;
        float fromPoints;   // of 72 points
    } cases[] = {{0, "in", 3, 1.0f}, {1, "mm", 0, 25.4016f}, {2, "cm", 2, 2.54016f}, {3, "pt", 0, 72.0f}, {7, "pt", 0, 72.0f}};
    for (const auto& c : cases) {
        scripttest::UnitsScope units(c.units);
        EXPECT_EQ(HVUnitsFormatter::unitsLabel(), QString::fromLatin1(c.label));
        EXPECT_EQ(HVUnitsFormatter::numberOfDecimals(), c.decimals);
        EXPECT_NEAR(HVUnitsFormatter::convertFromPoints(Value(72.0f)).toDouble(), c.fromPoints, 1e-4) << c.label;
        EXPECT_NEAR(HVUnitsFormatter::convertToPoints(Value(c.fromPoints)).toDouble(), 72.0, 1e-3) << c.label;
    }
    // Nil stays nil both ways and does not become 0, so an absent measure can be told from a
    // measure of zero.
    EXPECT_TRUE(HVUnitsFormatter::convertToPoints(Value()).isNil());
    EXPECT_TRUE(HVUnitsFormatter::convertFromPoints(Value()).isNil());
    scripttest::UnitsScope millimetres(1);
    // An integer value is converted with its fraction kept: 100 / 0.3528 = 283.447, not 283.
    EXPECT_NEAR(HVUnitsFormatter::convertToPoints(Value(100)).toDouble(), 283.447, 1e-3);
}

TEST_F(ScriptMetaDataTest, NewRowsGetNumberedKeywords)
{
    const auto metaData = std::make_shared<ScriptMetaData>();
    const auto caption = metaData->metaDataForElementType(ScriptElementTypeCaption);
    // uniqueKeywordTag() only proposes a tag. Each one is stored before the next is asked for, so
    // the plain name is taken in the second pass and the numbering goes on from 2.
    for (const char* expected : {"new keyword", "new keyword 2", "new keyword 3"}) {
        const Value tag = caption->uniqueKeywordTag();
        EXPECT_EQ(tag.toString(), QString::fromLatin1(expected));
        ValueList tags = caption->tags();
        tags.append(tag);
        caption->setTags(tags);
    }
    const auto balloon = metaData->metaDataForElementType(ScriptElementTypeBalloon);
    for (const char* expected : {"(new keyword)", "(new keyword) 2"}) {
        // A balloon row is a tag object and not a plain string, so the keyword is read from the
        // object. It starts with type 0, which none of the default tags has.
        const auto tag = balloon->uniqueKeywordTag().objectAs<BalloonMetaDataTag>();
        ASSERT_TRUE(tag);
        EXPECT_EQ(tag->keywordTag(), QString::fromLatin1(expected));
        EXPECT_EQ(tag->type(), 0);
        ValueList tags = balloon->tags();
        tags.append(Value(tag));
        balloon->setTags(tags);
    }
}

TEST_F(ScriptMetaDataTest, TablesAndMatchCasePostTheChangeOthersDoNot)
{
    const auto metaData = std::make_shared<ScriptMetaData>();
    modeltest::NotificationRecorder recorder({ScriptMetaDataChangedNotification});
    metaData->setTitle(QStringLiteral("The Night Shift"));
    metaData->setAuthor(QStringLiteral("R. Vale"));
    metaData->setTabStops({platform::TextTab(platform::NSLeftTabStopType, 72).toValue()});
    EXPECT_TRUE(recorder.notifications.isEmpty());

    // The tags are changed on a copy, which leaves the table inside the metadata as it was until
    // the setter replaces it.
    auto caption = platform::copyOf(*metaData->metaDataForElementType(ScriptElementTypeCaption));
    caption->setTags({Value(QStringLiteral("NARRATION"))});
    metaData->setMetaDataForElementType(caption, ScriptElementTypeCaption);
    metaData->setMatchCase(true);
    // Exactly two: one for the replaced table and one for the match-case flag. Changing the tags
    // of the detached copy adds none, and both name the metadata as their object.
    ASSERT_EQ(recorder.notifications.size(), 2);
    for (const auto& n : recorder.notifications)
        EXPECT_EQ(n.object().get(), metaData.get());
    EXPECT_TRUE(metaData->matchCase());
    // The pointers are compared: the setter keeps the very table it was given, so a later change
    // to that table is seen through the metadata too.
    EXPECT_EQ(metaData->metaDataForElementType(ScriptElementTypeCaption), caption);
}

TEST_F(ScriptMetaDataTest, CopiesShareTablesAndScriptsKeepACopy)
{
    const auto metaData = std::make_shared<ScriptMetaData>();
    metaData->setTitle(QStringLiteral("Issue"));
    const auto copy = platform::copyOf(*metaData);
    EXPECT_NE(copy.get(), metaData.get());
    // The copy is shallow: both hold the same table object. Replacing an entry, as done below with
    // null, touches only the copy's own entry, but editing a shared table would show in both.
    EXPECT_EQ(copy->metaDataForElementType(ScriptElementTypePage), metaData->metaDataForElementType(ScriptElementTypePage));
    EXPECT_EQ(copy->title(), QStringLiteral("Issue"));
    copy->setMetaDataForElementType(nullptr, ScriptElementTypePage);
    EXPECT_TRUE(metaData->metaDataForElementType(ScriptElementTypePage));

    Script script;
    script.setMetaData(metaData);
    // A script stores a copy, so the caller's object and the script's are separate from here on.
    EXPECT_NE(script.metaData().get(), metaData.get());
    EXPECT_EQ(script.metaData()->title(), QStringLiteral("Issue"));

    const auto table = metaData->metaDataForElementType(ScriptElementTypeBalloon);
    const auto tableCopy = platform::copyOf(*table);
    // The pointer copied from has the base type, yet the copy must still be the balloon subclass
    // with its own tags.
    EXPECT_TRUE(std::dynamic_pointer_cast<ScriptBalloonTypeMetaData>(tableCopy));
    EXPECT_EQ(tableCopy->elementType(), ScriptElementTypeBalloon);
    EXPECT_EQ(balloonTags(tableCopy), EnglishBalloonTags);
}

TEST_F(ScriptMetaDataTest, BalloonTagsStandForTheirKeywords)
{
    const auto tag = std::make_shared<BalloonMetaDataTag>(QStringLiteral("SHOUT"), 2);
    EXPECT_TRUE(tag->isEqualToString(QStringLiteral("SHOUT")));
    EXPECT_FALSE(tag->isEqualToString(QStringLiteral("shout")));
    // A tag is an object equal to itself only, never to another tag of its keyword.
    EXPECT_TRUE(Value(tag) == Value(tag));
    // Same keyword and type, but another object, so the values differ.
    EXPECT_FALSE(Value(tag) == Value(std::make_shared<BalloonMetaDataTag>(QStringLiteral("SHOUT"), 2)));
    EXPECT_FALSE(Value(tag) == Value(QStringLiteral("SHOUT")));

    ScriptBalloonTypeMetaData table(ScriptElementTypeBalloon);
    table.setTags({Value(tag)});
    // The lookup goes by the tag's keyword, which is why it succeeds although the tag's value is
    // not equal to the string "SHOUT".
    EXPECT_TRUE(table.containsKeyword(QStringLiteral("SHOUT")));
    EXPECT_FALSE(table.containsKeyword(QStringLiteral("WHISPER")));

    // The object's address differs from run to run, so a pattern stands for it. MatchesRegex must
    // match the whole text, so extra output fails.
    EXPECT_THAT(tag->description().toStdString(), ::testing::MatchesRegex("<BalloonMetaDataTag> 0x[0-9a-f]+: SHOUT 2"));
    EXPECT_THAT(table.description().toStdString(), ::testing::MatchesRegex("<ScriptBalloonTypeMetaData> 0x[0-9a-f]+: balloon \\(SHOUT\\)"));
}
