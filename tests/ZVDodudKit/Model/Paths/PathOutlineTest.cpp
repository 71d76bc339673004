// The outline a node list makes, the node list a vector path makes, and the round trip
// between them; the eight-point form of older documents; when the outline is rebuilt.

#include <tests/support/ModelTestSupport.h>
#include <tests/support/PathTestSupport.h>

#include <ZVDodudKit/Model/Paths/Path.h>
#include <ZVDodudKit/Model/Paths/PathNode.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

// platform has a Path of its own: name what is used.
using platform::Point;
using platform::Rect;
using platform::RectZero;
using namespace pathtest;
using modeltest::near;

namespace {

class PathOutlineTest : public modeltest::ModelTest {};

// Handles are absolute points and default to (0, 0), not to the location, so an unused handle that
// slips into an outline usually shows up as a stray point at the origin.
std::shared_ptr<PathNode> node(Point location, std::int32_t type = PathNode::Corner, Point cp1 = {}, Point cp2 = {})
{
    auto n = PathNode::nodeWithPoint(location);
    n->setType(type);
    n->setControlPoint1(cp1);
    n->setControlPoint2(cp2);
    return n;
}

// The path holds the very nodes passed in, so a test can keep a pointer and edit the path's node
// through it.
std::shared_ptr<Path> pathOf(std::initializer_list<std::shared_ptr<PathNode>> nodes, bool closed)
{
    auto path = std::make_shared<Path>();
    for (const auto& n : nodes)
        path->addNode(n);
    path->setClosed(closed);
    return path;
}

// What each node of a path is: type, location, handles, colinear flag.
struct NodeValues {
    std::int32_t type;
    Point location, cp1, cp2;
    bool colinear;
};

void expectNodes(const Path& path, const std::vector<NodeValues>& expected)
{
    // A failed assertion leaves only this function: it protects the indexing below, but the
    // calling test goes on.
    ASSERT_EQ(path.nodes().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "node " << i);
        const PathNode& n = *path.nodes()[i];
        EXPECT_EQ(n.type(), expected[i].type);
        EXPECT_EQ(n.location(), expected[i].location);
        // A handle is compared only if the type uses it, so the tables can leave the others as {}.
        if (n.usesControlPoint1())
            EXPECT_EQ(n.controlPoint1(), expected[i].cp1);
        if (n.usesControlPoint2())
            EXPECT_EQ(n.controlPoint2(), expected[i].cp2);
        EXPECT_EQ(n.colinear(), expected[i].colinear);
    }
}

}  // namespace

