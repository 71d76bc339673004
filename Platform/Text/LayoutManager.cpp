/*
 * Breaks the text of a storage into lines with Qt, places them in a list of containers in order,
 * and answers questions about glyphs, rects and points, and draws, from the result. Queries call
 * layoutUntil with a stop condition; it makes stale paragraphs again, runs one Pass that appends
 * to State, then applies a discard that had to wait and reports completed containers. Edits and
 * geometry changes cut State back to the start of a paragraph, and lines after an edit may be set
 * aside and taken back. Glyph and character indexes are the same numbers. The lines stay sorted by
 * glyph, paragraph and container, which the binary searches rely on.
 */
#include <Platform/Text/LayoutManager.h>

#include <Platform/Graphics/GraphicsContext.h>
#include <Platform/Text/GlyphOutlineCache.h>
#include <Platform/Text/LayoutManagerDelegate.h>
#include <Platform/Text/ParagraphLayout.h>
#include <Platform/Text/TextAttributes.h>
#include <Platform/Text/TextColorReader.h>
#include <Platform/Text/TextContainer.h>
#include <Platform/Text/TextStorage.h>
#include <Platform/Text/Typesetter.h>

#include <QGlyphRun>
#include <QRawFont>
#include <QScopeGuard>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace platform {

namespace {

// The largest value also works as infinity: a minimum with it gives the other operand, and it
// fails every test of the form "index < size".
constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
// Qt measures in 26.6 fixed point (about 33 million points at most); wider lines are
// broken at this width.
constexpr double kMaximumQtWidth = 1.0e7;
// Tolerance, in points, for comparing widths, heights and x positions that were reached by
// different sums.
constexpr double kEpsilon = 1e-6;
// How many narrow line fragments a line may pass over looking for room for a word.
constexpr int kMaximumSkippedFragments = 256;

// The kerning attribute's shifts on one line: each glyph moves right by the kerning of
// the clusters to its left (and of its own cluster when that runs right to left, whose
// space goes on its left side).
struct LineKerning {
    std::vector<std::pair<double, double>> glyphShifts;   // Qt x of a glyph, its shift; by x
    std::vector<std::pair<double, double>> cursorSteps;   // cluster middle, kerning up to it; by x

