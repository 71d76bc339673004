/*
 * Runs script text through a whole parse and compares the stanzas found, then asks the same parser
 * about pages, panels, locations and balloon runs. Most tests get their parser from parserFor,
 * which sets the keyword tables, then the text, and parses before returning, so queries see
 * finished lists. Expected offsets count characters from the start of the script, and a range is a
 * start and a length. Where a result also depends on a message, a LogCapture is opened before the
 * call and counted while still in scope.
 */
#include <tests/support/ModelTestSupport.h>
#include "../ScriptTestSupport.h"
#include "ParserTestSupport.h"

#include <ZVDodudKit/Model/Script/BalloonMetaDataTag.h>
#include <ZVDodudKit/Model/Script/HVScriptMetaDataParser.h>
#include <ZVDodudKit/Model/Script/ScriptBalloonTypeMetaData.h>
#include <ZVDodudKit/Model/Script/ScriptElementTypes.h>
#include <ZVDodudKit/Model/Script/ScriptMetaData.h>
#include <ZVFoundation/Logging/ZVLog.h>

#include <vector>

using parsertest::parserFor;
using platform::Range;

namespace {

class StanzaParserTest : public modeltest::ModelTest {};

// Pages, panels, captions and lettering carry this value in the table; balloon rows give a number
// instead, such as 0 for a plain speaker, 4 for WHISPER and 13 for CONT.
constexpr int None = kHVScriptStanzaSubTypeNotFound;

// A stanza as the table gives it; null strings are "none".
struct Expected {
    // Compared with the stanza's type as plain text, so a row holds the stored type name itself,
    // such as "lettering" for an SFX line.
    const char* type;
    int subtype;
    const char* character;
    const char* number;
    const char* text;
};

// Keeps null and empty apart: nullptr becomes a null QString, while "" becomes an empty one that
// is not null. The table's text check depends on that difference.
QString optional(const char* s)
{
    return s ? QString::fromUtf8(s) : QString();
}

std::string show(const HVScriptStanza& s)
{
    return s.description().toStdString();
}

}  // namespace

