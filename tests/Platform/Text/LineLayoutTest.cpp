// Lines and line fragments: breaking against bare QTextLayout, fragments cut by a
// container, several containers, used rects, the extra line fragment, paragraph styles.

#include "TextLayoutTestSupport.h"

#include <Platform/Text/LayoutManagerDelegate.h>
#include <Platform/Text/ParagraphStyle.h>
#include <Platform/Text/TextAttributes.h>
#include <Platform/Text/Typesetter.h>

#include <QTextLayout>

#include <gtest/gtest.h>

#include <functional>

using namespace platform;
using namespace layouttest;

namespace {

// Lays out short strings through a layout manager and checks the lines it produces. The expected
// values come mostly from a bare QTextLayout using the same font and width, otherwise from one
// measured line height and simple arithmetic. A test typically builds a text system, swaps in its
// own container, delegate or typesetter, and only then asks about glyphs or rects, because those
// questions are what bring up the laid-out result. Character offsets serve directly as glyph
// indices throughout, so a test string must give one glyph index per UTF-16 unit.
const QString kSentence = QStringLiteral(
    "Well, I never thought I'd see the day when the old mill would run again! Who fixed it, and why now?");

// Compares the four numbers one by one, so a failure names the coordinate that is off. gtest
// reports the failure at these lines and not at the caller, so callers in loops add a SCOPED_TRACE
// to tell which case was running.
void expectRectNear(const Rect& actual, const Rect& expected, double tolerance = 1e-6)
{
    EXPECT_NEAR(actual.origin.x, expected.origin.x, tolerance);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, tolerance);
    EXPECT_NEAR(actual.size.width, expected.size.width, tolerance);
    EXPECT_NEAR(actual.size.height, expected.size.height, tolerance);
}

// A container that answers fragments of a width given by a function of the line's top,
// starting at x = left(top); a zero width refuses the line.
class FunctionContainer : public TextContainer {
public:
    // A null top function leaves the proposed top as it is. Width and left edge are evaluated at
    // the top after it has been moved, not at the one proposed.
    FunctionContainer(Size size, std::function<double(double)> width, std::function<double(double)> left,
                      std::function<double(double)> top = nullptr)
        : TextContainer(size), m_width(std::move(width)), m_left(std::move(left)), m_top(std::move(top))
    {
    }
    // The width and left edge change with y, so the container's size alone does not describe the
    // room a line gets.
    bool isSimpleRectangularTextContainer() const override { return false; }
    // Takes only the top and the height from the proposal; its x and width are ignored. With the
    // wedge used below, a proposed top of 42 moves to 45, and the answer is 200 - 90 = 110 wide
    // starting at x = 22.5. A line that would reach past the container's bottom is refused with an
    // empty rect.
    Rect lineFragmentRectForProposedRect(Rect proposed, std::uint64_t, WritingDirection, Rect* remaining) override
    {
        // Cleared before the refusal below can return, so the caller reads "nothing left beside
        // this fragment" on both paths.
        if (remaining)
            *remaining = RectZero;
        const double y = m_top ? m_top(proposed.origin.y) : proposed.origin.y;
        const double w = m_width(y);
        // The width can run out long before the height does: 200 - 2 * y reaches zero at y = 100
        // in a container 1000 high.
        if (w <= 0 || y + proposed.size.height > containerSize().height)
            return RectZero;
        // Only granted fragments are recorded, refusals are not. A line proposed more than once
        // leaves several entries, so this list can be longer than the list of lines.
        answered.push_back(Rect(m_left(y), y, w, proposed.size.height));
        return answered.back();
    }
    std::vector<Rect> answered;

private:
    std::function<double(double)> m_width, m_left, m_top;
};

