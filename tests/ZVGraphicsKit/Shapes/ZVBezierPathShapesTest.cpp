/*
 * Builds ready-made bezier paths and checks their elements, bounds, area and repeatability. The
 * first tests put a shared table of shapes through the same checks, then a table of edge cases in
 * which a deferred maker yields the path and a Check judges it. Later tests work out the geometry
 * of single shapes by hand, and the last ones compare the numbered entry point with direct calls.
 * Many comparisons use a tolerance of 0, which works for shapes with random parts because they
 * reseed before drawing, so two builds with equal arguments match exactly.
 */
#include "ShapeTestSupport.h"
#include <tests/support/LogCapture.h>

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Object.h>
#include <Platform/Core/SystemLog.h>
#include <ZVFoundation/Additions/ZVRandom.h>
#include <ZVGraphicsKit/Geometry/ZVAffineTransform.h>

#include <gtest/gtest.h>

#include <QStringList>

#include <atomic>
#include <climits>
#include <cmath>
#include <thread>

using namespace ZVGraphicsKit;

namespace {

using namespace shapetest;
using namespace pathtest;

// ---------------------------------------------------------------------------------
// Every stock shape

TEST(StockShapes, SubpathsStartWithAMoveAndEndClosed)
{
    for (const StockShape& shape : stockShapes()) {
        SCOPED_TRACE(shape.name);
        auto path = shape.make(kFrame);
        ASSERT_FALSE(path->isEmpty());
        Point p[3];
        Point start;
        // elementAtIndex fills p by element type: a move leaves its point in p[0], a curve its two
        // control points in p[0] and p[1] and its end in p[2].
        for (std::uint64_t i = 0; i < path->elementCount(); ++i) {
            const ZVBezierPathElement type = path->elementAtIndex(i, p);
            // Comparing the two conditions for equality works both ways: a subpath that opens
            // without a move fails, and so does a move in the middle of a subpath.
            const bool opensSubpath = i == 0 || path->elementAtIndex(i - 1) == ZVClosePathBezierPathElement;
            EXPECT_EQ(type == ZVMoveToBezierPathElement, opensSubpath) << "element " << i << "\n" << describe(*path);
            if (type == ZVMoveToBezierPathElement)
                start = p[0];
        }
        // The count is unsigned, so this subtraction relies on the isEmpty assertion above; with
        // no elements it would wrap to a huge index.
        const std::uint64_t last = path->elementCount() - 1;
        if (shape.endsWithClose) {
            EXPECT_EQ(path->elementAtIndex(last), ZVClosePathBezierPathElement) << describe(*path);
        } else {
            // Closed in its geometry: the last curve returns to the start.
            EXPECT_EQ(path->elementAtIndex(last, p), ZVCurveToBezierPathElement);
            // (up to the single-precision angle of a full turn)
            EXPECT_TRUE(ZVEqualPoints(p[2], start, 1e-4 * kFrame.width())) << describe(*path);
        }
    }
}

// The two area measures have opposite signs, and both are held against the same turn. A 3 × 3
// square drawn counter-clockwise has a shoelace area of 9 and an area() of −9.
TEST(StockShapes, OrientationAndAreaFollowTheConvention)
{
    for (const StockShape& shape : stockShapes()) {
        SCOPED_TRACE(shape.name);
        auto path = shape.make(kFrame);
        // The ordinary area of the flattened outline is positive for counter-clockwise.
        const double enclosed = shoelaceArea(*path);
        EXPECT_EQ(enclosed < 0, shape.turn == Turn::Clockwise) << enclosed;
        // area() is positive for clockwise outlines.
        const float signedArea = area(*path);
        EXPECT_EQ(signedArea > 0, shape.turn == Turn::Clockwise) << signedArea;
        // Just the shapes with a known area are measured. The tolerance is relative, 0.1 %,
        // because flattening replaces curves by chords: an expected 5000 may be off by 5.
        if (shape.expectedArea) {
            EXPECT_NEAR(std::abs(enclosed), *shape.expectedArea, 1e-3 * *shape.expectedArea);
        }
    }
}

TEST(StockShapes, StayInsideTheirFrameWhateverItsSize)
{
    // These frames stress the limits on radii and insets as well as divisions by the frame's size,
    // which would give NaN or infinity for the 0 × 0 one.
    const Rect frames[] = {
        kFrame,
        Rect(kFrame.maxX(), kFrame.maxY(), -kFrame.width(), -kFrame.height()),   // the same, not standardized
        Rect(-4, 0, 8, 200),                                                    // narrower than its radii
        Rect(5, 5, 3, 2),                                                       // under the 4-point limits
        Rect(5, 5, 0, 0),
        Rect(1e6, -1e6, 0.001, 0.001),
    };
    for (const StockShape& shape : stockShapes()) {
        for (const Rect& frame : frames) {
            SCOPED_TRACE(shape.name);
            // Both traces are needed to identify a failure, since each shape is tried with each of
            // the frames.
            SCOPED_TRACE(::testing::PrintToString(frame));
            auto path = shape.make(frame);
            EXPECT_TRUE(allPointsFinite(*path)) << describe(*path);
            const Rect bounds = outlineBounds(*path);
            // The allowance depends on the shape as well as the frame, because some outlines may
            // leave it: the outer points of a burst lie at up to 1.1 half sizes from the centre.
            EXPECT_TRUE(inside(bounds, allowedBounds(frame, shape.reach)))
                << ::testing::PrintToString(bounds) << "\n" << describe(*path);
        }
    }
}

// The reference paths are built once, before the generators are disturbed, and later builds must
// equal them with a tolerance of 0. A shape that drew random numbers without reseeding first would
// differ here.
TEST(StockShapes, SameOutlineEveryTimeAndOnEveryThread)
{
    std::vector<std::shared_ptr<ZVBezierPath>> reference;
    for (const StockShape& shape : stockShapes())
        reference.push_back(shape.make(kFrame));

    // Whatever the generators did in between, the seeded shapes reseed them.
    auto disturb = [](int round) {
        // Seeds one generator differently per round and draws from both, so that neither is left
        // in the state in which the reference paths were made.
        ZVRandom::srand(7 + round);
        ZVRandom::randomFloatFrom(0, 1);
        ZVRandom::cRand();
    };
    disturb(0);
    // References and shapes are paired by index, so the table has to keep its order between calls.
    for (std::size_t i = 0; i < reference.size(); ++i)
        EXPECT_TRUE(isEqual(*reference[i], stockShapes()[i].make(kFrame).get(), 0)) << stockShapes()[i].name;

    // Both workers may count a mismatch at the same moment, hence the atomic. The assertion itself
    // waits until they are done.
    std::atomic<int> mismatches{0};
    auto worker = [&](int first) {
        for (int round = 0; round < 20; ++round) {
            // The starting values 100 and 200 with 20 rounds keep the seeds of the two threads
            // apart: 107 to 126 in one, 207 to 226 in the other. Generator state shared between
            // them would therefore disturb the outlines.
            disturb(first + round);
            for (std::size_t i = 0; i < reference.size(); ++i) {
                if (!isEqual(*reference[i], stockShapes()[i].make(kFrame).get(), 0))
                    ++mismatches;
            }
        }
    };
    std::thread a(worker, 100), b(worker, 200);
    // The workers use the reference paths, the counter and disturb by reference, so both must
    // finish before the count is read and these locals go away.
    a.join();
    b.join();
    EXPECT_EQ(mismatches.load(), 0);
}

// ---------------------------------------------------------------------------------
// The edge cases: parameters at their limits and degenerate frames

using Check = std::function<void(const ZVBezierPath&)>;

// The returned check runs long after this call, so it holds its own copies of the list and the
// tolerance. By default the coordinates must match exactly.
Check elementsAre(std::vector<E> expected, double tolerance = 0)
{
    return [expected, tolerance](const ZVBezierPath& path) { expectElements(path, expected, tolerance); };
}

// The other path is built while the table of cases is being filled, before the case's own path is
// made; the check shares its ownership to keep it alive until then.
Check sameAs(std::shared_ptr<ZVBezierPath> other)
{
    return [other](const ZVBezierPath& path) { EXPECT_TRUE(isEqual(path, other.get(), 0)) << describe(path); };
}

// Every point lies at `radius` (in half sizes) from the centre of the frame's ellipse.
Check pointsOnEllipse(const Rect& frame, std::function<double(std::uint64_t)> radius)
{
    // Dividing by the half sizes turns the ellipse into a unit circle: in a 100 × 60 frame the
    // point (100, 30) becomes (1, 0) at distance 1. The frame must therefore have a width and a
    // height other than 0. Just p[0] is read, which suits outlines of moves and lines; for a curve
    // it would be a control point.
    return [frame, radius](const ZVBezierPath& path) {
        Point p[3];
        std::uint64_t vertex = 0;
        for (std::uint64_t i = 0; i < path.elementCount(); ++i) {
            // A close is skipped without advancing the vertex number, so the radius function sees
            // vertices alone and can tell outer from inner ones by parity.
            if (path.elementAtIndex(i, p) == ZVClosePathBezierPathElement)
                continue;
            const double dx = (p[0].x - frame.midX()) / (frame.width() / 2);
            const double dy = (p[0].y - frame.midY()) / (frame.height() / 2);
            EXPECT_NEAR(std::hypot(dx, dy), radius(vertex), 1e-6) << "vertex " << vertex;
            ++vertex;
        }
    };
}

// The path is made by a function rather than stored, so that it is built inside the loop, under
// the trace of its name and with the log being captured.
struct EdgeCase {
    std::string name;
    std::function<std::shared_ptr<ZVBezierPath>()> make;
    Check check;
};

TEST(StockShapes, EdgeCases)
{
    const Rect square(0, 0, 10, 10);
    // The two sides differ so that the limits can be told apart: half the width less 2 is 48, half
    // the height less 2 is 28. A radius of 40 is cut to 28 where the smaller side counts and stays
    // 40 where just the width does.
    const Rect r(0, 0, 100, 60);
    // Ordered comparisons with NaN are false, so the outcome of a clamp depends on how it is
    // written. The case below pins it to the upper limit, 28.
    const float nan = std::nanf("");
    // The expected paths are built as this list is filled, the tested ones later in the loop. The
    // lambdas refer to the locals above and must not outlive the test. For the star with INT_MAX
    // points, the count has to be limited before it is doubled into outer and inner vertices, as
    // the doubling would overflow an int; 10000 points give 20000 vertices and a close.
    const std::vector<EdgeCase> cases = {
        {"radius beyond a 10 × 10 frame cuts bevels of 3", [&] { return bezierPathWithBeveledRect(square, 100); },
         elementsAre({M(5, 0), L(7, 0), L(10, 3), L(10, 7), L(7, 10), L(3, 10), L(0, 7), L(0, 3), L(3, 0), Z(5, 0)})},
        {"radius limited by the smaller half size", [&] { return bezierPathWithInsetSquareRect(r, 40); },
         sameAs(bezierPathWithInsetSquareRect(r, 28))},
        {"skewed rect limited by the width only", [&] { return bezierPathWithSkewedRect(r, 40); },
         elementsAre({M(40, 0), L(100, 0), L(60, 60), L(0, 60), Z(40, 0)})},
        {"a NaN radius takes the limit", [&] { return bezierPathWithBeveledRect(r, nan); },
         sameAs(bezierPathWithBeveledRect(r, 28))},
        {"negative radius draws as 0", [&] { return bezierPathWithTwistedRect(r, -5); },
         sameAs(bezierPathWithTwistedRect(r, 0))},
        {"negative bulge draws as 0", [&] { return bezierPathWithBulgingRect(r, -5); },
         sameAs(bezierPathWithBulgingRect(r, 0))},
        {"negative arrow insets draw as 0", [&] { return bezierPathWithArrowInRect(r, Size(-5, -5)); },
         sameAs(bezierPathWithArrowInRect(r, Size(0, 0)))},
        {"negative arrowhead notch draws as 0", [&] { return bezierPathWithArrowheadInRect(r, -10); },
         elementsAre({M(0, 0), L(100, 30), L(0, 60), L(0, 30), Z(0, 0)})},
        {"trapezoid inset limited to w/2 − 2", [&] { return bezierPathWithTrapezoidInRect(r, 80); },
         elementsAre({M(48, 0), L(52, 0), L(100, 60), L(0, 60), Z(48, 0)})},
        {"frame under 4 points: bevels of 0", [] { return bezierPathWithBeveledRect(Rect(0, 0, 3, 3), 1); },
         [](const ZVBezierPath& path) {
             // Half of 3 less 2 is −0.5, which must act as 0. The corners then stay square and the
             // full 9 is enclosed, negative because the outline runs counter-clockwise.
             EXPECT_EQ(path.bounds(), Rect(0, 0, 3, 3));
             EXPECT_FLOAT_EQ(area(path), -9);
         }},
        {"frame under 4 points: no scroll rolls", [] { return bezierPathWithScrollRect(Rect(0, 0, 3, 50), 20); },
         [](const ZVBezierPath& path) { EXPECT_EQ(path.bounds(), Rect(0, 0, 3, 50)); }},
        {"arrow head longer than the frame is all head", [&] { return bezierPathWithArrowInRect(r, Size(500, 10)); },
         [](const ZVBezierPath& path) { EXPECT_FLOAT_EQ(area(path), -100 * 60 / 2); }},
        {"double arrow heads limited to w/2 − 2", [&] { return bezierPathWithDoubleArrowInRect(r, Size(500, 500)); },
         elementsAre({M(0, 30), L(48, 0), L(48, 28), L(52, 28), L(52, 0), L(100, 30), L(52, 60), L(52, 32), L(48, 32),
                      L(48, 60), Z(0, 30)})},
        {"polygon of 4 is a diamond", [&] { return bezierPathWithPolygonInRect(square, 4); },
         elementsAre({M(5, 0), L(10, 5), L(5, 10), L(0, 5), Z(5, 0)}, 1e-6)},
        {"polygon of 1 is a move and a close", [&] { return bezierPathWithPolygonInRect(square, 1); },
         elementsAre({M(5, 0), Z(5, 0)})},
        {"polygon of −3 is a move and a close", [&] { return bezierPathWithPolygonInRect(square, -3); },
         elementsAre({M(5, 0), Z(5, 0)})},
        {"star of offset 0 is a 10-gon on the ellipse", [&] { return bezierPathWithStarInRect(r, 0, 5); },
         pointsOnEllipse(r, [](std::uint64_t) { return 1.0; })},
        {"star of offset 100 has its inner points on the centre", [&] { return bezierPathWithStarInRect(r, 100, 5); },
         pointsOnEllipse(r, [](std::uint64_t i) { return i % 2 == 0 ? 1.0 : 0.0; })},
        {"star offsets above 100 act as 100", [&] { return bezierPathWithStarInRect(r, 150, 5); },
         sameAs(bezierPathWithStarInRect(r, 100, 5))},
        {"star offsets below 0 act as 0", [&] { return bezierPathWithStarInRect(r, -50, 5); },
         sameAs(bezierPathWithStarInRect(r, 0, 5))},
        {"burst offsets below 0 act as 0", [&] { return bezierPathWithExclaim2InRect(r, -50, 5); },
         sameAs(bezierPathWithExclaim2InRect(r, 0, 5))},
        {"star of no points is a move and a close", [&] { return bezierPathWithStarInRect(r, 40, 0); },
         elementsAre({M(50, 0), Z(50, 0)})},
        {"cog of no teeth adds nothing", [&] {
             // The path starts with a rectangle because an appending function has to leave earlier
             // contents alone, even when it has nothing to add.
             auto path = ZVBezierPath::bezierPathWithRect(square);
             appendBezierPathWithCogInRect(*path, r, 40, 0);
             return path;
         },
         sameAs(ZVBezierPath::bezierPathWithRect(square))},
        {"cloud of no puffs is its central circle", [&] { return bezierPathWithCloudInRect(r, -2); },
         [&](const ZVBezierPath& path) {
             // One circle is a move, four curves and a close, which makes 6 elements. The circle
             // is stretched to fill the 100 × 60 frame, so it ends up as an ellipse.
             EXPECT_EQ(path.elementCount(), 6u);
             EXPECT_TRUE(ZVEqualRects(1e-9, path.bounds(), r));
         }},
        {"bursts of no spikes are a move and a close", [&] { return bezierPathWithExclaimInRect(r, 40, 0); },
         elementsAre({M(50, 0), Z(50, 0)})},
        {"huge counts are limited", [&] { return bezierPathWithPolygonInRect(r, 2000000000); },
         [](const ZVBezierPath& path) { EXPECT_EQ(path.elementCount(), std::uint64_t(kZVShapeMaximumCount) + 1); }},
        {"the largest count does not overflow", [&] { return bezierPathWithStarInRect(r, 40, INT_MAX); },
         [](const ZVBezierPath& path) { EXPECT_EQ(path.elementCount(), 2 * std::uint64_t(kZVShapeMaximumCount) + 1); }},
        {"semi-oval's arch touches minY", [&] { return bezierPathWithSemiOvalInRect(r); },
         [&](const ZVBezierPath& path) { EXPECT_TRUE(ZVEqualRects(1e-9, path.bounds(), r)); }},
    };
    // The capture has to begin before the loop, since the message about the limited count is
    // logged when the polygon's path is made.
    tftest::LogCapture log;
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto path = c.make();
        c.check(*path);
    }
    // A polygon of n vertices has n + 1 elements with its close, so the limit of 10000 shows as
    // 10001 in the case above. The message proves that the caller is also told.
    EXPECT_TRUE(log.contains(QStringLiteral("polygon count 2000000000 limited to 10000"))) << log.lines().join('\n').toStdString();
}