// The stanza table: a slash in the lines of the table is a line break here.
TEST_F(StanzaParserTest, StanzaTable)
{
    // The rows fix where a stanza stops. Panel text runs on to an empty line, so "PANEL 2:
    // Street.\nPAGE 3" stays one panel whose text includes "PAGE 3", and a second line break is
    // needed before the page counts. A caption gives way at once to a heading on the next line, as
    // in "CAP: Meanwhile\nSFX: BOOM". An upper-case name alone on a line speaks the line below it,
    // but not across an empty line.
    const struct {
        const char* script;
        // An empty list means the script must yield no stanza at all, as with "Dr. Smith: hi" or
        // "John:\nHello".
        std::vector<Expected> stanzas;
    } cases[] = {
        {"PAGE 1", {{"page", None, nullptr, "1", nullptr}}},
        {"PAGE 2: The city at night.", {{"page", None, nullptr, "2", "The city at night."}}},
        {"PANEL 1. A street.", {{"panel", None, nullptr, "1", nullptr}}},
        {"Page. Wide shot", {{"page", None, nullptr, nullptr, "Wide shot"}}},
        {"JOHN: Hello.", {{"balloon", 0, "JOHN", nullptr, "Hello."}}},
        {"JOHN WHISPER: psst", {{"balloon", 4, "JOHN", nullptr, "psst"}}},
        {"JOHN SMITH (CONT): more", {{"balloon", 13, "JOHN SMITH", nullptr, "more"}}},
        {"CAP: Meanwhile\nSFX: BOOM", {{"caption", None, nullptr, nullptr, "Meanwhile"}, {"lettering", None, nullptr, nullptr, "BOOM"}}},
        {"Narrator: text", {{"balloon", 0, "Narrator", nullptr, "text"}}},
        {"JOHN\nHi there.", {{"balloon", 0, "JOHN", nullptr, "Hi there."}}},
        {"JOHN\n\nHi there.", {}},
        {"PANEL 2: Street.\nJOHN\nHello", {{"panel", None, nullptr, "2", "Street.\nJOHN\nHello"}}},
        {"PANEL 2: Street.\nPAGE 3", {{"panel", None, nullptr, "2", "Street.\nPAGE 3"}}},
        {"PANEL 2: Street.\n\nPAGE 3", {{"panel", None, nullptr, "2", "Street."}, {"page", None, nullptr, "3", nullptr}}},
        {"2.5: text", {{"panel", None, nullptr, "2.5", "text"}}},
        {"Dr. Smith: hi", {}},
        {"JOHN:\n\n", {}},
        {"JOHN:\nHello", {{"balloon", 0, "JOHN:", nullptr, "Hello"}}},
        {"John:\nHello", {}},
        {"JOHN:   ", {{"balloon", 0, "JOHN", nullptr, ""}}},
        // Full-width colon and parentheses are their ASCII forms.
        {"JOHN\uFF1A Hello", {{"balloon", 0, "JOHN", nullptr, "Hello"}}},
        {"JOHN \uFF08CONT\uFF09\uFF1A more", {{"balloon", 13, "JOHN", nullptr, "more"}}},
        // A carriage return and a line feed are two line breaks: an empty line between.
        {"PANEL 1: A street.\r\nJOHN: Hi", {{"panel", None, nullptr, "1", "A street."}, {"balloon", 0, "JOHN", nullptr, "Hi"}}},
        {"PANEL 1: A street.\r\nmore of it", {{"panel", None, nullptr, "1", "A street."}}},
        // The metadata walk of the parser's own table.
        {"JOHN (O S): Hi", {{"balloon", 0, "JOHN O S", nullptr, "Hi"}}},
        {"MARY: (whispers) come", {{"balloon", 0, "MARY whispers", nullptr, "come"}}},
        {"He (quietly) left", {}},
        {"Bob) hi", {{"balloon", 0, "Bob", nullptr, "hi"}}},
        // Keywords in any case; a balloon keyword alone makes a balloon heading.
        {"page 4", {{"page", None, nullptr, "4", nullptr}}},
        {"WHISPER JOHN\nCome here.", {{"balloon", 4, nullptr, nullptr, "Come here."}}},
        {"sfx: Krak", {{"lettering", None, nullptr, nullptr, "Krak"}}},
        // A speaker named like a number word is no number.
        {"Nancy: hi", {{"balloon", 0, "Nancy", nullptr, "hi"}}},
    };
    for (const auto& c : cases) {
        const QString script = QString::fromUtf8(c.script);
        const auto parser = parserFor(script);
        const auto& stanzas = parser->stanzas();
        // Must be an ASSERT, since the loop below indexes both lists with the same i. A mismatch
        // ends the whole test, so the rows after it are not run.
        ASSERT_EQ(stanzas.size(), c.stanzas.size()) << c.script;
        for (std::size_t i = 0; i < stanzas.size(); ++i) {
            const HVScriptStanza& s = *stanzas[i];
            const Expected& e = c.stanzas[i];
            EXPECT_EQ(s.type, optional(e.type)) << c.script << "\n" << show(s);
            EXPECT_EQ(s.subtype, e.subtype) << c.script << "\n" << show(s);
            EXPECT_EQ(s.character, optional(e.character)) << c.script << "\n" << show(s);
            EXPECT_EQ(s.number, optional(e.number)) << c.script << "\n" << show(s);
            EXPECT_EQ(s.text, optional(e.text)) << c.script << "\n" << show(s);
            // QString compares null and empty as equal, so the line above can't tell them apart.
            // "JOHN:   " has an empty text, because the colon opened one, while "PAGE 1" has none
            // and must stay null.
            EXPECT_EQ(s.text.isNull(), e.text == nullptr) << c.script;
            EXPECT_TRUE(s.valid()) << c.script << "\n" << show(s);
            // The end is exclusive, so it may equal the script's length but not pass it.
            EXPECT_LE(s.stanzaRange().max(), std::uint64_t(script.size())) << c.script;
        }
    }
}

