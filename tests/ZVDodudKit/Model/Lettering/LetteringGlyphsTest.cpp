// The glyph pipeline of display lettering: outlines from the text in display order,
// ligatures on and off, the per-glyph shift, and the bending through the six nodes.

#include "LetteringTestSupport.h"

#include <ZVDodudKit/Model/Lettering/detail/LetteringGlyphs.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>
#include <ZVGraphicsKit/Shapes/ZVBezierPathAdditions.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace ZVDodudModel;
using namespace letteringtest;
using platform::Point;
using platform::Rect;

namespace {

using Outlines = std::vector<std::shared_ptr<ZVBezierPath>>;

double minXOf(const Outlines& outlines, std::size_t i)
{
    return outlines[i]->bounds().minX();
}

}  // namespace

TEST(LetteringGlyphs, OutlinesFollowTheAdvancesInDisplayOrder)
{
    const platform::Font font = dejaVu(48);
    // Ligatures on: "ffi" is one glyph; off: one glyph per character.
    const Outlines joined = letteringGlyphOutlines(QStringLiteral("office"), font, true);
    const Outlines apart = letteringGlyphOutlines(QStringLiteral("office"), font, false);
    EXPECT_EQ(joined.size(), 4u);
    ASSERT_EQ(apart.size(), 6u);
    // Each glyph starts where the previous one's advance ends: left to right, the first
    // at the pen's origin.
    for (std::size_t i = 1; i < apart.size(); ++i)
        EXPECT_GT(minXOf(apart, i), minXOf(apart, i - 1));
    EXPECT_NEAR(apart[0]->bounds().minX(), 0, 6);
    // Font space: y up, the baseline at 0 ("f" reaches up, "o" sits on the line).
    EXPECT_GT(apart[1]->bounds().maxY(), 30);
    EXPECT_NEAR(apart[0]->bounds().minY(), 0, 2);

    // Right-to-left text comes in display order: the last letter of the word is the
    // leftmost glyph. Hebrew shin (U+05E9) is wide, vav (U+05D5) narrow.
    const Outlines hebrew = letteringGlyphOutlines(QStringLiteral(u"\u05E9\u05D5"), font, true);
    const Outlines shin = letteringGlyphOutlines(QStringLiteral(u"\u05E9"), font, true);
    const Outlines vav = letteringGlyphOutlines(QStringLiteral(u"\u05D5"), font, true);
    ASSERT_EQ(hebrew.size(), 2u);
    EXPECT_NEAR(hebrew[0]->bounds().width(), vav[0]->bounds().width(), 0.01);
    EXPECT_NEAR(hebrew[1]->bounds().width(), shin[0]->bounds().width(), 0.01);
    EXPECT_LT(minXOf(hebrew, 0), minXOf(hebrew, 1));

    // Every outline turns the same way, and a glyph with a hole keeps it.
    const Outlines mixed = letteringGlyphOutlines(QStringLiteral("AoB"), font, true);
    ASSERT_EQ(mixed.size(), 3u);
    for (const auto& outline : mixed)
        EXPECT_GT(ZVGraphicsKit::area(*outline) * ZVGraphicsKit::area(*mixed[0]), 0);
    const Point inHole(mixed[1]->bounds().midX(), mixed[1]->bounds().midY());
    EXPECT_FALSE(mixed[1]->containsPoint(inHole));

    // Nothing for nothing; a space is an outline without area.
    EXPECT_TRUE(letteringGlyphOutlines(QString(), font, true).empty());
    const Outlines spaced = letteringGlyphOutlines(QStringLiteral("a b"), font, true);
    ASSERT_EQ(spaced.size(), 3u);
    EXPECT_TRUE(spaced[1]->bounds().isEmpty());
}

TEST(LetteringGlyphs, GlyphDeviations)
{
    struct Case {
        std::size_t index, count;
        float spread, skew, stagger;
        Point expected;
    };
    const Case cases[] = {
        // Spread alone: x by index; the tiny index term keeps y apart.
        {2, 4, 10, 0, 0, {20, -0.0002}},
        {3, 4, 10, 0, 0, {30, 0.0003}},
        // Stagger: even glyphs down, odd glyphs up in font space.
        {0, 4, 0, 0, 5, {0, -5}},
        {1, 4, 0, 0, 5, {0, 5.0001}},
        {2, 4, 0, 0, 5, {0, -5.0002}},
        // Skew from the middle of the text: the text rises from left to right.
        {0, 5, 0, 2, 0, {0, -5}},
        {4, 5, 0, 2, 0, {0, 2.9996}},
        // The index term repeats every hundred glyphs.
        {101, 200, 0, 0, 0, {0, 0.0001}},
    };
    for (const Case& c : cases) {
        const Point d = letteringGlyphDeviation(c.index, c.count, c.spread, c.skew, c.stagger);
        EXPECT_NEAR(d.x, c.expected.x, 1e-9) << c.index;
        EXPECT_NEAR(d.y, c.expected.y, 1e-6) << c.index;
    }
}

