// Line fragments cut out of an outline, the container size that follows the outline,
// and the margin kept around the text.

#include <tests/support/LogCapture.h>
#include <tests/support/PathTestSupport.h>

#include <Platform/Text/Font.h>
#include <Platform/Text/ParagraphStyle.h>
#include <Platform/Text/TextAttributes.h>
#include <Platform/Text/TextStorage.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVGraphicsKit/Text/NSTextContainer+ZVAdditions.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>
#include <ZVGraphicsKit/Text/ZVShapeTextContainer.h>
#include <ZVGraphicsKit/Text/ZVVerticalLayoutManager.h>

#include <gtest/gtest.h>

#include <QCryptographicHash>

#include <cfloat>
#include <cmath>

using namespace platform;

namespace {

std::shared_ptr<ZVShapeTextContainer> containerFor(const std::shared_ptr<ZVBezierPath>& shape, float margin = 0)
{
    auto container = std::make_shared<ZVShapeTextContainer>(Size(FLT_MAX, FLT_MAX));
    container->setShape(shape);
    container->setMargin(margin);
    return container;
}

Rect fragmentOf(ZVShapeTextContainer& container, Rect proposed)
{
    Rect remaining(1, 1, 1, 1);
    const Rect fragment = container.lineFragmentRectForProposedRect(proposed, 0, NSWritingDirectionLeftToRight, &remaining);
    EXPECT_EQ(remaining, RectZero);   // one fragment per line
    return fragment;
}

// A square ring: the outer square first, the hole as a second subpath.
std::shared_ptr<ZVBezierPath> squareWithHole()
{
    auto path = ZVBezierPath::bezierPathWithRect(Rect(0, 0, 100, 100));
    path->appendBezierPath(*ZVBezierPath::bezierPathWithRect(Rect(30, 30, 40, 40))->bezierPathByReversingPath());
    return path;
}

}  // namespace

