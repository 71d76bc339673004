// Tails and connecting tails: where the bend goes, the curved, straight, jagged and
// thought shapes, the automatic bend against an edited one, when connectors between
// bubbles appear, and a contact sheet of every outline kind with every tail kind.

#include "../Balloons/BalloonTestSupport.h"

#include <ZVDodudKit/Model/Drawing/PlainDrawingContext.h>
#include <ZVDodudKit/Model/Paths/PathNode.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <tests/support/Pixels.h>
#include <tests/support/TestPaths.h>

#include <Platform/Graphics/BitmapContext.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <functional>
#include <vector>

using namespace balloontest;
using modeltest::near;
using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

// Builds small balloons in memory and checks their tails through bend points, control points,
// bounds and hit tests. balloonWithTail gives one bubble on the origin with a tail, and twoBubbles
// a second bubble that a connector can join to the first; the tests then edit these and read the
// geometry again. Since the fixture's tail starts at the origin, the tip's coordinates are also
// the tail's direction and length. Outlines are kept between calls, so some tests set an edited
// tail against a copy that has to work everything out afresh. The last test draws a grid of
// balloons and saves it as an image.
class TailTest : public modeltest::ModelTest {};

// A speech balloon of one 120 by 120 bubble centred on the origin (tail width 20 unless
// the style caps it), with its one tail from the centre to the tip.
struct Fixture {
    std::shared_ptr<Balloon> balloon;
    std::shared_ptr<Tail> tail;
};

// The width cap and tail type are set on the balloon before the tail is made, and the bend is
// reset last, when both ends are in place. Resetting it before setStartPoint would work the bend
// out from another start. Both objects are returned because the tests edit the tail and the
// balloon separately.
Fixture balloonWithTail(Point tip, std::int32_t tailType = kTailTypeCurved, std::int32_t widthCap = 0,
                        std::int32_t type = kBalloonTypeSpeech)
{
    auto style = balloonStyle();
    auto balloon = std::make_shared<Balloon>(type, style);
    auto bubble = std::make_shared<Bubble>(Size(120, 120), type, balloon);
    balloon->addElement(bubble);
    bubble->setCenter(Point(0, 0));
    balloon->setIntValue(widthCap, StyleBalloonTailWidth);
    balloon->setIntValue(tailType, StyleBalloonTailType);
    auto tail = std::make_shared<Tail>(tip, balloon);
    balloon->addElement(tail);
    tail->setStartPoint(Point(0, 0));
    tail->resetControlPoints();
    return {balloon, tail};
}