// The fragments of the laid-out lines, in order.
std::vector<Rect> fragments(LayoutManager& layoutManager, TextContainer* container)
{
    std::vector<Rect> rects;
    // The first glyph of a line stands for the whole line, which gives one rect per line range.
    for (const Range& line : lineRanges(layoutManager, container))
        rects.push_back(layoutManager.lineFragmentRectForGlyphAtIndex(line.location));
    return rects;
}

}  // namespace

// The padding narrows the text but not the fragment. At width 120 with padding 5, Qt breaks at
// 110, the fragment still runs from 0 to 120, and the glyphs sit 5 points to the right of Qt's.
TEST(LineLayout, RectangleBreaksAndPlacesGlyphsAsQtLayout)
{
    struct Case {
        double width;
        double padding;
    };
    for (const Case c : {Case{120, 0}, Case{120, 5}, Case{300, 0}, Case{57, 2}, Case{1000, 5}}) {
        SCOPED_TRACE(testing::Message() << "width " << c.width << " padding " << c.padding);
        TextSystem system = makeTextSystem(text(kSentence), Size(c.width, 1000), c.padding);
        const std::vector<QtLine> expected = qtLines(kSentence, dejaVu(), c.width - 2 * c.padding);
        const std::vector<Range> lines = lineRanges(*system.layoutManager, system.container.get());
        // Must stop the test here on a mismatch, since the loop below indexes both vectors with
        // the same counter.
        ASSERT_EQ(lines.size(), expected.size());
        std::vector<QPointF> expectedPositions;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i], Range(std::uint64_t(expected[i].start), std::uint64_t(expected[i].length)));
            expectRectNear(system.layoutManager->lineFragmentRectForGlyphAtIndex(lines[i].location),
                           Rect(0, expected[i].y, c.width, expected[i].height));
            for (const QPointF& p : expected[i].positions)
                expectedPositions.push_back(p + QPointF(c.padding, 0));   // Qt's positions include the line's y
        }
        std::vector<Point> drawn;
        // The runs are joined into one flat list, so this comparison does not depend on where runs
        // are split, only on the order and place of the glyphs.
        for (const DrawnRun& run : drawnRuns(*system.layoutManager, Range(0, std::uint64_t(kSentence.size()))))
            drawn.insert(drawn.end(), run.positions.begin(), run.positions.end());
        ASSERT_EQ(drawn.size(), expectedPositions.size());
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            EXPECT_NEAR(drawn[i].x, expectedPositions[i].x(), 1e-9) << "glyph " << i;
            EXPECT_NEAR(drawn[i].y, expectedPositions[i].y(), 1e-9) << "glyph " << i;
        }
        EXPECT_EQ(system.layoutManager->glyphRangeForTextContainer(system.container.get()),
                  Range(0, std::uint64_t(kSentence.size())));
    }
}

