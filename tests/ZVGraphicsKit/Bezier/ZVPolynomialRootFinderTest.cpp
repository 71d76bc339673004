/*
 * Checks rpoly on polynomials with known zeros and ZVGaussJordanSolver on small systems with known
 * answers. Where zeros are compared by value, solve turns the two output arrays of rpoly into
 * complex numbers and expectZeros pairs them with the expected ones in any order. The threading
 * test calls rpoly directly and compares raw doubles, so there the order of the zeros counts as
 * well.
 */
#include <ZVGraphicsKit/Bezier/detail/ZVGaussJordanSolver.h>
#include <ZVGraphicsKit/Bezier/ZVPolynomialRootFinder.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <thread>
#include <vector>

using namespace ZVGraphicsKit;

namespace {

using Zero = std::complex<double>;

// Coefficients, highest power first, of the product of (x - r) over the roots.
std::vector<double> fromRoots(const std::vector<double>& roots, double lead = 1)
{
    std::vector<double> c{lead};
    for (double r : roots) {
        c.push_back(0);
        // Runs from the end down so that c[i - 1] still holds its old value when c[i] is updated.
        // Roots 2 and 3 turn {1} into {1, -2} and then {1, -5, 6}.
        for (std::size_t i = c.size() - 1; i > 0; --i)
            c[i] -= r * c[i - 1];
    }
    return c;
}

// Keeps the order in which rpoly wrote the zeros. A refusal (-1) and a polynomial without zeros
// (0) both give an empty vector; only result tells them apart.
std::vector<Zero> solve(const std::vector<double>& c, int* result = nullptr)
{
    const int degree = int(c.size()) - 1;
    std::vector<double> zr(std::max(degree, 1)), zi(std::max(degree, 1));
    const int count = rpoly(c.data(), degree, zr.data(), zi.data());
    if (result)
        *result = count;
    std::vector<Zero> zeros;
    for (int i = 0; i < count; ++i)
        zeros.emplace_back(zr[i], zi[i]);
    return zeros;
}

// Every expected zero is matched by a distinct found zero within the relative tolerance.
void expectZeros(const std::vector<Zero>& found, std::vector<Zero> expected, double tolerance)
{
    ASSERT_EQ(found.size(), expected.size());
    for (const Zero& z : found) {
        auto best = std::min_element(expected.begin(), expected.end(), [&](const Zero& a, const Zero& b) {
            return std::abs(a - z) < std::abs(b - z);
        });
        ASSERT_NE(best, expected.end());
        // Relative above magnitude 1, absolute below it: with 1e-10, a zero at 1e4 may be off by
        // 1e-6, one at 1e-4 by 1e-10.
        EXPECT_LE(std::abs(*best - z), tolerance * std::max(1.0, std::abs(*best)))
            << "found " << z.real() << "+" << z.imag() << "i";
        // Taking the match out means a double zero must be found twice.
        expected.erase(best);
    }
}

}  // namespace

TEST(ZVPolynomialRootFinder, LeadingZeroCoefficientsLowerTheDegreeAndOriginZerosComeFirst)
{
    // 0 t^5 + 0 t^4 + t^3 - t
    int result = 0;
    const auto zeros = solve({0, 0, 1, 0, -1, 0}, &result);
    EXPECT_EQ(result, 3);
    ASSERT_EQ(zeros.size(), 3u);
    // The origin zero is compared without tolerance; the other two may come in either order.
    EXPECT_EQ(zeros[0], Zero(0, 0));
    expectZeros({zeros[1], zeros[2]}, {Zero(1, 0), Zero(-1, 0)}, 1e-12);
}

TEST(ZVPolynomialRootFinder, RefusedPolynomials)
{
    int result = 0;
    // Every number is a zero of the zero polynomial, so a refusal is expected instead of a count.
    solve({0, 0, 0, 0}, &result);
    EXPECT_EQ(result, -1);

    // Degree 50 without zeros at the origin is past the limit; with one zero at the
    // origin it comes down to 49 and is solved.
    std::vector<double> c(51, 0.0);
    c[0] = 1;
    c[50] = -1;
    solve(c, &result);
    EXPECT_EQ(result, -1);
    std::vector<double> c49(51, 0.0);
    // t^50 - t = t(t^49 - 1): the last coefficient stays 0 and gives the origin zero, and the
    // other 49 lie on the unit circle.
    c49[0] = 1;
    c49[49] = -1;
    const auto zeros = solve(c49, &result);
    EXPECT_EQ(result, 50);
    EXPECT_EQ(zeros[0], Zero(0, 0));
    for (std::size_t i = 1; i < zeros.size(); ++i)
        EXPECT_NEAR(std::abs(zeros[i]), 1.0, 1e-9);

    // A non-zero constant has no zeros at all.
    solve({0, 0, 5}, &result);
    EXPECT_EQ(result, 0);
}