    // Finds the first entry at or to the right of x. Lowering x by the tolerance lets a glyph
    // asked for by its own position find its own entry. With entries (0, 0), (10, 2) and (20, 4),
    // x = 10 gives 2.
    double shiftForGlyph(double x) const
    {
        if (glyphShifts.empty())
            return 0;
        auto it = std::lower_bound(glyphShifts.begin(), glyphShifts.end(), x - kEpsilon,
                                   [](const auto& entry, double value) { return entry.first < value; });
        // Right of the last glyph the last shift goes on holding.
        if (it == glyphShifts.end())
            --it;
        return it->second;
    }
    // Takes the last step whose cluster middle lies left of x, so the cursor at a cluster's left
    // edge leaves its kerning out and the one at its right edge counts it. With steps (5, 2) and
    // (15, 4), x = 0 gives 0, x = 10 gives 2 and x = 20 gives 4.
    double shiftForCursor(double x) const
    {
        auto it = std::lower_bound(cursorSteps.begin(), cursorSteps.end(), x,
                                   [](const auto& entry, double value) { return entry.first < value; });
        return it == cursorSteps.begin() ? 0 : (it - 1)->second;
    }
};

// The glyph glyphSlots of one line (see LayoutManager.h), in container coordinates.
struct LineSlots {
    // The four vectors run in parallel, with one entry per character of the line, separators
    // included. A character without a glyph of its own holds NSNullGlyph here.
    std::vector<std::uint32_t> glyphs;
    std::vector<Point> positions;
    // False for the further characters of a cluster; glyphRangeForCharacterRange widens ranges
    // until both ends lie on a true entry.
    std::vector<bool> clusterStarts;
    std::vector<QRawFont> fonts;   // the font each glyph was shaped in (fallbacks included)
};

// One placed line. Its glyph range counts from the start of the text, its rects and origin are in
// container coordinates, and qtLine numbers a line in its paragraph's QTextLayout. The kerning and
// slot caches are relative to the line, so they stay right when an edit earlier in the text only
// moves the glyph range.
struct Line {
    Range glyphs;                 // its characters; the separator on a paragraph's last line
    std::size_t paragraph = 0;
    int qtLine = 0;
    std::size_t container = 0;
    Rect fragment;
    Rect used;
    Point origin;                 // where the Qt line's origin lies in the container
    double kernExtra = 0;         // width the kerning attribute adds to the text
    std::shared_ptr<const LineKerning> kerning;   // made on first use, kerned text only
    std::shared_ptr<const LineSlots> glyphSlots;       // made on first use
};

// Where a paragraph's layout began.
struct Cursor {
    std::size_t container = 0;
    double y = 0;
    // Negative when no height is known; placeLineInContainer then breaks the line to the full
    // width to get one to propose.
    double lastLineHeight = -1;   // the height of the line before, the first proposal's
};

// A report waiting for fireCompletions. It holds an index, looked up only when the report is made,
// so an index past the end of the list by then is reported as a null container.
struct Completion {
    std::size_t container = kNone;   // kNone: no container left
    bool atEnd = false;
};

// The left inset is measured from the padded left edge of a fragment in both writing directions;
// the available width is what the text may fill.
struct Insets {
    double left = 0;
    double available = 0;
};

// Where a line sits in the width left to it: 0 at the left, 1 at the right. Natural
// alignment, and the last line of a justified paragraph, follow the direction of writing.
double alignmentFactor(TextAlignment alignment, bool rightToLeft, bool lastLine)
{
    // The factor multiplies the spare width of a line to give its shift to the right, so a centred
    // line with 40 to spare moves by 20.
    switch (alignment) {
    case NSLeftTextAlignment:
        return 0;
    case NSRightTextAlignment:
        return 1;
    case NSCenterTextAlignment:
        return 0.5;
    // Qt stretches the full lines of a justified paragraph to their width, so just the last line
    // of a right-to-left one has to be moved.
    case NSJustifiedTextAlignment:
        return lastLine && rightToLeft ? 1 : 0;
    case NSNaturalTextAlignment:
        break;
    }
    return rightToLeft ? 1 : 0;
}

// The head indent is on the leading side, the tail indent on the trailing one.
Insets insetsFor(const ParagraphStyle& style, bool rightToLeft, bool firstLine, double innerWidth)
{
    // A negative head indent counts as zero, so text does not start outside the padded fragment.
    const double head = std::max(0.0, firstLine ? style.firstLineHeadIndent : style.headIndent);
    // A positive tail indent is measured from the leading edge to where lines end, one of zero or
    // less from the trailing edge. With an inner width of 300, both 250 and -50 give a tail of 50,
    // and 350 gives 0.
    const double tail = style.tailIndent > 0 ? std::max(0.0, innerWidth - style.tailIndent) : -style.tailIndent;
    Insets insets;
    insets.left = rightToLeft ? tail : head;
    // Indents that overlap leave a width of zero rather than a negative one, and the upper bound
    // keeps the width within what Qt can measure.
    insets.available = std::clamp(innerWidth - head - tail, 0.0, kMaximumQtWidth);
    return insets;
}

// For lines with text. The extra line after the last separator has no paragraph of its own and
// passes style and direction itself.
Insets insetsFor(const ParagraphLayout& paragraph, bool firstLine, double innerWidth)
{
    return insetsFor(paragraph.style(), paragraph.isRightToLeft(), firstLine, innerWidth);
}

// Applies the multiple first, then the minimum, then the maximum, so the maximum wins when the two
// limits conflict. Zero or less means a value is not set. A Qt height of 15 with multiple 2,
// minimum 20 and maximum 25 becomes 30, stays 30, and ends as 25.
double styledLineHeight(const QTextLine& line, const ParagraphStyle& style)
{
    double height = line.height();
    if (style.lineHeightMultiple > 0)
        height *= style.lineHeightMultiple;
    if (style.minimumLineHeight > 0)
        height = std::max(height, style.minimumLineHeight);
    if (style.maximumLineHeight > 0)
        height = std::min(height, style.maximumLineHeight);
    return height;
}

// A union that keeps rects of zero width (an empty line still has its height).
Rect uniteKeepingEmpty(const Rect& a, const Rect& b, bool& any)
{
    // The first rect is taken as it stands. Uniting it with the caller's zero rect would stretch
    // the result to the container's corner.
    if (!any) {
        any = true;
        return b;
    }
    const double x0 = std::min(a.minX(), b.minX()), y0 = std::min(a.minY(), b.minY());
    const double x1 = std::max(a.maxX(), b.maxX()), y1 = std::max(a.maxY(), b.maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

// A line separator ends a line inside a paragraph and is part of the paragraph's text, so slotsOf
// has to look for it. A paragraph separator needs no such test: it lies past textLength().
bool isLineSeparator(QChar c)
{
    return c == QChar::LineSeparator;
}

}  // namespace

// The results of layout and the point where it stopped. A pass appends to the lines and paragraph
// starts and discardLayoutFrom cuts them off at the end, so between them they describe the text
// from its beginning up to some paragraph.
struct LayoutManager::State {
    // In text order and without gaps. Each one owns the Qt layout that its lines refer to by
    // number, so a paragraph and its lines have to be dropped together.
    std::vector<std::unique_ptr<ParagraphLayout>> paragraphs;
    // False makes the next layoutUntil build the paragraphs again and drop the lines made from the
    // old ones.
    bool paragraphsValid = false;
    std::vector<Line> lines;
    // One longer than nextParagraph when the containers ran out in the middle of a paragraph,
    // because the start is noted before the first line is placed.
    std::vector<Cursor> paragraphStarts;   // one per paragraph whose layout began
    std::size_t nextParagraph = 0;
    // Equal to the number of containers once the last one is full.
    std::size_t container = 0;
    // Where the next line is proposed, measured from the top of the current container.
    double y = 0;
    double lastLineHeight = -1;
    bool finished = false;
    // Set when the containers ran out before the text did. Layout then counts as finished although
    // glyphs remain without a line.
    bool overflowed = false;
    Rect extraRect = RectZero;
    Rect extraUsed = RectZero;
    // Stays kNone when no extra line was placed, either because the text needs none or because it
    // found no room.
    std::size_t extraContainer = kNone;
    std::vector<Completion> completions;
    // While set, layoutUntil returns at once and discards are put off, so callbacks see the lines
    // as far as they are made.
    bool inLayout = false;
    // Changes asked for while a pass runs (by a container or typesetter) wait for its end.
    std::size_t pendingDiscard = kNone;
    AttributedString temporary;   // temporary attributes over spaces, one per character

    // The layout of the paragraphs after an edit, set aside while the edited ones are
    // laid out again: when those end where the first kept paragraph began, the kept
    // lines are taken back instead of laying out the rest of the text (typing in a long
    // text lays out one paragraph).
    struct KeptLayout {
        std::size_t firstParagraph = 0;   // its index today
        std::vector<Line> lines;          // moved to today's glyphs and paragraph indexes
        std::vector<Cursor> starts;       // of the kept paragraphs
        // The end of the layout as it was.
        std::size_t nextParagraph = 0;
        std::size_t container = 0;
        double y = 0;
        double lastLineHeight = -1;
        bool finished = false;
        bool overflowed = false;
        Rect extraRect = RectZero;
        Rect extraUsed = RectZero;
        std::size_t extraContainer = kNone;
    };
    std::optional<KeptLayout> kept;

    // Sets aside the layout of paragraphs from `oldFirst` on (old indexes), which are
    // `newFirst` on today, their characters moved by `delta`.
    std::optional<KeptLayout> takeLayoutFrom(std::size_t oldFirst, std::size_t newFirst, std::int64_t delta)
    {
        // A paragraph whose layout did not begin has nothing to keep. An overflowed layout may end
        // in a paragraph that is only partly placed, so it is not kept either.
        if (oldFirst >= paragraphStarts.size() || overflowed)
            return std::nullopt;
        KeptLayout k;
        k.firstParagraph = newFirst;
        // Signed, since an edit may remove paragraphs. If old paragraph 5 is paragraph 4 today,
        // the shift is -1 and a kept line of paragraph 7 becomes one of paragraph 6.
        const std::int64_t shift = std::int64_t(newFirst) - std::int64_t(oldFirst);
        // Lines are in paragraph order, so everything from the first match to the end belongs to
        // the kept paragraphs.
        const auto firstLine = std::find_if(lines.begin(), lines.end(), [&](const Line& l) { return l.paragraph >= oldFirst; });
        k.lines.assign(std::make_move_iterator(firstLine), std::make_move_iterator(lines.end()));
        lines.erase(firstLine, lines.end());
        for (Line& l : k.lines) {
            // Computed in signed numbers because delta is negative when the edit shortened the
            // text.
            l.glyphs.location = std::uint64_t(std::int64_t(l.glyphs.location) + delta);
            l.paragraph = std::size_t(std::int64_t(l.paragraph) + shift);
        }
        k.starts.assign(paragraphStarts.begin() + std::ptrdiff_t(oldFirst), paragraphStarts.end());
        paragraphStarts.resize(oldFirst);
        k.nextParagraph = std::size_t(std::int64_t(nextParagraph) + shift);
        k.container = container;
        k.y = y;
        k.lastLineHeight = lastLineHeight;
        k.finished = finished;
        k.overflowed = overflowed;
        k.extraRect = extraRect;
        k.extraUsed = extraUsed;
        k.extraContainer = extraContainer;
        return k;
    }

    // At the first kept paragraph: takes the kept layout back when the layout reached
    // it just where it began before (same container, height and line before); the
    // containers it completed are reported again. False, dropping it, otherwise.
    bool resumeKeptLayout(std::size_t containerCount)
    {
        // Called after each paragraph of a pass; until the edited paragraphs are done the indexes
        // differ and the kept lines go on waiting.
        if (!kept || nextParagraph != kept->firstParagraph)
            return false;
        // Taken out before the comparison: the kept layout gets one chance, and if it does not
        // match it is dropped here.
        KeptLayout k = std::move(*kept);
        kept.reset();
        const Cursor& at = k.starts.front();
        // The comparison is exact. Kept fragments hold absolute positions, so the least difference
        // in y would leave them misplaced, and the height of the line before decides the first
        // proposal for the line that follows.
        if (at.container != container || at.y != y || at.lastLineHeight != lastLineHeight)
            return false;
        // The kept lines fill the containers from here up to the one where they end. These get the
        // same report that nextContainer makes when a pass fills them.
        for (std::size_t c = container; c < k.container && c < containerCount; ++c)
            completions.push_back({c, false});
        lines.insert(lines.end(), std::make_move_iterator(k.lines.begin()), std::make_move_iterator(k.lines.end()));
        paragraphStarts.insert(paragraphStarts.end(), k.starts.begin(), k.starts.end());
        nextParagraph = std::min(k.nextParagraph, paragraphs.size());
        container = k.container;
        y = k.y;
        lastLineHeight = k.lastLineHeight;
        finished = k.finished;
        overflowed = k.overflowed;
        extraRect = k.extraRect;
        extraUsed = k.extraUsed;
        extraContainer = k.extraContainer;
        // An overflowed layout is not kept, so a finished one had reached the end of the text, in
        // this container.
        if (finished && container < containerCount)
            completions.push_back({container, true});
        return true;
    }

    // Drops the lines, what was kept, and the position of the layout. Paragraphs, temporary
    // attributes and reports still waiting to be fired are left alone.
    void reset()
    {
        kept.reset();
        lines.clear();
        paragraphStarts.clear();
        nextParagraph = 0;
        container = 0;
        y = 0;
        lastLineHeight = -1;
        finished = false;
        overflowed = false;
        extraRect = RectZero;
        extraUsed = RectZero;
        extraContainer = kNone;
    }

    std::size_t lineForGlyph(std::uint64_t glyph) const
    {
        auto it = std::upper_bound(lines.begin(), lines.end(), glyph,
                                   [](std::uint64_t g, const Line& line) { return g < line.glyphs.max(); });
        return it == lines.end() ? kNone : std::size_t(it - lines.begin());
    }

    // Lines [first, last) of a container.
    std::pair<std::size_t, std::size_t> linesOfContainer(std::size_t index) const
    {
        // For a container without lines both indexes are the same and point at the first line of a
        // later container, or past the last line; glyphRangeForTextContainer uses that place.
        auto first = std::lower_bound(lines.begin(), lines.end(), index,
                                      [](const Line& line, std::size_t i) { return line.container < i; });
        auto last = std::upper_bound(first, lines.end(), index,
                                     [](std::size_t i, const Line& line) { return i < line.container; });
        return {std::size_t(first - lines.begin()), std::size_t(last - lines.begin())};
    }

    // Lines [first, last) of a container that hold glyphs of the range: lines hold
    // their glyphs in order, so the range's lines are found by halving, not walked to.
    std::pair<std::size_t, std::size_t> linesOfContainerInGlyphRange(std::size_t index, Range glyphRange) const
    {
        auto [first, last] = linesOfContainer(index);
        const auto begin = lines.begin();
        const std::size_t from = std::size_t(std::upper_bound(begin + std::ptrdiff_t(first), begin + std::ptrdiff_t(last),
                                                              glyphRange.location,
                                                              [](std::uint64_t g, const Line& line) { return g < line.glyphs.max(); })
                                             - begin);
        // The end is walked to, which costs little: the callers visit each of these lines anyway.
        std::size_t to = from;
        while (to < last && lines[to].glyphs.location < glyphRange.max())
            ++to;
        return {from, to};
    }

    // Lines [first, last) of a container whose fragments reach into the heights
    // (minY, maxY): a container's lines lie top to bottom, one below the other.
    std::pair<std::size_t, std::size_t> linesOfContainerInHeights(std::size_t index, double minY, double maxY) const
    {
        auto [first, last] = linesOfContainer(index);
        const auto begin = lines.begin();
        // Fragments that only touch the bounds do not count. With lines at 0 to 20, 20 to 40 and
        // 40 to 60, the heights 20 and 40 select just the second line.
        const std::size_t from = std::size_t(std::partition_point(begin + std::ptrdiff_t(first), begin + std::ptrdiff_t(last),
                                                                  [&](const Line& line) { return line.fragment.maxY() <= minY; })
                                             - begin);
        const std::size_t to = std::size_t(std::partition_point(begin + std::ptrdiff_t(from), begin + std::ptrdiff_t(last),
                                                                [&](const Line& line) { return line.fragment.minY() < maxY; })
                                           - begin);
        return {from, to};
    }

    // Calls visit(line, its paragraph) for each laid-out line holding glyphs of the range.
    template <class Visit>
    void forEachLine(Range glyphRange, Visit visit)
    {
        // Lays nothing out itself, so callers ensure layout first; otherwise the walk ends where
        // the lines end. The visitor gets the line itself and may fill its caches, but must not
        // start layout, which could move the lines in memory.
        for (std::size_t i = lineForGlyph(glyphRange.location); i != kNone && i < lines.size(); ++i) {
            if (lines[i].glyphs.location >= glyphRange.max())
                break;
            visit(lines[i], *paragraphs[lines[i].paragraph]);
        }
    }

    // The paragraphs of the text, made again when an edit left them stale.
    void makeParagraphs(const TextStorage* text)
    {
        if (paragraphsValid)
            return;
        // The lines refer to the paragraphs by index, so both go at the same time.
        paragraphs.clear();
        reset();
        if (text) {
            for (std::uint64_t position = 0; position < text->length();) {
                const Range paragraph = text->paragraphRangeForRange(Range(position, 0));
                paragraphs.push_back(std::make_unique<ParagraphLayout>(*text, paragraph));
                // A paragraph's range includes its separator, so the next one begins at its end.
                // The text "ab\ncd" gives the ranges 0 to 3 and 3 to 5; a final separator makes no
                // further paragraph, only the extra line fragment.
                position = paragraph.max();
            }
        }
        paragraphsValid = true;
    }

    // Answers the end of the last line, or the whole length once the text is complete. After an
    // overflow it stays below the length, and layout requests end because the state is finished,
    // not because their target was reached.
    std::uint64_t firstUnlaid(std::uint64_t length) const
    {
        if (finished && !overflowed)
            return length;
        return lines.empty() ? 0 : lines.back().glyphs.max();
    }
};

namespace {

// Breaks the line to `width`, narrower where the kerning attribute widens its text.
// Answers the Qt width it set.
double breakLine(const ParagraphLayout& paragraph, QTextLine& line, double width)
{
    // Qt does not know about the kerning attribute, so this first break can leave text that turns
    // out too wide once the kerning is added.
    line.setLineWidth(width);
    if (!paragraph.hasKerning())
        return width;
    double qtWidth = width;
    // A narrower line may lose a word and with it some kerning, so the width is approached in at
    // most four steps. With width 100, natural width 98 and kerning 6, the total of 104 is too
    // much and the line is broken again at 94. A line of one character cannot be shortened
    // further.
    for (int i = 0; i < 4; ++i) {
        const double extra = paragraph.kernedLength(line.textStart(), line.textLength());
        if (line.naturalTextWidth() + extra <= width + kEpsilon || line.textLength() <= 1)
            break;
        qtWidth = std::max(0.0, width - extra);
        line.setLineWidth(qtWidth);
    }
    // A justified line is stretched by Qt to its width: leave room for the kerning.
    const bool last = line.textStart() + line.textLength() >= paragraph.textLength();
    if (paragraph.style().alignment == NSJustifiedTextAlignment && !last) {
        const int length = line.textLength();
        const double narrower = std::max(0.0, width - paragraph.kernedLength(line.textStart(), line.textLength()));
        line.setLineWidth(narrower);
        // The narrower width counts only when the line still holds the same characters. Otherwise
        // the kerning subtracted was that of another text, and the width found by the loop is set
        // again.
        if (line.textLength() == length)
            return narrower;
        line.setLineWidth(qtWidth);
    }
    return qtWidth;
}

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

// True when the line breaking rules certainly allow a break before `position`: an
// ASCII letter after spaces that follow an ASCII letter or digit or one of , . ; : ! ?
// (no rule binds those across spaces; before a digit the numeric rules may). False
// tells nothing.
bool isPlainBreakBefore(const QString& text, int position)
{
    // Reads the characters on both sides of the position, which must therefore be at least 1 and
    // below the text's length; cutsWord checks this. In "one two" position 4 is a plain break,
    // while in "one 2" it is not, because a digit follows.
    if (text[position - 1] != u' ' || !isAsciiLetter(text[position]))
        return false;
    int before = position - 1;
    while (before >= 0 && text[before] == u' ')
        --before;
    // Nothing but spaces before the position: the answer is left to the full rules.
    if (before < 0)
        return false;
    const QChar c = text[before];
    return isAsciiLetter(c) || (c >= u'0' && c <= u'9') || QStringView(u",.;:!?").contains(c);
}

// True when the line ends inside a word: the line breaking rules allow no break where
// Qt ended it (it found no room up to a break and cut the word there).
bool cutsWord(const ParagraphLayout& paragraph, const QTextLine& line)
{
    const int end = line.textStart() + line.textLength();
    // The end of the paragraph cuts nothing, and an empty line has no word to cut. This also keeps
    // the position passed on within the text.
    if (line.textLength() <= 0 || end >= paragraph.textLength())
        return false;
    // Most lines end at a plain break, which spares finding the paragraph's breaks.
    if (isPlainBreakBefore(paragraph.text(), end))
        return false;
    return !paragraph.isLineBreakOpportunity(end);
}

// Gathers the clusters of the line run by run, sorts them by x and adds their kerning up from left
// to right, so text of mixed direction gets its shifts in visual order. Three left-to-right glyphs
// 10 wide with kerning 2 get the shifts 0, 2 and 4, and cursor steps at 5, 15 and 25 of 2, 4 and
// 6.
std::shared_ptr<const LineKerning> makeKerning(ParagraphLayout& paragraph, const QTextLine& qtLine)
{
    struct Cluster {
        double x = 0;
        double width = 0;
        double kern = 0;
        bool rightToLeft = false;
    };
    std::vector<Cluster> clusters;
    std::vector<std::pair<double, std::size_t>> glyphClusters;   // glyph x, its cluster
    const int start = qtLine.textStart(), end = start + qtLine.textLength();
    // Kerning can change with the style run, so the glyphs are fetched separately for the part of
    // each run that lies on this line.
    for (const ParagraphLayout::StyleRun& run : paragraph.styleRuns()) {
        const int from = std::max(start, run.start), to = std::min(end, run.start + run.length);
        if (from >= to)
            continue;
        for (const QGlyphRun& glyphRun : qtLine.glyphRuns(from, to - from)) {
            const QList<quint32> glyphs = glyphRun.glyphIndexes();
            const QList<QPointF> positions = glyphRun.positions();
            const QList<QPointF> advances = glyphRun.rawFont().advancesForGlyphIndexes(glyphs);
            // Starts anew with each glyph run, so a mark at the start of a run makes its own
            // cluster instead of joining one of the run before.
            std::size_t current = kNone;
            for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
                const double advance = i < advances.size() ? advances[i].x() : 0;
                // A glyph without advance (a mark) belongs to the cluster before it.
                if (advance > 0 || current == kNone) {
                    clusters.push_back({positions[i].x(), advance, run.kern, glyphRun.isRightToLeft()});
                    current = clusters.size() - 1;
                }
                // Remembers the cluster by index, since its shift is known only after the sort and
                // the sum below.
                glyphClusters.emplace_back(positions[i].x(), current);
            }
        }
    }
    // Sorts indexes rather than the clusters, so the indexes stored in glyphClusters stay right.
    std::vector<std::size_t> order(clusters.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return clusters[a].x < clusters[b].x; });
    std::vector<double> shift(clusters.size());
    auto kerning = std::make_shared<LineKerning>();
    double total = 0;
    for (std::size_t i : order) {
        const Cluster& c = clusters[i];
        // A right-to-left glyph carries its own kerning on its left side and so moves by it too:
        // with kerning 2, three such glyphs get the shifts 2, 4 and 6.
        shift[i] = total + (c.rightToLeft ? c.kern : 0);
        total += c.kern;
        kerning->cursorSteps.emplace_back(c.x + c.width / 2, total);
    }
    for (const auto& [x, cluster] : glyphClusters)
        kerning->glyphShifts.emplace_back(x, shift[cluster]);
    // shiftForGlyph searches by halving and needs the entries in order of x; the order they were
    // collected in follows the text.
    std::stable_sort(kerning->glyphShifts.begin(), kerning->glyphShifts.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return kerning;
}

// The Qt line of a laid-out line, with its kerning shifts made when its text has any.
QTextLine qtLineOf(Line& line, ParagraphLayout& paragraph)
{
    // Must be called before line.kerning is read: until the shifts are made the pointer is null,
    // which readers take as no kerning. The QTextLine answered refers into the paragraph's layout
    // and is usable only as long as that layout stands.
    const QTextLine qtLine = paragraph.textLayout().lineAt(line.qtLine);
    if (paragraph.hasKerning() && !line.kerning)
        line.kerning = makeKerning(paragraph, qtLine);
    return qtLine;
}

// A line's characters without the separator, relative to its paragraph.
struct LineText {
    int start = 0;
    int end = 0;
};

// The end is capped at the text's length to leave the separator out: the line of the paragraph
// "ab\n" has three glyphs but gives 0 to 2. In an empty paragraph start and end are equal, which
// callers test for.
LineText lineTextOf(const Line& line, const ParagraphLayout& paragraph)
{
    const int start = int(line.glyphs.location - paragraph.range().location);
    return {start, std::min(int(line.glyphs.max() - paragraph.range().location), paragraph.textLength())};
}

}  // namespace

// ---- Set-up

LayoutManager::LayoutManager() : m_typesetter(std::make_shared<Typesetter>()), d(std::make_unique<State>())
{
    // Glyphs are drawn as outlines through the drawing context.
    GlyphOutlineCache::install();
}

// Defined here because State has to be a complete type where it is destroyed.
LayoutManager::~LayoutManager() = default;

const ClassInfo& LayoutManager::staticClassInfo()
{
    static const ClassInfo info = ClassBuilder<LayoutManager, Object>("LayoutManager").build();
    return info;
}

// The storage is held as a plain pointer and is not kept alive by this object. Null is allowed and
// gives an empty layout.
void LayoutManager::setTextStorage(TextStorage* textStorage)
{
    m_textStorage = textStorage;
    d->paragraphs.clear();
    d->paragraphsValid = false;
    d->reset();
    // Comes after the new storage is set, since numberOfGlyphs reads it. The spaces serve only to
    // carry attributes, one for each character of the text.
    d->temporary = AttributedString(QString(qsizetype(numberOfGlyphs()), QChar(u' ')));
}

// Moves every layout manager of the old storage to the new one, not just this object. A manager
// without a storage moves alone.
void LayoutManager::replaceTextStorage(const std::shared_ptr<TextStorage>& textStorage)
{
    if (!textStorage || textStorage.get() == m_textStorage)
        return;
    // A copy of the storage's list, because removing managers inside the loop changes the
    // original.
    std::vector<std::shared_ptr<LayoutManager>> managers;
    if (m_textStorage)
        managers = m_textStorage->layoutManagers();
    else
        managers.push_back(std::static_pointer_cast<LayoutManager>(shared_from_this()));
    for (const auto& manager : managers) {
        // Each manager leaves its old storage before it joins the new one, so it is not registered
        // with both at once.
        if (TextStorage* old = manager->textStorage())
            old->removeLayoutManager(manager.get());
        textStorage->addLayoutManager(manager);
    }
}

void LayoutManager::addTextContainer(const std::shared_ptr<TextContainer>& container)
{
    insertTextContainer(container, m_containers.size());
}

void LayoutManager::insertTextContainer(const std::shared_ptr<TextContainer>& container, std::size_t index)
{
    if (!container)
        return;
    // A container belongs to one manager. Removing it from the other one also discards that
    // manager's layout from this container on.
    if (const auto previous = container->layoutManager(); previous && previous.get() != this) {
        const std::size_t at = previous->containerIndex(container.get());
        if (at != kNone)
            previous->removeTextContainerAtIndex(at);
    }
    // A container already in the list keeps its place; the index asked for is not applied.
    if (containerIndex(container.get()) != kNone)
        return;
    // An index past the end appends.
    index = std::min(index, m_containers.size());
    m_containers.insert(m_containers.begin() + std::ptrdiff_t(index), container);
    container->setLayoutManager(std::static_pointer_cast<LayoutManager>(shared_from_this()));
    // Needs the container in the list, as it looks up the index. Lines placed at this index or
    // later carry container numbers that have just moved by one, so they must be laid out again.
    textContainerChangedGeometry(container.get());
}

void LayoutManager::removeTextContainerAtIndex(std::size_t index)
{
    if (index >= m_containers.size())
        return;
    // Everything from this container on is laid out again.
    textContainerChangedGeometry(m_containers[index].get());
    // Keeps the container alive while it leaves the list, so that its link to this manager can
    // still be cleared. The geometry call above has to come before the erase, because it finds the
    // container by its place in the list.
    const std::shared_ptr<TextContainer> container = m_containers[index];
    m_containers.erase(m_containers.begin() + std::ptrdiff_t(index));
    container->setLayoutManager(nullptr);
}

// Null stands for a new default typesetter, so the pointer is not empty afterwards. The fragments
// placed so far were chosen by the old one, hence the discard from the first paragraph.
void LayoutManager::setTypesetter(std::shared_ptr<Typesetter> typesetter)
{
    m_typesetter = typesetter ? std::move(typesetter) : std::make_shared<Typesetter>();
    discardLayoutFrom(0);
}

// A plain search through the list. Null gives kNone, since insertTextContainer lets no null in.
std::size_t LayoutManager::containerIndex(const TextContainer* container) const
{
    for (std::size_t i = 0; i < m_containers.size(); ++i)
        if (m_containers[i].get() == container)
            return i;
    return kNone;
}

// ---- Invalidation

void LayoutManager::processEditingForTextStorage(TextStorage& textStorage, std::uint32_t editMask, Range newCharRange,
                                                 std::int64_t delta, Range invalidatedCharRange)
{
    (void)editMask;
    (void)invalidatedCharRange;
    // Only edits of the storage this manager shows are of interest; the lengths below would make
    // no sense for another one.
    if (&textStorage != m_textStorage)
        return;
    // The temporary attributes follow the characters; those of replaced ones go.
    const std::uint64_t oldLength = std::uint64_t(std::int64_t(numberOfGlyphs()) - delta);
    // The number of characters that were replaced, worked back from the new ones. Replacing 3
    // characters by 5 gives a new length of 5 and a delta of 2, so 3; a text now 12 long was 10
    // before.
    const std::uint64_t oldChanged = std::uint64_t(std::max<std::int64_t>(0, std::int64_t(newCharRange.length) - delta));
    // The attributes are carried over only when their length matches the text before the edit and
    // the replaced part lies inside it. Otherwise they start again empty.
    if (d->temporary.length() == oldLength && newCharRange.location + oldChanged <= oldLength)
        d->temporary.replaceCharactersInRange(Range(newCharRange.location, oldChanged),
                                              QString(qsizetype(newCharRange.length), QChar(u' ')));
    else
        d->temporary = AttributedString(QString(qsizetype(numberOfGlyphs()), QChar(u' ')));
    invalidateGlyphsForCharacterRange(newCharRange, delta);
}

// Makes the paragraphs touched by a change again and keeps those before and after, so their Qt
// layouts need not be redone. charRange is in today's text and delta is the change in length, so
// charRange.max() - delta is the end of the change in old indexes.
void LayoutManager::invalidateGlyphsForCharacterRange(Range charRange, std::int64_t delta, Range* actualCharRange)
{
    State& s = *d;
    if (s.inLayout) {   // the pass runs on copies of the characters; start again after it
        s.paragraphsValid = false;
        if (actualCharRange)
            *actualCharRange = Range(0, numberOfGlyphs());
        return;
    }
    // There is no usable list of paragraphs to patch, so everything is dropped and built again by
    // the next layout request.
    if (!s.paragraphsValid || !m_textStorage) {
        s.paragraphs.clear();
        s.paragraphsValid = false;
        s.reset();
        if (actualCharRange)
            *actualCharRange = Range(0, numberOfGlyphs());
        return;
    }
    const AttributedString& text = *m_textStorage;
    const std::uint64_t length = text.length();
    // The first paragraph the change touches (one ending right where it begins too: an
    // inserted "\n" may join its "\r").
    std::size_t first = 0;
    // The comparison is strict, unlike in invalidateLayoutForCharacterRange, so that a paragraph
    // ending exactly at the change counts as touched.
    while (first < s.paragraphs.size() && s.paragraphs[first]->range().max() < charRange.location)
        ++first;
    const std::uint64_t start = first < s.paragraphs.size() ? s.paragraphs[first]->range().location
                                                            : (s.paragraphs.empty() ? 0 : s.paragraphs.back()->range().max());
    // Old paragraphs after the change, moved by the change in length, are kept.
    const std::size_t oldCount = s.paragraphs.size();
    std::vector<std::unique_ptr<ParagraphLayout>> after;
    // In "ab\ncd\nef", replacing "cd" by "c" gives charRange 3 to 4 and delta -1, so the change
    // ended at 5 in the old text. The paragraph at 6 begins after that and is kept; the one at 3
    // is made again, as is the one at 0, which ends where the change begins.
    for (std::size_t i = first; i < s.paragraphs.size(); ++i)
        if (s.paragraphs[i]->range().location >= std::uint64_t(std::int64_t(charRange.max()) - delta) &&
            s.paragraphs[i]->range().location > start)
            after.push_back(std::move(s.paragraphs[i]));
    s.paragraphs.resize(first);
    for (auto& paragraph : after)
        paragraph->moveBy(delta);
    // The kept paragraphs are the tail of the old list, so the old index of the first one follows
    // from the two counts.
    const std::size_t firstAfter = oldCount - after.size();
    std::size_t reuse = 0;
    std::size_t oldFirstKept = kNone, newFirstKept = kNone;
    std::uint64_t position = std::min(start, length);
    while (position < length) {
        // Passes over kept paragraphs whose beginning was swallowed by a newly made one, as
        // happens when a separator was deleted.
        while (reuse < after.size() && after[reuse]->range().location < position)
            ++reuse;
        // Reuse begins only past the changed characters and only where a new paragraph boundary
        // falls exactly on an old one.
        if (reuse < after.size() && after[reuse]->range().location == position && position >= charRange.max()) {
            const Range expected = text.paragraphRangeForRange(Range(position, 0));
            if (expected == after[reuse]->range()) {
                oldFirstKept = firstAfter + reuse;
                newFirstKept = s.paragraphs.size();
                // From here on the text is the same as before, moved by delta, so the remaining
                // paragraphs are taken over without checking each one.
                for (; reuse < after.size(); ++reuse)
                    s.paragraphs.push_back(std::move(after[reuse]));
                break;
            }
        }
        const Range paragraph = text.paragraphRangeForRange(Range(position, 0));
        s.paragraphs.push_back(std::make_unique<ParagraphLayout>(text, paragraph));
        position = paragraph.max();
    }
    // Reaches from the first paragraph made again to the end of the text, since lines after an
    // edit may move even where their paragraphs are kept.
    if (actualCharRange)
        *actualCharRange = Range(start, (s.paragraphs.empty() ? 0 : s.paragraphs.back()->range().max()) - start);
    // The layout of the untouched paragraphs after the edit waits to be taken back.
    std::optional<State::KeptLayout> kept;
    // Has to run before the discard below, which would erase these lines.
    if (oldFirstKept != kNone)
        kept = s.takeLayoutFrom(oldFirstKept, newFirstKept, delta);
    discardLayoutFrom(first);
    // Set after the discard, because discardLayoutFrom clears whatever was kept.
    s.kept = std::move(kept);
}

// Drops lines but keeps the paragraphs, for changes that leave the characters as they are. A
// paragraph that ends where the range begins is not touched. The range reported runs to the end of
// the text, as later lines flow on from earlier ones.
void LayoutManager::invalidateLayoutForCharacterRange(Range charRange, Range* actualCharRange)
{
    State& s = *d;
    std::size_t first = 0;
    while (first < s.paragraphs.size() && s.paragraphs[first]->range().max() <= charRange.location)
        ++first;
    if (actualCharRange) {
        const std::uint64_t start = first < s.paragraphs.size() ? s.paragraphs[first]->range().location : numberOfGlyphs();
        *actualCharRange = Range(start, numberOfGlyphs() - start);
    }
    discardLayoutFrom(first);
}

// Also handles a container in which no line lies. If two containers overflowed, the layout stopped
// at container 2; a third one added at index 2 holds no lines, yet the last paragraph begun is
// laid out again and can flow into it.
void LayoutManager::textContainerChangedGeometry(TextContainer* container)
{
    State& s = *d;
    const std::size_t index = containerIndex(container);
    if (index == kNone)
        return;
    // The paragraph of the first line in or after the container is laid out again
    // (with its lines in earlier containers: a paragraph is laid out whole).
    for (const Line& line : s.lines) {
        if (line.container >= index) {
            discardLayoutFrom(line.paragraph);
            return;
        }
    }
    // Nothing of the text lies there; unless the layout ended in or after it.
    if (s.container >= index || (s.extraContainer != kNone && s.extraContainer >= index))
        discardLayoutFrom(s.paragraphStarts.empty() ? 0 : s.paragraphStarts.size() - 1);
}

// Cuts the layout back to where a paragraph began, so that the next pass goes on from there. Lines
// of earlier paragraphs stay as they are, as do the paragraphs themselves.
void LayoutManager::discardLayoutFrom(std::size_t paragraph)
{
    State& s = *d;
    if (s.inLayout) {
        // Several requests during one pass are merged into one, from the earliest paragraph named.
        s.pendingDiscard = std::min(s.pendingDiscard, paragraph);
        return;
    }
    // Kept lines were set aside on the assumption that nothing but the edit changed, which a
    // further discard may break.
    s.kept.reset();
    // The layout has not come this far and is still going, so it will meet the change when it gets
    // there.
    if (paragraph >= s.paragraphStarts.size() && !s.finished)
        return;
    if (paragraph >= s.paragraphStarts.size())
        paragraph = s.paragraphStarts.size();
    // For a paragraph whose layout began, its noted start is taken. For one past those in a
    // finished layout only the end is undone, and the position goes back to the bottom of the last
    // line, above any extra line fragment.
    Cursor cursor;
    if (paragraph < s.paragraphStarts.size()) {
        cursor = s.paragraphStarts[paragraph];
    } else if (!s.lines.empty()) {
        cursor.container = s.lines.back().container;
        cursor.y = s.lines.back().fragment.maxY();
    }
    s.paragraphStarts.resize(std::min(paragraph, s.paragraphStarts.size()));
    const auto firstLine = std::find_if(s.lines.begin(), s.lines.end(),
                                        [&](const Line& line) { return line.paragraph >= paragraph; });
    s.lines.erase(firstLine, s.lines.end());
    s.nextParagraph = std::min(paragraph, s.paragraphs.size());
    s.container = cursor.container;
    s.y = cursor.y;
    // No height is carried over, so the next line is first broken to the full width to find the
    // height to propose.
    s.lastLineHeight = -1;
    s.finished = false;
    s.overflowed = false;
    s.extraRect = RectZero;
    s.extraUsed = RectZero;
    s.extraContainer = kNone;
}

// ---- Layout

// One layout pass: paragraphs are laid out whole, line by line, into the containers in
// order, until `done` holds or the text or the containers run out. The pass holds the
// typesetter and the containers for its whole length, whatever the callbacks it makes
// (to containers, the typesetter) change on the manager.
struct LayoutManager::Pass {
    explicit Pass(LayoutManager& manager)
        : s(*manager.d), text(manager.m_textStorage), typesetter(manager.m_typesetter), containers(manager.m_containers)
    {
        // The matching endLayout is in the destructor, so the typesetter gets it however the pass
        // ends.
        typesetter->beginLayout(&manager, containers.empty() ? nullptr : containers.front().get());
    }
    ~Pass() { typesetter->endLayout(); }
    // A copy would send endLayout a second time.
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