TEST(LineLayout, ShapedContainerCutsEachFragmentAndLinesFitThem)
{
    // A wedge: each line is narrower and further right than the one above; one band in
    // the middle is skipped by moving the line below it.
    auto container = std::make_shared<FunctionContainer>(
        Size(300, 1000), [](double y) { return 200 - 2 * y; }, [](double y) { return y / 2; },
        [](double y) { return y >= 30 && y < 45 ? 45 : y; });
    // The size argument is left empty because the container passed in brings its own; the padding
    // of 3 applies at both ends of its fragments.
    TextSystem system = makeTextSystem(text(kSentence), Size(), 3, container);
    const std::vector<Rect> placed = fragments(*system.layoutManager, container.get());
    ASSERT_GE(placed.size(), 3u);
    // Every placed fragment is one the container answered, in order, one per line;
    // earlier answers for the same line (re-proposals) may precede it.
    std::size_t at = 0;
    // The index only moves forward. A fragment the container never gave, or one used out of order,
    // therefore runs the search off the end and fails the assertion below.
    for (const Rect& fragment : placed) {
        while (at < container->answered.size() && !(container->answered[at] == fragment))
            ++at;
        ASSERT_LT(at, container->answered.size()) << "a fragment the container did not give";
    }
    // With lines of 14 points the tops 0, 14 and 28 stay where they are, while 42 falls into the
    // band and becomes 45.
    for (const Rect& fragment : placed)
        EXPECT_FALSE(fragment.minY() >= 30 && fragment.minY() < 45) << "a line in the skipped band";
    // Each line is broken to its own fragment (less padding), as QTextLayout breaks it.
    QTextLayout reference(kSentence, dejaVu().qfont(), Font::pointPaintDevice());
    QTextOption option;
    // Design metrics keep glyph advances unrounded. The reference has to use the same metrics and
    // wrap mode as the layout under test, or its lines would break elsewhere.
    option.setUseDesignMetrics(true);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    reference.setTextOption(option);
    reference.beginLayout();
    const std::vector<Range> lines = lineRanges(*system.layoutManager, container.get());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // A new QTextLine starts where the previous one ended, so each line needs its width set
        // before the next is created.
        QTextLine line = reference.createLine();
        ASSERT_TRUE(line.isValid());
        // Six is the padding of 3 at both ends; the first fragment, 200 wide at y = 0, leaves 194
        // for the text.
        line.setLineWidth(placed[i].size.width - 6);
        EXPECT_EQ(lines[i], Range(std::uint64_t(line.textStart()), std::uint64_t(line.textLength()))) << "line " << i;
    }
    reference.endLayout();
}

TEST(LineLayout, TextFlowsIntoTheNextContainerAndTheDelegateHearsOfEach)
{
    // Keeps the notifications in order. A null container is a valid entry: it reports that text
    // was left over when the containers ran out.
    struct Recorder : LayoutManagerDelegate {
        void layoutManagerDidCompleteLayoutForTextContainer(LayoutManager&, TextContainer* c, bool atEnd) override
        {
            events.emplace_back(c, atEnd);
        }
        std::vector<std::pair<TextContainer*, bool>> events;
    };
    auto first = std::make_shared<TextContainer>(Size(120, 30));
    auto second = std::make_shared<TextContainer>(Size(200, 1000));
    TextSystem system = makeTextSystem(text(kSentence), Size(), 0, first);
    auto recorder = std::make_shared<Recorder>();
    // Set before the first question is asked, so that the layout this question causes is recorded
    // from its start.
    system.layoutManager->setDelegate(recorder);
    // Without padding the second container offers its full 200 points to the text, which is the
    // width given to the Qt reference at the end.
    second->setLineFragmentPadding(0);

    // One container too small: the text stops in it.
    const Range inFirst = system.layoutManager->glyphRangeForTextContainer(first.get());
    EXPECT_GT(inFirst.length, 0u);
    EXPECT_LT(inFirst.max(), std::uint64_t(kSentence.size()));
    // Glyphs that found no room belong to no container.
    EXPECT_EQ(system.layoutManager->textContainerForGlyphAtIndex(std::uint64_t(kSentence.size()) - 1), nullptr);
    // The first container is full but the text is not finished, hence false; the null entry then
    // says that no container is left to go on with.
    EXPECT_EQ(recorder->events, (std::vector<std::pair<TextContainer*, bool>>{{first.get(), false}, {nullptr, false}}));
    // Two lines of 14 points fit into 30.
    EXPECT_EQ(lineRanges(*system.layoutManager, first.get()).size(), 2u);

    // Cleared so that the next comparison sees only what adding the container causes. The first
    // container is reported again in that round.
    recorder->events.clear();
    system.layoutManager->addTextContainer(second);
    const Range inSecond = system.layoutManager->glyphRangeForTextContainer(second.get());
    EXPECT_EQ(inSecond.location, inFirst.max());
    EXPECT_EQ(inSecond.max(), std::uint64_t(kSentence.size()));
    EXPECT_EQ(recorder->events, (std::vector<std::pair<TextContainer*, bool>>{{first.get(), false}, {second.get(), true}}));
    // The second container starts again at its top, at its own width.
    const Rect top = system.layoutManager->lineFragmentRectForGlyphAtIndex(inSecond.location);
    expectRectNear(top, Rect(0, 0, 200, top.size.height));
    // Laying out just the remaining text is a fair reference because the first container stopped
    // at a line break, so the rest begins a fresh line.
    const std::vector<QtLine> expected = qtLines(kSentence.mid(int(inSecond.location)), dejaVu(), 200);
    EXPECT_EQ(lineRanges(*system.layoutManager, second.get()).size(), expected.size());
}