TEST(ZVPolynomialRootFinder, KnownZeros)
{
    struct Case {
        const char* name;
        std::vector<double> coefficients;
        std::vector<Zero> zeros;
        double tolerance;
    };
    // Repeated zeros get looser tolerances because rounding near 1e-16 in the coefficients moves a
    // double zero by about its square root, 1e-8, and a triple one by its cube root, about 5e-6.
    // With leads of 1e200 and 1e-200, squared coefficients would leave the range of double
    // although the zeros themselves are ordinary.
    const std::vector<Case> cases = {
        {"linear", {2, -3}, {Zero(1.5, 0)}, 1e-15},
        {"quadratic with complex pair", {1, 0, 4}, {Zero(0, 2), Zero(0, -2)}, 1e-15},
        {"distinct real quintic", fromRoots({-2, -0.5, 0.25, 1, 3}), {-2, -0.5, 0.25, 1, 3}, 1e-12},
        {"complex pairs and a real zero",
         // (t^2 + 1)(t^2 - 2t + 5)(t - 0.3)
         {1, -2.3, 6.6, -3.8, 5.6, -1.5},
         {Zero(0, 1), Zero(0, -1), Zero(1, 2), Zero(1, -2), Zero(0.3, 0)},
         1e-12},
        {"double zero", fromRoots({0.5, 0.5, -1}), {0.5, 0.5, -1}, 1e-7},
        {"triple zero", fromRoots({2, 2, 2, -1}), {2, 2, 2, -1}, 1e-4},
        {"large coefficients", fromRoots({1e3, -2e3, 5e2, 3e3}, 1e200), {1e3, -2e3, 5e2, 3e3}, 1e-12},
        {"tiny coefficients", fromRoots({1e-3, -2e-3, 4e-3}, 1e-200), {1e-3, -2e-3, 4e-3}, 1e-9},
        {"widely spread zeros", fromRoots({1e-4, 1, 1e4}), {1e-4, 1, 1e4}, 1e-10},
        {"degree 12", fromRoots({-6, -5, -4, -3, -2, -1, 1, 2, 3, 4, 5, 6}),
         {-6, -5, -4, -3, -2, -1, 1, 2, 3, 4, 5, 6}, 1e-8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int result = 0;
        const auto zeros = solve(c.coefficients, &result);
        EXPECT_EQ(result, int(c.zeros.size()));
        expectZeros(zeros, c.zeros, c.tolerance);
    }
}

TEST(ZVPolynomialRootFinder, ConcurrentCallersGetTheSameZerosAsOneCaller)
{
    std::vector<std::vector<double>> polynomials;
    for (int k = 0; k < 16; ++k)
        polynomials.push_back(fromRoots({-1.0 - k, 0.1 * k, 2.5, 4.0 + k, -0.75}));
    std::vector<std::vector<double>> serial;
    for (const auto& p : polynomials) {
        std::vector<double> zr(5), zi(5);
        EXPECT_EQ(rpoly(p.data(), 5, zr.data(), zi.data()), 5);
        zr.insert(zr.end(), zi.begin(), zi.end());
        serial.push_back(zr);
    }
    std::vector<std::thread> threads;
    std::vector<int> mismatches(8, 0);
    for (int th = 0; th < 8; ++th) {
        // th is copied because the loop variable changes while the thread runs. The threads only
        // read the shared vectors, apart from their own slot in mismatches, so no lock is needed.
        threads.emplace_back([&, th] {
            for (int round = 0; round < 300; ++round) {
                for (std::size_t k = 0; k < polynomials.size(); ++k) {
                    std::vector<double> zr(5), zi(5);
                    rpoly(polynomials[k].data(), 5, zr.data(), zi.data());
                    zr.insert(zr.end(), zi.begin(), zi.end());
                    // No tolerance: equal input must give equal doubles, whatever the other
                    // threads are computing.
                    if (zr != serial[k])
                        ++mismatches[th];
                }
            }
        });
    }
    for (auto& t : threads)
        t.join();
    for (int m : mismatches)
        EXPECT_EQ(m, 0);
}

TEST(ZVGaussJordanSolver, SolvesAndInverts)
{
    double m[3][3] = {{2, 1, -1}, {-3, -1, 2}, {-2, 1, 2}};
    const double original[3][3] = {{2, 1, -1}, {-3, -1, 2}, {-2, 1, 2}};
    // The solver works through row pointers and overwrites the matrix, so original keeps the
    // coefficients for the check of the inverse.
    double* rows[3] = {m[0], m[1], m[2]};
    double v[3] = {8, -11, -3};
    ASSERT_EQ(ZVGaussJordanSolver(rows, v, 3), 1);
    // v went in as the right-hand side and comes back as the solution; the first row gives 2*2 + 3
    // - (-1) = 8.
    EXPECT_NEAR(v[0], 2, 1e-12);
    EXPECT_NEAR(v[1], 3, 1e-12);
    EXPECT_NEAR(v[2], -1, 1e-12);
    // The matrix now holds the inverse.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double s = 0;
            for (int k = 0; k < 3; ++k)
                s += original[i][k] * m[k][j];
            EXPECT_NEAR(s, i == j ? 1 : 0, 1e-12);
        }
}

TEST(ZVGaussJordanSolver, SingularIdentityAndEmpty)
{
    // Equal rows make the determinant 1*2 - 2*1 = 0, which must be reported as 0, not 1.
    double equal[2][2] = {{1, 2}, {1, 2}};
    double* rowsEqual[2] = {equal[0], equal[1]};
    double v[2] = {1, 1};
    EXPECT_EQ(ZVGaussJordanSolver(rowsEqual, v, 2), 0);

    double id[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    double* rowsId[3] = {id[0], id[1], id[2]};
    double w[3] = {4, -5, 6};
    EXPECT_EQ(ZVGaussJordanSolver(rowsId, w, 3), 1);
    EXPECT_EQ(w[0], 4);
    EXPECT_EQ(w[1], -5);
    EXPECT_EQ(w[2], 6);

    // A system of order 0 counts as solved, even with null pointers.
    EXPECT_EQ(ZVGaussJordanSolver(nullptr, nullptr, 0), 1);
}
