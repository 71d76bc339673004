#include <ZVGraphicsKit/Bezier/ZVCubicBezierIntersection.h>

#include <ZVFoundation/Logging/ZVLog.h>

#include <QString>

#include <array>
#include <cfloat>
#include <cmath>

using namespace ZVGraphicsKit;

namespace {

constexpr double kMinSpan = 1e-5;
constexpr double kSnap = 1e-7;

// Halving both pieces from a span of 1 to below 1e-5 takes 17 levels; each level
// replaces one entry by at most four, so 52 entries are the most ever held.
constexpr int kStackCapacity = 64;

struct Cubic {
    double x[4];   // monomial coefficients, constant term first
    double y[4];

    Cubic(const double px[4], const double py[4])
    {
        for (int axis = 0; axis < 2; ++axis) {
            const double* p = axis == 0 ? px : py;
            double* c = axis == 0 ? x : y;
            c[3] = p[3] - p[0] + 3 * (p[1] - p[2]);
            c[2] = 3 * (p[0] - 2 * p[1] + p[2]);
            c[1] = 3 * (p[1] - p[0]);
            c[0] = p[0];
        }
    }
    static double value(const double* c, double t) { return ((c[3] * t + c[2]) * t + c[1]) * t + c[0]; }
    static double slope(const double* c, double t) { return (3 * c[3] * t + 2 * c[2]) * t + c[1]; }
};

// The parameters that cut a curve into pieces monotone in x and y, with the curve's
// points there.
struct Splits {
    int count = 0;
    double t[6];
    double x[6];
    double y[6];
};

// Zeros of the derivative 3 c3 t^2 + 2 c2 t + c1, appended to roots.
void derivativeZeros(const double* c, double* roots, int& count)
{
    if (c[3] != 0) {
        const double d = (2 * c[2]) * (2 * c[2]) - 4 * (3 * c[3]) * c[1];
        if (d == 0) {
            roots[count++] = -2 * c[2] / (6 * c[3]);
        } else if (d > 0) {
            const double sq = std::sqrt(d);
            roots[count++] = (-2 * c[2] - sq) / (6 * c[3]);
            roots[count++] = (-2 * c[2] + sq) / (6 * c[3]);
        }
    } else if (c[2] != 0) {
        roots[count++] = -c[1] / (2 * c[2]);
    }
}

Splits monotoneSplits(const Cubic& curve)
{
    double roots[4];
    int count = 0;
    derivativeZeros(curve.x, roots, count);
    derivativeZeros(curve.y, roots, count);
    for (int i = 1; i < count; ++i) {
        const double r = roots[i];
        int j = i - 1;
        while (j >= 0 && roots[j] > r) {
            roots[j + 1] = roots[j];
            --j;
        }
        roots[j + 1] = r;
    }
    Splits s;
    s.t[s.count++] = 0;
    for (int i = 0; i < count; ++i) {
        if (!(roots[i] > 0))
            continue;
        if (!(roots[i] < 1))
            break;
        if (i > 0 && roots[i] == roots[i - 1])
            continue;
        s.t[s.count++] = roots[i];
    }
    s.t[s.count++] = 1;
    for (int i = 0; i < s.count; ++i) {
        s.x[i] = Cubic::value(curve.x, s.t[i]);
        s.y[i] = Cubic::value(curve.y, s.t[i]);
    }
    return s;
}

// One pair of pieces: parameter ranges and the end points of both.
struct Entry {
    double ta0, ta1, tb0, tb1;
    double a0x, a0y, a1x, a1y;
    double b0x, b0y, b1x, b1y;
};

void traceMonomial(const char* name, const Cubic& c)
{
    ZV_TRACE(QString::fromLatin1(name));
    ZV_TRACE(QString::asprintf("x(t) = %f *t^3 + %f *t^2 + %f *t + %f", c.x[3], c.x[2], c.x[1], c.x[0]));
    ZV_TRACE(QString::asprintf("y(t) = %f *t^3 + %f *t^2 + %f *t + %f", c.y[3], c.y[2], c.y[1], c.y[0]));
}

// Local parameters where the chords of two tiny pieces cross; 0.5 each when the
// chords give no answer.
void chordCrossing(const Entry& e, double& h, double& u)
{
    const double dax = e.a1x - e.a0x, day = e.a1y - e.a0y;
    const double dbx = e.b1x - e.b0x, dby = e.b1y - e.b0y;
    h = u = 0.5;
    if (dbx == 0) {
        if (dax != 0 && dby != 0) {
            h = (e.b0x - e.a0x) / dax;
            u = (e.a0y - e.b0y + day * h) / dby;
        }
    } else if (dby == 0) {
        if (day != 0) {
            h = (e.b0y - e.a0y) / day;
            u = (e.a0x - e.b0x + dax * h) / dbx;
        }
    } else {
        const double k = day / dby - dax / dbx;
        if (k != 0) {
            h = ((e.a0x - e.b0x) / dbx - (e.a0y - e.b0y) / dby) / k;
            u = (e.a0x - e.b0x + dax * h) / dbx;
        }
    }
}

void newtonPolishSolution(const Cubic& a, const Cubic& b, double& ta, double& tb)
{
    double prevX = FLT_MAX, prevY = FLT_MAX;
    for (int step = 0; step < 5; ++step) {
        const double fx = Cubic::value(a.x, ta) - Cubic::value(b.x, tb);
        const double fy = Cubic::value(a.y, ta) - Cubic::value(b.y, tb);
        if (fx == prevX && fy == prevY) {
            ZV_TRACE(QString::asprintf("Stopping Newton Raphson at iteration %d", step));
            return;
        }
        ZV_TRACE(QString::asprintf("Newton f0(x,y), f1(x,y): %f, %f", fx, fy));
        const double dax = Cubic::slope(a.x, ta), day = Cubic::slope(a.y, ta);
        const double dbx = Cubic::slope(b.x, tb), dby = Cubic::slope(b.y, tb);
        ZV_TRACE(QString::asprintf("Derivatives: fx0dra %f fx0drb %f fx1dra %f fx1drb %f", dax, -dbx, day, -dby));
        const double det = dbx * day - dax * dby;
        if (det == 0) {
            ZV_TRACE(QStringLiteral("newton aborted, determinant was 0"));
            return;
        }
        ta -= (dbx * fy - fx * dby) / det;
        tb -= (dax * fy - fx * day) / det;
        prevX = fx;
        prevY = fy;
    }
}

// Whether the boxes of an entry's two pieces meet. A's ends are ordered in x and y,
// B's in x; B's lower end in y is fixed for the pair.
inline bool overlaps(const Entry& e, bool bRisesInY)
{
    const double bLowY = bRisesInY ? e.b0y : e.b1y;
    const double bHighY = bRisesInY ? e.b1y : e.b0y;
    return !(e.a1x < e.b0x || e.b1x < e.a0x || e.a1y < bLowY || bHighY < e.a0y);
}

// Adds the candidate of a pair of pieces both narrower than the smallest span when
// their chords cross; false on a tenth candidate.
inline bool addCandidateIfChordsCross(const Entry& e, double* candA, double* candB, int& candidates)
{
    double h, u;
    chordCrossing(e, h, u);
    if (h >= 0 && h < 1 && u >= 0 && u < 1) {
        if (candidates == ZVCubicBezierMaxIntersections)
            return false;
        candA[candidates] = (e.ta0 + e.ta1) / 2;
        candB[candidates] = (e.tb0 + e.tb1) / 2;
        ++candidates;
    }
    return true;
}

inline bool isWide(double t0, double t1)
{
    return std::fabs(t1 - t0) >= kMinSpan;
}

// Replaces the entry on top of the stack by its sub-entries whose boxes meet: each
// piece that is still wide (WideA, WideB) halved at the middle of its range, the
// middle point from the curve in the current (possibly mirrored) frame. They go on
// last to first, so that the first halves are searched first. False when the stack
// has no room for them.
template <bool WideA, bool WideB, bool BRisesInY>
bool halve(const Cubic& a, const Cubic& b, Entry* stack, int& top)
{
    constexpr int countA = WideA ? 2 : 1, countB = WideB ? 2 : 1;
    const Entry& cur = stack[top - 1];
    double at[3], ax[3], ay[3], bt[3], bx[3], by[3];
    at[0] = cur.ta0, ax[0] = cur.a0x, ay[0] = cur.a0y;
    bt[0] = cur.tb0, bx[0] = cur.b0x, by[0] = cur.b0y;
    if constexpr (WideA) {
        at[1] = (cur.ta0 + cur.ta1) / 2;
        ax[1] = Cubic::value(a.x, at[1]);
        ay[1] = Cubic::value(a.y, at[1]);
    }
    if constexpr (WideB) {
        bt[1] = (cur.tb0 + cur.tb1) / 2;
        bx[1] = Cubic::value(b.x, bt[1]);
        by[1] = Cubic::value(b.y, bt[1]);
    }
    at[countA] = cur.ta1, ax[countA] = cur.a1x, ay[countA] = cur.a1y;
    bt[countB] = cur.tb1, bx[countB] = cur.b1x, by[countB] = cur.b1y;
    bool meet[countA][countB];
    int count = 0;
#pragma GCC unroll 2
    for (int i = 0; i < countA; ++i) {
#pragma GCC unroll 2
        for (int j = 0; j < countB; ++j) {
            const double bLowY = BRisesInY ? by[j] : by[j + 1];
            const double bHighY = BRisesInY ? by[j + 1] : by[j];
            meet[i][j] = !((ax[i + 1] < bx[j]) | (bx[j + 1] < ax[i]) | (ay[i + 1] < bLowY) | (bHighY < ay[i]));
            count += meet[i][j];
        }
    }
    --top;   // the entry's slot takes the last sub-entry
    if (top + count > kStackCapacity)
        return false;
    int slot = top + count;
#pragma GCC unroll 2
    for (int i = 0; i < countA; ++i)
#pragma GCC unroll 2
        for (int j = 0; j < countB; ++j)
            if (meet[i][j])
                stack[--slot] = Entry{at[i], at[i + 1], bt[j], bt[j + 1], ax[i], ay[i], ax[i + 1], ay[i + 1],
                                      bx[j], by[j], bx[j + 1], by[j + 1]};
    top += count;
    return true;
}

// The depth-first search of one pair of pieces whose boxes meet: every entry still wide
// is halved in both pieces that are, and only sub-entries whose boxes meet are kept.
// False when the search is to give up (a tenth candidate, or no room left on the stack).
template <bool BRisesInY>
bool searchPair(const Cubic& a, const Cubic& b, const Entry& first, Entry* stack, double* candA, double* candB,
                int& candidates)
{
    int top = 0;
    stack[top++] = first;
    while (top > 0) {
        const Entry& cur = stack[top - 1];
        const bool wideA = isWide(cur.ta0, cur.ta1);
        const bool wideB = isWide(cur.tb0, cur.tb1);
        bool room = true;
        if (wideA && wideB) {
            room = halve<true, true, BRisesInY>(a, b, stack, top);
        } else if (wideA) {
            room = halve<true, false, BRisesInY>(a, b, stack, top);
        } else if (wideB) {
            room = halve<false, true, BRisesInY>(a, b, stack, top);
        } else {
            --top;
            if (!addCandidateIfChordsCross(cur, candA, candB, candidates))
                return false;
        }
        if (!room) {
            ZV_WARN(QStringLiteral("Subdivision stack full, intersection search abandoned"));
            return false;
        }
    }
    return true;
}

}  // namespace

