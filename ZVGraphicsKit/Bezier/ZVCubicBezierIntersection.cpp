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

            int top = 0;
            stack[top++] = e;
            while (top > 0) {
                const Entry cur = stack[--top];
                const double bLowY = bRisesInY ? cur.b0y : cur.b1y;
                const double bHighY = bRisesInY ? cur.b1y : cur.b0y;
                if (cur.a1x < cur.b0x || cur.b1x < cur.a0x || cur.a1y < bLowY || bHighY < cur.a0y)
                    continue;
                const bool wideA = std::fabs(cur.ta1 - cur.ta0) >= kMinSpan;
                const bool wideB = std::fabs(cur.tb1 - cur.tb0) >= kMinSpan;
                if (!wideA && !wideB) {
                    double h, u;
                    chordCrossing(cur, h, u);
                    if (h >= 0 && h < 1 && u >= 0 && u < 1) {
                        if (candidates == ZVCubicBezierMaxIntersections)
                            return 0;
                        candA[candidates] = (cur.ta0 + cur.ta1) / 2;
                        candB[candidates] = (cur.tb0 + cur.tb1) / 2;
                        ++candidates;
                    }
                    continue;
                }
                // Halve every piece that is still wide; the end points come from the
                // curves in the current (possibly mirrored) frame.
                Entry halvesA[2] = {cur, cur}, halvesB[2] = {cur, cur};
                int countA = 1, countB = 1;
                if (wideA) {
                    const double tm = (cur.ta0 + cur.ta1) / 2;
                    const double mx = Cubic::value(a.x, tm), my = Cubic::value(a.y, tm);
                    halvesA[0].ta1 = tm;
                    halvesA[0].a1x = mx;
                    halvesA[0].a1y = my;
                    halvesA[1].ta0 = tm;
                    halvesA[1].a0x = mx;
                    halvesA[1].a0y = my;
                    countA = 2;
                }
                if (wideB) {
                    const double tm = (cur.tb0 + cur.tb1) / 2;
                    const double mx = Cubic::value(b.x, tm), my = Cubic::value(b.y, tm);
                    halvesB[0].tb1 = tm;
                    halvesB[0].b1x = mx;
                    halvesB[0].b1y = my;
                    halvesB[1].tb0 = tm;
                    halvesB[1].b0x = mx;
                    halvesB[1].b0y = my;
                    countB = 2;
                }
                if (top + countA * countB > kStackCapacity) {
                    ZV_WARN(QStringLiteral("Subdivision stack full, intersection search abandoned"));
                    return 0;
                }
                // Pushed last to first, so that the first halves are searched first.
                for (int ia = countA - 1; ia >= 0; --ia) {
                    for (int ib = countB - 1; ib >= 0; --ib) {
                        Entry sub = halvesA[ia];
                        sub.tb0 = halvesB[ib].tb0;
                        sub.tb1 = halvesB[ib].tb1;
                        sub.b0x = halvesB[ib].b0x;
                        sub.b0y = halvesB[ib].b0y;
                        sub.b1x = halvesB[ib].b1x;
                        sub.b1y = halvesB[ib].b1y;
                        stack[top++] = sub;
                    }
                }
            }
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