// ---------------------------------------------------------------------------------
// Particular shapes

TEST(Shapes, ScrollRollIsFilledUnlessForClipping)
{
    const Rect frame(0, 0, 200, 100);   // radius 20: rolls of 10
    // The roll point is where the two variants differ. The body point, in the middle of the frame,
    // must be inside both, so an empty clipping path would not pass.
    const Point insideRoll(10, 5), body(100, 50);
    auto rolled = bezierPathWithScrollRect(frame, 20);
    auto clipping = bezierPathWithScrollRect(frame, 20, true);
    EXPECT_TRUE(rolled->containsPoint(insideRoll));
    EXPECT_FALSE(clipping->containsPoint(insideRoll));
    EXPECT_TRUE(rolled->containsPoint(body));
    EXPECT_TRUE(clipping->containsPoint(body));
}

// The puffs are random, so the test recovers their sizes from the finished path, using the central
// circle as a ruler to undo the scaling that fitted the cloud to its frame.
TEST(Shapes, CloudIsACentralCircleWithRandomPuffsFittedToTheFrame)
{
    const Rect frame(0, 0, 300, 300);
    auto cloud = bezierPathWithCloudInRect(frame, 6);
    ASSERT_EQ(cloud->elementCount(), 7u * 6);   // seven circles of a move, four curves and a close
    EXPECT_TRUE(ZVEqualRects(1e-9, cloud->bounds(), frame));

    // Copies the six elements of circle k into a path of their own, because bounds are taken of a
    // whole path. Circle 0 is the central one, 1 to 6 are the puffs.
    auto circle = [&](int k) {
        auto one = ZVBezierPath::bezierPath();
        Point p[3];
        for (std::uint64_t i = 6 * k; i < 6 * k + 6u; ++i) {
            switch (cloud->elementAtIndex(i, p)) {
            case ZVMoveToBezierPathElement: one->moveToPoint(p[0]); break;
            // The argument order changes here: elementAtIndex gives the control points first and
            // the end last, while curveToPoint takes the end first.
            case ZVCurveToBezierPathElement: one->curveToPoint(p[2], p[0], p[1]); break;
            default: one->closePath(); break;
            }
        }
        return one->bounds();
    };
    const Rect central = circle(0);
    std::vector<double> diameters;
    for (int k = 1; k <= 6; ++k) {
        const Rect puff = circle(k);
        // d = 20 + 100/6 + [0, 10) against the central 80; centres 30 from its centre.
        const double d = puff.width() / central.width() * 80;
        // The range is half open, from about 36.67 up to but not including 46.67, as the random
        // part can be 0 but not 10.
        EXPECT_GE(d, 20 + 100.0 / 6);
        EXPECT_LT(d, 30 + 100.0 / 6);
        // The fit scales each axis on its own.
        const double angle = (k - 1) * 60 * M_PI / 180;
        // Units per drawn unit on each axis. Offsets along x and y need their own factor, as the
        // puffs need not reach equally far in both directions before the fit.
        const double scaleX = central.width() / 80, scaleY = central.height() / 80;
        EXPECT_NEAR(puff.midX(), central.midX() + 30 * scaleX * std::cos(angle), 1e-3);
        EXPECT_NEAR(puff.midY(), central.midY() + 30 * scaleY * std::sin(angle), 1e-3);
        diameters.push_back(d);
    }
    // The generator is used: the puffs differ.
    std::sort(diameters.begin(), diameters.end());
    // Sorting puts equal diameters next to each other, so finding no equal neighbours means that
    // all six differ. The fixed seed makes this repeatable, so chance cannot fail it now and then.
    EXPECT_EQ(std::adjacent_find(diameters.begin(), diameters.end()), diameters.end());
}

