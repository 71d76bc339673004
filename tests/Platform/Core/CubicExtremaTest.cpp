/*
 * Checks the roots of quadratics, the turning parameters of a cubic Bézier coordinate and its
 * range against values worked out by hand. The functions fill an array of two owned by the caller
 * and return how many entries count. Roots are expected in ascending order, whatever the sign of
 * the leading term.
 */
#include <Platform/Core/CubicExtrema.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace platform::pointmath;

std::vector<double> rootsOf(double a, double b, double c)
{
    // Starts as NAN so that a root which is counted but never written fails the comparison.
    double roots[2] = {NAN, NAN};
    const int count = quadraticRoots(a, b, c, roots);
    return std::vector<double>(roots, roots + count);
}

TEST(CubicExtrema, QuadraticRoots)
{
    struct Case {
        const char* name;
        double a, b, c;
        std::vector<double> roots;
    };
    const Case cases[] = {
        {"two roots", 1, -3, 2, {1, 2}},
        {"two roots, negative leading term", -1, 3, -2, {1, 2}},
        {"no linear term", 1, 0, -4, {-2, 2}},
        {"double root once", 1, -2, 1, {1}},
        {"no real root", 1, 0, 1, {}},
        {"linear", 0, 2, -1, {0.5}},
        {"constant", 0, 0, 1, {}},
        {"zero", 0, 0, 0, {}},
        // The naive form loses the small root entirely: 1e8 - sqrt(1e16 - 4) is 0.
        {"small root beside a large one", 1, -1e8, 1, {1e-8, 1e8}},
        {"small root, negative b", 1, 1e8, 1, {-1e8, -1e-8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> roots = rootsOf(c.a, c.b, c.c);
        ASSERT_EQ(roots.size(), c.roots.size());
        // The tolerance scales with the root: 1e-8 must be right to about 1e-23, which a fixed
        // tolerance would not check.
        for (std::size_t i = 0; i < roots.size(); ++i)
            EXPECT_NEAR(roots[i], c.roots[i], std::abs(c.roots[i]) * 1e-15);
    }
}

TEST(CubicExtrema, TurningParametersLieStrictlyInside)
{
    struct Case {
        const char* name;
        double v[4];
        std::vector<double> parameters;
    };
    // The s-curve's derivative is a multiple of 6t² - 6t + 1, zero at about 0.211 and 0.789. For
    // 0, 1, 3, 4 the zeros are about -0.366 and 1.366, outside the curve, so none is reported.
    const Case cases[] = {
        {"arch", {0, 10, 10, 0}, {0.5}},
        {"monotone", {0, 1, 2, 3}, {}},
        {"s-curve", {0, 30, -30, 0}, {0.5 - std::sqrt(1.0 / 12.0), 0.5 + std::sqrt(1.0 / 12.0)}},
        // Zero derivative at both ends: the ends are the callers'.
        {"flat at the ends", {0, 0, 1, 1}, {}},
        {"turning beyond the ends", {0, 1, 3, 4}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double parameters[2];
        const int count = cubicExtrema(c.v[0], c.v[1], c.v[2], c.v[3], parameters);
        ASSERT_EQ(std::size_t(count), c.parameters.size());
        for (int i = 0; i < count; ++i)
            EXPECT_NEAR(parameters[i], c.parameters[std::size_t(i)], 1e-12);
    }
}

// A quadratic raised to a cubic has a leading coefficient that is zero but for rounding:
// the turning point must still be the quadratic's.
TEST(CubicExtrema, RaisedQuadraticKeepsItsTurningPoint)
{
    const double q0 = 0.1, q1 = 10.3, q2 = 0.7;
    // These inner values draw the same curve as the quadratic: v3 - 3 v2 + 3 v1 - v0 cancels to
    // zero on paper. The turn is at t = 10.2 / 19.8, about 0.515.
    const double v1 = (q0 + 2 * q1) / 3, v2 = (2 * q1 + q2) / 3;
    const double expectedT = (q0 - q1) / (q0 - 2 * q1 + q2);
    const double expectedValue = (1 - expectedT) * (1 - expectedT) * q0 + 2 * (1 - expectedT) * expectedT * q1
                                 + expectedT * expectedT * q2;
    double parameters[2];
    ASSERT_EQ(cubicExtrema(q0, v1, v2, q2, parameters), 1);
    EXPECT_NEAR(parameters[0], expectedT, 1e-12);
    double low = 0, high = 0;
    cubicRange(q0, v1, v2, q2, &low, &high);
    // The low end is the start value itself and so must match exactly; the high end is computed at
    // the turn.
    EXPECT_EQ(low, q0);
    EXPECT_NEAR(high, expectedValue, 1e-12);
}

}  // namespace
