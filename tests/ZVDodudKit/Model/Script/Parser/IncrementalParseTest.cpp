#include <tests/support/ModelTestSupport.h>
#include "../ScriptTestSupport.h"
#include "../ScriptSamples.h"
#include "ParserTestSupport.h"

#include <ZVDodudKit/Model/Script/HVScriptMetaDataParser.h>
#include <ZVDodudKit/Model/Script/ScriptElementTypeMetaData.h>
#include <ZVDodudKit/Model/Script/ScriptElementTypes.h>
#include <ZVDodudKit/Model/Script/ScriptMetaData.h>

#include <algorithm>
#include <random>

using parsertest::parserFor;
using parsertest::sameParse;

namespace {

class IncrementalParseTest : public modeltest::ModelTest {};

// Snippets that make and break stanzas: keywords, speakers, punctuation, line breaks.
const QStringList Snippets = {"\n",       "\n\n",    "\r\n",  ":",     " ",        "(",     ")",        ".",      "2.5",
                            "PAGE 7",   "PAGE",    "Panel", "CAP: ", "SFX",      "JOHN",  "JOHN: ",   "MARY (CONT): ",
                            "WHISPER ", "x",       "Hello", "\uFF1A", "\u2028",  "\t",    "Dr.",      "3",
                            "THE END.", "lower",   "(O.S.)", "\n\nPAGE 2\n", "CONT.", "Page. ", "\u2029"};

struct Edit {
    qsizetype at;
    qsizetype removed;
    QString inserted;
};

// Edits at random places; a text that has shrunk below `size` gets whole stanzas back.
Edit randomEdit(std::mt19937& random, const QString& text, qsizetype size)
{
    Edit edit;
    edit.at = text.isEmpty() ? 0 : qsizetype(random() % std::uint32_t(text.size() + 1));
    const int kind = int(random() % 3);   // insertion, deletion, replacement
    if (kind != 0) {
        const qsizetype longest = (random() % 10 == 0) ? 300 : 12;
        edit.removed = std::min<qsizetype>(qsizetype(random() % std::uint32_t(longest)) + 1, text.size() - edit.at);
    } else {
        edit.removed = 0;
    }
    if (kind != 1) {
        for (int n = int(random() % 3) + 1; n > 0; --n)
            edit.inserted += Snippets[int(random() % std::uint32_t(Snippets.size()))];
    }
    if (text.size() < size)
        edit.inserted += scriptsamples::sampleScript(int(random() % 4) + 1, std::uint32_t(random()));
    return edit;
}

}  // namespace

// After each edit the parser re-parses from the edit's location, as the editor does,
// and must find what a parse of the whole text finds.
TEST_F(IncrementalParseTest, EqualsAFullParseAfterEveryEdit)
{
    QString text = scriptsamples::sampleScript(300, 7);
    const qsizetype initialSize = text.size();
    const auto metaData = std::make_shared<ScriptMetaData>();
    auto incremental = parserFor(text, metaData);
    std::mt19937 random(2024);
    int checked = 0;
    for (int round = 0; round < 5000; ++round) {
        // Usually one edit, sometimes a burst typed before the parse runs; the editor
        // marks each edit dirty with the text the parser still has.
        const int burst = (random() % 8 == 0) ? int(random() % 4) + 2 : 1;
        qsizetype earliest = text.size();
        for (int b = 0; b < burst; ++b) {
            const Edit edit = randomEdit(random, text, initialSize);
            incremental->dirtyFromLocation(std::uint64_t(edit.at));
            text.replace(edit.at, edit.removed, edit.inserted);
            earliest = std::min(earliest, edit.at);
        }
        incremental->setText(text);
        incremental->parseFromLocation(std::uint64_t(earliest));
        const auto full = parserFor(text, metaData);
        ASSERT_TRUE(sameParse(*incremental, *full)) << "round " << round << " at " << earliest;
        ++checked;
    }
    EXPECT_EQ(checked, 5000);
    EXPECT_GT(incremental->stanzas().size(), 150u);
}

TEST_F(IncrementalParseTest, KeywordChangesParseTheWholeText)
{
    const QString text = QStringLiteral("NOTE: first\n\nPAGE 1\n\nNOTE: second\n");
    const auto metaData = std::make_shared<ScriptMetaData>();
    auto parser = parserFor(text, metaData);
    ASSERT_TRUE(parser->stanzas().front()->isBalloon());
    auto caption = std::make_shared<ScriptElementTypeMetaData>(ScriptElementTypeCaption);
    caption->setTags({platform::Value(QStringLiteral("NOTE"))});
    metaData->setMetaDataForElementType(caption, ScriptElementTypeCaption);
    // Asked from the end, the parser still reads everything with the new keywords.
    parser->parseFromLocation(std::uint64_t(text.size()));
    EXPECT_TRUE(sameParse(*parser, *parserFor(text, metaData)));
    EXPECT_TRUE(parser->stanzas().front()->isCaption());
}

TEST_F(IncrementalParseTest, DirtyTakesOffFromTheEditedParagraph)
{
    const QString text = QStringLiteral("PAGE 1\n\nJOHN: One.\n\nMARY: Two.\nmore\n\nJOHN: Three.\n");
    auto parser = parserFor(text);
    ASSERT_EQ(parser->stanzas().size(), 4u);
    // An edit in MARY's second line takes off her stanza and what follows.
    parser->dirtyFromLocation(std::uint64_t(text.indexOf(QStringLiteral("more")) + 1));
    EXPECT_EQ(parser->stanzas().size(), 2u);
    EXPECT_EQ(parser->index(), std::uint64_t(text.indexOf(QStringLiteral("MARY"))));
    parser->parseFromLocation(std::uint64_t(text.indexOf(QStringLiteral("more"))));
    EXPECT_EQ(parser->stanzas().size(), 4u);
    // From the first paragraph everything goes.
    parser->dirtyFromLocation(3);
    EXPECT_TRUE(parser->stanzas().empty());
    EXPECT_TRUE(parser->pageOffsets().empty());
    EXPECT_EQ(parser->index(), 0u);
}

// The edits the random ones found: a heading that moves off or onto the very start of
// the text gains or loses its page offset.
TEST_F(IncrementalParseTest, HeadingsMovingAtTheStart)
{
    const struct {
        const char* before;
        qsizetype at;
        qsizetype removed;
        const char* inserted;
    } cases[] = {
        {"PAGE 1\n\nPAGE 2: night\nHello\n\nPANEL", 0, 0, "\n"},
        {"\nPAGE 1\n\nPAGE 2: night\n", 0, 1, ""},
        {"x\nPAGE 1\n\nPAGE 2\n", 0, 2, ""},
        {"PAGE 1\n\nPAGE 2\n", 0, 0, "JOHN: hi\n\n"},
    };
    for (const auto& c : cases) {
        QString text = QString::fromUtf8(c.before);
        auto parser = parserFor(text);
        parser->dirtyFromLocation(std::uint64_t(c.at));
        text.replace(c.at, c.removed, QString::fromUtf8(c.inserted));
        parser->setText(text);
        parser->parseFromLocation(std::uint64_t(c.at));
        EXPECT_TRUE(sameParse(*parser, *parserFor(text))) << c.before;
    }
}