// Fitting scales what was drawn to the frame, and that must touch the new elements alone. The
// rectangle already in the path lies outside the frame, so including it in the fit would move or
// shrink it.
TEST(Shapes, FittedShapesLeaveWhatThePathHeld)
{
    const Rect frame(40, 40, 100, 80);
    const Rect first(0, 0, 10, 10);
    for (auto append : std::vector<std::function<void(ZVBezierPath&)>>{
             [&](ZVBezierPath& p) { appendBezierPathWithCloudInRect(p, frame, 5); },
             [&](ZVBezierPath& p) { appendBezierPathWithSpaceOvalInRect(p, frame); },
         }) {
        auto path = ZVBezierPath::bezierPathWithRect(first);
        append(*path);
        auto alone = ZVBezierPath::bezierPath();
        append(*alone);
        auto expected = ZVBezierPath::bezierPathWithRect(first);
        // The expected path is the rectangle followed by the shape drawn on its own. The cloud is
        // thus generated twice and has to yield the same puffs both times.
        expected->appendBezierPath(*alone);
        EXPECT_TRUE(isEqual(*path, expected.get(), 0)) << describe(*path);
        EXPECT_TRUE(ZVEqualRects(1e-9, alone->bounds(), frame));
    }
}

// Angle of a point on the frame's ellipse, from the middle of the min-y edge towards max-x.
double ellipseAngle(const Rect& frame, Point p)
{
    const double dx = (p.x - frame.midX()) / (frame.width() / 2), dy = (p.y - frame.midY()) / (frame.height() / 2);
    // Passing dx first and −dy second puts 0 at the middle of the min-y edge, where dx is 0 and dy
    // is −1. The middle of the max-x edge gives 90.
    return std::atan2(dx, -dy) * 180 / M_PI;
}