TEST_F(StanzaParserTest, RangesOfAStanza)
{
    const auto parser = parserFor(QStringLiteral("PAGE 1: A city.\nMore."));
    ASSERT_EQ(parser->stanzas().size(), 1u);
    const HVScriptStanza& page = *parser->stanzas()[0];
    // The colon is at 6, which makes 7 characters of metadata. The space at 7 belongs to neither
    // range, and the text starts at 8.
    EXPECT_EQ(page.metaDataRange(), Range(0, 7));   // up to and including the colon
    EXPECT_EQ(page.textStartIndex, 8u);
    // "A city." is 7 characters, the line break 1 and "More." 5, which makes 13 and ends the
    // stanza at 8 + 13 = 21, the script's length.
    EXPECT_EQ(page.textRange(), Range(8, 13));
    EXPECT_EQ(page.stanzaRange(), Range(0, 21));
    EXPECT_EQ(page.text, QStringLiteral("A city.\nMore."));

    // A heading without text is metadata over its whole range.
    const auto heading = parserFor(QStringLiteral("x\n\nPAGE 12\n"));
    ASSERT_EQ(heading->stanzas().size(), 1u);
    EXPECT_EQ(heading->stanzas()[0]->textStartIndex, HVScriptStanza::NotFound);
    // "x" and two line breaks put the heading at 3. "PAGE 12" is 7 characters, and the line break
    // that closes it is left out.
    EXPECT_EQ(heading->stanzas()[0]->metaDataRange(), Range(3, 7));
    EXPECT_EQ(heading->stanzas()[0]->textRange(), Range::notFound());
    EXPECT_EQ(heading->stanzas()[0]->stanzaRange(), Range(3, 7));

    // A text start of 0 leaves no characters ahead of the text, and the answer is then notFound,
    // not an empty range at 0.
    HVScriptStanza none;
    none.textStartIndex = 0;
    EXPECT_EQ(none.metaDataRange(), Range::notFound());
    // The first line goes in without a leading break; only later lines are joined with one.
    none.appendLine(QStringLiteral("one"));
    none.appendLine(QStringLiteral("two"));
    EXPECT_EQ(none.text, QStringLiteral("one\ntwo"));
}

TEST_F(StanzaParserTest, PagesAndTheirRanges)
{
    const QString script = QStringLiteral("Notes before.\n\nPAGE 1\nPANEL 1: Door.\n\nPANEL 2: Hall.\n\nPage 2: Night.\n\nPANEL 1: Roof.\n");
    const auto parser = parserFor(script);
    const std::uint64_t page1 = std::uint64_t(script.indexOf(QStringLiteral("PAGE 1")));
    const std::uint64_t page2 = std::uint64_t(script.indexOf(QStringLiteral("Page 2")));
    // Two headings give three pages, because the notes ahead of the first heading form a page of
    // their own at offset 0. Index 1 is therefore "PAGE 1", at 15, and index 2 is "Page 2", at 54.
    EXPECT_EQ(parser->pageOffsets(), (std::vector<std::uint64_t>{0, page1, page2}));
    EXPECT_EQ(parser->countOfPages(), 3u);
    EXPECT_EQ(parser->rangeOfPageAtIndex(0), Range(0, page1));
    // The last page has no following offset to end at, so it runs to the end of the script: 85 -
    // 54 = 31 characters.
    EXPECT_EQ(parser->rangeOfPageAtIndex(2), Range(page2, std::uint64_t(script.size()) - page2));
    EXPECT_EQ(parser->rangeOfPageAtIndex(3), Range::notFound());

    // The panel index comes first and the page index second, both from zero. "PANEL 2: Hall." is
    // panel 1 of page 1, because "PANEL 1: Door." is a stanza of its own and not text of the
    // heading above it.
    const auto hall = parser->stanzaForPanelAtIndex(1, 1);
    ASSERT_TRUE(hall);
    EXPECT_EQ(hall->text, QStringLiteral("Hall."));
    EXPECT_EQ(parser->rangeOfPanelAtIndex(1, 1), hall->metaDataRange());
    // Panel counting starts again on each page, so Roof is panel 0 of page 2. The two lookups
    // below fail for different reasons: page 1 has no third panel, and there is no page 3.
    EXPECT_EQ(parser->stanzaForPanelAtIndex(0, 2)->text, QStringLiteral("Roof."));
    EXPECT_EQ(parser->stanzaForPanelAtIndex(2, 1), nullptr);
    EXPECT_EQ(parser->stanzaForPanelAtIndex(0, 3), nullptr);
    EXPECT_EQ(parser->rangeOfPanelAtIndex(0, 3), Range::notFound());

    // A heading at the very start adds no offset of its own; without offsets the page
    // count parses first.
    auto fresh = std::make_shared<HVScriptMetaDataParser>();
    // Set up by hand because parserFor would already have parsed. The offsets checked at the end
    // exist only because countOfPages is called before them.
    fresh->setMetaData(std::make_shared<ScriptMetaData>());
    fresh->setText(QStringLiteral("PAGE 1\nPANEL 1: a\n\nPAGE 2\n"));
    EXPECT_EQ(fresh->countOfPages(), 2u);
    EXPECT_EQ(fresh->pageOffsets(), (std::vector<std::uint64_t>{0, 19}));
}