TEST(LineLayout, UsedRectsAndTheExtraLineFragment)
{
    const double lineHeight = qtLines(QStringLiteral("x"), dejaVu(), 100).front().height;
    struct Case {
        QString string;
        int lines;        // lines of text
        bool extra;       // an empty line after them
    };
    // A separator at the end adds the extra line, one inside the text does not. "Hello\n\nthere"
    // has three lines, the middle one empty; "\r\n" counts as a single separator, so "a\r\nb" has
    // two lines; the empty string has nothing but the extra line.
    for (const Case& c : {Case{QStringLiteral("Hello"), 1, false}, Case{QStringLiteral("Hello\n"), 1, true},
                          Case{QStringLiteral("Hello\n\nthere"), 3, false}, Case{QString(), 0, true},
                          Case{QStringLiteral("a\r\nb"), 2, false}}) {
        SCOPED_TRACE(c.string.toStdString());
        TextSystem system = makeTextSystem(text(c.string), Size(200, 500), 5);
        LayoutManager& lm = *system.layoutManager;
        const Rect used = lm.usedRectForTextContainer(system.container.get());
        // The extra line counts towards the used height: "Hello\n" gives two line heights with
        // only one line of text.
        EXPECT_NEAR(used.size.height, lineHeight * (c.lines + (c.extra ? 1 : 0)), 1e-6);
        EXPECT_NEAR(used.origin.y, 0, 1e-9);
        const Rect extra = lm.extraLineFragmentRect();
        if (c.extra) {
            expectRectNear(extra, Rect(0, lineHeight * c.lines, 200, lineHeight));
            EXPECT_EQ(lm.extraLineFragmentTextContainer(), system.container.get());
        } else {
            // An empty rect together with a null container is how the absence of the extra line
            // shows.
            EXPECT_TRUE(extra.isEmpty());
            EXPECT_EQ(lm.extraLineFragmentTextContainer(), nullptr);
        }
    }
    // The used rect is as wide as the text plus the padding at both ends.
    TextSystem system = makeTextSystem(text(QStringLiteral("Hello")), Size(200, 500), 5);
    // Measures the natural width of the word, which is independent of the line width as long as
    // the word fits. The line is set to 190, that is 200 less 5 points of padding at both ends.
    const double width = qtLines(QStringLiteral("Hello"), dejaVu(), 200).front().positions.size() ? [] {
        QTextLayout layout(QStringLiteral("Hello"), dejaVu().qfont(), Font::pointPaintDevice());
        QTextOption option;
        option.setUseDesignMetrics(true);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(190);
        layout.endLayout();
        return line.naturalTextWidth();
    }() : 0;
    expectRectNear(system.layoutManager->usedRectForTextContainer(system.container.get()),
                   Rect(0, 0, width + 10, lineHeight));
}