// From angle a to angle b in degrees, in (−180, 180].
double turnBetween(double a, double b)
{
    // The remainder removes the jump that atan2 makes at 180 degrees: from 170 to −160 the plain
    // difference is −330, the result 30.
    return std::remainder(b - a, 360);
}

TEST(Shapes, ExclaimSpikesJitterAroundTheStar)
{
    const Rect frame(0, 0, 200, 120);
    auto burst = bezierPathWithExclaimInRect(frame, 40, 6);
    // Six spikes give six outer and six inner points, drawn as a move and eleven lines, plus the
    // close.
    ASSERT_EQ(burst->elementCount(), 2u * 6 + 1);
    Point p[3];
    // The first point is taken to be at angle 0, the middle of the min-y edge.
    double previous = 0;
    double largestJitter = 0;
    for (std::uint64_t i = 1; i < 12; ++i) {
        ASSERT_EQ(burst->elementAtIndex(i, p), ZVLineToBezierPathElement);
        // Inner points on 60 % of the ellipse, outer ones on all of it, each ±10 %.
        const double dx = (p[0].x - 100) / 100, dy = (p[0].y - 60) / 60;
        // An offset of 40 leaves 60 % of the radius for the inner points, which have the odd
        // indices. With the jitter they lie between 0.54 and 0.66, the outer ones between 0.9 and
        // 1.1.
        const double level = i % 2 == 1 ? 0.6 : 1.0;
        EXPECT_GE(std::hypot(dx, dy), 0.9 * level - 1e-6) << i;
        EXPECT_LE(std::hypot(dx, dy), 1.1 * level + 1e-6) << i;
        // Steps of 30 degrees, each turned by at most 2 more.
        const double angle = ellipseAngle(frame, p[0]);
        // The step is measured from the previous point as drawn, not from a multiple of 30, so
        // jitter that adds up along the outline is accepted as long as no single step is off by
        // more than 2.
        EXPECT_NEAR(turnBetween(previous, angle), 30, 2 + 1e-4) << i;
        largestJitter = std::max(largestJitter, std::abs(turnBetween(previous, angle) - 30));
        previous = angle;
    }
    EXPECT_GT(largestJitter, 0.1);   // the generator is used
}