TEST_F(StanzaParserTest, StanzaAtLocationHalvesTheList)
{
    const QString script = QStringLiteral("PAGE 1\n\nJOHN: Hi.\n\nnote\n\nMARY: Yo.\n");
    const auto parser = parserFor(script);
    ASSERT_EQ(parser->stanzas().size(), 3u);
    for (const auto& stanza : parser->stanzas()) {
        const Range r = stanza->stanzaRange();
        // Both ends are tried because a halving search goes wrong most easily at the borders.
        // max() is one past the stanza, so its last character is at max() - 1.
        EXPECT_EQ(parser->stanzaAtLocation(r.location), stanza);
        EXPECT_EQ(parser->stanzaAtLocation(r.max() - 1), stanza);
    }
    // "note" is lower case with no colon and falls between two stanzas, so the search must report
    // a gap and not the nearest neighbour.
    EXPECT_EQ(parser->stanzaAtLocation(std::uint64_t(script.indexOf(QStringLiteral("note")))), nullptr);
    EXPECT_EQ(parser->stanzaAtLocation(10000), nullptr);
}

TEST_F(StanzaParserTest, BalloonsWithTheirContinuations)
{
    const QString script = QStringLiteral(
        "JOHN: One.\nJOHN (CONT): Two.\nJOHN (CONT): Three.\n\nCAP: Later.\nJOHN (CONT): Four.\nJOHN (CONT): Five.\n\nMARY: Six.\n");
    const auto parser = parserFor(script);
    const auto& s = parser->stanzas();
    ASSERT_EQ(s.size(), 7u);
    // Asking for the first balloon or the last of the run gives the same list: a continuation is
    // followed back to the balloon that opened it, then forward again.
    EXPECT_EQ(parser->stanzaArrayForStanza(s[0]), (HVScriptMetaDataParser::StanzaList{s[0], s[1], s[2]}));
    EXPECT_EQ(parser->stanzaArrayForStanza(s[2]), (HVScriptMetaDataParser::StanzaList{s[0], s[1], s[2]}));
    EXPECT_EQ(parser->stanzaArrayForStanza(s[3]), HVScriptMetaDataParser::StanzaList{s[3]});
    // After a caption the run starts at the continuation itself, and says so.
    {
        scripttest::LogCapture log(ZVLogLevelInfo);
        // The caption at s[3] cuts these off from JOHN's first balloon. The search does not go
        // back from s[5] to s[4], so each starts at itself, and each call logs once, which makes
        // the 2 below.
        EXPECT_EQ(parser->stanzaArrayForStanza(s[4]), (HVScriptMetaDataParser::StanzaList{s[4], s[5]}));
        EXPECT_EQ(parser->stanzaArrayForStanza(s[5]), (HVScriptMetaDataParser::StanzaList{s[5]}));
        EXPECT_EQ(log.count(QStringLiteral("continuation balloon with no starting balloon")), 2);
    }
    EXPECT_TRUE(parser->stanzaArrayForStanza(nullptr).empty());

    // A continuation with nothing before it starts its own run, and says so.
    const auto lonely = parserFor(QStringLiteral("JOHN (CONT): Hi.\nJOHN (CONT): Again."));
    scripttest::LogCapture log(ZVLogLevelInfo);
    ASSERT_EQ(lonely->stanzas().size(), 2u);
    EXPECT_EQ(lonely->stanzaArrayForStanza(lonely->stanzas()[0]).size(), 2u);
    EXPECT_EQ(log.count(QStringLiteral("continuation balloon with no starting balloon")), 1);

    scripttest::LogCapture errors(ZVLogLevelError);
    // An equal copy is still a stranger: membership goes by the object itself, not by its fields.
    auto stranger = std::make_shared<HVScriptStanza>(*s[1]);
    EXPECT_TRUE(parser->stanzaArrayForStanza(stranger).empty());
    EXPECT_EQ(errors.count(QStringLiteral("internal error: stanza is not part of stanza list.")), 1);
}