// The empty line after a final separator is placed by the rule of every line: the
// alignment in the direction of writing, the indents on their sides. An empty paragraph
// inside the text, laid out as a line, is placed alike.
TEST(LineLayout, TheExtraLineFragmentIsAlignedAsEveryLine)
{
    const double width = 300, padding = 5, inner = width - 2 * padding;
    // Hebrew letters are strongly right-to-left, so a natural direction resolves to right-to-left
    // from the text alone.
    const QString hebrew = QString::fromUtf8("\u05E9\u05DC\u05D5\u05DD");
    struct Case {
        const char* name;
        QString firstParagraph;
        TextAlignment alignment;
        WritingDirection direction;
        double headIndent;
        double expectedX;   // of the extra line's used rect
    };
    const Case cases[] = {
        {"natural, left to right", QStringLiteral("Hello"), NSNaturalTextAlignment, NSWritingDirectionNatural, 0, 0},
        {"natural after right-to-left text", hebrew, NSNaturalTextAlignment, NSWritingDirectionNatural, 0, inner},
        {"natural, right to left by the style", QStringLiteral("Hello"), NSNaturalTextAlignment,
         NSWritingDirectionRightToLeft, 0, inner},
        {"left stays left in right to left", hebrew, NSLeftTextAlignment, NSWritingDirectionRightToLeft, 0, 0},
        {"right", QStringLiteral("Hello"), NSRightTextAlignment, NSWritingDirectionLeftToRight, 0, inner},
        {"centre", QStringLiteral("Hello"), NSCenterTextAlignment, NSWritingDirectionLeftToRight, 0, inner / 2},
        {"justified, right to left: as its last line", hebrew, NSJustifiedTextAlignment,
         NSWritingDirectionRightToLeft, 0, inner},
        {"head indent on the left", QStringLiteral("Hello"), NSNaturalTextAlignment, NSWritingDirectionLeftToRight, 20,
         20},
        {"head indent on the right", hebrew, NSNaturalTextAlignment, NSWritingDirectionRightToLeft, 20, inner - 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParagraphStyle style;
        style.alignment = c.alignment;
        style.baseWritingDirection = c.direction;
        // Only the first line's indent is set, because the lines checked here each begin a
        // paragraph.
        style.firstLineHeadIndent = c.headIndent;
        // With a direction of its own, "<first>\n\n": an empty paragraph, then the extra
        // line. A natural one follows the paragraph before it: "<first>\n".
        const bool natural = c.direction == NSWritingDirectionNatural;
        // In "Hello\n\n" the separator at index 5 ends the first paragraph, the one at 6 is the
        // empty paragraph, and the extra line follows.
        AttributedString s = text(c.firstParagraph + (natural ? QStringLiteral("\n") : QStringLiteral("\n\n")));
        // The range includes the separators, so the empty paragraph carries the style too. The
        // extra line has no character of its own and can only take its style from the text before
        // it.
        s.addAttribute(NSParagraphStyleAttributeName, style.toValue(), Range(0, s.length()));
        TextSystem system = makeTextSystem(s, Size(width, 500), padding);
        LayoutManager& lm = *system.layoutManager;
        const Rect extra = lm.extraLineFragmentUsedRect();
        EXPECT_NEAR(extra.minX(), c.expectedX, 1e-6);
        EXPECT_NEAR(extra.size.width, 2 * padding, 1e-9);
        if (!natural) {
            // One past the first paragraph's own separator: index 6 for "Hello", 5 for the Hebrew
            // word.
            const Rect emptyLine = lm.lineFragmentUsedRectForGlyphAtIndex(std::uint64_t(c.firstParagraph.size()) + 1);
            EXPECT_NEAR(emptyLine.minX(), extra.minX(), 1e-6);
        }
    }
}

TEST(LineLayout, ParagraphStylePlacesLines)
{
    const QString string = QStringLiteral("First paragraph here\nSecond one");
    const double lineHeight = qtLines(QStringLiteral("x"), dejaVu(), 100).front().height;
    // Applies one style to both paragraphs and lays them out 300 wide without padding, so that
    // fragment and text edges coincide and the expected numbers need no correction.
    auto styled = [&](const std::function<void(ParagraphStyle&)>& change) {
        AttributedString s = text(string);
        ParagraphStyle style;
        change(style);
        s.addAttribute(NSParagraphStyleAttributeName, style.toValue(), Range(0, std::uint64_t(string.size())));
        return makeTextSystem(s, Size(300, 500), 0);
    };
    // The capital S is the first character after the separator, at index 21, and its glyph stands
    // for the second paragraph's line.
    const std::uint64_t second = std::uint64_t(string.indexOf(u'S'));

    // Spacing before and after paragraphs, and line spacing, sit between the lines.
    {
        TextSystem system = styled([](ParagraphStyle& p) {
            p.paragraphSpacingBefore = 3;
            p.paragraphSpacing = 7;
        });
        LayoutManager& lm = *system.layoutManager;
        // The fragment takes in both spacings, 3 + line height + 7, while the used rect holds only
        // the line and starts 3 points down. The spacing before applies to the first paragraph as
        // well, even at the top of the container.
        expectRectNear(lm.lineFragmentRectForGlyphAtIndex(0), Rect(0, 0, 300, lineHeight + 10));
        // The x and width are taken from the rect being tested, so this checks only its top and
        // height.
        expectRectNear(lm.lineFragmentUsedRectForGlyphAtIndex(0).offsetBy(0, 0),
                       Rect(lm.lineFragmentUsedRectForGlyphAtIndex(0).minX(), 3,
                            lm.lineFragmentUsedRectForGlyphAtIndex(0).size.width, lineHeight));
        EXPECT_NEAR(lm.lineFragmentRectForGlyphAtIndex(second).minY(), lineHeight + 10, 1e-9);
        // A glyph's location is measured from the top of its own fragment, not of the container.
        // The baseline is therefore the spacing of 3 plus the ascent, although the fragment itself
        // lies further down.
        EXPECT_NEAR(lm.locationForGlyphAtIndex(second).y, 3 + dejaVu().rawFont().ascent(), 0.5);
    }
    // A style that begins inside a paragraph rules the whole paragraph.
    {
        AttributedString s = text(string);
        ParagraphStyle style;
        style.alignment = NSRightTextAlignment;
        // Covers only the "on" of "Second". The whole second line must still move to the right
        // edge, and the first paragraph must stay at the left.
        s.addAttribute(NSParagraphStyleAttributeName, style.toValue(), Range(second + 3, 2));
        TextSystem system = makeTextSystem(s, Size(300, 500), 0);
        EXPECT_NEAR(system.layoutManager->lineFragmentUsedRectForGlyphAtIndex(second).maxX(), 300, 1e-6);
        EXPECT_NEAR(system.layoutManager->lineFragmentUsedRectForGlyphAtIndex(0).minX(), 0, 1e-9);
    }
    // Line height multiple and minimum make taller lines.
    {
        TextSystem system = styled([](ParagraphStyle& p) { p.lineHeightMultiple = 1.5; });
        EXPECT_NEAR(system.layoutManager->lineFragmentRectForGlyphAtIndex(second).minY(), lineHeight * 1.5, 1e-9);
    }
    {
        // The minimum has an effect because 30 is more than the font's own line height.
        TextSystem system = styled([](ParagraphStyle& p) { p.minimumLineHeight = 30; });
        EXPECT_NEAR(system.layoutManager->lineFragmentRectForGlyphAtIndex(second).minY(), 30, 1e-9);
    }
    // Alignment places the used rect; indents narrow and move the lines.
    struct AlignCase {
        TextAlignment alignment;
        double expectedLeft;   // of the second line's used rect, as a function of its width below
    };
    for (TextAlignment alignment : {NSLeftTextAlignment, NSCenterTextAlignment, NSRightTextAlignment}) {
        TextSystem system = styled([&](ParagraphStyle& p) { p.alignment = alignment; });
        const Rect used = system.layoutManager->lineFragmentUsedRectForGlyphAtIndex(second);
        // The used rect hugs the text when there is no padding, so what remains of the 300 points
        // is the room that alignment can distribute.
        const double free = 300 - used.size.width;
        const double expected = alignment == NSLeftTextAlignment ? 0 : alignment == NSCenterTextAlignment ? free / 2 : free;
        EXPECT_NEAR(used.minX(), expected, 1e-6) << "alignment " << alignment;
    }
    // Justified lines reach both edges; the paragraph's last line does not.
    {
        AttributedString s = text(kSentence);
        ParagraphStyle style;
        style.alignment = NSJustifiedTextAlignment;
        s.addAttribute(NSParagraphStyleAttributeName, style.toValue(), Range(0, s.length()));
        TextSystem system = makeTextSystem(s, Size(150, 500), 0);
        const std::vector<DrawnRun> runs = drawnRuns(*system.layoutManager, Range(0, s.length()));
        const std::vector<Range> lines = lineRanges(*system.layoutManager, system.container.get());
        // With three lines or more, neither of the first two is the paragraph's last, so both have
        // to be stretched.
        ASSERT_GE(lines.size(), 3u);
        LayoutManager& lm = *system.layoutManager;
        // Finds where the visible text of a line ends. A line's range includes the spaces it was
        // broken at, and these may hang past the edge, so they are skipped before the last glyph's
        // advance is added. The line must hold at least one character that is not a space, or the
        // search would run past its start.
        auto rightEdge = [&](const Range& line) {
            std::uint64_t last = line.max() - 1;
            while (kSentence[qsizetype(last)] == u' ')
                --last;
            return lm.locationForGlyphAtIndex(last).x + dejaVu().advancementForGlyph(lm.glyphAtIndex(last)).width;
        };
        EXPECT_NEAR(rightEdge(lines[0]), 150, 0.05);
        EXPECT_NEAR(rightEdge(lines[1]), 150, 0.05);
        EXPECT_LT(rightEdge(lines.back()), 140);
        EXPECT_NEAR(lm.lineFragmentUsedRectForGlyphAtIndex(lines[0].location).size.width, 150, 1e-6);
        EXPECT_LT(lm.lineFragmentUsedRectForGlyphAtIndex(lines.back().location).size.width, 140);
    }
    {
        // A negative tail indent counts back from the right edge, so lines end at 300 - 250 = 50.
        // That leaves 30 points for the first line, which starts at 20, and 40 for the following
        // ones, which start at 10.
        TextSystem system = styled([](ParagraphStyle& p) {
            p.firstLineHeadIndent = 20;
            p.headIndent = 10;
            p.tailIndent = -250;   // 50 points wide after the first line's indent... narrow lines
        });
        LayoutManager& lm = *system.layoutManager;
        EXPECT_NEAR(lm.locationForGlyphAtIndex(0).x, 20, 1e-9);
        Range firstLine;
        lm.lineFragmentRectForGlyphAtIndex(0, &firstLine);
        EXPECT_LT(firstLine.length, 10u);   // 30 points hold a word or so
        // The end of the first line's range is the first glyph of the second line. With fewer than
        // 10 glyphs in the first line it still belongs to the first paragraph, so headIndent
        // applies to it and not the first line's indent.
        EXPECT_NEAR(lm.locationForGlyphAtIndex(firstLine.max()).x, 10, 1e-9);
    }
}

// Stops are counted from where the text begins, after the padding, while glyph locations include
// the padding. In "a\tb\tc" the letters are glyphs 0, 2 and 4, so b starts at 5 + 50 = 55 and c
// ends at 5 + 150 = 155.
TEST(LineLayout, TabStopsAreMeasuredFromTheLineStart)
{
    AttributedString s = text(QStringLiteral("a\tb\tc"));
    ParagraphStyle style;
    style.tabStops = {TextTab(NSLeftTabStopType, 50), TextTab(NSRightTabStopType, 150)};
    s.addAttribute(NSParagraphStyleAttributeName, style.toValue(), Range(0, s.length()));
    TextSystem system = makeTextSystem(s, Size(300, 100), 5);
    LayoutManager& lm = *system.layoutManager;
    EXPECT_NEAR(lm.locationForGlyphAtIndex(2).x, 5 + 50, 1e-6);
    // A right tab ends the text at the stop.
    const double cWidth = dejaVu().advancementForGlyph(lm.glyphAtIndex(4)).width;
    EXPECT_NEAR(lm.locationForGlyphAtIndex(4).x + cWidth, 5 + 150, 0.05);
}

TEST(LineLayout, ATypesetterMovesTheFirstLine)
{
    // Changes the proposal for the first glyph only and leaves the rest of the work to the base
    // class. Later lines are not touched here; they come out lower because they are placed below
    // the first.
    struct Lowering : Typesetter {
        void getLineFragmentRect(Rect* f, Rect* u, Rect* r, std::uint64_t glyph, Rect proposed, double ls, double before,
                                 double after) override
        {
            if (glyph == 0)
                proposed.origin.y = 40;
            Typesetter::getLineFragmentRect(f, u, r, glyph, proposed, ls, before, after);
        }
    };
    TextSystem system = makeTextSystem(text(kSentence), Size(120, 1000), 0);
    system.layoutManager->setTypesetter(std::make_shared<Lowering>());
    const std::vector<QtLine> expected = qtLines(kSentence, dejaVu(), 120);
    const std::vector<Rect> placed = fragments(*system.layoutManager, system.container.get());
    ASSERT_EQ(placed.size(), expected.size());
    // The shift of 40 carries through unchanged: no line moves back up into the gap, and the
    // breaks stay those of the unshifted text.
    for (std::size_t i = 0; i < placed.size(); ++i)
        EXPECT_NEAR(placed[i].minY(), 40 + expected[i].y, 1e-9);
}

TEST(LineLayout, HugeContainersBreakNowhere)
{
    // The largest single-precision size: Qt's fixed-point widths must not overflow.
    const double huge = 3.4028234663852886e38;
    TextSystem system = makeTextSystem(text(kSentence), Size(huge, huge), 0);
    // The sentence contains no separator, so with unlimited width it has to be a single line.
    EXPECT_EQ(lineRanges(*system.layoutManager, system.container.get()).size(), 1u);
    const Rect used = system.layoutManager->usedRectForTextContainer(system.container.get());
    // Loose bounds are enough to show that the used width follows the text and not the enormous
    // container.
    EXPECT_GT(used.size.width, 100);
    EXPECT_LT(used.size.width, 1000);
}

TEST(LineLayout, AContainerChangingItselfDuringLayoutIsLaidOutAgain)
{
    // A container that narrows itself when first asked: the pass in progress ends, and
    // the next question lays the text out in the new size.
    struct Narrowing : TextContainer {
        using TextContainer::TextContainer;
        Rect lineFragmentRectForProposedRect(Rect proposed, std::uint64_t index, WritingDirection direction,
                                             Rect* remaining) override
        {
            // The flag is set before the size changes, so a further call, even one made from
            // within setContainerSize, does not narrow the container again.
            if (!narrowed) {
                narrowed = true;
                setContainerSize(Size(80, 1000));
            }
            return TextContainer::lineFragmentRectForProposedRect(proposed, index, direction, remaining);
        }
        bool narrowed = false;
    };
    auto container = std::make_shared<Narrowing>(Size(300, 1000));
    TextSystem system = makeTextSystem(text(kSentence), Size(), 0, container);
    // The answer is ignored; this question is there to set off the pass in which the container
    // narrows. The checks after it must see lines broken at 80 and not at the original 300.
    system.layoutManager->glyphRangeForTextContainer(container.get());
    const std::vector<QtLine> expected = qtLines(kSentence, dejaVu(), 80);
    EXPECT_EQ(lineRanges(*system.layoutManager, container.get()).size(), expected.size());
    EXPECT_EQ(system.layoutManager->lineFragmentRectForGlyphAtIndex(0).size.width, 80);
}