namespace ZVGraphicsKit {

int cubicBezierIntersectInter(const double ax[4], const double ay[4], const double bx[4], const double by[4],
                              double* ta, double* tb)
{
    const Cubic curveA(ax, ay), curveB(bx, by);
    traceMonomial("Bezier A monomial", curveA);
    traceMonomial("Bezier B monomial", curveB);

    // Working copies: the y mirror below changes them in place.
    Cubic a = curveA, b = curveB;
    Splits sa = monotoneSplits(a), sb = monotoneSplits(b);

    double candA[ZVCubicBezierMaxIntersections], candB[ZVCubicBezierMaxIntersections];
    int candidates = 0;
    std::array<Entry, kStackCapacity> stack;

    for (int i = 0; i + 1 < sa.count; ++i) {
        for (int j = 0; j + 1 < sb.count; ++j) {
            if (sb.t[j + 1] - sb.t[j] < kMinSpan)
                continue;
            Entry e{sa.t[i], sa.t[i + 1], sb.t[j], sb.t[j + 1],
                    sa.x[i], sa.y[i], sa.x[i + 1], sa.y[i + 1],
                    sb.x[j], sb.y[j], sb.x[j + 1], sb.y[j + 1]};
            // Orient both pieces to run to larger x, and A's also to larger y.
            if (e.a1x < e.a0x) {
                std::swap(e.ta0, e.ta1);
                std::swap(e.a0x, e.a1x);
                std::swap(e.a0y, e.a1y);
            }
            if (e.b1x < e.b0x) {
                std::swap(e.tb0, e.tb1);
                std::swap(e.b0x, e.b1x);
                std::swap(e.b0y, e.b1y);
            }
            if (e.a1y < e.a0y) {
                // Mirroring both curves in y leaves the crossings where they are.
                e.a0y = -e.a0y;
                e.a1y = -e.a1y;
                e.b0y = -e.b0y;
                e.b1y = -e.b1y;
                for (int c = 0; c < 4; ++c) {
                    a.y[c] = -a.y[c];
                    b.y[c] = -b.y[c];
                }
                for (int c = 0; c < sa.count; ++c)
                    sa.y[c] = -sa.y[c];
                for (int c = 0; c < sb.count; ++c)
                    sb.y[c] = -sb.y[c];
            }
            const bool bRisesInY = e.b1y >= e.b0y;
            if (!overlaps(e, bRisesInY))
                continue;
            const bool keepOn = bRisesInY ? searchPair<true>(a, b, e, stack.data(), candA, candB, candidates)
                                          : searchPair<false>(a, b, e, stack.data(), candA, candB, candidates);
            if (!keepOn)
                return 0;
        }
    }

    int found = 0;
    for (int c = 0; c < candidates; ++c) {
        double pa = candA[c], pb = candB[c];
        newtonPolishSolution(curveA, curveB, pa, pb);
        pa = std::round(pa / kSnap) * kSnap;
        pb = std::round(pb / kSnap) * kSnap;
        if (pa >= 0 && pa < 1 && pb >= 0 && pb < 1) {
            ta[found] = pa;
            tb[found] = pb;
            ++found;
        }
    }
    return found;
}

}  // namespace ZVGraphicsKit
