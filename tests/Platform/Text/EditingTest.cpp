// Edits of the text storage: the layout after each edit equals a fresh layout of the
// edited text; the storage reports its edits; temporary attributes follow their
// characters; geometry changes lay the text out again.

#include "TextLayoutTestSupport.h"

#include <Platform/Text/TextAttributes.h>
#include <Platform/Text/TextStorageDelegate.h>
#include <Platform/Text/Typesetter.h>

#include <gtest/gtest.h>

#include <functional>

using namespace platform;
using namespace layouttest;

namespace {

// The separators sit at 50 (LF), 73 (CR) and 74 (LF), and the edits below aim at these offsets.
// The CR and LF are neighbours and count as one separator, so deleting 73,1 leaves the LF alone to
// end the paragraph.
const QString kText = QStringLiteral(
    "The first paragraph runs over a few lines of text.\n"
    "A second, shorter one.\r"
    "\n"
    "After an empty one, the fourth paragraph ends the text without a separator");

// What two layouts must share to count as equal: line ranges, one fragment rectangle per line, the
// glyph positions of all drawn runs and the used rectangle. The defaulted comparison also fails
// when the number of lines or glyphs differs.
struct Snapshot {
    std::vector<Range> lines;
    std::vector<Rect> fragments;
    std::vector<Point> positions;
    Rect used;
    bool operator==(const Snapshot&) const = default;
};

// Asks the layout manager for lines, fragments and drawn runs, and so also serves to bring the
// layout into being before an edit.
Snapshot snapshot(LayoutManager& lm, TextContainer* container)
{
    Snapshot s;
    s.lines = lineRanges(lm, container);
    // The lines are glyph ranges, so the first glyph of each is enough to find its fragment.
    for (const Range& line : s.lines)
        s.fragments.push_back(lm.lineFragmentRectForGlyphAtIndex(line.location));
    for (const DrawnRun& run : drawnRuns(lm, Range(0, lm.numberOfGlyphs())))
        s.positions.insert(s.positions.end(), run.positions.begin(), run.positions.end());
    s.used = lm.usedRectForTextContainer(container);
    return s;
}

}  // namespace