TEST(Shapes, SecondExclaimIsCurvedSpikesFromTheMaxXSide)
{
    const Rect frame(0, 0, 200, 120);
    auto burst = bezierPathWithExclaim2InRect(frame, 40, 4);
    ASSERT_EQ(burst->elementCount(), 1u + 4 + 1);
    Point p[3];
    burst->elementAtIndex(0, p);
    const Point start = p[0];
    // The start is at angle 0 on the max-x side, so jitter of its radius moves it along x alone
    // and y stays exactly at the centre. Its x may be anywhere from 190 to 210, partly beyond the
    // frame.
    EXPECT_EQ(start.y, 60);
    EXPECT_GE(start.x, 100 + 0.9 * 100 - 1e-6);
    EXPECT_LE(start.x, 100 + 1.1 * 100 + 1e-6);
    // Four spikes divide the turn into 2 · 4 + 1 = 9 steps of 40 degrees. Control points fall at
    // 40, 120, 200 and 280, ends at 80, 160 and 240.
    const double step = 360.0 / 9;
    for (std::uint64_t i = 1; i <= 4; ++i) {
        ASSERT_EQ(burst->elementAtIndex(i, p), ZVCurveToBezierPathElement);
        // Both control points coincide, so one check of p[0] covers the two.
        EXPECT_EQ(p[0], p[1]);
        // The control point lies inward (60 % ± 10 %) at the odd step, counter-clockwise.
        const double cx = (p[0].x - 100) / 100, cy = (p[0].y - 60) / 60;
        // The tolerance here is 0.1 of the full radius, so the range is 0.5 to 0.7, wider than the
        // 0.54 to 0.66 of the other burst.
        EXPECT_NEAR(std::hypot(cx, cy), 0.6, 0.1 + 1e-6);
        EXPECT_NEAR(turnBetween((2 * i - 1) * step, std::atan2(cy, cx) * 180 / M_PI), 0, 1e-3);
        if (i < 4) {
            const double ex = (p[2].x - 100) / 100, ey = (p[2].y - 60) / 60;
            EXPECT_NEAR(std::hypot(ex, ey), 1, 0.1 + 1e-6);
            EXPECT_NEAR(turnBetween(2 * i * step, std::atan2(ey, ex) * 180 / M_PI), 0, 1e-3);
        } else {
            // The last curve returns to the very point of the move instead of drawing a new
            // radius; otherwise the close would add a visible line.
            EXPECT_EQ(p[2], start);
        }
    }
}