    void run(const std::function<bool()>& done);

private:
    // What a container answered for a line, and the line broken to it.
    struct Fit {
        Rect fragment;
        Rect used;
        Insets insets;
        // Less than the available width when kerning made breakLine narrow the line.
        double qtWidth = 0;
        double lineHeight = 0;
    };

    // False when a line of the paragraph found no container.
    bool layoutParagraph(ParagraphLayout& paragraph);
    // Places one line in the current container or the ones after it; false when none takes it.
    bool placeLine(ParagraphLayout& paragraph, QTextLine& line, bool firstLine);
    // Proposes the line to one container until its answer and the line broken to that
    // answer agree; false when the container has no room for it.
    bool placeLineInContainer(ParagraphLayout& paragraph, QTextLine& line, bool firstLine, TextContainer& container);
    void addLine(ParagraphLayout& paragraph, QTextLine& line, const Fit& fit, double padding);
    // The empty line after a final paragraph separator (or of an empty text).
    void layoutExtraLineFragment();
    bool nextContainer();
    void finish(bool overflow);

    State& s;
    TextStorage* const text;
    const std::shared_ptr<Typesetter> typesetter;
    const std::vector<std::shared_ptr<TextContainer>> containers;
};

// The condition is asked between paragraphs, so a pass may go past what was needed, up to the end
// of a paragraph, but does not leave one half done unless the containers run out.
void LayoutManager::Pass::run(const std::function<bool()>& done)
{
    while (!s.finished && !done()) {
        // With nothing to lay out or nowhere to put it the layout is finished at once and no
        // completion is recorded. It counts as overflowed only when there is text.
        if (!text || containers.empty()) {
            s.finished = true;
            s.overflowed = text && text->length() > 0;
            return;
        }
        // The paragraphs are all placed; what is left is the empty line after a final separator.
        if (s.nextParagraph >= s.paragraphs.size()) {
            layoutExtraLineFragment();
            finish(false);
            return;
        }
        if (s.container >= containers.size() || !layoutParagraph(*s.paragraphs[s.nextParagraph])) {
            finish(true);
            return;
        }
        // Advanced before the kept layout is tried, since resumeKeptLayout compares this index
        // with that of its first paragraph.
        ++s.nextParagraph;
        s.resumeKeptLayout(containers.size());
    }
}

bool LayoutManager::Pass::layoutParagraph(ParagraphLayout& paragraph)
{
    // Noted before any line is placed, so discardLayoutFrom finds a start even for a paragraph
    // that ran out of room.
    s.paragraphStarts.push_back({s.container, s.y, s.lastLineHeight});
    QTextLayout& layout = paragraph.textLayout();
    // The begin and end calls bracket the making of lines. A line that finds no room leaves the
    // loop instead of returning, so that the end call is still made.
    paragraph.beginLineLayout();
    bool placedAll = true, firstLine = true;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Makes line.height() count the font's leading, which styledLineHeight builds on.
        line.setLeadingIncluded(true);
        if (!placeLine(paragraph, line, firstLine)) {
            placedAll = false;
            break;
        }
        firstLine = false;
    }
    paragraph.endLineLayout();
    return placedAll;
}