TEST(ZVShapeTextContainer, FragmentsOfProposedLines)
{
    const auto square = ZVBezierPath::bezierPathWithRect(Rect(0, 0, 100, 100));
    const auto narrow = ZVBezierPath::bezierPathWithRect(Rect(20, 0, 9.5, 100));
    // A diamond: narrow at its top and bottom points, wide in the middle.
    auto diamond = ZVBezierPath::bezierPath();
    diamond->moveToPoint(Point(50, 0));
    diamond->lineToPoint(Point(100, 50));
    diamond->lineToPoint(Point(50, 100));
    diamond->lineToPoint(Point(0, 50));
    diamond->closePath();
    struct Case {
        const char* name;
        std::shared_ptr<ZVBezierPath> shape;
        float margin;
        Rect proposed;
        Rect expected;
    };
    const Case cases[] = {
        {"rectangle", square, 0, Rect(0, 10, 100, 12), Rect(0, 10, 100, 12)},
        {"too little height left (8 < 0.7 * 12)", square, 2, Rect(0, 90, 100, 12), RectZero},
        {"enough height left (10 >= 8.4)", square, 2, Rect(0, 88, 100, 12), Rect(0, 88, 100, 10)},
        {"moved below the margin", square, 5, Rect(0, 0, 100, 12), Rect(0, 5, 100, 12)},
        {"below the outline", square, 0, Rect(0, 100, 100, 12), RectZero},
        {"narrower than the proposal", square, 0, Rect(-50, 10, 300, 12), Rect(0, 10, 100, 12)},
        {"narrower than 10 points everywhere", narrow, 0, Rect(0, 0, 100, 12), RectZero},
        {"hole included", squareWithHole(), 0, Rect(0, 40, 100, 12), Rect(0, 40, 100, 12)},
        // The diamond's top is too narrow for a line: the search steps down 2 points
        // at a time until both edges of the line are wider than 10 points.
        {"stepping down in a diamond", diamond, 0, Rect(0, 0, 100, 12), Rect(44, 6, 12, 12)},
        {"the diamond's middle", diamond, 0, Rect(0, 44, 100, 12), Rect(6, 44, 88, 12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto container = containerFor(c.shape, c.margin);
        const Rect fragment = fragmentOf(*container, c.proposed);
        EXPECT_NEAR(fragment.origin.x, c.expected.origin.x, 1e-4);
        EXPECT_NEAR(fragment.origin.y, c.expected.origin.y, 1e-4);
        EXPECT_NEAR(fragment.size.width, c.expected.size.width, 1e-4);
        EXPECT_NEAR(fragment.size.height, c.expected.size.height, 1e-4);
    }
    // Every line a narrow outline is asked for is refused.
    auto thin = containerFor(narrow);
    for (double y = -20; y < 120; y += 7)
        EXPECT_EQ(fragmentOf(*thin, Rect(0, y, 100, 12)), RectZero) << "y " << y;
    // Answers follow a new outline (nothing of the old one is kept).
    auto changing = containerFor(square);
    EXPECT_EQ(fragmentOf(*changing, Rect(0, 0, 100, 12)), Rect(0, 0, 100, 12));
    changing->setShape(diamond);
    EXPECT_EQ(fragmentOf(*changing, Rect(0, 0, 100, 12)), Rect(44, 6, 12, 12));
    // The sweep form asks the same question.
    auto container = containerFor(square, 2);
    Rect remaining;
    EXPECT_EQ(container->lineFragmentRectForProposedRect(Rect(0, 88, 100, 12), NSLineSweepLeft, NSLineMovesDown, &remaining),
              Rect(0, 88, 100, 10));
}

TEST(ZVShapeTextContainer, NoUsableShapeRefusesEveryLine)
{
    tftest::LogCapture log;
    zvSetLoggingLevel(ZVLogLevelWarn);
    auto none = std::make_shared<ZVShapeTextContainer>(Size(100, 100));
    EXPECT_TRUE(none->isSimpleRectangularTextContainer());
    EXPECT_EQ(fragmentOf(*none, Rect(0, 0, 100, 12)), RectZero);
    EXPECT_FALSE(none->shapeContainsPoint(Point(5, 5)));

    auto empty = containerFor(ZVBezierPath::bezierPath());
    EXPECT_FALSE(empty->isSimpleRectangularTextContainer());
    EXPECT_EQ(fragmentOf(*empty, Rect(0, 0, 100, 12)), RectZero);
    EXPECT_FALSE(empty->shapeContainsPoint(Point(0, 0)));
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().front().contains(QStringLiteral("empty shape = "))) << log.lines().front().toStdString();

    // Unusable geometry never hangs the stepping search.
    auto huge = ZVBezierPath::bezierPathWithRect(Rect(0, 0, 5, 1e300));
    EXPECT_EQ(fragmentOf(*containerFor(huge), Rect(0, 0, 100, 12)), RectZero);
    EXPECT_EQ(fragmentOf(*containerFor(ZVBezierPath::bezierPathWithRect(Rect(0, 0, 100, 100))),
                         Rect(0, std::nan(""), 100, 12)),
              RectZero);
    auto square = containerFor(ZVBezierPath::bezierPathWithRect(Rect(0, 0, 100, 100)));
    EXPECT_TRUE(square->shapeContainsPoint(Point(50, 50)));
    EXPECT_FALSE(square->shapeContainsPoint(Point(150, 50)));
}

TEST(ZVShapeTextContainer, ContainerSizeFollowsTheOutlinesFarCorner)
{
    auto container = std::make_shared<ZVShapeTextContainer>(Size(10, 10));
    EXPECT_EQ(container->lineFragmentPadding(), 0);
    container->setShape(ZVBezierPath::bezierPathWithRect(Rect(20, 30, 100, 50)));   // far corner (120, 80)
    EXPECT_EQ(container->containerSize(), Size(120, 80));
    // A second outline with the same far corner leaves the size alone, even a size
    // changed meanwhile.
    container->setContainerSize(Size(500, 500));
    container->setShape(ZVBezierPath::bezierPathWithOvalInRect(Rect(60, 0, 60, 80)));
    EXPECT_EQ(container->containerSize(), Size(500, 500));
    container->setShape(ZVBezierPath::bezierPathWithRect(Rect(0, 0, 90, 40)));
    EXPECT_EQ(container->containerSize(), Size(90, 40));
    // Without a shape: the largest single-precision size.
    container->setShape(nullptr);
    EXPECT_EQ(container->containerSize(), Size(3.4028234663852886e38, 3.4028234663852886e38));
    EXPECT_TRUE(container->isSimpleRectangularTextContainer());
    // Sizes within 0.01 of the current one change nothing.
    container->setContainerSize(Size(100, 100));
    container->setContainerSize(Size(100.005, 99.995));
    EXPECT_EQ(container->containerSize(), Size(100, 100));
    container->setContainerSize(Size(100.02, 100));
    EXPECT_EQ(container->containerSize(), Size(100.02, 100));

    // The container keeps its own copy of the outline.
    auto shape = ZVBezierPath::bezierPathWithRect(Rect(0, 0, 100, 100));
    container->setShape(shape);
    EXPECT_NE(container->shape(), shape);
    shape->removeAllPoints();
    EXPECT_FALSE(container->shape()->isEmpty());
    EXPECT_EQ(container->shape()->flatness(), 2);

    // Centres: of the outline's bounds, and of the container.
    container->setShape(ZVBezierPath::bezierPathWithRect(Rect(20, 30, 100, 50)));
    EXPECT_EQ(container->containerCenter(), Point(70, 55));
    EXPECT_EQ(ZVAdditions::zvContainerCenter(*container), Point(60, 40));
    ZVAdditions::setZVContainerSize(*container, Size(30, 20));
    EXPECT_EQ(ZVAdditions::zvContainerSize(*container), Size(30, 20));
}

TEST(ZVShapeTextContainer, MarginKeepsTextInsideTheOutline)
{
    // Text in an ellipse with a margin: every fragment lies inside the outline with
    // the margin above and below, and its glyphs keep the margin from its ends.
    const float margin = 6;
    auto ellipse = ZVBezierPath::bezierPathWithOvalInRect(Rect(0, 0, 220, 150));
    auto container = containerFor(ellipse, margin);
    EXPECT_EQ(container->lineFragmentPadding(), margin);
    auto storage = std::make_shared<TextStorage>(
        QStringLiteral("Nobody expects the text to stay inside the balloon, but it does, line after line, "
                       "all the way down to the narrow bottom of the ellipse."),
        ValueMap{{NSFontAttributeName, Font::fontWithName(QStringLiteral("DejaVuSans"), 13).toValue()}});
    auto layoutManager = std::make_shared<ZVVerticalLayoutManager>();
    layoutManager->addTextContainer(container);
    storage->addLayoutManager(layoutManager);
    const Range glyphs = layoutManager->glyphRangeForTextContainer(container.get());
    ASSERT_GT(glyphs.length, 0u);
    int lines = 0;
    for (std::uint64_t g = glyphs.location; g < glyphs.max(); ++lines) {
        Range line;
        const Rect fragment = layoutManager->lineFragmentRectForGlyphAtIndex(g, &line);
        for (const Point corner : {Point(fragment.minX(), fragment.minY()), Point(fragment.maxX(), fragment.minY()),
                                   Point(fragment.minX(), fragment.maxY()), Point(fragment.maxX(), fragment.maxY())})
            // Inside within the hit test's flattening of the curves (0.1).
            EXPECT_TRUE(ellipse->containsPoint(Point(corner.x + (corner.x < 110 ? 0.2 : -0.2), corner.y)))
                << "line " << lines << " corner (" << corner.x << ", " << corner.y << ")";
        EXPECT_GE(fragment.minY(), margin - 1e-9);
        EXPECT_LE(fragment.maxY(), 150 - margin + 1e-9);
        const Rect used = layoutManager->lineFragmentUsedRectForGlyphAtIndex(g);
        EXPECT_GE(used.minX(), fragment.minX() - 1e-6);
        EXPECT_LE(used.maxX(), fragment.maxX() + 1e-6);
        EXPECT_GE(layoutManager->locationForGlyphAtIndex(line.location).x, margin - 1e-9);
        g = line.max();
    }
    EXPECT_GE(lines, 4);
}

namespace {

struct LaidText {
    QString string;
    std::vector<Range> lines;   // character ranges, top to bottom
    std::uint64_t laid = 0;     // characters in the container
};

// Lays `string` top-justified into `shape` with a 13-point font.
LaidText layOutInShape(const std::shared_ptr<ZVBezierPath>& shape, const QString& string)
{
    auto container = containerFor(shape);
    auto storage = std::make_shared<TextStorage>(
        string, ValueMap{{NSFontAttributeName, Font::fontWithName(QStringLiteral("DejaVuSans"), 13).toValue()}});
    auto layoutManager = std::make_shared<ZVVerticalLayoutManager>();
    layoutManager->setJustification(0);
    layoutManager->addTextContainer(container);
    storage->addLayoutManager(layoutManager);
    LaidText laid{string, {}, 0};
    const Range glyphs = layoutManager->glyphRangeForTextContainer(container.get());
    laid.laid = layoutManager->characterRangeForGlyphRange(glyphs).max();
    for (std::uint64_t g = glyphs.location; g < glyphs.max();) {
        Range line;
        layoutManager->lineFragmentRectForGlyphAtIndex(g, &line);
        if (line.length == 0)
            break;
        laid.lines.push_back(layoutManager->characterRangeForGlyphRange(line));
        g = line.max();
    }
    return laid;
}

// The lines that end between two letters of one word.
std::vector<QString> linesEndingInsideAWord(const LaidText& laid)
{
    std::vector<QString> cut;
    for (const Range& line : laid.lines) {
        const auto end = qsizetype(line.max());
        if (line.length > 0 && end < laid.string.size() && laid.string[end - 1].isLetter() && laid.string[end].isLetter())
            cut.push_back(laid.string.mid(qsizetype(line.location), qsizetype(line.length)));
    }
    return cut;
}

std::shared_ptr<ZVBezierPath> polygon(std::initializer_list<Point> points)
{
    auto path = ZVBezierPath::bezierPath();
    bool first = true;
    for (const Point& p : points) {
        first ? path->moveToPoint(p) : path->lineToPoint(p);
        first = false;
    }
    path->closePath();
    return path;
}

}  // namespace

TEST(ZVShapeTextContainer, WordsMoveDownRatherThanBreakAtANarrowTop)
{
    // The first fragments at the top of these outlines are narrower than "Meanwhile,":
    // they stay empty and the word starts on the first line wide enough for it.
    const QString text = QStringLiteral("Meanwhile, far below the rooftops, the detectives waited for the signal "
                                        "that never came.");
    struct Case {
        const char* name;
        std::shared_ptr<ZVBezierPath> shape;
    };
    const Case cases[] = {
        {"ellipse", ZVBezierPath::bezierPathWithOvalInRect(Rect(0, 0, 260, 180))},
        {"wide ellipse", ZVBezierPath::bezierPathWithOvalInRect(Rect(0, 0, 400, 120))},
        {"trapezoid with a narrow top", polygon({Point(110, 0), Point(130, 0), Point(240, 220), Point(0, 220)})},
        {"diamond", polygon({Point(150, 0), Point(300, 150), Point(150, 300), Point(0, 150)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LaidText laid = layOutInShape(c.shape, text);
        EXPECT_EQ(laid.laid, std::uint64_t(text.size()));   // it all fits
        ASSERT_GE(laid.lines.size(), 3u);
        EXPECT_TRUE(laid.string.mid(qsizetype(laid.lines.front().location)).startsWith(QStringLiteral("Meanwhile,")));
        for (const QString& line : linesEndingInsideAWord(laid))
            ADD_FAILURE() << "line cut inside a word: \"" << line.toStdString() << "\"";
    }
}

TEST(ZVShapeTextContainer, WordsWiderThanEveryLineAreStillLaidOut)
{
    // A word no fragment can hold is cut rather than lost: wider than the container
    // itself, or narrower than the container but wider than the diamond's widest line.
    struct Case {
        const char* name;
        std::shared_ptr<ZVBezierPath> shape;
        QString string;
    };
    const Case cases[] = {
        {"wider than the container", ZVBezierPath::bezierPathWithOvalInRect(Rect(0, 0, 90, 260)),
         QStringLiteral("Kaboooooooooooooooooooooooooooooom went the tower.")},
        {"wider than every line", polygon({Point(50, 0), Point(100, 50), Point(50, 100), Point(0, 50)}),
         QStringLiteral("Whooooooosh")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LaidText laid = layOutInShape(c.shape, c.string);
        EXPECT_EQ(laid.laid, std::uint64_t(c.string.size()));
        EXPECT_GE(laid.lines.size(), 2u);
        EXPECT_FALSE(linesEndingInsideAWord(laid).empty());   // the long word is the one cut
    }
}

namespace {

// A burst: points alternating between two ellipses round the centre.
std::shared_ptr<ZVBezierPath> burst(Point centre, double rx, double ry, double inner, int spikes)
{
    auto path = ZVBezierPath::bezierPath();
    for (int i = 0; i < 2 * spikes; ++i) {
        const double a = M_PI * i / spikes, k = i % 2 ? inner : 1.0;
        const Point p(centre.x + k * rx * std::cos(a), centre.y + k * ry * std::sin(a));
        i == 0 ? path->moveToPoint(p) : path->lineToPoint(p);
    }
    path->closePath();
    return path;
}

// A cloud: scallops bulging outwards between points on an ellipse, meeting in cusps.
std::shared_ptr<ZVBezierPath> cloud(Point centre, double rx, double ry, int scallops)
{
    auto path = ZVBezierPath::bezierPath();
    auto at = [&](double a, double k) { return Point(centre.x + k * rx * std::cos(a), centre.y + k * ry * std::sin(a)); };
    path->moveToPoint(at(0, 1));
    for (int i = 0; i < scallops; ++i) {
        const double a0 = 2 * M_PI * i / scallops, a1 = 2 * M_PI * (i + 1) / scallops;
        path->curveToPoint(at(a1, 1), at(a0 + 0.2 * (a1 - a0), 1.25), at(a1 - 0.2 * (a1 - a0), 1.25));
    }
    path->closePath();
    return path;
}

struct LaidGlyphs {
    std::vector<Rect> fragments;   // one per line, top to bottom
    std::vector<Rect> glyphs;      // the boxes of the laid-out glyphs that draw ink
    std::uint64_t laid = 0, length = 0;
};

LaidGlyphs layOutGlyphs(const std::shared_ptr<ZVBezierPath>& shape, float margin, const QString& string, double size = 13,
                        TextAlignment alignment = NSNaturalTextAlignment)
{
    auto container = containerFor(shape, margin);
    ParagraphStyle paragraph;
    paragraph.alignment = alignment;
    auto storage = std::make_shared<TextStorage>(
        string, ValueMap{{NSFontAttributeName, Font::fontWithName(QStringLiteral("DejaVuSans"), size).toValue()},
                         {NSParagraphStyleAttributeName, paragraph.toValue()}});
    auto layoutManager = std::make_shared<ZVVerticalLayoutManager>();
    layoutManager->addTextContainer(container);
    storage->addLayoutManager(layoutManager);
    LaidGlyphs laid;
    laid.length = std::uint64_t(string.size());
    const Range glyphs = layoutManager->glyphRangeForTextContainer(container.get());
    laid.laid = layoutManager->characterRangeForGlyphRange(glyphs).max();
    for (std::uint64_t g = glyphs.location; g < glyphs.max();) {
        Range line;
        laid.fragments.push_back(layoutManager->lineFragmentRectForGlyphAtIndex(g, &line));
        if (line.length == 0)
            break;
        g = line.max();
    }
    for (std::uint64_t g = glyphs.location; g < glyphs.max(); ++g)
        if (!string[qsizetype(layoutManager->characterIndexForGlyphAtIndex(g))].isSpace())
            laid.glyphs.push_back(layoutManager->boundingRectForGlyphRange(Range(g, 1), container.get()));
    return laid;
}

// Whether the box, widened by the margin at both sides, lies inside the outline: its
// border sampled every half point, and no corner of the outline inside it. The box
// is first shrunk by the curves' flattening (0.2).
bool boxInsideOutline(const ZVBezierPath& outline, Rect box, double margin)
{
    const Rect b(box.minX() - margin + 0.2, box.minY() + 0.2, box.width() + 2 * margin - 0.4, box.height() - 0.4);
    for (double t = 0; t <= 1; t += 0.5 / std::max(b.width(), b.height()))
        for (const Point p : {Point(b.minX() + t * b.width(), b.minY()), Point(b.minX() + t * b.width(), b.maxY()),
                              Point(b.minX(), b.minY() + t * b.height()), Point(b.maxX(), b.minY() + t * b.height())})
            if (!outline.containsPoint(p))
                return false;
    Point points[3];
    for (std::uint64_t i = 0; i < outline.elementCount(); ++i) {
        const auto type = outline.elementAtIndex(i, points);
        const Point p = type == ZVCurveToBezierPathElement ? points[2] : points[0];
        if (type != ZVClosePathBezierPathElement && p.x > b.minX() && p.x < b.maxX() && p.y > b.minY() && p.y < b.maxY())
            return false;
    }
    return true;
}

const QString& kVariedWords()
{
    static const QString s = QStringLiteral(
        "So I said to him: extraordinarily unlikely things happen down there, a, an, the, "
        "time and again, whatever the instruments say. Incomprehensibilities! Go on, it is fine.");
    return s;
}

}  // namespace

TEST(ZVShapeTextContainer, GlyphsStayInsideOutlinesThatReachIntoTheLines)
{
    // The inner points of a burst and the cusps of a cloud reach into lines between
    // their top and bottom edges: no glyph may cross them.
    // Centred text too, whose lines are narrowed evenly about their centres.
    struct Case {
        const char* name;
        std::shared_ptr<ZVBezierPath> shape;
        float margin;
        bool centred;
    };
    const Case cases[] = {
        {"burst", burst(Point(150, 110), 150, 110, 0.72, 11), 4, false},
        {"burst with deep spikes", burst(Point(150, 120), 150, 120, 0.55, 7), 3, false},
        {"cloud", cloud(Point(150, 100), 135, 90, 9), 5, false},
        {"cloud without margin", cloud(Point(150, 100), 135, 90, 13), 0, false},
        {"burst, centred", burst(Point(150, 110), 150, 110, 0.72, 12), 4, true},
        {"cloud, centred", cloud(Point(150, 100), 135, 90, 10), 5, true},
        {"box with points reaching in at one side, centred",
         polygon({Point(0, 0), Point(90, 0), Point(100, 30), Point(110, 0), Point(300, 0), Point(300, 200),
                  Point(0, 200), Point(0, 90), Point(60, 75), Point(0, 60)}),
         4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LaidGlyphs laid = layOutGlyphs(c.shape, c.margin, kVariedWords(), 11,
                                             c.centred ? NSCenterTextAlignment : NSNaturalTextAlignment);
        EXPECT_GT(laid.laid, laid.length / 2);
        ASSERT_GT(laid.glyphs.size(), 20u);
        int outside = 0;
        for (const Rect& box : laid.glyphs)
            outside += !boxInsideOutline(*c.shape, box, c.margin);
        EXPECT_EQ(outside, 0) << "of " << laid.glyphs.size() << " glyphs";
    }
}

TEST(ZVShapeTextContainer, APointReachingIntoTheLineSplitsItsFragment)
{
    // A box with a spike hanging from its top down into the line: the wider side of the
    // spike is the fragment, or for a centred line the free stretch round the line's
    // centre, made even about it; a spike that stops above the line changes nothing.
    auto spiked = [](double tipY) {
        auto path = ZVBezierPath::bezierPath();
        path->moveToPoint(Point(0, 0));
        path->lineToPoint(Point(60, 0));
        path->lineToPoint(Point(70, tipY));
        path->lineToPoint(Point(80, 0));
        path->lineToPoint(Point(200, 0));
        path->lineToPoint(Point(200, 100));
        path->lineToPoint(Point(0, 100));
        path->closePath();
        return path;
    };
    const double cut = 80 - 200.0 / 26;   // where the spike's right side enters the line
    struct Case {
        const char* name;
        double tipY;
        TextAlignment alignment;
        Rect expected;
    };
    const Case cases[] = {
        {"tip inside the line", 26, NSNaturalTextAlignment, Rect(cut, 20, 200 - cut, 12)},
        {"tip inside a centred line", 26, NSCenterTextAlignment, Rect(cut, 20, 2 * (100 - cut), 12)},
        {"tip above the line", 18, NSNaturalTextAlignment, Rect(0, 20, 200, 12)},
        {"tip above a centred line", 18, NSCenterTextAlignment, Rect(0, 20, 200, 12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto container = containerFor(spiked(c.tipY));
        ParagraphStyle paragraph;
        paragraph.alignment = c.alignment;
        auto storage = std::make_shared<TextStorage>(QStringLiteral("Whatever"),
                                                     ValueMap{{NSParagraphStyleAttributeName, paragraph.toValue()}});
        auto layoutManager = std::make_shared<ZVVerticalLayoutManager>();
        layoutManager->addTextContainer(container);
        storage->addLayoutManager(layoutManager);
        const Rect fragment = fragmentOf(*container, Rect(0, 20, 200, 12));
        EXPECT_NEAR(fragment.minX(), c.expected.minX(), 1e-4);
        EXPECT_NEAR(fragment.width(), c.expected.width(), 1e-4);
        EXPECT_EQ(fragment.minY(), c.expected.minY());
        EXPECT_EQ(fragment.height(), c.expected.height());
    }
}

TEST(ZVShapeTextContainer, ConvexOutlinesKeepTheirFragments)
{
    // Rectangles, ovals and rounded boxes lay out exactly as the two line edges alone
    // give: the fragments of a long text, to the bit, as they were before outlines that
    // reach into lines were looked at.
    struct Case {
        const char* name;
        std::shared_ptr<ZVBezierPath> shape;
        float margin;
        const char* fragments;   // a digest of every fragment's rect
    };
    const Case cases[] = {
        {"rectangle", ZVBezierPath::bezierPathWithRect(Rect(3, 2, 180, 140)), 5, "a0935b31cdc90e5b"},
        {"oval", ZVBezierPath::bezierPathWithOvalInRect(Rect(0, 0, 260, 180)), 6, "2e98653c945478fc"},
        {"oval without margin", ZVBezierPath::bezierPathWithOvalInRect(Rect(10, 5, 220, 200)), 0, "16c115378a3e0a07"},
        {"rounded box", ZVBezierPath::bezierPathWithRoundedRect(Rect(0, 0, 230, 160), 30, 24), 4, "2aa73880ff478f4a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LaidGlyphs laid = layOutGlyphs(c.shape, c.margin, kVariedWords());
        ASSERT_GE(laid.fragments.size(), 5u);
        QCryptographicHash digest(QCryptographicHash::Sha1);
        for (const Rect& f : laid.fragments)
            for (const double v : {f.minX(), f.minY(), f.width(), f.height()})
                digest.addData(QByteArrayView(reinterpret_cast<const char*>(&v), sizeof v));
        EXPECT_EQ(digest.result().toHex().left(16).toStdString(), c.fragments);
    }
}