TEST(Shapes, RoughOvalEndsItsCurvesOnTheInsetEllipse)
{
    const Rect frame(0, 0, 110, 70);   // inset by 5: half sizes 50 and 30
    auto oval = bezierPathWithRoughOvalInRect(frame, 4);
    // A count of 4 gives eight curves of 45 degrees after the move, and no close element.
    ASSERT_EQ(oval->elementCount(), 1u + 8);
    Point p[3];
    for (std::uint64_t i = 0; i < oval->elementCount(); ++i) {
        const ZVBezierPathElement type = oval->elementAtIndex(i, p);
        EXPECT_EQ(type, i == 0 ? ZVMoveToBezierPathElement : ZVCurveToBezierPathElement);
        // Just the ends of the curves are held to the ellipse. The control points are left
        // unchecked, since they give the outline its roughness.
        const Point end = i == 0 ? p[0] : p[2];
        EXPECT_NEAR(std::hypot((end.x - 55) / 50, (end.y - 35) / 30), 1, 1e-6) << i;
        // The angle is measured in the inset frame, whose ellipse carries the points. The last end
        // is expected at 360 and measured near 0, which turnBetween treats as equal.
        EXPECT_NEAR(turnBetween(i * 45.0, ellipseAngle(frame.insetBy(5, 5), end)), 0, 1e-4) << i;
    }
}

