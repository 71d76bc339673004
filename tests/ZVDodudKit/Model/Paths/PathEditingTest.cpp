// Editing nodes and paths: handles kept on one line, corners turned into curves and
// back, neighbours and angles, node identity, and the announced changes of "nodes" that
// observers and undo see.

#include <tests/support/ModelTestSupport.h>

#include <ZVDodudKit/Model/Paths/Path.h>
#include <ZVDodudKit/Model/Paths/PathNode.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <Platform/Core/UndoManager.h>

// platform has a Path of its own: name what is used.
using platform::Point;
using platform::Object;
using platform::KeyValueChange;
using platform::KeyValueChangeKind;
using platform::IndexList;
using platform::UndoManager;
using platform::KeyValueObservingOptionOld;
using platform::KeyValueObservingOptionNew;
using modeltest::near;

namespace {

class PathEditingTest : public modeltest::ModelTest {};

// Uses the plain set methods, so that none of the change methods under test has adjusted the
// handles beforehand. With colinear true the caller has to pass handles that already lie on one
// line.
std::shared_ptr<PathNode> fullCurve(Point location, Point cp1, Point cp2, bool colinear)
{
    auto n = PathNode::nodeWithPoint(location);
    n->setType(PathNode::FullCurve);
    n->setControlPoint1(cp1);
    n->setControlPoint2(cp2);
    n->setColinear(colinear);
    return n;
}

// Makes one Corner per point, in the order given, so index i in a test is the i-th point.
std::shared_ptr<Path> pathThrough(std::initializer_list<Point> points, bool closed)
{
    auto path = std::make_shared<Path>();
    for (const Point p : points)
        path->addNode(PathNode::nodeWithPoint(p));
    path->setClosed(closed);
    return path;
}

}  // namespace

TEST_F(PathEditingTest, ASmoothNodeKeepsItsHandlesOnOneLine)
{
    const Point o(50, 50);
    // Becoming colinear mirrors controlPoint1 into controlPoint2.
    auto n = fullCurve(o, {30, 50}, {50, 90}, false);
    // controlPoint1 is 20 to the left of the node, so controlPoint2 lands 20 to the right, at (70,
    // 50). Its old place (50, 90) and its old distance of 40 are both lost.
    n->changeColinear(true);
    EXPECT_TRUE(n->colinear());
    EXPECT_TRUE(near(n->controlPoint2(), {70, 50}));

    // So does turning a sharp node into a full curve; a smooth one keeps its handles.
    auto sharp = PathNode::nodeWithPoint(o);
    // A new node is colinear, so the flag has to be cleared to get a sharp one.
    sharp->setColinear(false);
    sharp->setControlPoint1({50, 20});
    sharp->setControlPoint2({90, 90});
    // controlPoint1 is offset by (0, -30), so controlPoint2 becomes the location plus (0, 30),
    // which is (50, 80). The stored (90, 90) is overwritten and the flag is set.
    sharp->changeType(PathNode::FullCurve);
    EXPECT_TRUE(sharp->colinear());
    EXPECT_TRUE(near(sharp->controlPoint2(), {50, 80}));
    auto smooth = PathNode::nodeWithPoint(o);
    smooth->setControlPoint1({50, 20});
    smooth->setControlPoint2({90, 90});
    // The flag is already set, so nothing is mirrored: (90, 90) stays although it is not in line
    // with (50, 20).
    smooth->changeType(PathNode::FullCurve);
    EXPECT_EQ(smooth->controlPoint2(), Point(90, 90));

    // Dragging one handle of a sharp node leaves the other alone.
    auto free = fullCurve(o, {30, 50}, {50, 90}, false);
    // The second argument asks for symmetry. The node is not colinear, so controlPoint2 does not
    // follow.
    free->changeControlPoint1({50, 10}, false);
    EXPECT_EQ(free->controlPoint1(), Point(50, 10));
    EXPECT_EQ(free->controlPoint2(), Point(50, 90));

    // Of a smooth node: mirrored when symmetric, else turned by the same angle at its own
    // distance.
    auto mirrored = fullCurve(o, {30, 50}, {90, 50}, true);
    // The offset (0, -30) is mirrored to (0, 30), so controlPoint2 also takes over the distance:
    // it was 40 away and is now 30.
    mirrored->changeControlPoint1({50, 20}, true);
    EXPECT_TRUE(near(mirrored->controlPoint2(), {50, 80}));
    auto turned = fullCurve(o, {30, 50}, {90, 50}, true);
    turned->changeControlPoint1({50, 20}, false);   // a quarter turn, and closer
    // controlPoint1 turned from offset (-20, 0) to (0, -30). The same turn takes controlPoint2
    // from (40, 0) to (0, 40), which is (50, 90); the new length of the dragged handle plays no
    // part.
    EXPECT_TRUE(near(turned->controlPoint2(), {50, 90}, 1e-4));
    EXPECT_NEAR(ZVDistanceBetweenPoints(turned->controlPoint2(), o), 40, 1e-4);

    // The same with the handles' roles exchanged.
    auto other = fullCurve(o, {30, 50}, {90, 50}, true);
    // controlPoint2 turns from offset (40, 0) to (0, 50), so controlPoint1 turns from (-20, 0) to
    // (0, -20) and keeps its distance of 20.
    other->changeControlPoint2({50, 100}, false);
    // The dragged handle lands exactly where it was put; the one that follows is computed, hence
    // near().
    EXPECT_EQ(other->controlPoint2(), Point(50, 100));
    EXPECT_TRUE(near(other->controlPoint1(), {50, 30}, 1e-4));
    // Goes on from the state above: offset (30, 0) is mirrored to (-30, 0), giving (20, 50).
    other->changeControlPoint2({80, 50}, true);
    EXPECT_TRUE(near(other->controlPoint1(), {20, 50}));

    // Moving the node takes its handles along.
    other->changeLocation({60, 40});
    EXPECT_EQ(other->location(), Point(60, 40));
    EXPECT_TRUE(near(other->controlPoint1(), {30, 40}));
    EXPECT_TRUE(near(other->controlPoint2(), {90, 40}));
}