TEST_F(StanzaParserTest, KeywordsComeFromTheDocumentsTables)
{
    auto metaData = std::make_shared<ScriptMetaData>();
    auto balloon = std::make_shared<ScriptBalloonTypeMetaData>(ScriptElementTypeBalloon);
    balloon->setTags({platform::Value(std::make_shared<BalloonMetaDataTag>(QStringLiteral("MUTTER"), 4)),
                      platform::Value(std::make_shared<BalloonMetaDataTag>(QStringLiteral("(ROBOT)"), 11))});
    // Replaces the balloon table outright, so only MUTTER and (ROBOT) are balloon keywords in this
    // script.
    metaData->setMetaDataForElementType(balloon, ScriptElementTypeBalloon);
    auto caption = std::make_shared<ScriptElementTypeMetaData>(ScriptElementTypeCaption);
    caption->setTags({platform::Value(QStringLiteral("Box"))});
    metaData->setMetaDataForElementType(caption, ScriptElementTypeCaption);
    // Match case is stored but plays no part.
    metaData->setMatchCase(true);

    // The keywords are written here in another case than in the tables, so each match shows that
    // case is ignored even with match case set.
    const auto parser = parserFor(QStringLiteral("JOHN mutter: psst\n\nBOX: Meanwhile\n\nCAP: gone\n\nR2 robot: beep\n"), metaData);
    const auto& s = parser->stanzas();
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0]->subtype, 4);
    EXPECT_TRUE(s[1]->isCaption());
    EXPECT_EQ(s[1]->text, QStringLiteral("Meanwhile"));
    // "CAP" is no keyword of this document: a speaker.
    EXPECT_TRUE(s[2]->isBalloon());
    EXPECT_EQ(s[2]->character, QStringLiteral("CAP"));
    EXPECT_TRUE(s[3]->isBalloon());
    EXPECT_EQ(s[3]->subtype, 11);   // the tag's delimiters are blanks when it is matched
    EXPECT_EQ(s[3]->character, QStringLiteral("R2"));
}

TEST_F(StanzaParserTest, ObservationCategory)
{
    // Compared with the literal text, so a changed category string fails here.
    EXPECT_EQ(HVScriptMetaDataParser::metaDataCategory(), QStringLiteral("HVScriptMetaDataParser:MetaDataCategory"));
}

TEST_F(StanzaParserTest, DiagnosticsNameTheFirstDifference)
{
    HVScriptStanza a;
    a.type = ScriptElementTypeBalloon;
    a.character = QStringLiteral("JOHN");
    a.text = QStringLiteral("Hi");
    a.subtype = 0;
    // These numbers fit "JOHN: Hi": the text starts at 6 and, being 2 characters long, ends at 8.
    a.textStartIndex = 6;
    a.stanzaEndIndex = 8;
    EXPECT_TRUE(a.valid());
    HVScriptStanza b = a;
    EXPECT_TRUE(a.isEqualToStanza(b));
    b.character = QString();
    {
        scripttest::LogCapture log(ZVLogLevelDebug);
        EXPECT_FALSE(a.isEqualToStanza(b));
        // A null string is shown as "nil" in the message, which sets it apart from an empty one.
        EXPECT_EQ(log.count(QStringLiteral("other character JOHN != nil")), 1);
    }
    HVScriptStanza c = a;
    c.stanzaEndIndex = 9;
    {
        scripttest::LogCapture log(ZVLogLevelDebug);
        EXPECT_FALSE(a.isEqualToStanza(c));
        EXPECT_EQ(log.count(QStringLiteral("stanzaEndIndex 8 != 9")), 1);
    }
    HVScriptStanza broken = a;
    broken.stanzaEndIndex = 4;
    // Stays open to the end of the test and collects both warnings below. An end before the start
    // makes a stanza invalid, while a balloon without a subtype is only reported and stays valid.
    scripttest::LogCapture log(ZVLogLevelWarn);
    EXPECT_FALSE(broken.valid());
    EXPECT_EQ(log.count(QStringLiteral("end of text before start")), 1);
    HVScriptStanza noSubtype = a;
    noSubtype.subtype = kHVScriptStanzaSubTypeNotFound;
    EXPECT_TRUE(noSubtype.valid());
    EXPECT_EQ(log.count(QStringLiteral("balloon has no subtype")), 1);
}
