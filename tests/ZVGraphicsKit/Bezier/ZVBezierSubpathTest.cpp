/*
 * Exercises a run of joined segments that is addressed by one number, whose whole part picks the
 * segment and whose fraction is the place on it. Most tests start from the same clockwise square,
 * so expected points can be worked out by hand. They look up points, cut parts out, add segments,
 * and ask for area, containment and distance. The last test covers crossing records, which store a
 * parameter on each of two subpaths and a visited mark; fetching the next unvisited record also
 * removes visited ones from the list, so the order of those calls matters.
 */
#include <ZVGraphicsKit/Bezier/ZVBezierSubpath.h>

#include <Platform/Core/SystemLog.h>

#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>

using platform::Point;

namespace {

std::shared_ptr<ZVBezier> line(Point a, Point b) { return ZVBezier::bezierWithStraightLineFrom(a, b); }

// A closed polygon of straight segments through the points in order.
std::shared_ptr<ZVBezierSubpath> polygon(std::initializer_list<Point> points)
{
    const std::vector<Point> p(points);
    ZVBezierArray beziers;
    // The modulo leads the last segment back to the first point, so n points give n segments.
    for (std::size_t i = 0; i < p.size(); ++i)
        beziers.push_back(line(p[i], p[(i + 1) % p.size()]));
    return ZVBezierSubpath::bezierSubpathWithBezierArray(beziers);
}

// A 10 x 10 square with its corner at the origin, clockwise with y up.
std::shared_ptr<ZVBezierSubpath> square(double size = 10)
{
    // Segment 0 runs up the left side, 1 along the top to the right, 2 down the right side and 3
    // back along the bottom. The parameters in the tests below rely on this numbering.
    return polygon({Point(0, 0), Point(0, size), Point(size, size), Point(size, 0)});
}

// Collects system log lines during a test, so that warnings can be counted and read.
class LogLines : public ::testing::Test {
protected:
    void SetUp() override { platform::setSystemLogSink([this](const QString& l) { lines << l; }); }
    // The sink holds a pointer to this fixture, so it has to be taken out before the fixture is
    // destroyed.
    void TearDown() override { platform::setSystemLogSink({}); }
    QStringList lines;
};

using ZVBezierSubpathParameters = LogLines;

}  // namespace

TEST_F(ZVBezierSubpathParameters, SegmentIndexPlusLocalParameter)
{
    const auto s = square();
    struct Case {
        float parameter;
        Point expected;
    };
    // For example, 1.25 is a quarter of the way along segment 1, the top, which gives (2.5, 10).
    const Case cases[] = {
        {0.0f, Point(0, 0)},
        {1.25f, Point(2.5, 10)},
        {2.5f, Point(10, 5)},
        {-0.5f, Point(5, 0)},    // one turn back: segment 3 at 0.5
        {4.0f, Point(0, 0)},     // one turn on: segment 0 at 0
        {-4.0f, Point(0, 0)},
        {7.5f, Point(5, 0)},     // 7.5 - 4 = 3.5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameter);
        const Point p = s->pointForParameter(c.parameter);
        EXPECT_NEAR(p.x, c.expected.x, 1e-9);
        EXPECT_NEAR(p.y, c.expected.y, 1e-9);
    }
    // Wrapping by a single turn is normal use and logs nothing.
    EXPECT_TRUE(lines.isEmpty());
    // The tangent is a third of the side's length, 10 / 3, and not the curve's full derivative,
    // which would be 10.
    EXPECT_NEAR(s->tangentForParameter(1.5f).x, 10.0 / 3, 1e-12);
    EXPECT_EQ(s->tangentForParameter(1.5f).y, 0);

    // Beyond one turn: (1, 1) and a warning naming the segment looked for.
    EXPECT_EQ(s->pointForParameter(8.5f), Point(1, 1));
    // Only one turn is taken off: 8.5 - 4 = 4.5 asks for segment 4, while the last one is 3.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("Looking for bezier segment 4 - count = 4"))) << lines[0].toStdString();
    // One turn on, -4.5 is still negative at -0.5, so this lookup fails as well.
    EXPECT_EQ(s->tangentForParameter(-4.5f), Point(1, 1));
    EXPECT_EQ(ZVBezierSubpath().pointForParameter(0), Point(1, 1));
    EXPECT_EQ(s->pointForParameter(std::nanf("")), Point(1, 1));
    // The three failed lookups since the last count, including the empty subpath and the NaN,
    // bring the log from one line to four.
    EXPECT_EQ(lines.size(), 4);
}