TEST_F(PathEditingTest, OnlyRealChangesMarkANode)
{
    auto n = fullCurve({10, 10}, {0, 10}, {20, 10}, true);
    // Filling in the node changed its values, so the flag has to be cleared before the writes
    // below can show that they leave it alone.
    n->setDirty(false);
    n->setType(PathNode::FullCurve);
    n->setLocation({10, 10});
    n->setColinear(true);
    n->setControlPoint1({0, 10});
    n->setControlPoint2({20, 10});
    n->offsetByDelta({0, 0});
    n->changeColinear(true);
    EXPECT_FALSE(n->dirty()) << "the same values written again";

    auto copy = std::static_pointer_cast<PathNode>(n->copy());
    EXPECT_FALSE(copy->dirty());
    EXPECT_TRUE(copy->isEqual(*n));
    EXPECT_TRUE(copy->isEqualToPathNode(*n));
    // Moves the node away and back. The values match the copy's again, but the flag stays set,
    // since it records that a change happened and not a difference from an earlier state. That
    // leaves the flag as the only thing in which the two nodes differ.
    n->setLocation({10, 10.5});
    EXPECT_TRUE(n->dirty());
    n->setLocation({10, 10});
    EXPECT_TRUE(copy->isEqual(*n)) << "the flag does not count for equality";
    // Nodes that are equal must have the same hash, so the hash has to leave the flag out as well.
    EXPECT_EQ(copy->hash(), n->hash());
    EXPECT_FALSE(copy->isEqualToPathNode(*n)) << "but it does here";

    ZVAffineTransform t;
    t.translateXBy(5, -5);
    // The transform applies to the handles too, so each of the three points shifts by (5, -5).
    n->applyTransform(t);
    EXPECT_EQ(n->location(), Point(15, 5));
    EXPECT_EQ(n->controlPoint1(), Point(5, 5));
    EXPECT_EQ(n->controlPoint2(), Point(25, 5));
    // Only the text from the second line on is compared.
    EXPECT_EQ(n->description().section(u'\n', 1), QStringLiteral("\ttype: FullCurve\n\tlocation: {15, 5}\n\tcp1: {5, 5}\n\tcp2: {25, 5}"));
}

