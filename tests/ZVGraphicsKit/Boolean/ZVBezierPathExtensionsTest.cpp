/*
 * Checks the path helpers beside the boolean operation: equality and hashing, the stroke
 * signature, the property list form and the rounded rectangles. One mixed path, built afresh on
 * each call, feeds the equality and round-trip tests, so a test can alter its copy without
 * touching another. The stroke and loading tests build small paths by hand where order, direction
 * or malformed entries matter. The rounded rectangle test judges the outlines by bounds, sampled
 * points and area rather than by their exact curves.
 */
#include "BooleanTestSupport.h"

#include <ZVGraphicsKit/Boolean/ZVBezierPathExtensions.h>

#include <Platform/Core/Value.h>

#include <gtest/gtest.h>

#include <clocale>

using namespace ZVGraphicsKit;

using namespace booleantest;
using platform::Value;
using platform::ValueList;
using platform::ValueMap;

namespace {

std::shared_ptr<ZVBezierPath> sample()
{
    // Five elements: move, line, curve, close and a trailing move that draws nothing but still
    // counts as an element. The values 1e-7 and 1.0 / 3 would not survive being written with a few
    // fixed decimals, which makes the path a real test of the round trip.
    auto path = ZVBezierPath::bezierPath();
    path->moveToPoint(Point(0.1, -2.5));
    path->lineToPoint(Point(10, 0));
    path->curveToPoint(Point(20, 30), Point(12.25, 1e-7), Point(1.0 / 3, 25));
    path->closePath();
    path->moveToPoint(Point(-7, 8));
    return path;
}

}  // namespace

TEST(ZVBezierPathExtensions, EqualityAndHash)
{
    const auto a = sample(), b = sample();
    EXPECT_TRUE(a->isEqual(*b));
    EXPECT_EQ(a->hash(), b->hash());
    // The two values hold different path objects, so this passes only if Value compares the paths
    // by content and not by pointer.
    EXPECT_TRUE(platform::Value(a) == platform::Value(b));
    // Line attributes are no part of it.
    b->setLineWidth(7);
    EXPECT_TRUE(a->isEqual(*b));
    // Another point, another element type or another count is not equal.
    auto moved = sample();
    Point points[3] = {{10, 0.5}, {}, {}};
    // Index 1 is the line to (10, 0). A line has a single point, so only the first slot matters
    // and the other two are filler.
    moved->setAssociatedPoints(points, 1);
    EXPECT_FALSE(a->isEqual(*moved));
    auto longer = sample();
    longer->lineToPoint(Point(1, 1));
    EXPECT_FALSE(a->isEqual(*longer));
    EXPECT_FALSE(a->isEqual(*polygon({{0.1, -2.5}, {10, 0}})));
    // Coordinates that differ slightly but keep the leading digit of |x| + |y| hash alike.
    auto near = sample();
    const Point nudged[3] = {{10.2, 0.1}, {}, {}};
    // The line's end goes from (10, 0) to (10.2, 0.1), so its sum goes from 10 to 10.3 and the
    // leading digit stays 1. Equal hashes therefore don't imply equal paths.
    near->setAssociatedPoints(nudged, 1);
    EXPECT_FALSE(a->isEqual(*near));
    EXPECT_EQ(a->hash(), near->hash());
    // Points whose sums overflow or are not numbers hash without trouble.
    EXPECT_NO_THROW(polygon({{INFINITY, 1}, {std::nan(""), 2}})->hash());
}

TEST(ZVBezierPathExtensions, StrokeSignatureIgnoresOrderAndDirection)
{
    const auto forward = ZVBezierPath::bezierPath();
    forward->moveToPoint(Point(0, 0));
    forward->lineToPoint(Point(10, 0));
    forward->curveToPoint(Point(20, 10), Point(12, 0), Point(20, 8));
    // The same two segments, drawn the other way and in the other order.
    const auto backward = ZVBezierPath::bezierPath();
    backward->moveToPoint(Point(20, 10));
    backward->curveToPoint(Point(10, 0), Point(20, 8), Point(12, 0));
    backward->lineToPoint(Point(0, 0));
    EXPECT_TRUE(strokesSimilarlyIgnoringEndcapsToPath(*forward, *backward));
    // The size counts distinct segments; how often each was drawn is the value stored under its
    // key.
    EXPECT_EQ(countedSetOfEncodedStrokeSegments(*forward).size(), 2);
    EXPECT_EQ(countedSetOfEncodedStrokeSegments(*forward).value("{0.00000,0.00000}{10.00000,0.00000}"), 1);
    // A zero-length line adds nothing; a segment drawn twice counts twice.
    const auto twice = polygon({{0, 0}, {0, 0}, {10, 0}, {0, 0}});
    // The first line has no length; the next two run from (0, 0) to (10, 0) and back, and both
    // directions fall under the same key, hence 2.
    EXPECT_EQ(countedSetOfEncodedStrokeSegments(*twice).value("{0.00000,0.00000}{10.00000,0.00000}"), 2);
    EXPECT_FALSE(strokesSimilarlyIgnoringEndcapsToPath(*forward, *polygon({{0, 0}, {10, 0}})));
}