TEST(ZVBezierSubpath, PartBetweenTwoParameters)
{
    const auto s = square();
    struct Case {
        const char* name;
        float from, to;
        std::vector<std::pair<Point, Point>> pieces;
    };
    // From 2.7 to 2.3 the part starts at y = 10 - 7 = 3 on the right side, goes all the way round
    // and ends on that same side at y = 7, so segment 2 supplies two of the five pieces. An end at
    // 3.0 is the very start of segment 3, which would add a piece of no length.
    const Case cases[] = {
        {"wrapping once around", 2.7f, 2.3f,
         {{Point(10, 3), Point(10, 0)}, {Point(10, 0), Point(0, 0)}, {Point(0, 0), Point(0, 10)},
          {Point(0, 10), Point(10, 10)}, {Point(10, 10), Point(10, 7)}}},
        {"whole segments, the empty piece left out", 1.0f, 3.0f,
         {{Point(0, 10), Point(10, 10)}, {Point(10, 10), Point(10, 0)}}},
        {"inside one segment", 1.2f, 1.6f, {{Point(2, 10), Point(6, 10)}}},
        {"across the last joint", 3.5f, 0.5f, {{Point(5, 0), Point(0, 0)}, {Point(0, 0), Point(0, 5)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto part = s->subpathFromParameter(c.from, c.to);
        ASSERT_TRUE(part);
        ASSERT_EQ(part->bezierCount(), c.pieces.size());
        for (std::size_t i = 0; i < c.pieces.size(); ++i) {
            const auto b = part->bezierAtIndex(std::uint32_t(i));
            // Parameters are floats, so 2.7 is not exact, and the error grows with the side length
            // of 10.
            EXPECT_NEAR(b->from().x, c.pieces[i].first.x, 1e-5);
            EXPECT_NEAR(b->from().y, c.pieces[i].first.y, 1e-5);
            EXPECT_NEAR(b->to().x, c.pieces[i].second.x, 1e-5);
            EXPECT_NEAR(b->to().y, c.pieces[i].second.y, 1e-5);
        }
    }
    // Unlike a point lookup, cutting does not wrap its parameters: both must be at least 0 and
    // below the segment count, or the result is null.
    EXPECT_FALSE(s->subpathFromParameter(-0.5f, 1.0f));
    EXPECT_FALSE(s->subpathFromParameter(1.0f, 4.0f));
    EXPECT_FALSE(ZVBezierSubpath().subpathFromParameter(0, 0));
}

TEST(ZVBezierSubpath, AddingSegmentsDropsEmptyOnesAndClosesSmallGaps)
{
    ZVBezierSubpath s;
    s.addBezier(line(Point(0, 0), Point(10, 0)));
    s.addBezier(line(Point(3, 3), Point(3, 3)));                 // zero length: ignored
    // The gap is 0.005, so the object is stored as it is and shared with the caller.
    const auto near = line(Point(10.005, 0), Point(10, 10));
    s.addBezier(near);                                            // within 0.01: itself
    // The gap of 0.5 is too wide to ignore. The start is moved onto (10, 10) in a copy, because
    // the caller's segment must stay unchanged.
    const auto far = line(Point(10.5, 10), Point(0, 10));
    s.addBezier(far);                                             // a copy joined on
    ASSERT_EQ(s.bezierCount(), 3u);
    EXPECT_EQ(s.bezierAtIndex(1), near);
    EXPECT_NE(s.bezierAtIndex(2), far);
    EXPECT_EQ(s.bezierAtIndex(2)->from(), Point(10, 10));
    // The joined copy no longer reports itself as straight, although both its ends lie at y = 10.
    EXPECT_FALSE(s.bezierAtIndex(2)->isStraight());
    EXPECT_EQ(far->from(), Point(10.5, 10));

    // Appending through addBezier filters, adding does not.
    ZVBezierSubpath other(ZVBezierArray{line(Point(0, 0), Point(0, 0)), line(Point(0, 10), Point(0, 0))});
    // Both copies start with three segments. Appending skips the zero-length one and reaches 4;
    // adding takes both and reaches 5.
    ZVBezierSubpath appended = s, added = s;
    appended.appendBezierSubPath(other);
    added.addBezierSubPath(other);
    EXPECT_EQ(appended.bezierCount(), 4u);
    EXPECT_EQ(added.bezierCount(), 5u);
    EXPECT_THROW(added.bezierAtIndex(5), std::out_of_range);
}

TEST(ZVBezierSubpath, SignedAreaFollowsTheDirection)
{
    // With y up, clockwise counts as positive; the same square walked the other way gives -1.
    EXPECT_FLOAT_EQ(polygon({Point(0, 0), Point(0, 1), Point(1, 1), Point(1, 0)})->area(), 1.0f);
    EXPECT_FLOAT_EQ(polygon({Point(1, 0), Point(1, 1), Point(0, 1), Point(0, 0)})->area(), -1.0f);
    auto s = square(10);
    // Reading the area here fills the cache that the added segment has to invalidate.
    const float before = s->area();
    EXPECT_FLOAT_EQ(before, 100.0f);
    s->addBezier(line(Point(10, 0), Point(10, -10)));
    EXPECT_NE(s->area(), before);   // adding dropped the cached area
}

TEST(ZVBezierSubpath, ContainmentOfPointsAndSubpaths)
{
    auto s = square(10);
    EXPECT_TRUE(s->containsPoint(Point(5, 5)));
    EXPECT_FALSE(s->containsPoint(Point(15, 5)));
    EXPECT_FALSE(s->containsPoint(Point(5, -1)));

    // A curved outline: the hump (0,0)..(10,0) closed by its chord.
    ZVBezierSubpath hump(ZVBezierArray{ZVBezier::bezierWithPointFrom(Point(0, 0), Point(0, 10), Point(10, 10), Point(10, 0)),
                                       line(Point(10, 0), Point(0, 0))});
    EXPECT_TRUE(hump.containsPoint(Point(5, 7)));     // the curve peaks at 7.5
    // This point and (0.2, 4) lie within the square spanned by the control points but outside the
    // curve, which is at x of about 0.67 when y = 4. A test against the controls alone would
    // accept them.
    EXPECT_FALSE(hump.containsPoint(Point(5, 7.8)));
    EXPECT_TRUE(hump.containsPoint(Point(1, 1)));
    EXPECT_FALSE(hump.containsPoint(Point(0.2, 4)));

    // Non-zero rule: a figure wound twice over contains its inside.
    ZVBezierSubpath twice(ZVBezierArray{line(Point(0, 0), Point(0, 10)), line(Point(0, 10), Point(10, 10)),
                                        line(Point(10, 10), Point(10, 0)), line(Point(10, 0), Point(0, 0)),
                                        line(Point(0, 0), Point(0, 10)), line(Point(0, 10), Point(10, 10)),
                                        line(Point(10, 10), Point(10, 0)), line(Point(10, 0), Point(0, 0))});
    // The winding number here is 2; an even-odd rule would call this point outside.
    EXPECT_TRUE(twice.containsPoint(Point(5, 5)));

    struct Case {
        const char* name;
        std::shared_ptr<ZVBezierSubpath> other;
        bool inside;
    };
    // The starts of the other subpath's segments are tried in order, and the first clear answer
    // wins. In the first case the second inside start settles it before (20, 20), which is far
    // outside, is reached. In the third case (20, 20) comes first, so the deep (5, 5) after it no
    // longer matters.
    const Case cases[] = {
        // Two starts inside, both within 1.0 of the outline: the count decides.
        {"two near starts inside", polygon({Point(0.5, 0.5), Point(9.5, 0.5), Point(20, 20)}), true},
        // An inside start farther than 1.0 from the outline decides at once.
        {"deep start inside", polygon({Point(5, 5), Point(30, 5), Point(30, 30)}), true},
        // An outside start farther than 1.0 decides at once.
        {"far start outside", polygon({Point(20, 20), Point(5, 5), Point(6, 5)}), false},
        // Starts near the outline decide nothing.
        {"only near starts, one inside", polygon({Point(10.5, 5), Point(9.5, 5), Point(10.5, 6)}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(s->containsBezierSubpath(*c.other), c.inside);
    }
}

TEST(ZVBezierSubpath, ClosestPointAndDistance)
{
    auto s = square(10);
    float d = 0;
    const Point p = s->closestPoint(Point(5, 13), &d);
    EXPECT_NEAR(p.x, 5, 1e-5);
    EXPECT_NEAR(p.y, 10, 1e-5);
    EXPECT_NEAR(d, 3, 1e-5);
    EXPECT_TRUE(s->pointIsCloserThan(Point(5, 13), 3.5f));
    EXPECT_FALSE(s->pointIsCloserThan(Point(5, 13), 2.5f));
    ZVBezierSubpath().closestPoint(Point(1, 1), &d);
    // With no segments the distance comes back as this huge value.
    EXPECT_EQ(d, 1e10f);
}

TEST(ZVBezierSubpath, IntersectionRecords)
{
    auto s = square();
    auto other = square(5);
    auto third = square(3);
    // A record counts as a repeat only if the other subpath is the same and both parameters nearly
    // match. Of the five calls the second is dropped: its parameters differ by 0.00005, while 0.5
    // against 0.6 is a separate crossing.
    s->addIntersectionForParameter(2.5f, other, 0.5f);
    s->addIntersectionForParameter(2.50005f, other, 0.50005f);   // the same crossing
    s->addIntersectionForParameter(2.50005f, third, 0.5f);       // another subpath
    s->addIntersectionForParameter(0.75f, other, 1.5f);
    s->addIntersectionForParameter(2.5f, other, 0.6f);
    ASSERT_EQ(s->intersections().size(), 4u);

    // Records are found by parameter, not by order of adding: 0.75 was added fourth but comes
    // first after 0.
    const auto first = s->nextIntersectionFromParameter(0);
    EXPECT_EQ(first->param(), 0.75f);
    // The search is strictly beyond the given parameter, so passing a record's own value moves on
    // to the next one.
    EXPECT_EQ(s->nextIntersectionFromParameter(0.75f)->param(), 2.5f);
    EXPECT_EQ(s->nextIntersectionFromParameter(3.0f), first);   // wraps to the start
    EXPECT_EQ(first->otherSubpath(), other);

    first->setVisited(true);
    // This call changes the list: the record at 0.75, just marked, is deleted on the way, leaving
    // three of four.
    const auto next = s->nextUnvisitedIntersectionFromParameter(0);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->param(), 2.5f);
    EXPECT_EQ(s->intersections().size(), 3u);   // the visited record was removed
    for (const auto& r : s->intersections())
        r->setVisited(true);
    // With every record visited, the search empties the list and returns null.
    EXPECT_FALSE(s->nextUnvisitedIntersectionFromParameter(0));
    EXPECT_TRUE(s->intersections().empty());
    EXPECT_FALSE(s->nextIntersectionFromParameter(0));

    // Equality and hash; a record outlives the subpath it points to.
    auto gone = std::make_shared<ZVBezierSubpath>();
    const ZVBezierSubpathIntersection a(1.5f, 2.25f, gone), b(1.5f, 2.25f, gone), c(1.5f, 2.5f, gone);
    EXPECT_TRUE(a.isEqual(b));
    EXPECT_FALSE(a.isEqual(c));
    EXPECT_EQ(a.hash(), b.hash());
    // Ordering looks at the parameter on the parent, 1.5 for both, so records can rank the same
    // without being equal.
    EXPECT_EQ(a.compareWithIntersection(c), ZVBezierSubpathIntersection::Order::Same);
    gone.reset();
    // The record does not keep the other subpath alive, so callers must expect null here. Equality
    // still holds afterwards.
    EXPECT_FALSE(a.otherSubpath());
    EXPECT_TRUE(a.isEqual(b));
    EXPECT_TRUE(a.description().contains(QStringLiteral("parameter on parent: 1.500000")));
}