// Moving to the next container changes the shared state, so the lines after this one start there
// as well. A paragraph can thus spread over several containers.
bool LayoutManager::Pass::placeLine(ParagraphLayout& paragraph, QTextLine& line, bool firstLine)
{
    typesetter->setCurrentWritingDirection(paragraph.writingDirection());
    while (s.container < containers.size()) {
        if (placeLineInContainer(paragraph, line, firstLine, *containers[s.container]))
            return true;
        if (!nextContainer())
            return false;
    }
    return false;
}

// The fragment depends on the line's height and on whether the line ends the paragraph, and both
// depend on how wide the fragment is. So a proposal is made, the line is broken to the answer, and
// the proposal is repeated with the new values until they agree.
bool LayoutManager::Pass::placeLineInContainer(ParagraphLayout& paragraph, QTextLine& line, bool firstLine,
                                               TextContainer& container)
{
    const ParagraphStyle& style = paragraph.style();
    const std::uint64_t glyphIndex = paragraph.range().location + std::uint64_t(line.textStart());
    // A function and not a value, because each new break may change whether the line reaches the
    // paragraph's end.
    const auto isLastLine = [&] { return line.textStart() + line.textLength() >= paragraph.textLength(); };
    typesetter->setCurrentTextContainer(&container);
    const Size size = container.containerSize();
    const double padding = container.lineFragmentPadding();
    // The first proposal is as tall as the line before, or as the line broken to the
    // container's whole width.
    const double fullWidth = insetsFor(paragraph, firstLine, std::min(size.width, kMaximumQtWidth) - 2 * padding).available;
    // Breaking the line again to the width it was last broken to gives the same line.
    double brokenTo = std::numeric_limits<double>::quiet_NaN(), brokenQtWidth = 0;
    // The stored width starts as NaN, which equals nothing, so the first call does break the line.
    const auto breakTo = [&](double width) {
        if (!(width == brokenTo)) {
            brokenQtWidth = breakLine(paragraph, line, width);
            brokenTo = width;
        }
        return brokenQtWidth;
    };
    double height = s.lastLineHeight;
    if (height < 0) {
        breakTo(fullWidth);
        height = styledLineHeight(line, style);
    }
    // A word too wide for a fragment is not cut: the fragment stays empty and the line
    // moves down to the next one. Only a word wider than the container itself is cut, in
    // the first fragment it came to, and so is a word no fragment below has room for.
    bool keepWordsWhole = style.lineBreakMode == NSLineBreakByWordWrapping;
    double y = s.y;
    // Only the first line of a paragraph asks for the space before it.
    double before = firstLine ? style.paragraphSpacingBefore : 0;
    // Where the first cut came up, to go back to if no fragment further down can take the whole
    // word.
    struct Cut {
        double y;
        double before;
    };
    std::optional<Cut> firstCut;
    int skipped = 0;
    // Counts the proposals made at one height. Setting it to -1 before a continue makes it 0
    // again, which gives a new place its full number of tries.
    for (int attempt = 0;; ++attempt) {
        // Taken before the line is broken again and compared afterwards: if the line has become
        // the last one or ceased to be, the paragraph spacing in the proposal was wrong.
        const bool lastLine = isLastLine();
        const double after = lastLine ? style.paragraphSpacing : 0;
        Fit fit;
        Rect remaining;
        typesetter->getLineFragmentRect(&fit.fragment, &fit.used, &remaining, glyphIndex,
                                        Rect(0, y, size.width, height), style.lineSpacing, before, after);
        if (fit.fragment.isEmpty()) {
            if (!firstCut)
                return false;
            // No fragment below holds the word: cut it where it first came.
            y = firstCut->y;
            before = firstCut->before;
            firstCut.reset();
            keepWordsWhole = false;
            // Starts over at the place of the first cut, now allowed to cut the word. As firstCut
            // is empty again, a second empty answer ends the search in this container.
            attempt = -1;
            continue;
        }
        fit.insets = insetsFor(paragraph, firstLine, fit.fragment.size.width - 2 * padding);
        fit.qtWidth = breakTo(fit.insets.available);
        if (keepWordsWhole && cutsWord(paragraph, line)) {
            // Breaks at the container's full width to see whether the word would fit anywhere. In
            // a container 300 wide with a fragment of 80, a word of 120 moves down, while one of
            // 400 is cut at once.
            breakTo(fullWidth);
            const bool fitsContainer = !cutsWord(paragraph, line);
            // The fragment has to end below y, or moving down would propose the same place again;
            // the count limits the walk.
            if (fitsContainer && fit.fragment.maxY() > y && skipped < kMaximumSkippedFragments) {
                if (!firstCut)
                    firstCut = Cut{y, before};
                y = fit.fragment.maxY();
                before = 0;   // the empty fragment already holds the space before the paragraph
                ++skipped;
                attempt = -1;
                continue;
            }
            keepWordsWhole = false;
            // The test above left the line broken to the full width, so it is broken to the
            // fragment again before it is cut there.
            fit.qtWidth = breakTo(fit.insets.available);
        }
        fit.lineHeight = styledLineHeight(line, style);
        const bool settled = std::abs(fit.lineHeight - height) < kEpsilon && isLastLine() == lastLine;
        if (!settled && attempt < 3) {
            height = fit.lineHeight;   // propose again with the height of the line as broken
            continue;
        }
        addLine(paragraph, line, fit, padding);
        return true;
    }
}