TEST_F(PathOutlineTest, EachPairOfNodeTypesMakesItsSegment)
{
    const Point a(10, 10), b(110, 10), h1(20, 40), h2(90, 40);
    struct Case {
        const char* name;
        std::int32_t leaving, reached;
        std::vector<E> segment;   // the element after the move
    };
    // The leaving node counts with its outgoing handle (curve-out, full curve), the reached one
    // with its incoming handle (curve-in, full curve). With neither the segment is a line; with
    // just one, the missing control point is the location of the node that lacks it, as in C(a,
    // h1, b). A type outside the known ones makes no segment at all.
    const Case cases[] = {
        {"corner to corner", PathNode::Corner, PathNode::Corner, {L(110, 10)}},
        {"curve-in to curve-out", PathNode::SemiCurveIn, PathNode::SemiCurveOut, {L(110, 10)}},
        {"corner to full curve", PathNode::Corner, PathNode::FullCurve, {C(a, h1, b)}},
        {"curve-in to curve-in", PathNode::SemiCurveIn, PathNode::SemiCurveIn, {C(a, h1, b)}},
        {"curve-out to corner", PathNode::SemiCurveOut, PathNode::Corner, {C(h2, b, b)}},
        {"full curve to curve-out", PathNode::FullCurve, PathNode::SemiCurveOut, {C(h2, b, b)}},
        {"full curve to full curve", PathNode::FullCurve, PathNode::FullCurve, {C(h2, h1, b)}},
        {"unknown leaving type", 7, PathNode::Corner, {}},
        {"unknown reached type", PathNode::Corner, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The leaving node's outgoing handle is h2, the reached node's incoming one h1;
        // the handles a type does not use lie elsewhere and must not show.
        const auto path = pathOf({node(a, c.leaving, Point(-5, -5), h2), node(b, c.reached, h1, Point(-7, -7))}, false);
        // For the unknown types the segment is empty, so the outline must be the move alone.
        std::vector<E> expected{M(10, 10)};
        expected.insert(expected.end(), c.segment.begin(), c.segment.end());
        expectElements(*path->bezierPath(), expected);
    }
}

TEST_F(PathOutlineTest, AClosedPathRunsBackToItsFirstNodeAndAnOpenOneStopsAtItsLast)
{
    const auto closed = pathOf({node({0, 0}), node({100, 0}), node({50, 80})}, true);
    // The way back is an element of its own, L(0, 0), before the close element.
    expectElements(*closed->bezierPath(), {M(0, 0), L(100, 0), L(50, 80), L(0, 0), Z(0, 0)});
    const auto open = pathOf({node({0, 0}), node({100, 0}), node({50, 80})}, false);
    expectElements(*open->bezierPath(), {M(0, 0), L(100, 0), L(50, 80)});

    // The last segment of a closed path uses the handles of the last and the first node.
    const auto curved = pathOf({node({0, 0}, PathNode::SemiCurveIn, {-10, 30}), node({100, 0}, PathNode::SemiCurveOut, {}, {110, 30})},
                               true);
    // The first segment stays a line, because the curve-in it leaves and the curve-out it reaches
    // both have their handle on the other side. Only the closing segment uses them.
    expectElements(*curved->bezierPath(), {M(0, 0), L(100, 0), C({110, 30}, {-10, 30}, {0, 0}), Z(0, 0)});

    // A path without nodes still answers with an outline object, an empty one, and with a zero
    // rect.
    EXPECT_TRUE(Path().bezierPath()->isEmpty());
    EXPECT_EQ(Path().bounds(), RectZero);
    EXPECT_FALSE(Path().isUnderPoint(Point()));
}

TEST_F(PathOutlineTest, ConvertingAVectorPathKeepsItsFirstSubpathAndHandles)
{
    struct Case {
        const char* name;
        std::shared_ptr<ZVBezierPath> input;
        bool closed;
        std::vector<NodeValues> nodes;
        std::vector<E> outline;
    };
    const Point p0(0, 0), p1(100, 0), p2(100, 80);
    // The last column is the outline rebuilt from the nodes, which need not repeat the input:
    // closing by the close element alone gains an L(0, 0) before it, and a lone closed point gains
    // a line to itself. In the fifth case the first control point lies on the start, so that node
    // stays a Corner. The second lies on the end but is still stored as a handle, which keeps the
    // segment a curve instead of a line.
    const Case cases[] = {
        {"open polyline", build({M(0, 0), L(100, 0), L(100, 80)}), false,
         {{PathNode::Corner, p0, {}, {}, true}, {PathNode::Corner, p1, {}, {}, true}, {PathNode::Corner, p2, {}, {}, true}},
         {M(0, 0), L(100, 0), L(100, 80)}},
        {"closed by a segment back to the start: the repeated node goes", build({M(0, 0), L(100, 0), L(100, 80), L(0, 0), Z(0, 0)}),
         true,
         {{PathNode::Corner, p0, {}, {}, true}, {PathNode::Corner, p1, {}, {}, true}, {PathNode::Corner, p2, {}, {}, true}},
         {M(0, 0), L(100, 0), L(100, 80), L(0, 0), Z(0, 0)}},
        {"closed by the close element alone: no handles on the closing side",
         build({M(0, 0), C({30, -20}, {70, -20}, {100, 0}), L(100, 80), Z(0, 0)}), true,
         {{PathNode::SemiCurveOut, p0, {}, {30, -20}, true},
          {PathNode::SemiCurveIn, p1, {70, -20}, {}, true},
          {PathNode::Corner, p2, {}, {}, true}},
         {M(0, 0), C({30, -20}, {70, -20}, {100, 0}), L(100, 80), L(0, 0), Z(0, 0)}},
        {"a second subpath is left out", build({M(0, 0), L(100, 0), M(500, 500), L(600, 500)}), false,
         {{PathNode::Corner, p0, {}, {}, true}, {PathNode::Corner, p1, {}, {}, true}}, {M(0, 0), L(100, 0)}},
        {"a curve leaving along its own node gives the handle to the next node",
         build({M(0, 0), C({0, 0}, {100, 0}, {100, 0}), L(100, 80)}), false,
         {{PathNode::Corner, p0, {}, {}, true}, {PathNode::SemiCurveIn, p1, {100, 0}, {}, true}, {PathNode::Corner, p2, {}, {}, true}},
         {M(0, 0), C({0, 0}, {100, 0}, {100, 0}), L(100, 80)}},
        {"a lone point closed stays a node", build({M(5, 5), Z(5, 5)}), true, {{PathNode::Corner, {5, 5}, {}, {}, true}},
         {M(5, 5), L(5, 5), Z(5, 5)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<Path> path = Path::pathFromBezierPath(*c.input);
        EXPECT_EQ(path->closed(), c.closed);
        EXPECT_FALSE(path->editable());
        // Nodes with one handle or none are expected as colinear; the flag can only be lost where
        // two handles meet.
        expectNodes(*path, c.nodes);
        expectElements(*path->bezierPath(), c.outline);
    }
}

TEST_F(PathOutlineTest, ClosedCurvesComeBackThroughNodesUnchanged)
{
    // Two smooth nodes (handles on one line through the location) and two sharp ones.
    const auto input = build({M(0, 50), C({0, 20}, {20, 0}, {50, 0}), C({80, 0}, {100, 40}, {100, 50}),
                              C({100, 90}, {60, 100}, {50, 100}), C({20, 130}, {0, 80}, {0, 50}), Z(0, 50)});
    // Four curves name five points, the last equal to the first. That repeated node is dropped and
    // its incoming handle (0, 80) goes to the first node, which is why four full curves remain.
    const std::shared_ptr<Path> path = Path::pathFromBezierPath(*input);
    ASSERT_TRUE(path->closed());
    ASSERT_EQ(path->nodes().size(), 4u);
    for (const auto& n : path->nodes())
        EXPECT_EQ(n->type(), PathNode::FullCurve);
    // (0, 50): in (0, 80), out (0, 20): one line. (50, 0): (20, 0) and (80, 0): one line.
    // (100, 50): (100, 40) and (100, 90): one line. (50, 100): (60, 100) and (20, 130): not.
    const bool colinear[] = {true, true, true, false};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(path->nodes()[i]->colinear(), colinear[i]) << "node " << i;
    expectElements(*path->bezierPath(), {M(0, 50), C({0, 20}, {20, 0}, {50, 0}), C({80, 0}, {100, 40}, {100, 50}),
                                         C({100, 90}, {60, 100}, {50, 100}), C({20, 130}, {0, 80}, {0, 50}), Z(0, 50)});

    // Through nodes again: the same nodes once more.
    const std::shared_ptr<Path> again = Path::pathFromBezierPath(*path->bezierPath());
    ASSERT_EQ(again->nodes().size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(again->nodes()[i]->isEqual(*path->nodes()[i])) << again->nodes()[i]->description().toStdString();
}

TEST_F(PathOutlineTest, TheLegacyEightPointFormTakesThePointsItsCountSays)
{
    // Point i lies at (i, 10 * i), so the points all differ and a location tells which index was
    // taken.
    std::array<Point, 8> points;
    for (std::size_t i = 0; i < 8; ++i)
        points[i] = Point(double(i), 10.0 * double(i));
    // The points with even indexes come first: 0, 2 and 4 whatever the count, then 6 from four on.
    // Counts of five, six, seven and eight add 1, 3, 5 and 7, each slotted in by index and not
    // appended. So 5 gives 0, 1, 2, 4, 6. A count of 0 still gives three nodes, and 12 gives no
    // more than the eight there are.
    const std::pair<std::int64_t, std::vector<int>> cases[] = {
        {0, {0, 2, 4}},          {3, {0, 2, 4}},          {4, {0, 2, 4, 6}},         {5, {0, 1, 2, 4, 6}},
        {6, {0, 1, 2, 3, 4, 6}}, {7, {0, 1, 2, 3, 4, 5, 6}}, {8, {0, 1, 2, 3, 4, 5, 6, 7}}, {12, {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const auto& [count, indexes] : cases) {
        SCOPED_TRACE(count);
        const std::shared_ptr<Path> path = Path::pathFromLegacyPointArray(points, count);
        EXPECT_TRUE(path->closed());
        ASSERT_EQ(path->nodes().size(), indexes.size());
        for (std::size_t k = 0; k < indexes.size(); ++k) {
            EXPECT_EQ(path->nodes()[k]->location(), points[std::size_t(indexes[k])]);
            EXPECT_EQ(path->nodes()[k]->type(), PathNode::Corner);
        }
    }
}

TEST_F(PathOutlineTest, TheOutlineIsKeptUntilSomethingReallyChanges)
{
    // Both pointers are kept so that the nodes can be changed directly, without the path being
    // called; it has to find out when it is next asked for its outline.
    const auto first = node({0, 0}), second = node({100, 0}, PathNode::SemiCurveIn, {50, 50});
    const auto path = pathOf({first, second}, false);
    const auto outline = path->bezierPath();
    EXPECT_EQ(path->bezierPath(), outline) << "asked again: the same object";

    // Writing the values a node has does not make the outline stale.
    second->setLocation(Point(100, 0));
    second->setType(PathNode::SemiCurveIn);
    // The type does not use this handle, but the point here is that it gets the value it already
    // has.
    second->setControlPoint2(second->controlPoint2());
    EXPECT_EQ(path->bezierPath(), outline);

    struct Step {
        const char* name;
        std::function<void()> change;
        std::vector<E> outline;
    };
    // The steps run in order and build on one another, so each outline shows the earlier changes
    // too. In the first, the node goes from (100, 0) to (100, 20) and takes its handle from (50,
    // 50) to (50, 70). In the last, the path is already closed and so starts and ends at the new
    // first node.
    const Step steps[] = {
        {"a node moves", [&] { second->changeLocation(Point(100, 20)); }, {M(0, 0), C({0, 0}, {50, 70}, {100, 20})}},
        {"a used handle moves", [&] { second->setControlPoint1(Point(60, 60)); }, {M(0, 0), C({0, 0}, {60, 60}, {100, 20})}},
        {"a type changes", [&] { second->setType(PathNode::Corner); }, {M(0, 0), L(100, 20)}},
        {"a node is added", [&] { path->addNode(node({0, 50})); }, {M(0, 0), L(100, 20), L(0, 50)}},
        {"the path is closed", [&] { path->setClosed(true); }, {M(0, 0), L(100, 20), L(0, 50), L(0, 0), Z(0, 0)}},
        {"a node is removed", [&] { path->deleteNode(*first); }, {M(100, 20), L(0, 50), L(100, 20), Z(100, 20)}},
    };
    auto previous = outline;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        // Asking for the outline is what rebuilds it and clears the flags, so the dirty check has
        // to come after this.
        const auto now = path->bezierPath();
        EXPECT_NE(now, previous) << "the outline is built anew";
        expectElements(*now, step.outline);
        EXPECT_FALSE(second->dirty()) << "building the outline clears the nodes' flags";
        // Each outline is compared with the one just before it, not with the first.
        previous = now;
    }
}

TEST_F(PathOutlineTest, BoundsHitsAndTheSimpleConstructors)
{
    // An open path whose last node has a handle counts the rect out to its second handle.
    const auto path = pathOf({node({0, 0}), node({100, 0}, PathNode::FullCurve, {50, 40}, {130, -20})}, false);
    // Spans x from 0 to 130 and y from -20 to 40. The outgoing handle (130, -20) shapes no segment
    // of an open path, yet it counts here.
    EXPECT_TRUE(near(path->controlPointBounds(), Rect(0, -20, 130, 60)));
    EXPECT_TRUE(near(path->bounds(), path->bezierPath()->bounds()));
    EXPECT_GT(path->bounds().size.height, 0);
    // The curve itself rises only to about 17.8, at t = 2/3, well short of its control point at
    // 40.
    EXPECT_LT(path->bounds().maxY(), 40) << "tight bounds, not the control points";
    // A last node without that handle in its type adds nothing.
    path->nodes()[1]->setType(PathNode::SemiCurveOut);
    // Both handles drop out: corner to curve-out is a line, so (50, 40) no longer shapes it, and
    // (130, -20) is not counted for this type. What is left is 100 wide and has no height.
    EXPECT_TRUE(near(path->controlPointBounds(), Rect(0, 0, 100, 0)));

    const Path line(Point(0, 0), Point(100, 0));
    EXPECT_TRUE(line.isStraightLine());
    EXPECT_FALSE(line.closed());
    // A line encloses no area, so a hit goes by the distance to it: 4.5 is near enough, 6 is not.
    EXPECT_TRUE(line.isUnderPoint(Point(50, 4.5)));
    EXPECT_FALSE(line.isUnderPoint(Point(50, 6)));

    const Path rect(Rect(10, 20, 30, 40));
    EXPECT_TRUE(rect.closed());
    EXPECT_FALSE(rect.isStraightLine());
    // The corners run from the origin along x first: (10, 20), (40, 20), (40, 60), (10, 60).
    expectElements(*rect.bezierPath(), {M(10, 20), L(40, 20), L(40, 60), L(10, 60), L(10, 20), Z(10, 20)});
    for (const auto& n : rect.nodes()) {
        EXPECT_TRUE(n->colinear());
        // The handles lie on the node and not at (0, 0), so they add nothing to the shape if they
        // are ever looked at.
        EXPECT_EQ(n->controlPoint1(), n->location());
        EXPECT_EQ(n->controlPoint2(), n->location());
    }
    // Splits at spaces and compares from the seventh piece on; what comes before is not checked.
    EXPECT_EQ(rect.description().section(u' ', 6), QStringLiteral("bounds: {{10, 20}, {30, 40}} nodes: 4 closed: YES"));
}