TEST(Editing, LayoutAfterAnEditEqualsAFreshLayout)
{
    struct Case {
        const char* name;
        // Takes the base class, so the same edit can run on the text storage and on a plain
        // attributed string that has no layout attached.
        std::function<void(AttributedString&)> edit;
    };
    const std::vector<Case> cases = {
        {"insert in a paragraph", [](AttributedString& s) { s.replaceCharactersInRange(Range(10, 0), QStringLiteral("inserted ")); }},
        {"delete across paragraphs", [](AttributedString& s) { s.deleteCharactersInRange(Range(40, 30)); }},
        {"delete a separator", [](AttributedString& s) { s.deleteCharactersInRange(Range(50, 1)); }},
        {"split a paragraph", [](AttributedString& s) { s.replaceCharactersInRange(Range(20, 1), QStringLiteral("\n")); }},
        {"join CR and LF", [](AttributedString& s) { s.deleteCharactersInRange(Range(73, 1)); }},
        {"append", [](AttributedString& s) { s.appendAttributedString(text(QStringLiteral(" and more\n"))); }},
        {"larger font on a word",
         [](AttributedString& s) { s.addAttribute(NSFontAttributeName, dejaVu(30).toValue(), Range(60, 6)); }},
        {"a batch",
         [](AttributedString& s) {
             s.beginEditing();
             s.deleteCharactersInRange(Range(0, 4));
             // Offsets inside a batch refer to the text as edited so far: after the four deleted
             // characters, 100 is what was 104 at the start.
             s.replaceCharactersInRange(Range(100, 0), QStringLiteral("\n\n"));
             s.addAttribute(NSKernAttributeName, Value(2.0), Range(5, 20));
             s.endEditing();
         }},
        {"everything", [](AttributedString& s) { s.deleteCharactersInRange(Range(0, s.length())); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextSystem edited = makeTextSystem(text(kText), Size(160, 2000), 5);
        // Without this pass there might be no earlier layout to update, and the test would only
        // compare two first layouts.
        snapshot(*edited.layoutManager, edited.container.get());   // laid out before the edit
        c.edit(*edited.storage);
        AttributedString expected = text(kText);
        c.edit(expected);
        // Makes sure the texts agree first; if they did not, a difference in layout would say
        // nothing about the layout code.
        ASSERT_EQ(*edited.storage, expected);
        TextSystem fresh = makeTextSystem(expected, Size(160, 2000), 5);
        EXPECT_EQ(snapshot(*edited.layoutManager, edited.container.get()), snapshot(*fresh.layoutManager, fresh.container.get()));
    }
}

TEST(Editing, TypingInALongTextLaysOutItsParagraphOnly)
{
    // The lines after an edited paragraph are kept when it ends where it did; when it
    // grows or splits, the text after it is laid out again. Either way the layout equals
    // a fresh one.
    class CountingTypesetter : public Typesetter {
    public:
        // Counts the requests for a line rectangle and leaves the work to the base class, so the
        // layout itself does not change. The count measures how much text was laid out.
        void getLineFragmentRect(Rect* fragment, Rect* used, Rect* remaining, std::uint64_t glyph, Rect proposed,
                                 double lineSpacing, double before, double after) override
        {
            ++proposals;
            Typesetter::getLineFragmentRect(fragment, used, remaining, glyph, proposed, lineSpacing, before, after);
        }
        int proposals = 0;
    };
    QString long_;
    for (int i = 0; i < 200; ++i)
        long_ += QStringLiteral("Paragraph %1 of the long text, which wraps over two lines here.\n").arg(i);
    // "Paragraph " is 10 characters long, so adding 12 lands on the last digit of 100. Inserting
    // there gives "Paragraph 10x0", deleting there gives "Paragraph 10". The edit thus falls in
    // the middle of the text, with about a hundred paragraphs before and after it.
    const std::uint64_t middle = std::uint64_t(long_.indexOf(QStringLiteral("Paragraph 100 ")) + 12);
    struct Case {
        const char* name;
        std::function<void(AttributedString&)> edit;
        // 8 is tiny beside the more than 400 requests of the first layout, so it fails if the
        // following paragraphs are laid out again. 1000 leaves room for doing just that.
        int mostProposals;   // of the layout after the edit
    };
    const std::vector<Case> cases = {
        {"one character", [&](AttributedString& s) { s.replaceCharactersInRange(Range(middle, 0), QStringLiteral("x")); }, 8},
        {"one deleted", [&](AttributedString& s) { s.deleteCharactersInRange(Range(middle, 1)); }, 8},
        {"a line more",
         [&](AttributedString& s) { s.replaceCharactersInRange(Range(middle, 0), QStringLiteral("and a sentence long enough to wrap ")); },
         1000},
        {"a paragraph split", [&](AttributedString& s) { s.replaceCharactersInRange(Range(middle, 0), QStringLiteral("\n")); }, 1000},
        {"a separator deleted",
         [&](AttributedString& s) { s.deleteCharactersInRange(Range(std::uint64_t(long_.indexOf(QChar(u'\n'), qsizetype(middle))), 1)); },
         1000},
        {"a word in a larger font",
         [&](AttributedString& s) { s.addAttribute(NSFontAttributeName, dejaVu(30).toValue(), Range(middle, 4)); }, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextSystem edited = makeTextSystem(text(long_), Size(300, 1e6), 5);
        auto counting = std::make_shared<CountingTypesetter>();
        // Set before the first snapshot, so that the first layout is counted as well.
        edited.layoutManager->setTypesetter(counting);
        snapshot(*edited.layoutManager, edited.container.get());
        // 200 paragraphs of two lines or more need over 400 requests. This proves that the counter
        // is really in use, as a count stuck at 0 would pass the upper bound below.
        ASSERT_GT(counting->proposals, 400);
        // From here on only the edit and the snapshot after it are counted.
        counting->proposals = 0;
        c.edit(*edited.storage);
        AttributedString expected = text(long_);
        c.edit(expected);
        TextSystem fresh = makeTextSystem(expected, Size(300, 1e6), 5);
        EXPECT_EQ(snapshot(*edited.layoutManager, edited.container.get()), snapshot(*fresh.layoutManager, fresh.container.get()));
        // Must come after the snapshot, which asks for the layout of the edited text. The fresh
        // system has its own typesetter and does not add to the count.
        EXPECT_LE(counting->proposals, c.mostProposals);
        // A second edit after the kept layout came back.
        c.edit(*edited.storage);
        // The offsets come from the unedited long_, so the second edit hits the same index in a
        // changed text. After the deleted separator, for example, that index holds the "P" of the
        // next paragraph. Both strings get the same edits, so they still match.
        c.edit(expected);
        TextSystem again = makeTextSystem(expected, Size(300, 1e6), 5);
        EXPECT_EQ(snapshot(*edited.layoutManager, edited.container.get()), snapshot(*again.layoutManager, again.container.get()));
    }
}

TEST(Editing, StorageReportsEachBatchOnceWithItsRange)
{
    struct Delegate : TextStorageDelegate {
        // Copies mask, range and length change during the callback, one entry per processed batch,
        // so the order and number of reports can be checked too.
        void textStorageDidProcessEditing(TextStorage& storage) override
        {
            reports.push_back({storage.editedMask(), storage.editedRange(), storage.changeInLength()});
        }
        struct Report {
            std::uint32_t mask;
            Range range;
            std::int64_t delta;
            bool operator==(const Report&) const = default;
        };
        std::vector<Report> reports;
    };
    auto storage = std::make_shared<TextStorage>(text(QStringLiteral("0123456789")));
    auto delegate = std::make_shared<Delegate>();
    storage->setDelegate(delegate);
    // An edit outside beginEditing and endEditing is a batch of its own and gives one report.
    storage->replaceCharactersInRange(Range(2, 3), QStringLiteral("ab"));
    storage->addAttribute(NSKernAttributeName, Value(1.0), Range(0, 2));
    storage->beginEditing();
    storage->replaceCharactersInRange(Range(8, 0), QStringLiteral("xyz"));   // "01ab56789" → "01ab5678xyz9"
    storage->deleteCharactersInRange(Range(0, 1));                            // "1ab5678xyz9"
    storage->endEditing();
    const std::uint32_t both = NSTextStorageEditedCharacters | NSTextStorageEditedAttributes;
    // Ranges refer to the text after the batch. Replacing three characters by "ab" leaves 2,2 and
    // a change of -1. In the last batch "xyz" went in at 8 and moved to 7 when the first character
    // was deleted; the range from that deletion at 0 to the end of "xyz" is 0,10, and the length
    // changed by 3 - 1 = 2.
    EXPECT_EQ(delegate->reports, (std::vector<Delegate::Report>{{both, Range(2, 2), -1},
                                                                {NSTextStorageEditedAttributes, Range(0, 2), 0},
                                                                {both, Range(0, 10), 2}}));
}

TEST(Editing, TemporaryAttributesFollowTheirCharacters)
{
    TextSystem system = makeTextSystem(text(QStringLiteral("highlight this word")), Size(300, 100));
    LayoutManager& lm = *system.layoutManager;
    const Value yellow(QStringLiteral("yellow"));
    // The layout manager holds this attribute, not the storage, so it must move the range itself
    // when the text changes.
    lm.addTemporaryAttribute(NSBackgroundColorAttributeName, yellow, Range(15, 4));   // "word"
    Range effective;
    EXPECT_EQ(lm.temporaryAttributesAtCharacterIndex(16, &effective).value(NSBackgroundColorAttributeName), yellow);
    EXPECT_EQ(effective, Range(15, 4));
    // Three characters in front move "word" from 15 to 18, and its highlight has to move along.
    // Index 3 is now the "h" of "highlight" and must stay plain.
    system.storage->replaceCharactersInRange(Range(0, 0), QStringLiteral(">> "));
    lm.temporaryAttributesAtCharacterIndex(19, &effective);
    EXPECT_EQ(effective, Range(18, 4));
    EXPECT_TRUE(lm.temporaryAttributesAtCharacterIndex(3).isEmpty());
    // Not part of the text.
    EXPECT_TRUE(system.storage->attribute(NSBackgroundColorAttributeName, 19).isNil());
    lm.removeTemporaryAttribute(NSBackgroundColorAttributeName, Range(0, lm.numberOfGlyphs()));
    EXPECT_TRUE(lm.temporaryAttributesAtCharacterIndex(19).isEmpty());
    // Ranges past the end are cut, not raised.
    lm.addTemporaryAttribute(NSBackgroundColorAttributeName, yellow, Range(20, 100));
    // The text now has 22 characters, so the range is cut to 20,2 and index 21 is the last one
    // covered.
    EXPECT_FALSE(lm.temporaryAttributesAtCharacterIndex(21).isEmpty());
}

TEST(Editing, GeometryChangesAndContainerReplacementLayOutAgain)
{
    TextSystem system = makeTextSystem(text(kText), Size(160, 2000), 5);
    LayoutManager& lm = *system.layoutManager;
    // Taken before the resize, both to compare with later and to have a narrow layout in place
    // that the new size must replace.
    const std::size_t narrowLines = lineRanges(lm, system.container.get()).size();
    system.container->setContainerSize(Size(400, 2000));
    TextSystem wide = makeTextSystem(text(kText), Size(400, 2000), 5);
    EXPECT_EQ(snapshot(lm, system.container.get()), snapshot(*wide.layoutManager, wide.container.get()));
    // Guards against a pass in which neither system reacts to the width: at 400 the text has to
    // need fewer lines than at 160.
    EXPECT_LT(lineRanges(lm, system.container.get()).size(), narrowLines);
    system.container->setLineFragmentPadding(0);
    // With no padding the used rectangle starts at the container's left edge; the tolerance is for
    // rounding only.
    EXPECT_NEAR(lm.usedRectForTextContainer(system.container.get()).minX(), 0, 1e-9);

    // A new layout manager takes over the container and the storage.
    auto replacement = std::make_shared<LayoutManager>();
    // The test holds both managers, so lm can still be asked about its state after the exchange.
    system.container->replaceLayoutManager(replacement);
    EXPECT_EQ(system.container->layoutManager(), replacement);
    EXPECT_EQ(replacement->textStorage(), system.storage.get());
    // The old manager must let go of both the storage and its containers, or two managers would
    // claim the same container.
    EXPECT_EQ(lm.textStorage(), nullptr);
    EXPECT_TRUE(lm.textContainers().empty());
    // The new manager has to lay out the text by itself. The whole text fits into the container,
    // with as many glyphs as UTF-16 units.
    EXPECT_EQ(replacement->glyphRangeForTextContainer(system.container.get()), Range(0, std::uint64_t(kText.size())));
}