// Turns the line as broken into a record that later queries work from, and moves the current
// position below it.
void LayoutManager::Pass::addLine(ParagraphLayout& paragraph, QTextLine& line, const Fit& fit, double padding)
{
    const bool isLast = line.textStart() + line.textLength() >= paragraph.textLength();
    Line placed;
    // The separator goes to the paragraph's last line, so that each character belongs to a line.
    // The paragraph "ab\n" has length 3 and text length 2, which leaves 1.
    const std::uint64_t separator = isLast ? paragraph.range().length - std::uint64_t(paragraph.textLength()) : 0;
    placed.glyphs = Range(paragraph.range().location + std::uint64_t(line.textStart()),
                          std::uint64_t(line.textLength()) + separator);
    // Still the index of this paragraph: run advances it only after the last line is placed.
    placed.paragraph = s.nextParagraph;
    placed.qtLine = line.lineNumber();
    placed.container = s.container;
    placed.fragment = fit.fragment;
    // The spare width computed from this can be negative. Available width 200, Qt width 200 and
    // kerning 10 give -10, which moves right-aligned text left by 10, so that its widened end
    // stays on the edge.
    placed.kernExtra = paragraph.kernedLength(line.textStart(), line.textLength());
    // Qt aligns within the width it was given; the kerning is ours to add.
    const double correction = (fit.insets.available - fit.qtWidth - placed.kernExtra)
                              * alignmentFactor(paragraph.style().alignment, paragraph.isRightToLeft(), isLast);
    // Height added by the style goes above the text. With ascent 12, a Qt height of 15 and a
    // styled height of 20 the baseline lies 17 below the top, and the Qt line starts at 5.
    const double baseline = line.ascent() + (fit.lineHeight - line.height());
    // With the Qt line at zero, its glyph positions are relative to the line, and readers add the
    // stored origin.
    line.setPosition(QPointF(0, 0));
    placed.origin = Point(fit.fragment.origin.x + padding + fit.insets.left + correction,
                          fit.used.origin.y + baseline - line.ascent());
    const QRectF natural = line.naturalTextRect();
    // The used rect covers the text, widened by its kerning, with the padding added on both sides.
    placed.used = Rect(placed.origin.x + natural.x() - padding, fit.used.origin.y,
                       natural.width() + placed.kernExtra + 2 * padding, fit.used.size.height);
    s.lines.push_back(std::move(placed));
    s.lastLineHeight = fit.lineHeight;
    // The position only moves down, even when a fragment ends higher than one placed before it.
    s.y = std::max(fit.fragment.maxY(), s.y);
}

void LayoutManager::Pass::layoutExtraLineFragment()
{
    const std::uint64_t length = text->length();
    // Text that ends in an ordinary character needs no extra line; an empty text does.
    if (length > 0 && !AttributedString::isParagraphSeparator(text->string().back()))
        return;
    if (s.container >= containers.size())
        return;
    TextContainer& container = *containers[s.container];
    // The font comes from the last character, which is the separator. An empty text falls back to
    // a default font.
    const Font font = length > 0 ? Font::fromValue(text->attribute(NSFontAttributeName, length - 1)) : Font();
    const double height = ParagraphLayout::emptyLineHeight(font);
    // The style is held, not pointed into: the attribute value is a temporary.
    const std::shared_ptr<const ParagraphStyle> found =
        length > 0 ? ParagraphStyle::fromValue(text->attribute(NSParagraphStyleAttributeName, length - 1)) : nullptr;
    const ParagraphStyle& style = found ? *found : ParagraphStyle::defaultParagraphStyle();
    // The empty line has no characters of its own: a natural direction is that of the
    // paragraph it follows, so the insertion point after right-to-left text is on the right.
    bool rightToLeft = !s.paragraphs.empty() && s.paragraphs.back()->isRightToLeft();
    // A direction set in the style takes precedence over that of the paragraph before.
    if (style.baseWritingDirection != NSWritingDirectionNatural)
        rightToLeft = style.baseWritingDirection == NSWritingDirectionRightToLeft;
    typesetter->setCurrentWritingDirection(rightToLeft ? NSWritingDirectionRightToLeft : NSWritingDirectionLeftToRight);
    typesetter->setCurrentTextContainer(&container);
    Rect fragment, used, remaining;
    typesetter->getLineFragmentRect(&fragment, &used, &remaining, length,
                                    Rect(0, s.y, container.containerSize().width, height), style.lineSpacing, 0, 0);
    // Without room there is simply no extra line. The text itself is complete, so run does not
    // count this as an overflow.
    if (fragment.isEmpty())
        return;
    // Placed as an empty line of a paragraph is: indents and alignment by the same rules.
    const double padding = container.lineFragmentPadding();
    const Insets insets = insetsFor(style, rightToLeft, true, fragment.size.width - 2 * padding);
    // The padding is left out here, since the used rect begins one padding to the left of where
    // text would start.
    const double x = fragment.origin.x + insets.left + insets.available * alignmentFactor(style.alignment, rightToLeft, true);
    s.extraRect = fragment;
    // The rect holds no text, just the padding on both sides; its middle is where
    // rectArrayForCharacterRange puts the insertion point.
    s.extraUsed = Rect(x, used.origin.y, 2 * padding, used.size.height);
    s.extraContainer = s.container;
    s.y = std::max(fragment.maxY(), s.y);
}

// Records the container as full and goes to the top of the next one. The height of the last line
// is kept as the first proposal there. False means that was the last container.
bool LayoutManager::Pass::nextContainer()
{
    s.completions.push_back({s.container, false});
    ++s.container;
    s.y = 0;
    return s.container < containers.size();
}

// An overflow is recorded without a container, since none is left; otherwise the container in
// which the text ended is recorded as the end.
void LayoutManager::Pass::finish(bool overflow)
{
    s.finished = true;
    s.overflowed = overflow;
    if (overflow)
        s.completions.push_back({kNone, false});
    else if (s.container < containers.size())
        s.completions.push_back({s.container, true});
}

void LayoutManager::layoutUntil(const std::function<bool()>& done)
{
    State& s = *d;
    // A request made from a callback during a pass does nothing; its caller works with the lines
    // that exist so far.
    if (s.inLayout)
        return;
    // Comes before the condition is asked, which reads state that stale paragraphs would make
    // wrong.
    s.makeParagraphs(m_textStorage);
    if (s.finished || done())
        return;
    {
        // Changes asked for while the pass runs wait for its end (see discardLayoutFrom).
        s.inLayout = true;
        // Reset on every way out of the block. The Pass is a temporary that is destroyed first, so
        // changes the typesetter asks for in endLayout are still put off.
        const auto leaveLayout = qScopeGuard([&s] { s.inLayout = false; });
        Pass(*this).run(done);
    }
    if (s.pendingDiscard != kNone) {
        const std::size_t paragraph = s.pendingDiscard;
        // Cleared before the call, so that the request is carried out once.
        s.pendingDiscard = kNone;
        discardLayoutFrom(paragraph);
    }
    // Fired last, when the flag is off again, so a delegate may ask for layout or change
    // containers from its callback.
    fireCompletions();
}

void LayoutManager::fireCompletions()
{
    std::vector<Completion> completions;
    // Takes the list away first. A delegate that causes more layout adds reports to the empty
    // member, and these are fired by that inner call instead of being mixed into this loop.
    completions.swap(d->completions);
    const auto delegate = m_delegate.lock();
    // Without a delegate the reports are dropped, not saved for one set later.
    if (!delegate)
        return;
    for (const Completion& completion : completions) {
        // Looked up anew for each report, as the delegate may have changed the list of containers
        // during the one before.
        TextContainer* container = completion.container < m_containers.size() ? m_containers[completion.container].get()
                                                                             : nullptr;
        delegate->layoutManagerDidCompleteLayoutForTextContainer(*this, container, completion.atEnd);
    }
}

void LayoutManager::ensureLayoutForTextContainer(TextContainer* container)
{
    const std::size_t index = containerIndex(container);
    if (index == kNone)
        return;
    // The container is complete once layout has moved on to a later one; if the text ends first,
    // the pass stops by itself.
    layoutUntil([&] { return d->container > index; });
}

void LayoutManager::ensureLayoutForGlyphRange(Range glyphRange)
{
    // Asks for at least the glyph at the location, even for an empty range, and for no more than
    // the text has. In a text of 10, the range at 5 with length 0 gives 6, and the range at 10
    // gives 10.
    const std::uint64_t target = std::min(std::max(glyphRange.max(), glyphRange.location + 1), numberOfGlyphs());
    layoutUntil([&] { return d->firstUnlaid(numberOfGlyphs()) >= target; });
}

// Lays out as far as needed. The answer is still kNone for an index past the text and for a glyph
// the containers had no room for.
std::size_t LayoutManager::laidOutLineOfGlyph(std::uint64_t glyphIndex)
{
    if (glyphIndex >= numberOfGlyphs())
        return kNone;
    ensureLayoutForGlyphRange(Range(glyphIndex, 1));
    return d->lineForGlyph(glyphIndex);
}

void LayoutManager::ensureLayoutForCharacterRange(Range charRange)
{
    ensureLayoutForGlyphRange(charRange);
}

void LayoutManager::ensureLayoutForBoundingRect(Rect bounds, TextContainer* container)
{
    const std::size_t index = containerIndex(container);
    if (index == kNone)
        return;
    // The position must lie beyond the bounds, not on their edge, before the container counts as
    // laid out far enough.
    layoutUntil([&] { return d->container > index || (d->container == index && d->y > bounds.maxY()); });
}

std::uint64_t LayoutManager::firstUnlaidCharacterIndex()
{
    // Reports progress without laying anything out.
    return d->firstUnlaid(numberOfGlyphs());
}

void LayoutManager::ensureLayoutOfAllText()
{
    // The condition never holds, so the pass runs until the text or the containers end.
    layoutUntil([] { return false; });
}

// ---- Glyphs and characters

std::uint64_t LayoutManager::numberOfGlyphs() const
{
    // Every UTF-16 unit counts as one glyph, whatever the font makes of it. This is why character
    // and glyph indexes can be used for each other throughout.
    return m_textStorage ? m_textStorage->length() : 0;
}

