/*
 * Checks ZVBezier against slow reference computations that take nothing from the class but its
 * control points. Bernstein evaluation feeds a chord sum for lengths and a nearest-sample search
 * for distances, and the class's answers must match within a stated tolerance. Random curves come
 * from a fixed seed, and each test that needs them builds its own generator, so results repeat and
 * do not depend on test order. Hand-made curves cover exact values, ties, ends and degenerate
 * shapes. Several tests also depend on call order, because lengths, bounds and arc length tables
 * are kept inside the curve between calls.
 */
#include <ZVGraphicsKit/Bezier/ZVBezier.h>
#include <tests/support/Sanitizers.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

using platform::Point;
using platform::Rect;

namespace {

double dist(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Evaluates the cubic from its four control points in double precision. It does not go through
// pointForParameter, so an error there cannot cancel out in a comparison. t is not clamped.
Point bernstein(const ZVBezier& b, double t)
{
    const Point* p = b.points();
    const double u = 1 - t;
    return Point(u * u * u * p[0].x + 3 * u * u * t * p[1].x + 3 * u * t * t * p[2].x + t * t * t * p[3].x,
                 u * u * u * p[0].y + 3 * u * u * t * p[1].y + 3 * u * t * t * p[2].y + t * t * t * p[3].y);
}

constexpr int kSamples = 200000;

// Sums the chords of a polyline inscribed in the curve. Such a sum can only fall short of the true
// length, apart from rounding, and the shortfall shrinks with the square of the sample count.
double bruteLength(const ZVBezier& b)
{
    double length = 0;
    Point prev = bernstein(b, 0);
    for (int i = 1; i <= kSamples; ++i) {
        const Point p = bernstein(b, double(i) / kSamples);
        length += dist(prev, p);
        prev = p;
    }
    return length;
}

// The curve point at arc length s along a fine polyline.
Point brutePointAtLength(const ZVBezier& b, double s)
{
    double length = 0;
    Point prev = bernstein(b, 0);
    for (int i = 1; i <= kSamples; ++i) {
        const Point p = bernstein(b, double(i) / kSamples);
        const double step = dist(prev, p);
        // The first chord that reaches s is interpolated linearly. With a positive s the step here
        // cannot be zero, because the chord before it would already have returned.
        if (length + step >= s)
            return Point(prev.x + (p.x - prev.x) * (s - length) / step, prev.y + (p.y - prev.y) * (s - length) / step);
        length += step;
        prev = p;
    }
    // Reached when s is longer than the whole polyline; the answer is then the curve's end.
    return prev;
}

// Takes the smallest distance over 20001 evenly spaced samples. The result can be slightly larger
// than the true distance but not smaller, again apart from rounding. On a tie the lower parameter
// is kept, because the comparison is strict.
double bruteDistance(const ZVBezier& b, Point q, double* parameter = nullptr)
{
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i <= 20000; ++i) {
        const double d = dist(bernstein(b, i / 20000.0), q);
        if (d < best) {
            best = d;
            if (parameter)
                *parameter = i / 20000.0;
        }
    }
    return best;
}

// The C++ standard fixes the output of mt19937 for a given seed, while the library's distributions
// may differ between implementations. Scaling the raw numbers by hand keeps the curves the same
// everywhere.
struct Random {
    std::mt19937 generator{7u};
    // Both ends are included: a raw 0 gives lo and a raw UINT32_MAX gives hi.
    double operator()(double lo, double hi) { return lo + (hi - lo) * double(generator()) / double(UINT32_MAX); }
    // The numbers are drawn in a fixed order (the order in which function arguments are
    // evaluated differs between compilers): last coordinate first, as the curves the
    // tolerances below were checked on were drawn.
    Point point()
    {
        const double y = (*this)(0, 100);
        const double x = (*this)(0, 100);
        return Point(x, y);
    }
    ZVBezier curve()
    {
        const Point end = point();
        const Point control2 = point();
        const Point control1 = point();
        const Point start = point();
        return ZVBezier(start, control1, control2, end);
    }
};

}  // namespace