TEST_F(PathEditingTest, ACornerTurnedIntoACurveGetsHandlesFromItsNeighbours)
{
    struct Case {
        const char* name;
        Point previous, node, next;
        Point cp1, cp2;
    };
    // In the first case the chord between the neighbours is 100 long, so each handle lies 25 from
    // the node, below half of the 70.7 to either neighbour. In the second the previous neighbour
    // is only 14.1 away: that handle shrinks to 7 while the other keeps its 25. In the last the
    // chord has no length and no direction, and the handles have to fall on the node.
    const Case cases[] = {
        // A quarter of the chord each way, parallel to it.
        {"far from both neighbours", {0, 0}, {50, 50}, {100, 0}, {25, 50}, {75, 50}},
        // The handle towards the near neighbour shrinks to half its distance (t = 0.43).
        {"near the previous neighbour", {0, 0}, {10, 10}, {100, 0}, {3, 10}, {35, 10}},
        {"neighbours on the node", {40, 40}, {40, 40}, {40, 40}, {40, 40}, {40, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The path is open, but the middle node has a real neighbour on each side, so no wrapping
        // comes into it.
        const auto path = pathThrough({c.previous, c.node, c.next}, false);
        PathNode& n = *path->nodes()[1];
        path->convertNodeToFullCurve(n);
        EXPECT_EQ(n.type(), PathNode::FullCurve);
        EXPECT_TRUE(n.colinear());
        EXPECT_TRUE(near(n.controlPoint1(), c.cp1, 1e-4));
        EXPECT_TRUE(near(n.controlPoint2(), c.cp2, 1e-4));
    }
}

TEST_F(PathEditingTest, SharpenKeepsTheHandlesAndSmoothRecomputesThem)
{
    const auto path = pathThrough({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, true);
    // The path is closed, so the first and last corner have two neighbours as well.
    path->smooth();
    std::vector<std::pair<Point, Point>> fresh;
    for (const auto& n : path->nodes()) {
        EXPECT_EQ(n->type(), PathNode::FullCurve);
        fresh.emplace_back(n->controlPoint1(), n->controlPoint2());
    }
    // The handles of a square's corners run parallel to its diagonals.
    EXPECT_TRUE(near(fresh[1].first, {75, -25}, 1e-4));
    EXPECT_TRUE(near(fresh[1].second, {125, 25}, 1e-4));

    // Spoils the stored handles and the flag, so that the second smooth() cannot pass by finding
    // the old values still in place.
    for (const auto& n : path->nodes()) {
        n->setControlPoint1(ZVOffsetPoint(n->controlPoint1(), 3, 7));
        n->setColinear(false);
    }
    path->sharpen();
    for (const auto& n : path->nodes()) {
        EXPECT_EQ(n->type(), PathNode::Corner);
        EXPECT_NE(n->controlPoint1(), n->location()) << "the handles stay stored";
    }
    // The locations have not moved since the first smooth(), so handles worked out from the
    // neighbours must come out the same again.
    path->smooth();
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(near(path->nodes()[i]->controlPoint1(), fresh[i].first, 1e-4)) << i;
        EXPECT_TRUE(near(path->nodes()[i]->controlPoint2(), fresh[i].second, 1e-4)) << i;
    }
}

TEST_F(PathEditingTest, NeighboursAnglesAndDeletionGoByIdentity)
{
    const auto path = pathThrough({{0, 0}, {100, 0}, {100, 100}}, false);
    // A reference to the path's own list: it follows the additions and deletions below, so an
    // index means the list as it stands at that line.
    const auto& nodes = path->nodes();
    EXPECT_EQ(path->nodeAfterNode(*nodes[2]), nodes[0]) << "wraps on an open path too";
    EXPECT_EQ(path->nodeBeforeNode(*nodes[0]), nodes[2]);
    EXPECT_EQ(path->nodeAfterNode(*nodes[0]), nodes[1]);
    const auto stranger = PathNode::nodeWithPoint({100, 0});
    EXPECT_THROW(path->nodeAfterNode(*stranger), std::invalid_argument) << "equal in value is not the same node";

    // Angles: along the line to the neighbour, or the handle that shapes the segment.
    EXPECT_FLOAT_EQ(path->angleLeadingFromNode(*nodes[0]), float(ZVAngleBetweenPoints({0, 0}, {100, 0})));
    // The angle is measured from the named node outwards, so the one leading to node 1 points back
    // from (100, 0) to (0, 0).
    EXPECT_FLOAT_EQ(path->angleLeadingToNode(*nodes[1]), float(ZVAngleBetweenPoints({100, 0}, {0, 0})));
    nodes[1]->setType(PathNode::SemiCurveIn);
    nodes[1]->setControlPoint1({50, 50});
    // Node 0 is a Corner without an outgoing handle, so the incoming handle of node 1 gives the
    // direction at both ends of the segment.
    EXPECT_FLOAT_EQ(path->angleLeadingFromNode(*nodes[0]), float(ZVAngleBetweenPoints({0, 0}, {50, 50})));
    EXPECT_FLOAT_EQ(path->angleLeadingToNode(*nodes[1]), float(ZVAngleBetweenPoints({100, 0}, {50, 50})));
    nodes[0]->setType(PathNode::SemiCurveOut);
    nodes[0]->setControlPoint2({0, 30});
    // Now node 0 has an outgoing handle of its own, which comes before the one of node 1.
    EXPECT_FLOAT_EQ(path->angleLeadingFromNode(*nodes[0]), float(ZVAngleBetweenPoints({0, 0}, {0, 30})));
    // Node 1 is a curve-in, so its handle shapes only the segment before it. The segment to node 2
    // is a line, and the angle goes to the location of node 1.
    EXPECT_FLOAT_EQ(path->angleLeadingToNode(*nodes[2]), float(ZVAngleBetweenPoints({100, 100}, {100, 0})));

    // Two nodes at one place: deleting one leaves that very other one.
    path->addNode(std::static_pointer_cast<PathNode>(nodes[2]->copy()));
    // Held by pointer, so that the check after the deletion can tell the node from its equal twin,
    // and so that the twin outlives its removal.
    const std::shared_ptr<PathNode> kept = nodes[2];
    const std::shared_ptr<PathNode> twin = nodes[3];
    EXPECT_TRUE(path->canDeleteNode(*twin));
    path->deleteNode(*twin);
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[2], kept);
    // Deleting an unknown node does nothing, whereas asking for its neighbour throws.
    path->deleteNode(*stranger);
    EXPECT_EQ(nodes.size(), 3u) << "a node the path does not hold is left alone";
    path->deleteNode(*nodes[0]);
    EXPECT_FALSE(path->canDeleteNode(*nodes[0])) << "two nodes are the least a path keeps";
    EXPECT_FALSE(path->canDeleteNode(*stranger));
}

TEST_F(PathEditingTest, EditingMovesTheNodesItDoesNotReplaceThem)
{
    const auto path = pathThrough({{0, 0}, {100, 0}, {100, 100}}, true);
    // A copy of the list, holding the same node pointers, to compare with once the path has been
    // edited.
    const Path::NodeList before = path->nodes();
    path->offsetByDelta({10, 20});
    path->applyTransform(ZVAffineTransform::transformToRotateByDegrees(90, {0, 0}));
    path->smooth();
    path->sharpen();
    path->convertNodeToFullCurve(*before[1]);
    // Compares pointers, not values. Observers or callers that hold a node rely on its staying the
    // one in the path.
    EXPECT_EQ(path->nodes(), before);
    // (0, 0) is moved to (10, 20) and then turned by 90 degrees about the origin to (-20, 10). The
    // later calls change types and handles, not locations.
    EXPECT_TRUE(near(before[0]->location(), {-20, 10}));

    // A copy has nodes of its own with the same values.
    const auto copy = std::static_pointer_cast<Path>(path->copy());
    ASSERT_EQ(copy->nodes().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NE(copy->nodes()[i], before[i]);
        EXPECT_TRUE(copy->nodes()[i]->isEqual(*before[i]));
    }
    EXPECT_TRUE(copy->closed());
    copy->nodes()[0]->changeLocation({0, 0});
    EXPECT_TRUE(near(before[0]->location(), {-20, 10})) << "changing the copy leaves the original";
}

TEST_F(PathEditingTest, NodeInsertionsAndRemovalsReachObserversAndUndo)
{
    const auto path = pathThrough({{0, 0}, {100, 0}}, false);
    const std::shared_ptr<PathNode> first = path->nodes()[0];

    // What undo tracking would do: register the inverse of each change it hears of.
    class Undoer : public Object {
    public:
        std::shared_ptr<UndoManager> manager = std::make_shared<UndoManager>();
        std::vector<KeyValueChange> heard;
        void observeValueForKeyPath(QStringView, Object* object, const KeyValueChange& change, const void*) override
        {
            // Undoing is a change of "nodes" too, so it is heard here as well and registers its
            // own inverse; that is what redo() later runs.
            heard.push_back(change);
            const auto path = std::static_pointer_cast<Path>(object->shared_from_this());
            // One index is enough, because each edit in this test inserts or removes a single
            // node.
            const std::size_t index = change.indexes.front();
            if (change.kind == KeyValueChangeKind::Insertion) {
                manager->registerUndo(path, [index](Path& p) { p.removeObjectFromNodesAtIndex(index); });
            } else if (change.kind == KeyValueChangeKind::Removal) {
                // The old value is there because the observer asked for it on registering. The
                // closure holds the node itself, so it stays alive while out of the path and comes
                // back as the same object.
                const auto node = change.oldValue.toList().front().objectAs<PathNode>();
                manager->registerUndo(path, [node, index](Path& p) { p.insertObjectInNodesAtIndex(node, index); });
            }
        }
    };
    auto undoer = std::make_shared<Undoer>();
    // Without automatic groups, the explicit ones below make each edit a step of its own, so one
    // undo() takes back one edit.
    undoer->manager->setGroupsByEvent(false);
    path->addObserver(undoer.get(), u"nodes", KeyValueObservingOptionOld | KeyValueObservingOptionNew, nullptr);

    const auto middle = PathNode::nodeWithPoint({50, 50});
    undoer->manager->beginUndoGrouping();
    path->insertNode(middle, 1);
    undoer->manager->endUndoGrouping();
    undoer->manager->beginUndoGrouping();
    path->deleteNode(*first);
    undoer->manager->endUndoGrouping();

    // The insertion at 1 gives first, middle, last; the deletion at 0 then leaves middle, last.
    ASSERT_EQ(undoer->heard.size(), 2u);
    EXPECT_EQ(undoer->heard[0].kind, KeyValueChangeKind::Insertion);
    EXPECT_EQ(undoer->heard[0].indexes, IndexList{1});
    EXPECT_EQ(undoer->heard[0].newValue.toList().front().objectAs<PathNode>(), middle);
    EXPECT_EQ(undoer->heard[1].kind, KeyValueChangeKind::Removal);
    EXPECT_EQ(undoer->heard[1].indexes, IndexList{0});
    EXPECT_EQ(undoer->heard[1].oldValue.toList().front().objectAs<PathNode>(), first);

    undoer->manager->undo();
    ASSERT_EQ(path->nodes().size(), 3u);
    EXPECT_EQ(path->nodes()[0], first) << "the very node comes back where it was";
    EXPECT_EQ(path->nodes()[1], middle);
    // Takes back the insertion by removing index 1. That index is right only because the deletion
    // has been undone first.
    undoer->manager->undo();
    EXPECT_EQ(path->nodes().size(), 2u);
    EXPECT_EQ(path->bezierPath()->elementCount(), 2u) << "the outline follows";
    undoer->manager->redo();
    EXPECT_EQ(path->nodes()[1], middle);
    // The undoer is declared after the path and so is destroyed before it; the observation has to
    // end earlier.
    path->removeObserver(undoer.get(), u"nodes");

    EXPECT_THROW(path->insertNode(nullptr, 0), std::invalid_argument);
    // The node is a valid one, so the index alone causes the exception.
    EXPECT_THROW(path->insertNode(PathNode::nodeWithPoint({}), 9), std::out_of_range);
}
