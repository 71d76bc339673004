/*
 * Checks cubicBezierIntersectInter on small pairs whose crossings are known by hand, then on
 * random pairs against lib2geom. A thin wrapper turns the function's output arrays into a list of
 * parameter pairs. The curves are evaluated here as well, so crossings can be judged by position
 * as well as by parameter.
 */
#include <ZVGraphicsKit/Bezier/ZVCubicBezierIntersection.h>

#include <2geom/bezier-curve.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

using namespace ZVGraphicsKit;

namespace {

// Coordinates are kept per axis because the tested function takes separate x and y arrays.
struct Curve {
    double x[4];
    double y[4];
    double px(double t) const { return eval(x, t); }
    double py(double t) const { return eval(y, t); }
    static double eval(const double* p, double t)
    {
        const double u = 1 - t;
        return u * u * u * p[0] + 3 * u * u * t * p[1] + 3 * u * t * t * p[2] + t * t * t * p[3];
    }
};

std::vector<std::pair<double, double>> intersect(const Curve& a, const Curve& b)
{
    // Both arrays need room for the largest possible result; only the first n entries are read
    // afterwards.
    double ta[ZVCubicBezierMaxIntersections], tb[ZVCubicBezierMaxIntersections];
    const int n = cubicBezierIntersectInter(a.x, a.y, b.x, b.y, ta, tb);
    std::vector<std::pair<double, double>> result;
    for (int i = 0; i < n; ++i)
        result.emplace_back(ta[i], tb[i]);
    return result;
}

// Distance between the points that the two parameters name, which is zero for a perfect crossing.
double gap(const Curve& a, double ta, const Curve& b, double tb)
{
    return std::hypot(a.px(ta) - b.px(tb), a.py(ta) - b.py(tb));
}

}  // namespace

TEST(ZVCubicBezierIntersection, SingleInteriorCrossingPolishesOntoBothCurves)
{
    // Both curves have the same x(t), and their heights are 240t(1 - t) and 60 - 240t(1 - t). They
    // meet at height 30, where t is about 0.1464 and 0.8536 on both.
    const Curve a{{0, 30, 70, 100}, {0, 80, 80, 0}};
    const Curve b{{0, 30, 70, 100}, {60, -20, -20, 60}};
    const auto hits = intersect(a, b);
    ASSERT_EQ(hits.size(), 2u);
    for (auto [ta, tb] : hits) {
        // Rounding a parameter to 1e-7 moves a point here by at most about 1.3e-5, so the snapping
        // fits well within this tolerance.
        EXPECT_LT(gap(a, ta, b, tb), 1e-4);
        // Snapped to multiples of 1e-7.
        EXPECT_NEAR(ta * 1e7, std::round(ta * 1e7), 1e-6);
    }
}