TEST(Shapes, SpaceOvalTurnsOntoItselfByQuarters)
{
    const Rect frame(-10, -10, 20, 20);   // a square centred on the origin keeps the quarters alike
    auto oval = bezierPathWithSpaceOvalInRect(frame);
    // A move, four quarters of five elements and a close make 22.
    ASSERT_EQ(oval->elementCount(), 1u + 4 * 5 + 1);
    EXPECT_TRUE(ZVEqualRects(1e-9, oval->bounds(), frame));
    ZVAffineTransform quarterTurn;
    quarterTurn.rotateByDegrees(90);
    Point a[3], b[3];
    // Compares elements 1 to 15 with those five places later, 6 to 20, so each quarter is checked
    // against the next. The move and the close stay out of it.
    for (std::uint64_t i = 1; i + 5 <= 20; ++i) {
        const ZVBezierPathElement type = oval->elementAtIndex(i, a);
        ASSERT_EQ(oval->elementAtIndex(i + 5, b), type);
        // A curve carries three points and a line one, so the loop stops at what the element
        // really holds.
        for (int k = 0; k < (type == ZVCurveToBezierPathElement ? 3 : 1); ++k) {
            const Point turned = quarterTurn.transformPoint(a[k]);
            EXPECT_NEAR(turned.x, b[k].x, 1e-5) << i;
            EXPECT_NEAR(turned.y, b[k].y, 1e-5) << i;
        }
    }
}

// ---------------------------------------------------------------------------------
// Numbered shapes

class ShapeParameters : public platform::Object {
public:
    // Publishes the fields under the keys by which the numbered shapes look up their parameters.
    // The info is a local static: it is built on the first call and shared by all instances.
    static const platform::ClassInfo& staticClassInfo()
    {
        using V = platform::Value;
        static const platform::ClassInfo info =
            platform::ClassBuilder<ShapeParameters, platform::Object>("ShapeParameters")
                .property("shape_insetX", [](const ShapeParameters& p) { return V(p.insetX); }, nullptr)
                .property("shape_insetY", [](const ShapeParameters& p) { return V(p.insetY); }, nullptr)
                .property("shape_handleX", [](const ShapeParameters& p) { return V(p.handleX); }, nullptr)
                .property("shape_handleY", [](const ShapeParameters& p) { return V(p.handleY); }, nullptr)
                .property("shape_pointCount", [](const ShapeParameters& p) { return V(p.pointCount); }, nullptr)
                .property("shape_pointOffset", [](const ShapeParameters& p) { return V(p.pointOffset); }, nullptr)
                .build();
        return info;
    }
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // Distinct values, so that a parameter read from the wrong key shows.
    float insetX = 7, insetY = 3, handleX = 12, handleY = 9, pointOffset = 30;
    // The one integer among the parameters, as it counts points; the others are floats.
    int pointCount = 6;
};