namespace {

// Spreads the glyphs Qt made over one slot per character and stores the result in the line. A
// ligature for two characters puts its glyph in the first slot and NSNullGlyph in the second; a
// cluster of two characters and two glyphs fills both.
const LineSlots& slotsOf(Line& line, ParagraphLayout& paragraph)
{
    if (line.glyphSlots)
        return *line.glyphSlots;
    auto glyphSlots = std::make_shared<LineSlots>();
    const std::size_t count = std::size_t(line.glyphs.length);
    glyphSlots->glyphs.assign(count, NSNullGlyph);
    glyphSlots->positions.assign(count, line.origin);
    glyphSlots->clusterStarts.assign(count, true);
    glyphSlots->fonts.assign(count, QRawFont());
    // Also makes the kerning shifts that the positions below read.
    const QTextLine qtLine = qtLineOf(line, paragraph);
    const QString& text = paragraph.text();
    quint32 previousGlyph = 0;
    // A position no glyph can have, so that the first character starts a cluster.
    QPointF previousPosition(-1e300, 0);
    std::size_t inCluster = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const int at = int(line.glyphs.location - paragraph.range().location) + int(i);
        if (at >= paragraph.textLength() || isLineSeparator(text[at])) {
            glyphSlots->glyphs[i] = NSControlGlyph;
            // Separators have no glyph to place, so they take the position of the cursor before
            // them, on the baseline.
            const double x = qtLine.cursorToX(std::min(at, paragraph.textLength()));
            glyphSlots->positions[i] = Point(line.origin.x + x + (line.kerning ? line.kerning->shiftForCursor(x) : 0),
                                        line.origin.y + qtLine.ascent());
            continue;
        }
        std::vector<std::pair<quint32, QPointF>> glyphs;
        QRawFont font;
        for (const QGlyphRun& run : qtLine.glyphRuns(at, 1)) {
            const QList<quint32> indexes = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype k = 0; k < indexes.size() && k < positions.size(); ++k)
                glyphs.emplace_back(indexes[k], positions[k]);
            if (!font.isValid())
                font = run.rawFont();
        }
        if (glyphs.empty()) {
            // A character without glyphs shares the place of the one before it. The second half of
            // a surrogate pair does not start a cluster, so ranges do not split the pair.
            glyphSlots->positions[i] = i > 0 ? glyphSlots->positions[i - 1] : line.origin;
            glyphSlots->clusterStarts[i] = i == 0 || !text[at].isLowSurrogate();
            continue;
        }
        // The same first glyph at the same place: a further character of the cluster.
        const bool sameCluster = glyphs.front().first == previousGlyph && glyphs.front().second == previousPosition;
        // Counts which character of the cluster this is; the count picks the glyph of the same
        // number.
        inCluster = sameCluster ? inCluster + 1 : 0;
        previousGlyph = glyphs.front().first;
        previousPosition = glyphs.front().second;
        glyphSlots->clusterStarts[i] = !sameCluster;
        glyphSlots->fonts[i] = font;
        // Characters beyond the cluster's last glyph take that glyph's position but keep the null
        // glyph.
        const auto& [glyph, position] = glyphs[std::min(inCluster, glyphs.size() - 1)];
        if (inCluster < glyphs.size())
            glyphSlots->glyphs[i] = glyph;
        const double shift = line.kerning ? line.kerning->shiftForGlyph(position.x()) : 0;
        glyphSlots->positions[i] = Point(line.origin.x + position.x() + shift, line.origin.y + position.y());
    }
    line.glyphSlots = std::move(glyphSlots);
    return *line.glyphSlots;
}

}  // namespace

std::uint32_t LayoutManager::glyphAtIndex(std::uint64_t glyphIndex, bool* isValidIndex)
{
    const bool valid = glyphIndex < numberOfGlyphs();
    if (isValidIndex)
        *isValidIndex = valid;
    if (!valid)
        return NSNullGlyph;
    std::vector<std::uint32_t> glyphs;
    // Goes through the range query, so text up to this glyph is laid out first.
    getGlyphsInRange(Range(glyphIndex, 1), &glyphs, nullptr, nullptr);
    return glyphs.empty() ? NSNullGlyph : glyphs.front();
}

// Each output is optional. The range is clipped to the text, and the vectors are sized to the
// clipped length.
std::uint64_t LayoutManager::getGlyphsInRange(Range glyphRange, std::vector<std::uint32_t>* glyphs,
                                              std::vector<std::uint64_t>* characterIndexes,
                                              std::vector<std::uint8_t>* bidiLevels)
{
    const std::uint64_t length = numberOfGlyphs();
    const std::uint64_t start = std::min(glyphRange.location, length);
    const std::uint64_t end = std::min(glyphRange.max(), length);
    const std::size_t count = std::size_t(end - start);
    // Glyphs that found no container keep this value, while the count answered still includes
    // them.
    if (glyphs)
        glyphs->assign(count, NSNullGlyph);
    if (characterIndexes) {
        characterIndexes->resize(count);
        for (std::size_t i = 0; i < count; ++i)
            (*characterIndexes)[i] = start + i;
    }
    if (bidiLevels)
        bidiLevels->assign(count, 0);
    if (count == 0)
        return 0;
    ensureLayoutForGlyphRange(Range(start, end - start));
    State& s = *d;
    s.forEachLine(Range(start, end - start), [&](Line& line, ParagraphLayout& paragraph) {
        const std::uint64_t from = std::max(start, line.glyphs.location);
        const std::uint64_t to = std::min(end, line.glyphs.max());
        if (glyphs) {
            const LineSlots& glyphSlots = slotsOf(line, paragraph);
            for (std::uint64_t g = from; g < to; ++g)
                (*glyphs)[std::size_t(g - start)] = glyphSlots.glyphs[std::size_t(g - line.glyphs.location)];
        }
        if (bidiLevels) {
            // Levels are asked for the line's text only; a separator, which lies past it, takes
            // the paragraph's own level.
            const auto [lineStart, textEnd] = lineTextOf(line, paragraph);
            const std::vector<std::uint8_t> levels = paragraph.bidiLevels(lineStart, textEnd - lineStart);
            const std::uint8_t paragraphLevel = paragraph.isRightToLeft() ? 1 : 0;
            for (std::uint64_t g = from; g < to; ++g) {
                const std::size_t i = std::size_t(g - line.glyphs.location);
                (*bidiLevels)[std::size_t(g - start)] = i < levels.size() ? levels[i] : paragraphLevel;
            }
        }
    });
    return count;
}

QRawFont LayoutManager::rawFontForGlyphAtIndex(std::uint64_t glyphIndex)
{
    const std::size_t index = laidOutLineOfGlyph(glyphIndex);
    if (index == kNone)
        return QRawFont();
    Line& line = d->lines[index];
    // An invalid font for separators and for characters without glyphs, which have none in their
    // slot.
    return slotsOf(line, *d->paragraphs[line.paragraph]).fonts[std::size_t(glyphIndex - line.glyphs.location)];
}

std::uint64_t LayoutManager::characterIndexForGlyphAtIndex(std::uint64_t glyphIndex) const
{
    // The index just past the last character stands for the end of the text and passes through
    // unchanged.
    return std::min(glyphIndex, numberOfGlyphs());
}

std::uint64_t LayoutManager::glyphIndexForCharacterAtIndex(std::uint64_t charIndex) const
{
    return std::min(charIndex, numberOfGlyphs());
}

Range LayoutManager::glyphRangeForCharacterRange(Range charRange, Range* actualCharRange)
{
    const std::uint64_t length = numberOfGlyphs();
    std::uint64_t start = std::min(charRange.location, length);
    std::uint64_t end = std::min(charRange.max(), length);
    // Whole clusters: the start moves back to its cluster's first character, the end on
    // past the characters of its cluster.
    auto isClusterStart = [&](std::uint64_t g) {
        if (g == 0 || g >= length)
            return true;
        const std::size_t index = laidOutLineOfGlyph(g);
        // Text without a line has no clusters to consult, so only surrogate pairs are kept
        // together.
        if (index == kNone)
            return !m_textStorage->string()[qsizetype(g)].isLowSurrogate();
        Line& line = d->lines[index];
        return bool(slotsOf(line, *d->paragraphs[line.paragraph]).clusterStarts[std::size_t(g - line.glyphs.location)]);
    };
    while (start > 0 && !isClusterStart(start))
        --start;
    // An empty range at a cluster's start stays empty, while one inside a cluster widens to all of
    // it, because the start has moved back by now. In a two-character ligature at 0, both the
    // range at 1 with length 1 and the one with length 0 give 0 to 2.
    if (end > start || charRange.length > 0)
        while (end < length && !isClusterStart(end))
            ++end;
    const Range result(start, end - start);
    if (actualCharRange)
        *actualCharRange = result;
    return result;
}

Range LayoutManager::characterRangeForGlyphRange(Range glyphRange, Range* actualGlyphRange)
{
    // Glyph and character indexes are the same; the range widens to whole clusters.
    return glyphRangeForCharacterRange(glyphRange, actualGlyphRange);
}

// ---- Line fragments

Range LayoutManager::glyphRangeForTextContainer(TextContainer* container)
{
    const std::size_t index = containerIndex(container);
    if (index == kNone)
        return Range(0, 0);
    ensureLayoutForTextContainer(container);
    const auto [first, last] = d->linesOfContainer(index);
    // A container without lines answers an empty range at the place in the text where its lines
    // would have been.
    if (first == last) {
        const std::uint64_t at = first < d->lines.size() ? d->lines[first].glyphs.location : d->firstUnlaid(numberOfGlyphs());
        return Range(at, 0);
    }
    const std::uint64_t start = d->lines[first].glyphs.location;
    return Range(start, d->lines[last - 1].glyphs.max() - start);
}

TextContainer* LayoutManager::textContainerForGlyphAtIndex(std::uint64_t glyphIndex, Range* effectiveGlyphRange)
{
    if (effectiveGlyphRange)
        *effectiveGlyphRange = Range(0, 0);
    const std::size_t index = laidOutLineOfGlyph(glyphIndex);
    if (index == kNone)
        return nullptr;
    const std::size_t container = d->lines[index].container;
    if (effectiveGlyphRange) {
        // Covers the lines placed in the container so far. Layout may have stopped before the
        // container was full, so the range can grow later.
        const auto [first, last] = d->linesOfContainer(container);
        const std::uint64_t start = d->lines[first].glyphs.location;
        *effectiveGlyphRange = Range(start, d->lines[last - 1].glyphs.max() - start);
    }
    return container < m_containers.size() ? m_containers[container].get() : nullptr;
}

namespace {

// A rect of the line of a laid-out glyph, and the line's glyphs; zero for others.
Rect lineRect(const std::vector<Line>& lines, std::size_t index, Rect Line::*rect, Range* effectiveGlyphRange)
{
    // The member pointer selects which rect to read, so the fragment and used rect queries share
    // this code. The range is set to empty when the glyph has no line.
    if (effectiveGlyphRange)
        *effectiveGlyphRange = index == kNone ? Range(0, 0) : lines[index].glyphs;
    return index == kNone ? RectZero : lines[index].*rect;
}

}  // namespace

Rect LayoutManager::lineFragmentRectForGlyphAtIndex(std::uint64_t glyphIndex, Range* effectiveGlyphRange)
{
    // The lines are passed by reference, so layout run while the index argument is evaluated is
    // seen by lineRect.
    return lineRect(d->lines, laidOutLineOfGlyph(glyphIndex), &Line::fragment, effectiveGlyphRange);
}

Rect LayoutManager::lineFragmentUsedRectForGlyphAtIndex(std::uint64_t glyphIndex, Range* effectiveGlyphRange)
{
    return lineRect(d->lines, laidOutLineOfGlyph(glyphIndex), &Line::used, effectiveGlyphRange);
}

Point LayoutManager::locationForGlyphAtIndex(std::uint64_t glyphIndex)
{
    const std::size_t index = laidOutLineOfGlyph(glyphIndex);
    if (index == kNone)
        return Point();
    Line& line = d->lines[index];
    const LineSlots& glyphSlots = slotsOf(line, *d->paragraphs[line.paragraph]);
    const Point p = glyphSlots.positions[std::size_t(glyphIndex - line.glyphs.location)];
    // Slots are in container coordinates; callers get the location relative to the line's
    // fragment.
    return Point(p.x - line.fragment.origin.x, p.y - line.fragment.origin.y);
}

Rect LayoutManager::usedRectForTextContainer(TextContainer* container)
{
    const std::size_t index = containerIndex(container);
    if (index == kNone)
        return RectZero;
    ensureLayoutForTextContainer(container);
    const auto [first, last] = d->linesOfContainer(index);
    bool any = false;
    Rect used = RectZero;
    for (std::size_t i = first; i < last; ++i)
        used = uniteKeepingEmpty(used, d->lines[i].used, any);
    // The extra line counts too, so a text ending in a separator is one line taller.
    if (d->extraContainer == index)
        used = uniteKeepingEmpty(used, d->extraUsed, any);
    return used;
}

Rect LayoutManager::extraLineFragmentRect()
{
    // Whether there is an extra line is known only once the end of the text is reached.
    ensureLayoutOfAllText();
    return d->extraRect;
}

Rect LayoutManager::extraLineFragmentUsedRect()
{
    ensureLayoutOfAllText();
    return d->extraUsed;
}

TextContainer* LayoutManager::extraLineFragmentTextContainer()
{
    ensureLayoutOfAllText();
    // kNone fails this comparison and gives null.
    return d->extraContainer < m_containers.size() ? m_containers[d->extraContainer].get() : nullptr;
}

// ---- Geometry of glyphs and characters