TEST(ZVBezierPathExtensions, PropertyListRoundTrip)
{
    // Under a comma-decimal locale too: the points are written without it.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // A later setlocale call may overwrite the string behind the returned pointer, so the name is
    // copied before the locale changes.
    const std::string saved = previous ? previous : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    const auto path = sample();
    const Value plist = propertyListRepresentation(*path);
    // Restored before the first assertion, because a failing ASSERT leaves the test at once and
    // would leak the locale into later tests.
    std::setlocale(LC_NUMERIC, saved.c_str());

    const ValueList elements = plist.toMap().value(QStringLiteral("elements")).toList();
    ASSERT_EQ(elements.size(), 5);
    EXPECT_EQ(elements[0].toMap().value(QStringLiteral("element")).toString(), QStringLiteral("MOVETO"));
    EXPECT_EQ(elements[0].toMap().value(QStringLiteral("point")).toString(), QStringLiteral("{0.1, -2.5}"));
    EXPECT_EQ(elements[2].toMap().value(QStringLiteral("element")).toString(), QStringLiteral("CURVETO"));
    EXPECT_EQ(elements[3].toMap(), (ValueMap{{QStringLiteral("element"), QStringLiteral("CLOSE")}}));

    auto loaded = ZVBezierPath::bezierPath();
    loadPropertyListRepresentation(*loaded, plist);
    EXPECT_TRUE(loaded->isEqual(*path)) << loaded->description().toStdString();

    // Entries without the keys they need, unreadable points and unknown kinds are skipped.
    ValueList odd;
    // Two of these seven entries survive, the move to {1, 2} and the final line. The others lack a
    // point, lack control points, lack braces, name an unknown kind or are no map at all. "{5,6}"
    // shows that the space after the comma is optional.
    odd << ValueMap{{QStringLiteral("element"), QStringLiteral("LINETO")}}
        << ValueMap{{QStringLiteral("element"), QStringLiteral("MOVETO")}, {QStringLiteral("point"), QStringLiteral("{1, 2}")}}
        << ValueMap{{QStringLiteral("element"), QStringLiteral("CURVETO")}, {QStringLiteral("point"), QStringLiteral("{3, 4}")}}
        << ValueMap{{QStringLiteral("element"), QStringLiteral("LINETO")}, {QStringLiteral("point"), QStringLiteral("3, 4")}}
        << ValueMap{{QStringLiteral("element"), QStringLiteral("ARC")}, {QStringLiteral("point"), QStringLiteral("{3, 4}")}}
        << Value(QStringLiteral("text"))
        << ValueMap{{QStringLiteral("element"), QStringLiteral("LINETO")}, {QStringLiteral("point"), QStringLiteral("{5,6}")}};
    auto partial = ZVBezierPath::bezierPath();
    loadPropertyListRepresentation(*partial, ValueMap{{QStringLiteral("elements"), odd}});
    ASSERT_EQ(partial->elementCount(), 2u);
    Point p[3];
    EXPECT_EQ(partial->elementAtIndex(1, p), ZVLineToBezierPathElement);
    EXPECT_EQ(p[0], Point(5, 6));
}

TEST(ZVBezierPathExtensions, RoundedRectangles)
{
    const platform::Rect rect(10, 20, 40, 30);
    struct Case {
        const char* name;
        void (*append)(ZVBezierPath&, const platform::Rect&, float);
        // Which sides the function is expected to round; the corner and area checks below derive
        // their expectations from these.
        bool roundLeft, roundRight;
    };
    const Case cases[] = {
        {"all", appendBezierPathWithRoundedRectangle, true, true},
        {"left", appendBezierPathWithLeftRoundedRectangle, true, false},
        {"right", appendBezierPathWithRightRoundedRectangle, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto path = ZVBezierPath::bezierPath();
        c.append(*path, rect, 8);
        Point first[3];
        EXPECT_EQ(path->elementAtIndex(0, first), ZVMoveToBezierPathElement);
        // The outline starts in the middle of the edge at the largest y: x = 10 + 40 / 2, y = 20 +
        // 30.
        EXPECT_EQ(first[0], Point(30, 50));
        EXPECT_EQ(path->elementAtIndex(path->elementCount() - 1), ZVClosePathBezierPathElement);
        // Rounding must not shrink the bounds: with radius 8, straight stretches of 24 and 14
        // remain on the sides and still reach the rectangle's edges.
        const platform::Rect bounds = path->bounds();
        EXPECT_NEAR(bounds.minX(), 10, 1e-9);
        EXPECT_NEAR(bounds.maxY(), 50, 1e-9);
        EXPECT_NEAR(bounds.width(), 40, 1e-9);
        EXPECT_NEAR(bounds.height(), 30, 1e-9);
        // A point just inside a corner is outside the outline where that corner is round.
        const auto rings = flatten(*path);
        // The sample lies 0.5 in from both edges. The arc's centre is (18, 28), about 10.6 away
        // and so beyond the radius of 8, which puts the point outside a round corner but inside a
        // square one.
        EXPECT_EQ(inside(rings, Point(10.5, 20.5), false), !c.roundLeft);
        EXPECT_EQ(inside(rings, Point(10.5, 49.5), false), !c.roundLeft);
        EXPECT_EQ(inside(rings, Point(49.5, 20.5), false), !c.roundRight);
        EXPECT_EQ(inside(rings, Point(49.5, 49.5), false), !c.roundRight);
        EXPECT_TRUE(inside(rings, Point(30, 35), false));
        // Each round corner takes away a square of 8 less a quarter circle.
        const int round = 2 * (c.roundLeft + c.roundRight);
        // Each round corner removes 64 - 16π, about 13.73, from 40 x 30 = 1200: four leave about
        // 1145.1, two about 1172.5. The absolute value makes the drawing direction irrelevant, and
        // the tolerance allows for Bezier curves only approximating circular arcs.
        EXPECT_NEAR(std::fabs(orientedArea(*path)), 1200 - round * (64 - M_PI * 16), 0.1);
    }
}