TEST(LetteringGlyphs, BoundsHoldTheShiftedGlyphs)
{
    const Outlines glyphs = letteringGlyphOutlines(QStringLiteral("WAVE"), dejaVu(48), true);
    const Rect plain = letteringGlyphsBounds(glyphs, 0, 0, 0);
    const Rect spread = letteringGlyphsBounds(glyphs, 10, 0, 0);
    EXPECT_NEAR(spread.width() - plain.width(), 30, 1e-3);
    const Rect staggered = letteringGlyphsBounds(glyphs, 0, 0, 5);
    EXPECT_NEAR(staggered.height() - plain.height(), 10, 1e-3);
    // Spaces and nothing add nothing.
    EXPECT_TRUE(letteringGlyphsBounds(letteringGlyphOutlines(QStringLiteral("  "), dejaVu(48), true), 0, 0, 0).isNull());
    EXPECT_TRUE(letteringGlyphsBounds({}, 3, 3, 3).isNull());
}

TEST(LetteringGlyphs, ARectangularOutlineMapsTheBoundsOntoIt)
{
    const Outlines glyphs = letteringGlyphOutlines(QStringLiteral("Hop"), dejaVu(48), true);
    LetteringShape shape;
    shape.glyphsBounds = letteringGlyphsBounds(glyphs, 0, 0, 0);
    shape.nodes = rectangleNodes(Rect(0, 0, 200, 50));
    shape.center = Point(100, 25);

    // Corners and edge midpoints of the bounds land on the rectangle (relative to its
    // centre), to within the rounding of the handles at the thirds.
    const Rect& b = shape.glyphsBounds;
    struct Case {
        Point in, out;
    };
    const Case cases[] = {
        {{b.minX(), b.minY()}, {-100, -25}}, {{b.maxX(), b.minY()}, {100, -25}}, {{b.maxX(), b.maxY()}, {100, 25}},
        {{b.minX(), b.maxY()}, {-100, 25}},  {{b.midX(), b.midY()}, {0, 0}},     {{b.minX() + b.width() / 4, b.minY()}, {-50, -25}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(near(letteringDeformPoint(c.in, shape), c.out, 1e-3)) << c.in.x << ", " << c.in.y;

    // The whole text: the tallest glyph touches the top, the descender the bottom.
    Rect all = Rect::null();
    for (const auto& bent : letteringBentGlyphs(glyphs, shape, 0, 0, 0))
        all = all.unionWith(bent->bounds());
    EXPECT_TRUE(near(all, Rect(-100, -25, 200, 50), 0.01));

    // An empty box leaves points where they are.
    LetteringShape empty = shape;
    empty.glyphsBounds = Rect::null();
    EXPECT_EQ(letteringDeformPoint(Point(3, 4), empty), Point(3, 4));
}

TEST(LetteringGlyphs, BentGlyphsKeepTheTextUprightAndFollowTheBend)
{
    const Outlines glyphs = letteringGlyphOutlines(QStringLiteral("IIII"), dejaVu(48), true);
    LetteringShape shape;
    shape.nodes = rectangleNodes(Rect(0, 0, 200, 50));
    shape.center = Point(100, 25);

    // Stagger 5: on the page even glyphs sit lower (larger y), odd ones higher. The
    // bent list is last glyph first.
    shape.glyphsBounds = letteringGlyphsBounds(glyphs, 0, 0, 5);
    const Outlines staggered = letteringBentGlyphs(glyphs, shape, 0, 0, 5);
    ASSERT_EQ(staggered.size(), 4u);
    const double glyph0Top = staggered[3]->bounds().minY(), glyph1Top = staggered[2]->bounds().minY();
    EXPECT_GT(glyph0Top, glyph1Top);
    EXPECT_LT(staggered[3]->bounds().minX(), staggered[2]->bounds().minX());

    // The top-middle node raised by 20: the top of the middle of the text rises, the
    // bottom stays straight, and the bend fades towards the bottom.
    shape.glyphsBounds = letteringGlyphsBounds(glyphs, 0, 0, 0);
    LetteringShape arched = shape;
    arched.nodes = rectangleNodes(Rect(0, 0, 200, 50), Point(0, -20));
    const Rect& b = shape.glyphsBounds;
    const Point topMiddle = letteringDeformPoint(Point(b.midX(), b.minY()), arched);
    const Point middle = letteringDeformPoint(Point(b.midX(), b.midY()), arched);
    const Point bottomMiddle = letteringDeformPoint(Point(b.midX(), b.maxY()), arched);
    EXPECT_NEAR(topMiddle.y, -25 - 20, 1e-3);
    EXPECT_NEAR(middle.y, -10, 1e-3);
    EXPECT_NEAR(bottomMiddle.y, 25, 1e-3);
    EXPECT_NEAR(letteringDeformPoint(Point(b.minX(), b.minY()), arched).y, -25, 1e-3);

    // Straight glyph edges become curves that follow the arch.
    const Outlines bent = letteringBentGlyphs(glyphs, arched, 0, 0, 0);
    for (const auto& outline : bent) {
        for (std::uint64_t i = 0; i < outline->elementCount(); ++i)
            EXPECT_NE(outline->elementAtIndex(i), ZVLineToBezierPathElement);
        EXPECT_GT(ZVGraphicsKit::area(*outline) * ZVGraphicsKit::area(*bent[0]), 0);
    }
}