TEST(ZVCubicBezierIntersection, EndsAndDegenerateCases)
{
    struct Case {
        const char* name;
        Curve a, b;
        std::vector<std::pair<double, double>> expected;
    };
    // Parameters are reported in [0, 1). A meeting at both starts counts, while one at the end of
    // either curve does not, even though it is the start of the other. In the fourth row 30t = 12
    // gives 0.4 and -10 + 30t = 5 gives 0.5.
    const std::vector<Case> cases = {
        {"crossing at both starts", {{0, 10, 20, 30}, {0, 10, 10, 0}}, {{0, 10, 20, 30}, {0, -10, -15, -5}}, {{0, 0}}},
        {"crossing at the end of the first", {{0, 10, 20, 30}, {0, 10, 10, 0}}, {{30, 40, 50, 60}, {0, 10, 20, 30}}, {}},
        {"crossing at the end of the second", {{30, 40, 50, 60}, {0, 10, 20, 30}}, {{0, 10, 20, 30}, {0, 10, 10, 0}}, {}},
        {"horizontal line across a vertical line", {{0, 10, 20, 30}, {5, 5, 5, 5}}, {{12, 12, 12, 12}, {-10, 0, 10, 20}},
         {{0.4, 0.5}}},
        {"identical curves overlap", {{0, 10, 50, 60}, {0, 40, 40, 0}}, {{0, 10, 50, 60}, {0, 40, 40, 0}}, {}},
        {"disjoint", {{0, 10, 20, 30}, {0, 10, 10, 0}}, {{0, 10, 20, 30}, {50, 60, 60, 50}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto hits = intersect(c.a, c.b);
        // Has to stop on a mismatch, because the loop indexes both lists with the same i.
        ASSERT_EQ(hits.size(), c.expected.size());
        for (std::size_t i = 0; i < hits.size(); ++i) {
            EXPECT_NEAR(hits[i].first, c.expected[i].first, 1e-7);
            EXPECT_NEAR(hits[i].second, c.expected[i].second, 1e-7);
        }
    }
}

// lib2geom's Bezier clipping as an independent oracle. Random pairs in a 100 x 100
// square; crossings within 1e-4 of an end of either curve are left out on both sides
// (ours reports only [0, 1) and the two may round there differently), and our
// unmerged duplicates are folded. Crossings must agree one to one within 1e-3 in
// position.
TEST(ZVCubicBezierIntersection, AgreesWithLib2geomOnRandomPairs)
{
    // The fixed seed gives the same 400 pairs on every run.
    std::mt19937 generator(20240611u);
    const auto coordinate = [&] { return double(generator()) / double(UINT32_MAX) * 100.0; };
    const double endMargin = 1e-4, positionTolerance = 1e-3;
    int crossings = 0;
    for (int trial = 0; trial < 400; ++trial) {
        Curve a, b;
        for (Curve* c : {&a, &b})
            for (int i = 0; i < 4; ++i) {
                // Two statements, so that x is drawn before y whatever the compiler.
                c->x[i] = coordinate();
                c->y[i] = coordinate();
            }
        const Geom::CubicBezier ga(Geom::Point(a.x[0], a.y[0]), Geom::Point(a.x[1], a.y[1]),
                                   Geom::Point(a.x[2], a.y[2]), Geom::Point(a.x[3], a.y[3]));
        const Geom::CubicBezier gb(Geom::Point(b.x[0], b.y[0]), Geom::Point(b.x[1], b.y[1]),
                                   Geom::Point(b.x[2], b.y[2]), Geom::Point(b.x[3], b.y[3]));
        // The same filter is applied to both lists; otherwise a crossing near an end could be
        // dropped from one and kept in the other.
        const auto inside = [&](double ta, double tb) {
            return ta > endMargin && ta < 1 - endMargin && tb > endMargin && tb < 1 - endMargin;
        };
        std::vector<std::pair<double, double>> expected;
        for (const auto& x : ga.intersect(gb, 1e-10))
            if (inside(x.first, x.second))
                expected.emplace_back(x.first, x.second);
        std::vector<std::pair<double, double>> ours;
        for (auto [ta, tb] : intersect(a, b)) {
            if (!inside(ta, tb))
                continue;
            // Hits count as the same crossing when they lie within 1e-3 of each other on the first
            // curve, and the first one found is kept.
            bool duplicate = false;
            for (auto [oa, ob] : ours)
                duplicate |= std::hypot(a.px(ta) - a.px(oa), a.py(ta) - a.py(oa)) < positionTolerance;
            if (!duplicate)
                ours.emplace_back(ta, tb);
        }
        // Self-overlapping or too many candidates make ours report nothing at all;
        // random pairs of this kind must not hit that.
        SCOPED_TRACE(testing::Message() << "trial " << trial);
        // The search below runs only from lib2geom's crossings to ours, so a surplus hit of ours
        // would go unnoticed without this count.
        ASSERT_EQ(ours.size(), expected.size());
        for (auto [ea, eb] : expected) {
            // A match must agree in position on both curves, not just on one.
            bool matched = false;
            for (auto [ta, tb] : ours)
                matched |= std::hypot(a.px(ta) - a.px(ea), a.py(ta) - a.py(ea)) < positionTolerance
                           && std::hypot(b.px(tb) - b.px(eb), b.py(tb) - b.py(eb)) < positionTolerance;
            EXPECT_TRUE(matched) << "lib2geom crossing at " << ea << ", " << eb;
        }
        crossings += int(expected.size());
    }
    // The sample is meaningful only when it holds many crossings.
    EXPECT_GT(crossings, 200);
}