namespace {

// The container x extents of the glyphs of paragraph characters [from, to) of a line,
// left to right; runs that touch (one direction and font each) make one extent.
std::vector<std::pair<double, double>> glyphExtents(Line& line, ParagraphLayout& paragraph, int from, int to)
{
    std::vector<std::pair<double, double>> extents;
    // Separators have no extent. A range holding nothing else gives an empty answer, and callers
    // use the cursor's place instead.
    to = std::min(to, paragraph.textLength());
    if (from >= to)
        return extents;
    const QTextLine qtLine = qtLineOf(line, paragraph);
    for (const QGlyphRun& run : qtLine.glyphRuns(from, to - from)) {
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        const QList<QPointF> advances = run.rawFont().advancesForGlyphIndexes(glyphs);
        // The bounds start inverted, so a run without glyphs leaves x0 above x1 and is passed over
        // below.
        double x0 = std::numeric_limits<double>::max(), x1 = -std::numeric_limits<double>::max();
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
            const double shift = line.kerning ? line.kerning->shiftForGlyph(positions[i].x()) : 0;
            const double x = line.origin.x + positions[i].x() + shift;
            const double advance = i < advances.size() ? advances[i].x() : 0;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x + advance);
        }
        if (x0 <= x1)
            extents.emplace_back(x0, x1);
    }
    std::sort(extents.begin(), extents.end());
    std::vector<std::pair<double, double>> merged;
    for (const auto& extent : extents) {
        // Extents of 0 to 10, 10 to 18 and 30 to 40 become 0 to 18 and 30 to 40. A range that is
        // continuous in the text can still be in several pieces on a line of mixed direction.
        if (!merged.empty() && extent.first <= merged.back().second + kEpsilon)
            merged.back().second = std::max(merged.back().second, extent.second);
        else
            merged.push_back(extent);
    }
    return merged;
}

// The position counts from the paragraph's start. The kerning shift is looked up by Qt's own x,
// before the line's origin is added.
double cursorX(Line& line, ParagraphLayout& paragraph, int position)
{
    const QTextLine qtLine = qtLineOf(line, paragraph);
    const double x = qtLine.cursorToX(position);
    return line.origin.x + x + (line.kerning ? line.kerning->shiftForCursor(x) : 0);
}

}  // namespace

// Unites the extents of the range on each line of this container. The height is that of the whole
// fragment, not of the glyphs, and parts of the range in other containers are left out.
Rect LayoutManager::boundingRectForGlyphRange(Range glyphRange, TextContainer* container)
{
    const std::size_t index = containerIndex(container);
    if (index == kNone || glyphRange.length == 0)
        return RectZero;
    ensureLayoutForGlyphRange(glyphRange);
    const auto [first, last] = d->linesOfContainerInGlyphRange(index, glyphRange);
    bool any = false;
    Rect bounds = RectZero;
    for (std::size_t i = first; i < last; ++i) {
        Line& line = d->lines[i];
        const Range part = line.glyphs.intersection(glyphRange);
        if (part.length == 0)
            continue;
        ParagraphLayout& paragraph = *d->paragraphs[line.paragraph];
        const int from = int(part.location - paragraph.range().location);
        const int to = int(part.max() - paragraph.range().location);
        auto extents = glyphExtents(line, paragraph, from, to);
        if (extents.empty()) {
            // The range holds just a separator here, which gives a rect of zero width at its
            // place.
            const double x = cursorX(line, paragraph, std::min(from, paragraph.textLength()));
            extents.emplace_back(x, x);
        }
        for (const auto& [x0, x1] : extents)
            bounds = uniteKeepingEmpty(bounds, Rect(x0, line.fragment.minY(), x1 - x0, line.fragment.size.height), any);
    }
    return bounds;
}

Range LayoutManager::glyphRangeForBoundingRect(Rect bounds, TextContainer* container)
{
    const std::size_t index = containerIndex(container);
    if (index == kNone)
        return Range(0, 0);
    ensureLayoutForBoundingRect(bounds, container);
    const auto [first, last] = d->linesOfContainerInHeights(index, bounds.minY(), bounds.maxY());
    // The largest value marks that nothing has been found yet.
    std::uint64_t start = std::numeric_limits<std::uint64_t>::max(), end = 0;
    for (std::size_t i = first; i < last; ++i) {
        Line& line = d->lines[i];
        if (line.fragment.maxY() <= bounds.minY() || line.fragment.minY() >= bounds.maxY())
            continue;
        // A rect across the whole line takes the whole line.
        if (bounds.minX() <= line.used.minX() && bounds.maxX() >= line.used.maxX()) {
            start = std::min(start, line.glyphs.location);
            end = std::max(end, line.glyphs.max());
            continue;
        }
        ParagraphLayout& paragraph = *d->paragraphs[line.paragraph];
        const auto [lineStart, textEnd] = lineTextOf(line, paragraph);
        // Each character is tested by its extents, and one that only touches the bounds counts.
        // The answer is a single range from the first hit to the last, so on lines of mixed
        // direction it can include characters outside the bounds.
        for (int c = lineStart; c < textEnd; ++c) {
            for (const auto& [x0, x1] : glyphExtents(line, paragraph, c, c + 1)) {
                if (x1 >= bounds.minX() && x0 <= bounds.maxX()) {
                    start = std::min(start, paragraph.range().location + std::uint64_t(c));
                    end = std::max(end, paragraph.range().location + std::uint64_t(c) + 1);
                }
            }
        }
        // A line's separator lies at its end.
        if (line.glyphs.max() > paragraph.range().location + std::uint64_t(textEnd) && end > start &&
            end == paragraph.range().location + std::uint64_t(textEnd))
            end = line.glyphs.max();
        // A line without text has no extents to test, so its height alone decides, as long as no
        // earlier line has set the range.
        if (textEnd == lineStart && start == std::numeric_limits<std::uint64_t>::max()) {
            start = line.glyphs.location;
            end = line.glyphs.max();
        }
    }
    if (start == std::numeric_limits<std::uint64_t>::max())
        return Range(0, 0);
    return Range(start, end - start);
}

std::uint64_t LayoutManager::glyphIndexForPoint(Point point, TextContainer* container, double* fraction)
{
    return characterIndexForPoint(point, container, fraction);
}

namespace {

// The line of a container nearest to a height: the first whose fragment reaches below
// it, else the last.
std::size_t lineNearY(const std::vector<Line>& lines, std::size_t first, std::size_t last, double y)
{
    // The lines lie top to bottom: halve.
    const auto begin = lines.begin();
    const auto it = std::partition_point(begin + std::ptrdiff_t(first), begin + std::ptrdiff_t(last),
                                         [y](const Line& line) { return line.fragment.maxY() <= y; });
    // Needs at least one line in the container, since a point below them all gives last - 1;
    // lineNearPoint checks this.
    return it == begin + std::ptrdiff_t(last) ? last - 1 : std::size_t(it - begin);
}

// A container x turned into the Qt line's x.
double qtX(Line& line, double x)
{
    double local = x - line.origin.x;
    if (line.kerning)
        local -= line.kerning->shiftForCursor(local);
    return local;
}

}  // namespace

std::size_t LayoutManager::lineNearPoint(Point point, TextContainer* container)
{
    const std::size_t index = containerIndex(container);
    if (index == kNone)
        return kNone;
    // The whole container is laid out, because the line nearest to the point may be its last one.
    ensureLayoutForTextContainer(container);
    const auto [first, last] = d->linesOfContainer(index);
    return first == last ? kNone : lineNearY(d->lines, first, last, point.y);
}

std::uint64_t LayoutManager::characterIndexForPoint(Point point, TextContainer* container,
                                                    double* fractionOfDistanceBetweenInsertionPoints)
{
    if (fractionOfDistanceBetweenInsertionPoints)
        *fractionOfDistanceBetweenInsertionPoints = 0;
    const std::size_t near = lineNearPoint(point, container);
    if (near == kNone)
        return numberOfGlyphs();
    Line& line = d->lines[near];
    ParagraphLayout& paragraph = *d->paragraphs[line.paragraph];
    const QTextLine qtLine = qtLineOf(line, paragraph);
    const auto [lineStart, textEnd] = lineTextOf(line, paragraph);
    // An empty line offers just its separator.
    if (textEnd <= lineStart)
        return line.glyphs.location;
    int c = qtLine.xToCursor(qtX(line, point.x), QTextLine::CursorOnCharacter);
    // Holds the answer to this line's own characters, so a point beyond its end does not give the
    // first character of the next line.
    c = std::clamp(c, lineStart, textEnd - 1);
    if (fractionOfDistanceBetweenInsertionPoints) {
        const double leading = cursorX(line, paragraph, c);
        const double trailing = cursorX(line, paragraph, c + 1);
        // The difference is signed, which makes this work for right-to-left characters too: with
        // leading edge 40 and trailing edge 30, a point at 37 gives -3 / -10, or 0.3. A character
        // without width keeps the fraction 0.
        if (std::abs(trailing - leading) > kEpsilon)
            *fractionOfDistanceBetweenInsertionPoints = std::clamp((point.x - leading) / (trailing - leading), 0.0, 1.0);
    }
    return paragraph.range().location + std::uint64_t(c);
}

std::uint64_t LayoutManager::characterIndexForInsertionAtPoint(Point point, TextContainer* container)
{
    const std::size_t near = lineNearPoint(point, container);
    // An unknown container gives the end of the text; a known one without lines gives the place
    // where the layout ended.
    if (near == kNone)
        return containerIndex(container) == kNone ? numberOfGlyphs() : d->firstUnlaid(numberOfGlyphs());
    // Below the last line, beside an extra line fragment: the end of the text.
    if (d->extraContainer == containerIndex(container) && point.y >= d->extraRect.minY())
        return numberOfGlyphs();
    Line& line = d->lines[near];
    ParagraphLayout& paragraph = *d->paragraphs[line.paragraph];
    const QTextLine qtLine = qtLineOf(line, paragraph);
    const auto [lineStart, textEnd] = lineTextOf(line, paragraph);
    int c = qtLine.xToCursor(qtX(line, point.x), QTextLine::CursorBetweenCharacters);
    // A wrapped line's end is the next line's start: stay before its last character.
    const bool wrapped = line.glyphs.max() == paragraph.range().location + std::uint64_t(textEnd) &&
                         textEnd < paragraph.textLength();
    // In a wrapped line "one " at 0 to 4, a point far to the right gives 3 rather than 4, since 4
    // would show the insertion point on the next line. A line that ends in a separator or ends the
    // text may answer its very end.
    c = std::clamp(c, lineStart, wrapped && textEnd > lineStart ? textEnd - 1 : textEnd);
    return paragraph.range().location + std::uint64_t(c);
}

std::vector<Rect> LayoutManager::rectArrayForCharacterRange(Range charRange, TextContainer* container)
{
    std::vector<Rect> rects;
    const std::size_t index = containerIndex(container);
    if (index == kNone)
        return rects;
    ensureLayoutForGlyphRange(charRange);
    State& s = *d;
    const std::uint64_t length = numberOfGlyphs();
    // An empty range asks for an insertion point and gets one rect of zero width, as tall as the
    // line.
    if (charRange.length == 0) {
        const std::uint64_t at = std::min(charRange.location, length);
        if (at == length && s.extraContainer == index) {
            // Half the used width is one padding, which puts the insertion point where text on the
            // extra line would begin.
            rects.push_back(Rect(s.extraUsed.minX() + (s.extraUsed.size.width / 2), s.extraRect.minY(), 0,
                                 s.extraRect.size.height));
            return rects;
        }
        // No line holds the index just past the text, so it falls to the last line.
        std::size_t i = s.lineForGlyph(at);
        if (i == kNone && !s.lines.empty() && at == length)
            i = s.lines.size() - 1;
        // The insertion point lies in another container or in text without a line, so this
        // container has no rect for it.
        if (i == kNone || s.lines[i].container != index)
            return rects;
        Line& line = s.lines[i];
        ParagraphLayout& paragraph = *s.paragraphs[line.paragraph];
        const int position = std::min(int(at - paragraph.range().location), paragraph.textLength());
        rects.push_back(Rect(cursorX(line, paragraph, position), line.fragment.minY(), 0, line.fragment.size.height));
        return rects;
    }
    const auto [first, last] = s.linesOfContainerInGlyphRange(index, charRange);
    for (std::size_t i = first; i < last; ++i) {
        Line& line = s.lines[i];
        const Range part = line.glyphs.intersection(charRange);
        if (part.length == 0)
            continue;
        ParagraphLayout& paragraph = *s.paragraphs[line.paragraph];
        const int from = int(part.location - paragraph.range().location);
        const int to = int(part.max() - paragraph.range().location);
        auto extents = glyphExtents(line, paragraph, from, to);
        if (extents.empty()) {   // only the separator: its place at the line's end
            const double x = cursorX(line, paragraph, std::min(from, paragraph.textLength()));
            extents.emplace_back(x, x);
        }
        // One rect for each separate extent, so a selection on a line of mixed direction can have
        // gaps.
        for (const auto& [x0, x1] : extents)
            rects.push_back(Rect(x0, line.fragment.minY(), x1 - x0, line.fragment.size.height));
    }
    return rects;
}

// ---- Temporary attributes