double distance(Point a, Point b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Centres of the closed pieces of a path (the circles of a thought tail).
std::vector<Point> pieceCentres(const ZVBezierPath& path)
{
    std::vector<Point> centres;
    std::vector<Point> points;
    auto flush = [&] {
        // The first move element finds no points gathered yet, so nothing is added for it.
        if (points.empty())
            return;
        double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
        for (Point p : points) {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
        // The middle of the box is used, not the average of the points: a closed circle may name
        // its start point twice, which would pull an average to one side but leaves the box as it
        // is.
        centres.emplace_back((minX + maxX) / 2, (minY + maxY) / 2);
        points.clear();
    };
    for (std::uint64_t i = 0; i < path.elementCount(); ++i) {
        // A curve element fills all three: two handles, then its end point in p[2]. Moves and
        // lines use p[0] alone.
        Point p[3];
        const ZVBezierPathElement e = path.elementAtIndex(i, p);
        if (e == ZVMoveToBezierPathElement)
            flush();
        // The end point of the element (curves carry it last), not the handles.
        if (e == ZVMoveToBezierPathElement || e == ZVLineToBezierPathElement)
            points.push_back(p[0]);
        else if (e == ZVCurveToBezierPathElement)
            points.push_back(p[2]);
    }
    // No move element follows the last piece, so it has to be flushed here or its centre would be
    // lost.
    flush();
    return centres;
}

TEST_F(TailTest, BendGrowsWithTheSlantAndVanishesForLevelAndUprightTails)
{
    struct Case {
        Point tip;
        double bend;   // distance of the bend point from the midpoint
    };
    // Makes the slanting tips lie 100 from the origin: (70.7, 70.7) has length 100, and the full
    // bend, a tenth of the length, is then 10.
    const double d45 = 100 / std::sqrt(2.0);
    // Level and upright tails expect no bend, 45 degrees the full tenth of the length. The last
    // tip rises half as far as it runs, so it expects half of that: the length is 111.8, a tenth
    // is 11.18, and the bend about 5.59.
    for (const Case& c : {Case{Point(100, 0), 0}, Case{Point(0, -100), 0}, Case{Point(-d45, d45), 10},
                          Case{Point(d45, d45), 10}, Case{Point(-100, 50), 0.1 * std::hypot(100, 50) * 0.5}}) {
        SCOPED_TRACE(testing::Message() << c.tip.x << "," << c.tip.y);
        const Fixture f = balloonWithTail(c.tip);
        const auto node = f.tail->curvature();
        ASSERT_TRUE(node);
        EXPECT_EQ(node->type(), PathNode::FullCurve);
        const Point mid(c.tip.x / 2, c.tip.y / 2);
        EXPECT_NEAR(distance(node->location(), mid), c.bend, 1e-4);
        // Control point 1 lies 0.3 of the length back towards the start, control point 2
        // mirrors it through the bend point.
        const double length = distance(Point(), c.tip);
        // For the tip (100, 0) the bend point is (50, 0), control point 1 lies at (20, 0) and
        // control point 2 at (80, 0). A bend off the line shifts all three together, so the
        // handles stay parallel to the line from start to tip.
        EXPECT_NEAR(node->controlPoint1().x, node->location().x - 0.3 * c.tip.x, 1e-4);
        EXPECT_NEAR(node->controlPoint1().y, node->location().y - 0.3 * c.tip.y, 1e-4);
        EXPECT_NEAR(distance(node->controlPoint1(), node->location()), 0.3 * length, 1e-4);
        EXPECT_NEAR(node->controlPoint2().x, 2 * node->location().x - node->controlPoint1().x, 1e-4);
        EXPECT_NEAR(node->controlPoint2().y, 2 * node->location().y - node->controlPoint1().y, 1e-4);
    }
    // Tails slanting the other way bend to the other side of their line.
    const Fixture a = balloonWithTail(Point(-d45, d45)), b = balloonWithTail(Point(d45, d45));
    EXPECT_LT(a.tail->curvature()->location().x * b.tail->curvature()->location().x, 0 + 1e-9);
    // The bend is worked out in the balloon's unturned frame.
    EXPECT_FLOAT_EQ(Tail::adjustTailCurvature(Point(100, 0), Point(0, 0), 10, nullptr), 0);
    // At 45 degrees the whole amount of 10 comes back and the sign tells the side: negative here,
    // where x and y grow together, positive below, where they run opposite ways.
    EXPECT_FLOAT_EQ(Tail::adjustTailCurvature(Point(100, 100), Point(0, 0), 10, nullptr), -10);
    EXPECT_FLOAT_EQ(Tail::adjustTailCurvature(Point(100, -100), Point(0, 0), 10, nullptr), 10);
}

TEST_F(TailTest, JaggedBendSitsSevenTenthsOutAndTwoWidthsAside)
{
    const Fixture f = balloonWithTail(Point(-100, 0), kTailTypeJagged);
    const auto node = f.tail->curvature();
    // Seven tenths of the way from the start at 0 to the tip at -100. The tail is level, so the
    // bend point stays on the axis.
    EXPECT_NEAR(node->location().x, -70, 1e-9);
    EXPECT_NEAR(node->location().y, 0, 1e-9);
    EXPECT_NEAR(distance(node->controlPoint1(), node->location()), 2 * f.balloon->tailWidth(), 1e-4);
    // The same x as the bend point means that the handle stands at right angles to the tail. With
    // a tail width of 20 it reaches 40 straight up or down from (-70, 0).
    EXPECT_NEAR(node->controlPoint1().x, -70, 1e-9);
    // The zigzag band ends in the tip and runs through both corners.
    const auto outline = f.tail->outlinePath();
    ASSERT_FALSE(outline->isEmpty());
    // The miter limit decides how far a stroke may run out at sharp corners, and a zigzag ending
    // in a point has several, so the path has to carry the limit along.
    EXPECT_EQ(outline->miterLimit(), kTFMiterLimit);
    // Two sample points on opposite sides of the tail's line, short of the control points
    // themselves.
    const Point a = ZVPointAlongLine(node->location(), node->controlPoint1(), 0.4);
    const Point b = ZVPointAlongLine(node->location(), node->controlPoint2(), 0.4);
    EXPECT_TRUE(outline->containsPoint(a));
    EXPECT_TRUE(outline->containsPoint(b));
    // One unit either side of the tip at -100: the band reaches up to the tip and does not
    // overshoot it.
    EXPECT_TRUE(outline->containsPoint(Point(-99, 0)));
    EXPECT_FALSE(outline->containsPoint(Point(-101, 0)));
}

TEST_F(TailTest, CurvedAndStraightWedgesNarrowFromTheRootToTheTip)
{
    const double d45 = 100 / std::sqrt(2.0);
    for (std::int32_t type : {kTailTypeCurved, kTailTypeStraight}) {
        SCOPED_TRACE(type);
        const Fixture f = balloonWithTail(Point(-d45, d45), type);
        const double w = f.balloon->tailWidth();
        const auto outline = f.tail->outlinePath();
        ASSERT_FALSE(outline->isEmpty());
        const auto node = f.tail->curvature();
        // The centre line's bend point is inside the curved tail; the straight one holds
        // the straight midpoint instead.
        const Point onLine = type == kTailTypeCurved ? node->location() : Point(-d45 / 2, d45 / 2);
        EXPECT_TRUE(outline->containsPoint(onLine));
        // The root is 2w wide, the tip a point.
        const Rect bounds = outline->bounds();
        // The tip is the outermost point both in -x and in +y, so these two edges of the bounds
        // must fall on it. A blunt or overshooting end would move them.
        EXPECT_NEAR(bounds.minX(), -d45, 0.05);
        EXPECT_NEAR(bounds.maxY(), d45, 0.05);
        // The root reaches w to each side of the start. At 45 degrees that is 0.707w along x,
        // about 14.1 for a width of 20; the test asks for only 0.6w, which is 12.
        EXPECT_GT(bounds.maxX(), w * 0.6);
    }
    // The curved one bows off the straight line, the straight one does not.
    const Fixture curved = balloonWithTail(Point(-d45, d45), kTailTypeCurved);
    const Fixture straight = balloonWithTail(Point(-d45, d45), kTailTypeStraight);
    const Point bend = curved.tail->curvature()->location();
    // Goes on from the straight midpoint through the bend point and half as far again. With a bend
    // of 10 that is 15 off the straight line, while a wedge narrowing evenly from 20 each side at
    // the root reaches only 10 there. So the straight tail must miss this point and the curved one
    // must cover it.
    const Point farSide(bend.x + (bend.x - (-d45 / 2)) * 0.5, bend.y + (bend.y - d45 / 2) * 0.5);
    EXPECT_TRUE(curved.tail->outlinePath()->containsPoint(farSide));
    EXPECT_FALSE(straight.tail->outlinePath()->containsPoint(farSide));
}

TEST_F(TailTest, ThoughtTailIsAChainOfCirclesGrowingFromTheTip)
{
    // Spacing at the tip: a third of the length when the width is larger, at least 2.
    struct Case {
        std::int32_t widthCap;
        double firstSpacing;
    };
    // The tip is 30 away. A width of 20 is more than a third of that, so the spacing becomes 0.33
    // × 30 = 9.9; a width of 1 is too small and is raised to 2.
    for (const Case& c : {Case{20, 9.9}, Case{1, 2}}) {
        SCOPED_TRACE(c.widthCap);
        const Fixture f = balloonWithTail(Point(30, 0), kTailTypeStraight, c.widthCap, kBalloonTypeThought);
        ASSERT_TRUE(f.tail->isThoughtTail());
        const auto outline = f.tail->outlinePath();
        ASSERT_FALSE(outline->isEmpty());
        // The smallest circle (diameter spacing / 2) is centred on the tip.
        EXPECT_NEAR(outline->bounds().maxX(), 30 + c.firstSpacing / 4, 0.02);
    }
    // Straight (and jagged) chains follow the line, curved ones the bend.
    const double d45 = 140 / std::sqrt(2.0);
    for (std::int32_t type : {kTailTypeStraight, kTailTypeJagged, kTailTypeCurved}) {
        SCOPED_TRACE(type);
        const Fixture f = balloonWithTail(Point(-d45, d45), type, 0, kBalloonTypeThought);
        const std::vector<Point> centres = pieceCentres(*f.tail->outlinePath());
        // Without this, an empty list would leave the farthest distance at 0 and the straight and
        // jagged cases would pass with no circles at all.
        ASSERT_GE(centres.size(), 3u);
        double farthest = 0;
        for (Point c : centres)
            farthest = std::max(farthest, ZVDistanceToSegment(c, Point(), Point(-d45, d45)));
        // The full bend of a tail 140 long at this slant is 14. Asking for more than 3 leaves room
        // for where the circles happen to fall on the curve, yet is far above the 0.05 allowed to
        // a chain on the line.
        if (type == kTailTypeCurved)
            EXPECT_GT(farthest, 3);
        else
            EXPECT_LT(farthest, 0.05);
        // The circles grow towards the bubble.
        const auto outline = f.tail->outlinePath();
        EXPECT_TRUE(outline->containsPoint(Point(-d45, d45)));
    }
}

// The balloon's geometry reads its thought tails' bounds without merging their circles:
// the same to the last bit as the merged outline's, for chains whose circles keep apart
// and for short ones whose circles meet (merged then). Copies have nothing kept, so each
// side is worked out afresh.
TEST_F(TailTest, ThoughtTailBoundsWithoutTheMergeAreTheMergedOutlinesToTheBit)
{
    // Compares with no tolerance on purpose: the two ways of getting the bounds have to agree
    // exactly, and a near comparison would hide a rounding difference between them.
    const auto expectSameBits = [](const Rect& a, const Rect& b) {
        EXPECT_EQ(a.origin.x, b.origin.x);
        EXPECT_EQ(a.origin.y, b.origin.y);
        EXPECT_EQ(a.size.width, b.size.width);
        EXPECT_EQ(a.size.height, b.size.height);
    };
    struct Case {
        const char* what;
        Point tip;
        std::int32_t tailType;
        std::int32_t widthCap;
        Point bend;    // an edited bend moved by this much, when not zero
        float angle;   // the balloon turned
    };
    const Case cases[] = {
        {"long, curved", Point(-140, 90.5), kTailTypeCurved, 0, Point(), 0},
        {"long, straight", Point(-140, 90.5), kTailTypeStraight, 0, Point(), 0},
        {"long, jagged", Point(130.25, -70), kTailTypeJagged, 0, Point(), 0},
        {"level", Point(-150, 0), kTailTypeCurved, 0, Point(), 0},
        {"thin", Point(-120, 120), kTailTypeCurved, 1, Point(), 0},
        {"capped at 4", Point(90, 140), kTailTypeCurved, 4, Point(), 0},
        {"short: the circles meet", Point(-30, 20), kTailTypeCurved, 0, Point(), 0},
        {"short and straight", Point(25, 0), kTailTypeStraight, 0, Point(), 0},
        {"bent hard", Point(-140, 60), kTailTypeCurved, 0, Point(40, 70), 0},
        {"turned balloon", Point(-140, 90.5), kTailTypeCurved, 0, Point(), 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Fixture f = balloonWithTail(c.tip, c.tailType, c.widthCap, kBalloonTypeThought);
        ASSERT_TRUE(f.tail->isThoughtTail());
        // A zero offset stands for the automatic bend. Otherwise automatic bending is switched off
        // first, so that the tail counts as edited, and a moved copy of the node is handed back
        // through setCurvature.
        if (c.bend != Point()) {
            f.tail->changeAutocurve(false);
            auto node = std::make_shared<PathNode>(*f.tail->curvature());
            node->offsetByDelta(c.bend);
            f.tail->setCurvature(node);
        }
        if (c.angle != 0)
            f.balloon->rotateByDegrees(c.angle);
        const auto tail = std::static_pointer_cast<Tail>(f.tail->copy());
        const Rect unmerged = tail->outlinePathForBounds()->bounds();
        // Asking f.tail for its outline also makes it keep the merged one, which the check after
        // this needs. Swapping the two would leave that check without a kept outline to read from.
        expectSameBits(unmerged, f.tail->outlinePath()->bounds());
        // Once the outline is kept it is what the bounds come from.
        expectSameBits(f.tail->outlinePathForBounds()->bounds(), unmerged);

        // The same comparison for the whole balloon: a new copy gives the bounds without the
        // merge, the original gives them from its outline.
        const auto balloon = std::static_pointer_cast<Balloon>(f.balloon->copy());
        expectSameBits(balloon->outlinePathForBounds()->bounds(), f.balloon->outlinePathSimple(true)->bounds());
    }
}

TEST_F(TailTest, ZeroWidthDrawsNothingButTheTipStillAnswers)
{
    const Fixture f = balloonWithTail(Point(-80, 40));
    // The tail's width comes from the bubble's size, so shrinking the bubble to nothing brings the
    // width to 0 without touching the tail.
    f.balloon->primaryBubble()->resizeToSize(Size(0, 0));
    EXPECT_EQ(f.balloon->tailWidth(), 0);
    for (std::int32_t type : {kTailTypeCurved, kTailTypeStraight, kTailTypeJagged}) {
        f.tail->setTailType(type);
        EXPECT_TRUE(f.tail->outlinePath()->isEmpty());
    }
    f.tail->setIsThoughtTail(true);
    EXPECT_TRUE(f.tail->outlinePath()->isEmpty());
    // The outline is empty, but hit testing still answers round the tip at (-80, 40): this point
    // is about 3.2 away and hits, the next is 10 away and misses.
    EXPECT_TRUE(f.tail->containsPoint(Point(-77, 41)));
    EXPECT_FALSE(f.tail->containsPoint(Point(-70, 40)));
}

TEST_F(TailTest, AutomaticTailsBendAgainEditedOnesKeepTheirBend)
{
    const Fixture f = balloonWithTail(Point(-80, 60));
    ASSERT_TRUE(f.tail->autocurve());
    const Point before = f.tail->curvature()->location();
    f.tail->moveEndPoint(Point(-100, 80));
    // The midpoint between start and tip moves from (-40, 30) to (-50, 40), so an automatic bend
    // cannot stay where it was.
    EXPECT_GT(distance(f.tail->curvature()->location(), before), 1);

    f.tail->changeAutocurve(false);
    EXPECT_TRUE(f.tail->isEdited());
    const Point kept = f.tail->curvature()->location();
    f.tail->moveEndPoint(Point(-60, 100));
    // An exact comparison: with automatic bending off, moving the tip must not touch the bend
    // point at all.
    EXPECT_EQ(f.tail->curvature()->location(), kept);
    // Moving the whole tail carries an edited bend along.
    f.tail->moveToPoint(Point(10, 5), true);
    // The start was at the origin, so moving the tail to (10, 5) shifts it by the same amount, and
    // the edited bend has to shift with it.
    EXPECT_NEAR(f.tail->curvature()->location().x, kept.x + 10, 1e-9);
    EXPECT_NEAR(f.tail->curvature()->location().y, kept.y + 5, 1e-9);

    f.tail->changeAutocurve(true);
    EXPECT_FALSE(f.tail->isEdited());
    // Turning automatic bending on again must work out a new bend and drop the edited one,
    // including where the move has just carried it.
    EXPECT_NE(f.tail->curvature()->location(), Point(kept.x + 10, kept.y + 5));
    // The balloon's tail type changes every tail's bend; the tail's own setter does not.
    const auto curved = f.tail->curvature();
    f.tail->setTailType(kTailTypeJagged);
    EXPECT_TRUE(f.tail->curvature()->isEqual(*curved));
    f.balloon->setTailType(kTailTypeJagged);
    EXPECT_FALSE(f.tail->curvature()->isEqual(*curved));
}

TEST_F(TailTest, TheKeptOutlineFollowsEveryChangeItIsMadeFrom)
{
    const Fixture f = balloonWithTail(Point(-80, 90));
    const auto bubble = f.balloon->primaryBubble();
    struct Edit {
        const char* what;
        std::function<void()> apply;
    };
    // The edits add up: each starts from what the one before left, so their order matters. Moving
    // or inserting an entry changes the state that later ones are tested in, and could leave one
    // of them with no effect.
    const Edit edits[] = {
        {"tip moved", [&] { f.tail->moveEndPoint(Point(-110, 70)); }},
        {"start moved", [&] { f.tail->setStartPoint(Point(5, -5)); }},
        {"bend edited", [&] {
             auto node = std::make_shared<PathNode>(*f.tail->curvature());
             node->offsetByDelta(Point(15, -10));
             f.tail->setCurvature(node);
         }},
        {"balloon's tail type", [&] { f.balloon->setTailType(kTailTypeJagged); }},
        {"straight", [&] { f.balloon->setTailType(kTailTypeStraight); }},
        {"thought", [&] { f.tail->setIsThoughtTail(true); }},
        {"bubble resized (width)", [&] { bubble->resizeToSize(Size(60, 60)); }},
        {"width cap", [&] { f.balloon->setIntValue(4, StyleBalloonTailWidth); }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        // Read before the edit so that the tail has already worked out its geometry. A kept
        // outline that the edit failed to drop would then show as a difference from the copy.
        const platform::Rect before = f.tail->frame();
        edit.apply();
        // A copy has nothing kept: it builds the outline from the same values.
        const auto fresh = std::static_pointer_cast<Tail>(f.tail->copy());
        EXPECT_TRUE(near(f.tail->frame(), fresh->frame(), 1e-9));
        EXPECT_TRUE(near(f.tail->outlinePath()->bounds(), fresh->outlinePath()->bounds(), 1e-9));
        // Guards the test itself: if an edit changed nothing, a stale outline would match the
        // fresh copy and the checks above would prove nothing.
        EXPECT_FALSE(near(f.tail->frame(), before, 1e-3)) << "the edit should change the outline";
    }
    // What callers are given is theirs to change.
    f.tail->outlinePath()->removeAllPoints();
    EXPECT_FALSE(f.tail->outlinePath()->isEmpty());
}

TEST_F(TailTest, NewTailsTurnAboutTheBubbleToKeepClearOfOtherTips)
{
    const Fixture f = balloonWithTail(Point(0, 200));
    // The fixture's own tail has to go first, or its tip would be one that the new tail has to
    // keep clear of.
    f.balloon->deleteElement(f.tail);
    ASSERT_TRUE(f.balloon->tails().empty());
    const auto first = Tail::tailForBalloon(f.balloon);
    // One frame width to the left, turned by -30 degrees about the centre.
    const Point expected = ZVAffineTransform::transformToRotateByDegrees(-30, Point()).transformPoint(Point(-120, 0));
    // Turning (-120, 0) by 30 degrees puts the tip about 103.9 to the left and 60 off the level
    // line, still 120 from the centre.
    EXPECT_NEAR(first->endPoint().x, expected.x, 1e-4);
    EXPECT_NEAR(first->endPoint().y, expected.y, 1e-4);
    EXPECT_EQ(first->startPoint(), Point());
    // Added before the second tail is asked for, so that there is a tip to keep clear of.
    f.balloon->addElement(first);
    const auto second = Tail::tailForBalloon(f.balloon);
    EXPECT_GE(distance(second->endPoint(), first->endPoint()), 1);
    // Turning about the centre keeps the distance, so the second tip differs from the first in its
    // angle and still lies one bubble width, 120, out.
    EXPECT_NEAR(distance(second->endPoint(), Point()), 120, 1e-4);
}

TEST_F(TailTest, NamesAndChangeHook)
{
    const Fixture f = balloonWithTail(Point(-80, 60), kTailTypeJagged);
    EXPECT_EQ(f.tail->_typeName(), QStringLiteral("kTailTypeJagged"));
    EXPECT_EQ(Tail::localizedNameForTailType(kTailTypeStraight), QStringLiteral("Straight"));
    // A number outside the known types gets a fallback name. The two functions differ here: the
    // display name falls back to "Invalid", the type name to "UNKNOWN".
    EXPECT_EQ(Tail::localizedNameForTailType(7), QStringLiteral("Invalid"));
    // The setter takes the unknown number as it is, so the naming functions have to cope with it.
    f.tail->setTailType(9);
    EXPECT_EQ(f.tail->_typeName(), QStringLiteral("UNKNOWN"));
    EXPECT_TRUE(f.tail->description().contains(QStringLiteral("type: 'UNKNOWN'")));
}

TEST_F(TailTest, DocumentsKeepTheBendAndReadTheOlderThreePoints)
{
    const Fixture f = balloonWithTail(Point(-80, 60));
    // Makes the tail count as edited, so that the flag read back below is one that had to be
    // stored and not merely the usual state.
    f.tail->changeAutocurve(false);
    const auto back = std::dynamic_pointer_cast<Balloon>(read(write(platform::Value(f.balloon))).toObject());
    ASSERT_TRUE(back);
    ASSERT_EQ(back->tails().size(), 1u);
    const auto tail = back->tails().front();
    // The tail must point to the balloon that was read, not to the one that was written.
    EXPECT_EQ(tail->balloon(), back);
    EXPECT_TRUE(tail->isEdited());
    EXPECT_EQ(tail->endPoint(), f.tail->endPoint());
    EXPECT_EQ(tail->startPoint(), f.tail->startPoint());
    ASSERT_TRUE(tail->curvature());
    // Node points are stored in single precision.
    EXPECT_LT(distance(tail->curvature()->location(), f.tail->curvature()->location()), 1e-4);
    EXPECT_LT(distance(tail->curvature()->controlPoint1(), f.tail->curvature()->controlPoint1()), 1e-4);
    EXPECT_LT(distance(tail->curvature()->controlPoint2(), f.tail->curvature()->controlPoint2()), 1e-4);
    // Looks for the key names in the written bytes, so renaming either key shows up here even if
    // writing and reading still agree with each other.
    const QByteArray doc = write(platform::Value(f.balloon));
    EXPECT_TRUE(doc.contains("endTail"));
    EXPECT_TRUE(doc.contains("startTail"));
}

// --- Connecting tails

struct TwoBubbles {
    std::shared_ptr<Balloon> balloon;
    std::shared_ptr<Bubble> second;
};

TwoBubbles twoBubbles(std::int32_t type, std::int32_t tailType, Point secondAt)
{
    auto balloon = Balloon::balloonWithTypeStyleAndText(type, balloonStyle(), QStringLiteral("Wait..."));
    balloon->moveToPoint(Point(0, 0));
    // Set before the second bubble is added, so the connector is of this type from the start.
    balloon->setTailType(tailType);
    auto second = addBubble(*balloon, secondAt, QStringLiteral("...for it!"));
    return {balloon, second};
}

TEST_F(TailTest, ConnectorsAppearWhenBubblesPartAndVanishWhenTheyOverlap)
{
    for (std::int32_t tailType : {kTailTypeCurved, kTailTypeStraight, kTailTypeJagged}) {
        SCOPED_TRACE(tailType);
        TwoBubbles t = twoBubbles(kBalloonTypeSpeech, tailType, Point(40, 20));
        const Point c1 = t.balloon->primaryBubble()->center();
        ASSERT_TRUE(t.second->_intersectsWithPreceedingBubble());
        const auto alone = t.second->rotatedOutlinePath();
        // The same number of elements as the bubble's bare outline means that no connector was
        // added while the bubbles overlap.
        EXPECT_EQ(t.second->pathAsType(kBalloonTypeSpeech, tailType, false)->elementCount(), alone->elementCount());

        // About 256 from the first bubble's centre, far enough for the two to part.
        t.second->moveToPoint(Point(c1.x + 200, c1.y + 160));
        EXPECT_FALSE(t.second->_intersectsWithPreceedingBubble());
        const auto joined = t.second->pathAsType(kBalloonTypeSpeech, tailType, true);
        const Point c2 = t.second->center();
        // Halfway between the bubbles, on the connector's line (the bend is small there).
        const auto node = t.second->curvature();
        ASSERT_TRUE(node);
        const Point along = tailType == kTailTypeStraight ? ZVPointAlongLine(c2, c1, 0.5) : node->location();
        EXPECT_TRUE(joined->containsPoint(along));
        // The connector belongs to the second bubble's path, but hit testing the whole balloon has
        // to find it too.
        EXPECT_TRUE(t.balloon->containsPoint(along));
    }
}

TEST_F(TailTest, ThoughtConnectorIsCirclesOutsideTheBubble)
{
    TwoBubbles t = twoBubbles(kBalloonTypeThought, kTailTypeCurved, Point(260, 200));
    auto path = t.second->rotatedOutlinePath();
    // Taken before the circles are added, because the call below appends them to this same path
    // and its bounds would then take them in.
    const Rect own = path->bounds();
    const std::uint64_t alone = path->elementCount();
    t.second->addThoughtConnectingTailAtPoint(t.balloon->tailOriginForBubble(*t.second), *path, false);
    const std::vector<Point> centres = pieceCentres(*path);
    ASSERT_GT(centres.size(), 3u);
    EXPECT_GT(path->elementCount(), alone);
    const double w = t.balloon->tailWidth();
    // Starts at 1 because the first piece is the bubble's own outline; the circles come after it.
    for (std::size_t i = 1; i < centres.size(); ++i) {
        // A square one tail width wide round each centre. It must not fit wholly within the
        // bubble's bounds, so circles that the bubble would swallow are left out.
        const Rect circle(centres[i].x - w / 2, centres[i].y - w / 2, w, w);
        EXPECT_FALSE(own.contains(circle));
    }
    // A connector shorter than one step has no circles (straight, so that the length is
    // the distance to the far point alone).
    t.balloon->setTailType(kTailTypeStraight);
    auto bubble = t.second;
    auto shortPath = bubble->rotatedOutlinePath();
    const std::uint64_t before = shortPath->elementCount();
    bubble->addThoughtConnectingTailAtPoint(Point(bubble->center().x + w + 4, bubble->center().y), *shortPath, false);
    EXPECT_EQ(shortPath->elementCount(), before);
}

TEST_F(TailTest, ConnectingNodeFollowsItsBubbleUntilEdited)
{
    TwoBubbles t = twoBubbles(kBalloonTypeSpeech, kTailTypeCurved, Point(200, 160));
    ASSERT_TRUE(t.second->curvature());
    // The primary bubble may have no bend node or an unedited one. The pointer is tested first, so
    // that both pass.
    EXPECT_FALSE(t.balloon->primaryBubble()->curvature() && t.balloon->primaryBubble()->isTailEdited());
    const Point mid = ZVPointAlongLine(t.second->center(), t.balloon->primaryBubble()->center(), 0.5);
    const double d = distance(t.second->center(), t.balloon->primaryBubble()->center());
    // The distance has no sign while the adjusted bend does, hence the absolute value. The full
    // amount passed in is a tenth of the distance between the centres, which the slant then
    // reduces.
    EXPECT_NEAR(distance(t.second->curvature()->location(), mid),
                std::abs(Tail::adjustTailCurvature(t.balloon->primaryBubble()->center(), t.second->center(),
                                                   float(0.1 * d), t.balloon.get())),
                1e-3);

    const Point before = t.second->curvature()->location();
    t.second->moveToPoint(Point(t.second->center().x + 40, t.second->center().y));
    const Point automatic = t.second->curvature()->location();
    EXPECT_GT(distance(automatic, before), 1);

    t.second->changeAutocurve(false);
    EXPECT_TRUE(t.second->isTailEdited());
    t.second->moveToPoint(Point(t.second->center().x + 10, t.second->center().y + 5));
    // The edited node moves by the whole (10, 5) with its bubble. An automatic one stays near the
    // midpoint between the bubbles, which would move by only half as much.
    EXPECT_NEAR(t.second->curvature()->location().x, automatic.x + 10, 1e-6);
    EXPECT_NEAR(t.second->curvature()->location().y, automatic.y + 5, 1e-6);
    t.second->changeAutocurve(true);
    EXPECT_FALSE(t.second->isTailEdited());
}

// --- The contact sheet

TEST_F(TailTest, ContactSheetOfEveryOutlineWithEveryTail)
{
    constexpr double kCellWidth = 300, kCellHeight = 210;
    const std::vector<QString> tailNames = {QStringLiteral("curved"), QStringLiteral("straight"),
                                            QStringLiteral("jagged"), QStringLiteral("thought")};
    // One column for each tail name and one row for each balloon type from 0 to kBalloonTypeTV, so
    // a type numbered above that would need this bound changed to appear.
    const int columns = int(tailNames.size());
    const int rows = kBalloonTypeTV + 1;
    const double scale = 1;
    const int width = int(columns * kCellWidth), height = int(rows * kCellHeight);
    auto bitmap = tftest::makeBitmap(width, height, scale, true);
    bitmap->setFillColor(platform::RGBAColor{0.93, 0.93, 0.9, 1});
    bitmap->fillRect(Rect(0, 0, width, height));
    ZVDodudModel::PlainDrawingContext context(bitmap.get());
    context.drawsHighQuality = true;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const Point cell(column * kCellWidth, row * kCellHeight);
            auto balloon = Balloon::balloonWithTypeStyleAndText(row, balloonStyle(),
                                                                QStringLiteral("Wait..."));
            // Places within a cell of 300 by 210: the first bubble at (120, 70), the second at
            // (215, 150) and the tip at (25, 185), so that tail and connector run to opposite
            // sides.
            balloon->moveToPoint(Point(cell.x + 120, cell.y + 70));
            // The column number serves as the tail type, so the first three names must keep the
            // order of the type values. The fourth is no tail type: it is a curved tail with the
            // thought flag set below.
            balloon->setTailType(column == 3 ? kTailTypeCurved : column);
            addBubble(*balloon, Point(cell.x + 215, cell.y + 150), QStringLiteral("...for it!"), Size(100, 46));
            const auto tail = balloon->tails().front();
            // Set in every column and not just the last, because the tail of a thought balloon is
            // a thought tail already and would otherwise show circles in all four.
            tail->setIsThoughtTail(column == 3);
            tail->moveEndPoint(Point(cell.x + 25, cell.y + 185));
            balloon->drawWithContext(context);
            EXPECT_FALSE(tail->outlinePath()->isEmpty()) << row << " " << column;
        }
    }
    // Drawing must restore each graphics state it saves; one left over would change whatever is
    // drawn next.
    ASSERT_EQ(bitmap->gStateDepth(), 0);
    // A copy with pixels of its own, so that the labels are painted on the sheet and not into the
    // bitmap.
    QImage sheet = bitmap->image().copy();
    sheet.setDevicePixelRatio(1);
    {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&sheet);
        painter.setRenderHint(QPainter::Antialiasing);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(13);
        painter.setFont(font);
        painter.setPen(QColor(60, 60, 60));
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column)
                painter.drawText(QPointF(column * kCellWidth + 8, row * kCellHeight + 14),
                                 Balloon::localizedNameForBubbleType(row) + QStringLiteral(", ") + tailNames[column]);
    }
    const QString file = tftest::contactSheetPath(QStringLiteral("balloon-tails.png"));
    // Saving an image does not create folders, so the folder has to exist first.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    ASSERT_TRUE(sheet.save(file));
}

}  // namespace