TEST(ZVBezier, StraightnessTest)
{
    struct Case {
        const char* name;
        Point p[4];
        bool straight;
    };
    const double justOutside = 0.0317;   // squared 0.001005
    // The first two rows bracket a limit of 0.001 on the squared distance from the chord: 0.03
    // squared is 0.0009 and passes, 0.0317 squared is about 0.001005 and fails. The third row lies
    // exactly on the chord's line, yet x = 9.5 is past the end at 9, so distance alone does not
    // make a curve straight. The fourth has a chord of zero length.
    const Case cases[] = {
        {"controls within 0.03 of the chord", {{0, 0}, {3, 0.03}, {8, -0.03}, {9, 0}}, true},
        {"a control just past sqrt(0.001)", {{0, 0}, {3, justOutside}, {6, 0}, {9, 0}}, false},
        {"a control beyond the chord's end", {{0, 0}, {9.5, 0}, {6, 0}, {9, 0}}, false},
        {"closed loop on one spot", {{5, 5}, {5.01, 5}, {5, 4.99}, {5, 5}}, true},
        {"a real curve", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZVBezier b(c.p);
        EXPECT_EQ(b.isStraight(), c.straight);
        // For the first row the controls (3, 0.03) and (8, -0.03) become (3, 0) and (6, 0).
        // Straightening therefore changes the stored points, not just a flag.
        if (c.straight) {
            // Controls moved to the chord's thirds.
            EXPECT_NEAR(b.tanFrom().x, (2 * c.p[0].x + c.p[3].x) / 3, 1e-12);
            EXPECT_NEAR(b.tanFrom().y, (2 * c.p[0].y + c.p[3].y) / 3, 1e-12);
            EXPECT_NEAR(b.tanTo().x, (c.p[0].x + 2 * c.p[3].x) / 3, 1e-12);
            EXPECT_NEAR(b.tanTo().y, (c.p[0].y + 2 * c.p[3].y) / 3, 1e-12);
        } else {
            EXPECT_EQ(b.tanFrom(), c.p[1]);
            EXPECT_EQ(b.tanTo(), c.p[2]);
        }
    }
    // The ends coincide and the controls, 0.01 away, are pulled onto them, so nothing with any
    // length remains.
    const ZVBezier dot({{5, 5}, {5.01, 5}, {5, 4.99}, {5, 5}});
    EXPECT_TRUE(dot.hasZeroLength());

    // Point setters clear the flag without testing again; a full set tests again.
    ZVBezier b = *ZVBezier::bezierWithStraightLineFrom(Point(0, 0), Point(9, 0));
    EXPECT_TRUE(b.isStraight());
    // The new end equals the old one. The geometry stays a line, and the flag drops merely because
    // a setter ran.
    b.setTo(Point(9, 0));
    EXPECT_FALSE(b.isStraight());
    b.setPointFrom(Point(0, 0), Point(3, 0), Point(6, 0), Point(9, 0));
    EXPECT_TRUE(b.isStraight());
}

TEST(ZVBezier, EvaluationClampsTangentsButNotPoints)
{
    const ZVBezier b(Point(0, 0), Point(0, 10), Point(10, 10), Point(10, 0));
    // The tangent at an end is the plain control leg, without the factor 3 of the derivative: (0,
    // 10) - (0, 0) at the start and (10, 0) - (10, 10) at the end. Normals are tangents turned by
    // a quarter, (x, y) to (-y, x), so (0, 10) gives (-10, 0).
    EXPECT_EQ(b.tangentForParameter(0), Point(0, 10));
    EXPECT_EQ(b.tangentForParameter(-3), Point(0, 10));
    EXPECT_EQ(b.tangentForParameter(1), Point(0, -10));
    EXPECT_EQ(b.tangentForParameter(7), Point(0, -10));
    EXPECT_EQ(b.normalForParameter(0), Point(-10, 0));
    EXPECT_EQ(b.normalForParameter(5), Point(10, 0));
    // t = 2 extrapolates the cubic: B(2) = (-40, -60).
    const Point p = b.pointForParameter(2);
    // At t = 2 the Bernstein weights are -1, 6, -12 and 8. That gives x = -12 * 10 + 8 * 10 = -40
    // and y = 6 * 10 - 12 * 10 = -60.
    EXPECT_NEAR(p.x, -40, 1e-12);
    EXPECT_NEAR(p.y, -60, 1e-12);
    EXPECT_NEAR(b.pointForParameter(0.5f).y, 7.5, 1e-12);
}

TEST(ZVBezier, BoundsAreTightAndControlBoundsHoldTheControls)
{
    ZVBezier hump(Point(0, 0), Point(0, 10), Point(10, 10), Point(10, 0));
    const Rect r = hump.bounds();
    EXPECT_DOUBLE_EQ(r.origin.x, 0);
    EXPECT_DOUBLE_EQ(r.origin.y, 0);
    EXPECT_DOUBLE_EQ(r.size.width, 10);
    // The curve peaks at t = 0.5 with y = 0.375 * 10 + 0.375 * 10 = 7.5, while its controls reach
    // 10. This is what separates bounds from controlBounds.
    EXPECT_DOUBLE_EQ(r.size.height, 7.5);
    EXPECT_EQ(hump.controlBounds().size.height, 10);

    // An S curve reaches past both ends in x; compared with dense sampling.
    Random random;
    for (int k = 0; k < 50; ++k) {
        ZVBezier b = random.curve();
        const Rect bounds = b.bounds();
        // The starting values lie far outside the 0 to 100 square of the random controls, so the
        // first sample replaces all four. Sampling misses an extremum by at most about 1.5e-6 at
        // this spacing, well inside the 1e-4 allowed below.
        double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
        for (int i = 0; i <= 10000; ++i) {
            const Point p = bernstein(b, i / 10000.0);
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
        EXPECT_NEAR(bounds.origin.x, minX, 1e-4);
        EXPECT_NEAR(bounds.origin.y, minY, 1e-4);
        EXPECT_NEAR(bounds.origin.x + bounds.size.width, maxX, 1e-4);
        EXPECT_NEAR(bounds.origin.y + bounds.size.height, maxY, 1e-4);
    }
}

TEST(ZVBezier, SplitPiecesFollowTheCurve)
{
    const ZVBezier line = *ZVBezier::bezierWithStraightLineFrom(Point(0, 0), Point(30, 60));
    const auto halves = line.splitAtParameter(0.25);
    EXPECT_TRUE(halves[0]->isStraight());
    EXPECT_TRUE(halves[1]->isStraight());
    // A quarter of the way to (30, 60) is (7.5, 15), and both pieces must give exactly that value.
    EXPECT_EQ(halves[0]->to(), Point(7.5, 15));
    EXPECT_EQ(halves[1]->from(), Point(7.5, 15));

    const ZVBezier curve(Point(0, 0), Point(10, 40), Point(50, -20), Point(60, 30));
    for (double t : {0.5, 0.2, 0.9}) {
        SCOPED_TRACE(t);
        const auto parts = curve.splitAtParameter(t);
        const Point joint = bernstein(curve, t);
        EXPECT_NEAR(dist(parts[0]->to(), joint), 0, 1e-12);
        // Exact equality, unlike the check before it: the two pieces must share one joint, or a
        // path put together from them would have a gap.
        EXPECT_EQ(parts[0]->to(), parts[1]->from());
        for (double s : {0.1, 0.5, 0.8}) {
            // Each piece runs over its own 0 to 1. With t = 0.2, s = 0.5 is parameter 0.1 of the
            // whole curve in the first piece and 0.6 in the second.
            EXPECT_NEAR(dist(bernstein(*parts[0], s), bernstein(curve, s * t)), 0, 1e-9);
            EXPECT_NEAR(dist(bernstein(*parts[1], s), bernstein(curve, t + s * (1 - t))), 0, 1e-9);
        }
    }
    EXPECT_EQ(curve.bezierToParameter(0.5)->to(), curve.splitAtMidpoint()[0]->to());
    EXPECT_EQ(curve.bezierFromParameter(0.5)->from(), curve.splitAtMidpoint()[1]->from());
}

TEST(ZVBezier, BendMovesTheClampedParameterOntoTheTarget)
{
    // t is the parameter asked for, and acting is the one that really lands on the target after
    // clamping to 0.1 to 0.9. The ends stay fixed and the controls have no weight at t = 0 or 1,
    // so no choice of controls could move the curve there.
    struct Case {
        double t;
        double acting;
    };
    const Case cases[] = {{0, 0.1}, {1, 0.9}, {0.5, 0.5}, {0.3, 0.3}, {-2, 0.1}};
    const Point target(20, 50);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        ZVBezier b = *ZVBezier::bezierWithStraightLineFrom(Point(0, 0), Point(60, 0));
        // Taken before bendParam changes b, so that both calls start from the same line and their
        // controls can be compared.
        const auto bent = b.bezierByBendingParam(c.t, target);
        b.bendParam(c.t, target);
        EXPECT_FALSE(b.isStraight());
        EXPECT_EQ(b.from(), Point(0, 0));
        EXPECT_EQ(b.to(), Point(60, 0));
        EXPECT_LT(dist(b.pointForParameter(float(c.acting)), target), 1e-4);
        EXPECT_EQ(bent->tanFrom(), b.tanFrom());
    }
}

TEST(ZVBezier, ClosestPointAgreesWithSampling)
{
    Random random;
    for (int k = 0; k < 200; ++k) {
        const ZVBezier b = random.curve();
        const Point q(random(-20, 120), random(-20, 120));
        // Values no correct answer can have, so an output that was not written fails the checks
        // below.
        float t = -1, d = -1;
        const Point found = b.closestPointOnBezier(q, &t, &d);
        const double expected = bruteDistance(b, q);
        SCOPED_TRACE(testing::Message() << "case " << k);
        // The three checks tie the outputs together: the distance agrees with sampling, the point
        // lies at that distance from q, and the parameter leads back to the same point.
        EXPECT_NEAR(d, expected, 1e-3);
        EXPECT_NEAR(dist(found, q), d, 1e-3);
        EXPECT_LT(dist(found, bernstein(b, t)), 1e-3);
    }
    // Equidistant from both ends with no interior minimum: the start wins.
    const ZVBezier line = *ZVBezier::bezierWithStraightLineFrom(Point(-5, 0), Point(5, 0));
    float t = -1, d = -1;
    // Both ends are about 11.18 away, while the middle of the curve, (0, 3.75), is 13.75 away.
    const Point p = ZVBezier(Point(-5, 0), Point(-5, 5), Point(5, 5), Point(5, 0)).closestPointOnBezier(Point(0, -10), &t, &d);
    EXPECT_EQ(p, Point(-5, 0));
    EXPECT_EQ(t, 0.0f);
    EXPECT_NEAR(d, std::hypot(5, 10), 1e-5);
    // An interior point of a line.
    line.closestPointOnBezier(Point(2, 3), &t, &d);
    // The foot of the perpendicular is (2, 0), which is 7 of 10 units from the start, hence 0.7.
    EXPECT_NEAR(t, 0.7, 1e-6);
    EXPECT_NEAR(d, 3, 1e-6);
}

TEST(ZVBezier, DistanceTestAgreesWithSampling)
{
    Random random;
    int decided = 0;
    for (int k = 0; k < 300; ++k) {
        const ZVBezier b = random.curve();
        const Point q(random(-20, 120), random(-20, 120));
        const double truth = bruteDistance(b, q);
        // Two limits below the true distance and two above it; the pair at 2 percent tests the
        // decision close to the edge.
        for (double limit : {truth * 0.5, truth * 0.98, truth * 1.02, truth * 2.0}) {
            // Too close to the sampled distance to judge. For a distance of 0.4 the limits at 2
            // percent are only 0.008 away and are skipped.
            if (std::fabs(limit - truth) < 1e-2)
                continue;
            EXPECT_EQ(b.pointIsCloserThan(q, float(limit)), truth < limit) << "case " << k << " limit " << limit;
            ++decided;
        }
    }
    // At most 300 * 4 = 1200 decisions are possible, so this makes sure that the skipping above
    // has not emptied the test.
    EXPECT_GT(decided, 1000);
    // A concave control polygon: the point lies outside it and far from its edges,
    // but the curve bulges towards it past the polygon's notch.
    const ZVBezier concave(Point(86.8104, 77.49), Point(51.9882, 44.8121), Point(25.7955, 41.4902), Point(95.1336, 16.5501));
    const Point above(44.3106, 91.4947);
    // Confirms the distance by sampling first; the limits 39 and 38 then enclose it.
    EXPECT_NEAR(bruteDistance(concave, above), 38.377, 1e-3);
    EXPECT_TRUE(concave.pointIsCloserThan(above, 39.0f));
    EXPECT_FALSE(concave.pointIsCloserThan(above, 38.0f));
    const ZVBezier line = *ZVBezier::bezierWithStraightLineFrom(Point(0, 0), Point(10, 0));
    EXPECT_TRUE(line.pointIsCloserThan(Point(5, 1), 1.01f));
    EXPECT_FALSE(line.pointIsCloserThan(Point(5, 1), 1.0f));   // strictly closer
    // The distance counts to the segment's end at (10, 0), which is exactly 3. Measured to the
    // endless line it would be 0 and the answer would be true.
    EXPECT_FALSE(line.pointIsCloserThan(Point(13, 0), 3.0f));
}

TEST(ZVBezier, HorizontalLineCrossings)
{
    // The curve's own y peaks near 8.66, far below its control at 30. An array can therefore come
    // back although the curve does not reach the line.
    const ZVBezier s(Point(0, 0), Point(10, 30), Point(20, -30), Point(30, 0));
    // y exactly at the largest control y gives an array; just above gives none.
    EXPECT_TRUE(s.intersectionPointsWithYCoordinate(30).has_value());
    EXPECT_FALSE(s.intersectionPointsWithYCoordinate(30.001f).has_value());
    EXPECT_FALSE(s.intersectionPointsWithYCoordinate(-30.001f).has_value());

    // Every crossing lies on the curve, and their count matches the sign changes of
    // y(t) - Y on a fine sampling.
    Random random;
    for (int k = 0; k < 100; ++k) {
        const ZVBezier b = random.curve();
        // Rounded to float once, so that the sampling and the tested call use the same height.
        const float y = float(random(10, 90));
        const auto hits = b.intersectionPointsWithYCoordinate(y);
        int changes = 0;
        double prev = bernstein(b, 0).y - y;
        for (int i = 1; i <= 20000; ++i) {
            const double v = bernstein(b, i / 20000.0).y - y;
            // A sample exactly on the line counts as not negative, so a crossing that hits a
            // sample is counted once, not twice.
            changes += (v < 0) != (prev < 0);
            prev = v;
        }
        if (!hits) {
            EXPECT_EQ(changes, 0);
            continue;
        }
        EXPECT_EQ(int(hits->size()), changes) << "case " << k;
        for (const Point& h : *hits) {
            // The height is the requested one exactly; only x carries the error of the solution,
            // which the next check bounds.
            EXPECT_EQ(h.y, double(y));
            EXPECT_LT(bruteDistance(b, h), 0.05);
        }
    }
    // A straight horizontal segment on the line is degenerate: no answer.
    const ZVBezier flat = *ZVBezier::bezierWithStraightLineFrom(Point(0, 5), Point(10, 5));
    EXPECT_FALSE(flat.intersectionPointsWithYCoordinate(5).has_value());
}

TEST(ZVBezier, ControlPointHitTest)
{
    const ZVBezier same(Point(3, 3), Point(3, 3), Point(3, 3), Point(3, 3));
    // All four points are equally near, and the lowest index is returned.
    EXPECT_EQ(same.hitTestControlPoint(Point(3.5, 3), 1), 0);
    const ZVBezier b(Point(0, 0), Point(0, 10), Point(10, 10), Point(10, 0));
    // The distance from (9, 9) to (10, 10), which has index 2, is about 1.414 and so under 1.5.
    EXPECT_EQ(b.hitTestControlPoint(Point(9, 9), 1.5f), 2);
    EXPECT_EQ(b.hitTestControlPoint(Point(10, 1), 1.0f), -1);   // strictly inside the tolerance
    EXPECT_EQ(b.hitTestControlPoint(Point(50, 50), 3), -1);
}

TEST(ZVBezier, ArcLengthAgreesWithSampling)
{
    Random random;
    for (int k = 0; k < 40; ++k) {
        ZVBezier b = random.curve();
        const double expected = bruteLength(b);
        // Each flat piece counts (2 chord + polygon) / 3, a little under its length:
        // the sum runs short by at most 0.2 percent, never long.
        EXPECT_LE(b.arcLength(), expected + 1e-9) << "case " << k;
        EXPECT_GE(b.arcLength(), expected * (1 - 2e-3)) << "case " << k;
        EXPECT_EQ(ZVBezierArcLength(&b), b.arcLength());
        // The control polygon bounds the length from above.
        ZVBezier fresh = b;
        // Keeps the bound from being met by a length that was already measured.
        fresh.resetCache();
        EXPECT_GE(fresh.fastArcLength(), expected - 1e-6);
    }
    ZVBezier line = *ZVBezier::bezierWithStraightLineFrom(Point(1, 1), Point(4, 5));
    // A 3-4-5 triangle, so the length is exact and needs no tolerance.
    EXPECT_EQ(line.fastArcLength(), 5.0);
    EXPECT_EQ(line.arcLength(), 5.0);
    ZVBezier dot(Point(2, 2), Point(2, 2), Point(2, 2), Point(2, 2));
    EXPECT_EQ(dot.arcLength(), 0.0);
}

TEST(ZVBezier, PointAtArcLengthAgreesWithSampling)
{
    Random random;
    for (int k = 0; k < 20; ++k) {
        const ZVBezier original = random.curve();
        for (bool withParameter : {false, true}) {
            // Each mode starts from a fresh copy, because a table left behind by the other mode
            // would answer instead.
            ZVBezier b = original;
            const double length = b.arcLength();
            for (double f : {0.05, 0.3, 0.5, 0.77, 0.95}) {
                // A fraction of the class's own length, which runs slightly short of the sampled
                // one, so the reference search stays within the curve.
                const double s = f * length;
                float t = -1;
                const Point p = b.pointAtArcLength(float(s), nullptr, withParameter ? &t : nullptr);
                SCOPED_TRACE(testing::Message() << "case " << k << " s " << s << " parameter " << withParameter);
                // Without a parameter the position is interpolated on chords between pieces, which
                // is coarser and gets the wider tolerance.
                EXPECT_LT(dist(p, brutePointAtLength(b, s)), withParameter ? 0.05 : 0.15);
                if (withParameter) {
                    EXPECT_LT(dist(p, bernstein(b, t)), 1e-3);
                }
            }
        }
    }
}

TEST(ZVBezier, PointAtArcLengthBeyondTheEnds)
{
    ZVBezier b(Point(0, 0), Point(10, 0), Point(20, 10), Point(20, 20));
    const double length = b.arcLength();
    Point normal;
    float t = -1;
    // Lengths outside the curve continue along the end tangent while the parameter stops at 0 or
    // 1. The start tangent (10, 0) takes -5 to (-5, 0), and the end tangent (0, 10) takes 5 extra
    // units to (20, 25).
    Point p = b.pointAtArcLength(-5, &normal, &t);
    EXPECT_NEAR(p.x, -5, 1e-12);
    EXPECT_NEAR(p.y, 0, 1e-12);
    EXPECT_EQ(t, 0.0f);
    EXPECT_EQ(normal, Point(0, 10));
    p = b.pointAtArcLength(float(length + 5), &normal, &t);
    EXPECT_NEAR(p.x, 20, 1e-6);
    EXPECT_NEAR(p.y, 25, 1e-5);
    EXPECT_EQ(t, 1.0f);

    // A zero start tangent falls back to the tangent a little way in.
    ZVBezier cusp(Point(0, 0), Point(0, 0), Point(10, 10), Point(20, 10));
    p = cusp.pointAtArcLength(-2, nullptr, nullptr);
    // The first two points coincide, so the derivative at the start is zero. The substitute
    // direction must still be normalized, since the point lies exactly 2 away, and it must point
    // back from a curve that sets off up and to the right.
    EXPECT_NEAR(dist(p, Point(0, 0)), 2, 1e-9);
    EXPECT_LT(p.x, 0);
    EXPECT_LT(p.y, 0);

    ZVBezier line = *ZVBezier::bezierWithStraightLineFrom(Point(0, 0), Point(10, 0));
    p = line.pointAtArcLength(15, &normal, &t);
    EXPECT_EQ(p, Point(15, 0));
    EXPECT_EQ(t, 1.0f);
    EXPECT_EQ(normal, line.normalForParameter(0));
    EXPECT_EQ(line.pointAtArcLength(2.5f, nullptr, &t), Point(2.5, 0));
    EXPECT_EQ(t, 0.25f);

    ZVBezier dot(Point(2, 2), Point(2, 2), Point(2, 2), Point(2, 2));
    // With no direction to follow, the point stays where it is, and the normal and parameter take
    // the fixed values (0, 1) and 0.
    p = dot.pointAtArcLength(3, &normal, &t);
    EXPECT_EQ(p, Point(2, 2));
    EXPECT_EQ(normal, Point(0, 1));
    EXPECT_EQ(t, 0.0f);
}

// The table held decides the answer: a request without a parameter answers from the
// adaptive table (chords between pieces) until a request with a parameter replaces it
// by the sampled table; changing a point drops it.
TEST(ZVBezier, ArcLengthTableFollowsTheRequests)
{
    ZVBezier b(Point(0, 0), Point(0, 200), Point(200, 200), Point(200, 0));
    const float s = float(b.arcLength() * 0.37);
    const Point adaptive = b.pointAtArcLength(s, nullptr, nullptr);
    float t = 0;
    const Point sampled = b.pointAtArcLength(s, nullptr, &t);
    // If both tables gave the same point, the equalities below would prove nothing, so the test
    // stops here.
    ASSERT_GT(dist(adaptive, sampled), 1e-6);
    EXPECT_EQ(b.pointAtArcLength(s, nullptr, nullptr), sampled);
    // Sets the same end again: the shape is unchanged, so the return of the adaptive answer can
    // only come from dropping the table.
    b.setTo(Point(200, 0));
    EXPECT_EQ(b.pointAtArcLength(s, nullptr, nullptr), adaptive);
    // A copy does not carry the table: it starts over with the adaptive one.
    b.pointAtArcLength(s, nullptr, &t);
    EXPECT_EQ(platform::copyOf(b)->pointAtArcLength(s, nullptr, nullptr), adaptive);
}

TEST(ZVBezier, CopyAndReversalKeepTheCaches)
{
    ZVBezier b(Point(0, 0), Point(0, 10), Point(10, 10), Point(10, 0));
    // Length and bounds are computed first, so that the reversal and the copy have filled caches
    // to take over. The later comparisons are exact.
    const double length = b.arcLength();
    const Rect bounds = b.bounds();
    const auto reversed = b.bezierByReversingBezier();
    EXPECT_EQ(reversed->from(), Point(10, 0));
    EXPECT_EQ(reversed->tanFrom(), Point(10, 10));
    EXPECT_EQ(reversed->tanTo(), Point(0, 10));
    EXPECT_EQ(reversed->to(), Point(0, 0));
    EXPECT_EQ(reversed->arcLength(), length);
    EXPECT_EQ(reversed->bounds(), bounds);
    const auto copy = platform::copyOf(b);
    EXPECT_EQ(copy->arcLength(), length);
    EXPECT_EQ(copy->bounds(), bounds);
    EXPECT_FALSE(copy->isStraight());
    EXPECT_TRUE(platform::copyOf(*ZVBezier::bezierWithStraightLineFrom(Point(0, 0), Point(1, 1)))->isStraight());
}

TEST(ZVBezier, IntermediateScaleAndDescription)
{
    const ZVBezier a(Point(0, 0), Point(0, 10), Point(10, 10), Point(10, 0));
    const ZVBezier b(Point(10, 0), Point(10, 20), Point(30, 20), Point(30, 0));
    const auto mid = a.intermediateBezier(b, 0.5);
    // Each control is the midpoint of its counterparts: (0, 10) and (10, 20) give (5, 15).
    EXPECT_EQ(mid->from(), Point(5, 0));
    EXPECT_EQ(mid->tanFrom(), Point(5, 15));
    EXPECT_EQ(mid->to(), Point(20, 0));

    ZVBezier scaled = a;
    // Called only to fill the cache. Unscaled, the curve is 20 long, and stretching x by 2 changes
    // that by far more than 0.1, so a stale length would fail below.
    scaled.arcLength();
    scaled.scale(platform::Size(2, -1));
    EXPECT_EQ(scaled.tanTo(), Point(20, -10));
    EXPECT_NEAR(scaled.arcLength(), bruteLength(scaled), 0.1);   // the cached length was dropped

    // The text before the brace is left open by contains and endsWith. A straight curve lists its
    // two ends only.
    const QString curve = a.description();
    EXPECT_TRUE(curve.contains(QStringLiteral("{\n\tfrom:\t{0, 0}\n\ttanFrom:\t{0, 10}\n\ttanTo:\t{10, 10}\n\tto:\t\t{10, 0}\n}")))
        << curve.toStdString();
    const QString line = ZVBezier::bezierWithStraightLineFrom(Point(0, 0), Point(3, 4))->description();
    EXPECT_TRUE(line.endsWith(QStringLiteral(" {\n\tfrom:\t{0, 0}\n\tto:\t\t{3, 4}\n}"))) << line.toStdString();
}

TEST(ZVBezier, SegmentIntersections)
{
    const ZVBezier a(Point(0, 0), Point(30, 80), Point(70, 80), Point(100, 0));
    const ZVBezier b(Point(0, 60), Point(30, -20), Point(70, -20), Point(100, 60));
    // Two cubics that do not overlap cross at most nine times.
    float ta[9], tb[9];
    ASSERT_EQ(a.intersectWithBezier(b, ta, tb), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_LT(dist(a.pointForParameter(ta[i]), b.pointForParameter(tb[i])), 1e-3);
    EXPECT_EQ(a.intersectWithBezier(b), 2);
    const auto line = ZVBezier::bezierWithStraightLineFrom(Point(0, 0), Point(10, 10));
    // A line laid on itself has no separate crossings, and none are reported.
    EXPECT_EQ(line->intersectWithBezier(*line), 0);
}

// Non-finite or absurdly large coordinates must neither hang nor exhaust memory.
TEST(ZVBezier, DegenerateCoordinatesStayBounded)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Started before the first curve, so the limit at the end covers both the NaN and the huge
    // coordinates.
    const auto start = std::chrono::steady_clock::now();
    ZVBezier broken(Point(0, 0), Point(nan, 5), Point(10, 10), Point(20, 0));
    EXPECT_TRUE(std::isnan(broken.arcLength()));
    float t = -1;
    broken.pointAtArcLength(3, nullptr, &t);
    EXPECT_EQ(t, 0.0f);

    ZVBezier huge(Point(0, 0), Point(0, 1e12), Point(1e12, 1e12), Point(1e12, 0));
    const double length = huge.arcLength();
    // For this square shape the exact length is twice the side, here 2e12. By symmetry half the
    // length falls at t = 0.5 and x = 5e11.
    EXPECT_NEAR(length, 2e12, 1e11);
    const Point p = huge.pointAtArcLength(float(length / 2), nullptr, &t);
    EXPECT_NEAR(t, 0.5, 0.01);
    EXPECT_NEAR(p.x, 5e11, 1e10);
    // sanitized builds run this arithmetic about ten times slower
    const int slowdown =
        tftest::runsUnderAddressSanitizer() || tftest::runsUnderThreadSanitizer() ? 10 : 1;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5 * slowdown));
}