namespace {

// With a length of 10, the range at 8 with length 5 becomes 8 to 10, and one at 12 becomes empty
// at 10.
Range clippedTo(Range range, std::uint64_t length)
{
    const std::uint64_t start = std::min(range.location, length);
    return Range(start, std::min(range.max(), length) - start);
}

}  // namespace

// The temporary attribute calls discard no layout; paintBackgroundForGlyphRange reads the
// attributes when it paints. Ranges are clipped to the text, and an empty one changes nothing.
void LayoutManager::setTemporaryAttributes(const ValueMap& attributes, Range charRange)
{
    const Range range = clippedTo(charRange, d->temporary.length());
    if (range.length > 0)
        d->temporary.setAttributes(attributes, range);
}

void LayoutManager::addTemporaryAttributes(const ValueMap& attributes, Range charRange)
{
    const Range range = clippedTo(charRange, d->temporary.length());
    if (range.length > 0 && !attributes.isEmpty())
        d->temporary.addAttributes(attributes, range);
}

void LayoutManager::addTemporaryAttribute(const QString& name, const Value& value, Range charRange)
{
    const Range range = clippedTo(charRange, d->temporary.length());
    // A nil value is ignored and does not remove the attribute.
    if (range.length > 0 && !value.isNil())
        d->temporary.addAttribute(name, value, range);
}

void LayoutManager::removeTemporaryAttribute(const QString& name, Range charRange)
{
    const Range range = clippedTo(charRange, d->temporary.length());
    if (range.length > 0)
        d->temporary.removeAttribute(name, range);
}

ValueMap LayoutManager::temporaryAttributesAtCharacterIndex(std::uint64_t charIndex, Range* effectiveCharRange) const
{
    // Past the end there are no attributes, and the range answered is empty at the index asked
    // for.
    if (charIndex >= d->temporary.length()) {
        if (effectiveCharRange)
            *effectiveCharRange = Range(charIndex, 0);
        return ValueMap();
    }
    return d->temporary.attributesAtIndex(charIndex, effectiveCharRange);
}

// ---- Drawing

namespace {

std::int64_t underlineStyleOf(const ValueMap& attributes, const QString& name)
{
    // Keeps the low four bits, which fillDecoration compares with whole style values; further
    // flags above them would make the comparison fail.
    return attributes.value(name).toInt64() & 0x0F;
}

// An underline or strikethrough of `style` from x0 to x1 with its middle at y.
template <class Painter>
void fillDecoration(Painter& painter, double x0, double x1, double y, double thickness, std::int64_t style)
{
    // Clipping to the line's text can leave nothing to draw, for instance under trailing spaces.
    if (x1 <= x0 || thickness <= 0)
        return;
    if (style == NSUnderlineStyleThick)
        thickness *= 2;
    // Two bars with a gap as wide as a bar between them: at y = 10 and thickness 1 they cover 8.5
    // to 9.5 and 10.5 to 11.5.
    if (style == NSUnderlineStyleDouble) {
        painter.fillRect(Rect(x0, y - thickness * 1.5, x1 - x0, thickness));
        painter.fillRect(Rect(x0, y + thickness * 0.5, x1 - x0, thickness));
        return;
    }
    // Styles other than the double one end here as a single bar, centred on y.
    painter.fillRect(Rect(x0, y - thickness / 2, x1 - x0, thickness));
}

// Paints into a drawing context (glyph runs through its glyph drawer).
struct ContextPainter {
    // Held by reference, so the painter must not outlive the drawing call that made it.
    GraphicsContext& context;
    void setFillColor(const RGBAColor& color) { context.setFillColor(color); }
    void fillRect(const Rect& rect) { context.fillRect(rect); }
    void drawGlyphRun(const GlyphRun& run) { context.drawGlyphRun(run); }
};

// Collects the fills as paths.
struct FillCollector {
    // Offers the same three calls as ContextPainter, so the paint templates serve both drawing and
    // collecting, and the two give the same geometry.
    std::vector<LayoutManager::GlyphFill> fills;
    RGBAColor color = RGBAColor::black();
    void setFillColor(const RGBAColor& c) { color = c; }
    void fillRect(const Rect& rect) { fills.push_back({color, Path::rect(rect), {}}); }
    void drawGlyphRun(const GlyphRun& run)
    {
        // A run without outlines, such as one of spaces, adds no fill.
        Path path = GlyphOutlineCache::pathForGlyphRun(run);
        if (!path.isEmpty())
            fills.push_back({color, std::move(path), run});
    }
};

}  // namespace

// Null when there is nothing to draw or nowhere to draw it; layout is done only when drawing will
// follow.
GraphicsContext* LayoutManager::contextForDrawing(Range glyphRange)
{
    GraphicsContext* context = GraphicsContext::current();
    if (!context || !m_textStorage || glyphRange.length == 0)
        return nullptr;
    ensureLayoutForGlyphRange(glyphRange);
    return context;
}

void LayoutManager::drawBackgroundForGlyphRange(Range glyphRange, Point origin)
{
    GraphicsContext* context = contextForDrawing(glyphRange);
    if (!context)
        return;
    // Saved and restored around the painting, so the fill colours set there do not stay in the
    // caller's context.
    context->saveGState();
    ContextPainter painter{*context};
    paintBackgroundForGlyphRange(glyphRange, origin, painter);
    context->restoreGState();
}

void LayoutManager::drawGlyphsForGlyphRange(Range glyphRange, Point origin)
{
    GraphicsContext* context = contextForDrawing(glyphRange);
    if (!context)
        return;
    context->saveGState();
    ContextPainter painter{*context};
    paintGlyphsForGlyphRange(glyphRange, origin, painter);
    context->restoreGState();
}

std::vector<LayoutManager::GlyphFill> LayoutManager::glyphFillsForGlyphRange(Range glyphRange, Point origin)
{
    if (!m_textStorage || glyphRange.length == 0)
        return {};
    ensureLayoutForGlyphRange(glyphRange);
    FillCollector collector;
    paintBackgroundForGlyphRange(glyphRange, origin, collector);
    // The glyph pass starts from black and not from the last background colour.
    collector.color = RGBAColor::black();
    paintGlyphsForGlyphRange(glyphRange, origin, collector);
    // A member of a local object is not moved on return by itself, so without std::move the vector
    // would be copied.
    return std::move(collector.fills);
}

// Walks each line in stretches over which neither the text's own background nor the temporary one
// changes. If the text has one colour from 0 to 10 and a temporary one covers 4 to 6, the
// stretches are 0 to 4, 4 to 6 and 6 to 10, and the temporary colour is used in the middle one.
template <class Painter>
void LayoutManager::paintBackgroundForGlyphRange(Range glyphRange, Point origin, Painter& painter)
{
    State& s = *d;
    const AttributedString& text = *m_textStorage;
    s.forEachLine(glyphRange, [&](Line& line, ParagraphLayout& paragraph) {
        const Range part = line.glyphs.intersection(glyphRange);
        for (std::uint64_t c = part.location; c < part.max();) {
            Range textRun, temporaryRun;
            const Value own = text.attribute(NSBackgroundColorAttributeName, c, &textRun, part);
            const Value temporary = c < s.temporary.length()
                                        ? s.temporary.attribute(NSBackgroundColorAttributeName, c, &temporaryRun, part)
                                        : Value();
            std::uint64_t end = textRun.max();
            if (c < s.temporary.length())
                end = std::min(end, temporaryRun.max());
            // Moves on by at least one character, whatever ranges were answered, so the loop ends.
            end = std::max(end, c + 1);
            const Value& color = temporary.isNilOrNull() ? own : temporary;
            if (!color.isNilOrNull()) {
                painter.setFillColor(textColorFromValue(color, RGBAColor::clear()));
                const int from = int(c - paragraph.range().location), to = int(end - paragraph.range().location);
                // A stretch may have several extents on a line of mixed direction; each is filled
                // to the height of the used rect, not of the fragment.
                for (const auto& [x0, x1] : glyphExtents(line, paragraph, from, to))
                    painter.fillRect(Rect(origin.x + x0, origin.y + line.used.minY(), x1 - x0, line.used.size.height));
            }
            c = end;
        }
    });
}

// Paints line by line and, within a line, style run by style run: first the glyphs with their
// positions moved into place, then the underline and strikethrough over the extent those glyphs
// covered.
template <class Painter>
void LayoutManager::paintGlyphsForGlyphRange(Range glyphRange, Point origin, Painter& painter)
{
    State& s = *d;
    s.forEachLine(glyphRange, [&](Line& line, ParagraphLayout& paragraph) {
        // Makes the kerning shifts read below, so it has to come first.
        const QTextLine qtLine = qtLineOf(line, paragraph);
        const Range part = line.glyphs.intersection(glyphRange);
        const int from = int(part.location - paragraph.range().location);
        // Leaves the separator out, which has no glyph to paint.
        const int to = std::min(int(part.max() - paragraph.range().location), paragraph.textLength());
        // Decorations stop at the line's text: trailing white space is not underlined.
        const QRectF natural = qtLine.naturalTextRect();
        const double textLeft = line.origin.x + natural.left();
        const double textRight = textLeft + natural.width() + line.kernExtra;
        for (const ParagraphLayout::StyleRun& run : paragraph.styleRuns()) {
            const int runFrom = std::max(from, run.start), runTo = std::min(to, run.start + run.length);
            if (runFrom >= runTo)
                continue;
            const RGBAColor color = textColorFromValue(run.attributes.value(NSForegroundColorAttributeName),
                                                       RGBAColor::black());
            double x0 = std::numeric_limits<double>::max(), x1 = -std::numeric_limits<double>::max();
            QRawFont decorationFont;
            for (const QGlyphRun& qtRun : qtLine.glyphRuns(runFrom, runTo - runFrom)) {
                GlyphRun glyphRun;
                glyphRun.font = qtRun.rawFont();
                const QList<quint32> indexes = qtRun.glyphIndexes();
                const QList<QPointF> positions = qtRun.positions();
                const QList<QPointF> advances = glyphRun.font.advancesForGlyphIndexes(indexes);
                glyphRun.glyphs.reserve(std::size_t(indexes.size()));
                glyphRun.positions.reserve(std::size_t(indexes.size()));
                for (qsizetype k = 0; k < indexes.size() && k < positions.size(); ++k) {
                    const double shift = line.kerning ? line.kerning->shiftForGlyph(positions[k].x()) : 0;
                    // Adds up the drawing origin, the line's origin in the container, Qt's
                    // position in the line, and the kerning shift.
                    const Point p(origin.x + line.origin.x + positions[k].x() + shift,
                                  origin.y + line.origin.y + positions[k].y());
                    glyphRun.glyphs.push_back(indexes[k]);
                    glyphRun.positions.push_back(p);
                    // Taken back to container coordinates, to be compared with textLeft and
                    // textRight below.
                    x0 = std::min(x0, p.x - origin.x);
                    x1 = std::max(x1, p.x - origin.x + (k < advances.size() ? advances[k].x() : 0));
                }
                // The first font in the run sets the place and thickness of the decorations, so
                // they stay level where other glyphs come from a fallback font.
                if (!decorationFont.isValid())
                    decorationFont = glyphRun.font;
                painter.setFillColor(color);
                painter.drawGlyphRun(glyphRun);
            }
            const std::int64_t underline = underlineStyleOf(run.attributes, NSUnderlineStyleAttributeName);
            const std::int64_t strike = underlineStyleOf(run.attributes, NSStrikethroughStyleAttributeName);
            if ((underline || strike) && decorationFont.isValid()) {
                // If the text ends at 80 and the run's last space reaches to 85, the decoration
                // stops at 80.
                x0 = std::max(x0, textLeft);
                x1 = std::min(x1, textRight);
                const double baseline = origin.y + line.origin.y + qtLine.ascent();
                const double thickness = decorationFont.lineThickness();
                if (underline) {
                    // A decoration without a colour of its own takes the colour of the text.
                    painter.setFillColor(textColorFromValue(run.attributes.value(NSUnderlineColorAttributeName), color));
                    fillDecoration(painter, origin.x + x0, origin.x + x1,
                                   baseline + decorationFont.underlinePosition(), thickness, underline);
                }
                if (strike) {
                    // The strikethrough runs half an x-height above the baseline, through the
                    // middle of lower-case letters.
                    painter.setFillColor(textColorFromValue(run.attributes.value(NSStrikethroughColorAttributeName), color));
                    fillDecoration(painter, origin.x + x0, origin.x + x1, baseline - decorationFont.xHeight() / 2,
                                   thickness, strike);
                }
            }
        }
    });
}

}  // namespace platform