// The position in the list is the type number, from 0 for the rectangle to 25 for the heart, so
// inserting or reordering entries would change what the test demands. Sizes such as 12 by 9 also
// reveal swapped x and y handles.
TEST(SmartShapes, EachTypeIsItsShapeWithItsParameters)
{
    const Rect r(0, 0, 120, 80);
    auto parameters = std::make_shared<ShapeParameters>();
    const std::vector<std::function<std::shared_ptr<ZVBezierPath>()>> expected = {
        [&] { return ZVBezierPath::bezierPathWithRect(r); },
        [&] { return ZVBezierPath::bezierPathWithOvalInRect(r); },
        [&] { return bezierPathWithDiamondInRect(r); },
        [&] { return bezierPathWithTriangleInRect(r); },
        [&] { return bezierPathWithPolygonInRect(r, 6); },
        [&] { return bezierPathWithRightTriangleInRect(r); },
        [&] { return bezierPathWithArcInRect(r); },
        [&] { return bezierPathWithSemiOvalInRect(r); },
        [&] { return bezierPathWithBulgingRect(r, 7); },
        [&] { return bezierPathWithTrapezoidInRect(r, 7); },
        [&] { return ZVBezierPath::bezierPathWithRoundedRect(r, 7, 7); },
        [&] { return bezierPathWithInsetRoundedRect(r, 7); },
        [&] { return bezierPathWithBeveledRect(r, 7); },
        [&] { return bezierPathWithInsetSquareRect(r, 7); },
        [&] { return bezierPathWithSkewedRect(r, 7); },
        [&] { return bezierPathWithStarInRect(r, 30, 6); },
        [&] { return bezierPathWithCogInRect(r, 30, 6); },
        [&] { return bezierPathWithArrowInRect(r, Size(12, 9)); },
        [&] { return bezierPathWithDoubleArrowInRect(r, Size(12, 9)); },
        [&] { return bezierPathWithArrowheadInRect(r, 7); },
        [&] { return bezierPathWithCloudInRect(r, 6); },
        [&] { return bezierPathWithExclaimInRect(r, 30, 6); },
        [&] { return bezierPathWithExclaim2InRect(r, 30, 6); },
        [&] { return bezierPathWithRoughOvalInRect(r, 6); },
        [&] { return bezierPathWithSpaceOvalInRect(r); },
        [&] { return bezierPathWithHeartInRect(r, 3); },
    };
    for (std::int32_t type = 0; type < std::int32_t(expected.size()); ++type) {
        SCOPED_TRACE(type);
        auto shape = bezierPathWithSmartShapeRect(r, parameters.get(), type);
        // The expected path is made after the tested one, with the same arguments; for clouds and
        // bursts the exact match depends on both calls reseeding.
        EXPECT_TRUE(isEqual(*shape, expected[type]().get(), 0)) << describe(*shape);
    }
}

TEST(SmartShapes, UnknownTypesGiveTheRectAndHeartsNothing)
{
    const Rect r(0, 0, 120, 80);
    tftest::LogCapture log;
    // The numbers directly outside the known range of 0 to 25. Both must fall back to the
    // rectangle and name the type in the log.
    for (std::int32_t type : {26, -1}) {
        auto shape = bezierPathWithSmartShapeRect(r, nullptr, type);
        EXPECT_TRUE(isEqual(*shape, ZVBezierPath::bezierPathWithRect(r).get(), 0));
        EXPECT_TRUE(log.contains(QStringLiteral("unknown smart shape type: %1").arg(type)));
    }
    // Type 25 is known, so there is no fallback to the rectangle: the path stays empty and the log
    // says why.
    auto heart = bezierPathWithSmartShapeRect(r, nullptr, 25);
    EXPECT_TRUE(heart->isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("appendBezierPathWithHeartInRect:inset: unimplemented")));
}

TEST(SmartShapes, WithoutAnObjectEveryParameterIsZero)
{
    const Rect r(0, 0, 120, 80);
    EXPECT_TRUE(isEqual(*bezierPathWithSmartShapeRect(r, nullptr, 17), bezierPathWithArrowInRect(r, Size(0, 0)).get(), 0));
    // With a count of 0 as well as an offset of 0, the star comes down to a move and a close.
    EXPECT_TRUE(isEqual(*bezierPathWithSmartShapeRect(r, nullptr, 15), bezierPathWithStarInRect(r, 0, 0).get(), 0));
}

}  // namespace
