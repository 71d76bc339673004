#include <ZVGraphicsKit/Bezier/ZVPolynomialRootFinder.h>

#include <array>
#include <cmath>

using namespace ZVGraphicsKit;

// A faithful transcription of TOMS 493. The published routine keeps its work arrays
// and scalars in a common block; here they live in one Solver per call, so callers on
// different threads never wait for each other and never share state.

namespace {

// Machine constants of the published routine, as single-precision values.
const double kBase = 2.0;
const double kEta = double(2.22e-16f);
const double kInfinity = double(3.4e38f);
const double kSmallest = double(1.2e-38f);
const double kAre = kEta;
const double kMre = kEta;
const double kLo = kSmallest / kEta;

// Zeros of a z^2 + b1 z + c: the smaller one in (sr, si), the larger in (lr, li).
void quad(double a, double b1, double c, double& sr, double& si, double& lr, double& li)
{
    if (a == 0) {
        sr = b1 != 0 ? -c / b1 : 0;
        lr = 0;
        si = li = 0;
        return;
    }
    if (c == 0) {
        sr = 0;
        lr = -b1 / a;
        si = li = 0;
        return;
    }
    // Discriminant, computed so that it does not overflow.
    const double b = b1 / 2;
    double e, d;
    if (std::fabs(b) >= std::fabs(c)) {
        e = 1 - (a / b) * (c / b);
        d = std::sqrt(std::fabs(e)) * std::fabs(b);
    } else {
        e = c < 0 ? -a : a;
        e = b * (b / std::fabs(c)) - e;
        d = std::sqrt(std::fabs(e)) * std::sqrt(std::fabs(c));
    }
    if (e >= 0) {
        if (b >= 0)
            d = -d;
        lr = (-b + d) / a;
        sr = lr != 0 ? (c / lr) / a : 0;
        si = li = 0;
        return;
    }
    sr = -b / a;
    lr = sr;
    si = std::fabs(d / a);
    li = -si;
}

// Divides p (nn coefficients) by z^2 + u z + v: quotient in q, remainder in a, b.
void quadsd(int nn, double u, double v, const double* p, double* q, double& a, double& b)
{
    b = p[0];
    q[0] = b;
    a = p[1] - u * b;
    q[1] = a;
    for (int i = 2; i < nn; ++i) {
        const double c = p[i] - u * a - v * b;
        q[i] = c;
        b = a;
        a = c;
    }
}

// Room for the coefficients of the largest degree accepted.
constexpr int kCapacity = ZVPolynomialMaxDegree + 1;
using Coefficients = std::array<double, kCapacity>;

struct Solver {
    Coefficients p{}, qp{}, k{}, qk{}, svk{};
    double sr = 0, si = 0, u = 0, v = 0;
    double a = 0, b = 0, c = 0, d = 0, a1 = 0, a3 = 0, a7 = 0, e = 0, f = 0, g = 0, h = 0;
    double szr = 0, szi = 0, lzr = 0, lzi = 0;
    int n = 0, nn = 0;

    // Scalars for the next K polynomial and the new quadratic; the result is the
    // normalisation type: 1 divided by c, 2 divided by d, 3 quadratic almost a factor.
    int calcsc()
    {
        quadsd(n, u, v, k.data(), qk.data(), c, d);
        if (std::fabs(c) <= std::fabs(k[n - 1]) * 100 * kEta && std::fabs(d) <= std::fabs(k[n - 2]) * 100 * kEta)
            return 3;
        if (std::fabs(d) >= std::fabs(c)) {
            e = a / d;
            f = c / d;
            g = u * b;
            h = v * b;
            a3 = (a + g) * e + h * (b / d);
            a1 = b * f - a;
            a7 = (f + u) * a + h;
            return 2;
        }
        e = a / c;
        f = d / c;
        g = u * e;
        h = v * b;
        a3 = a * e + (h / c + g) * b;
        a1 = b - a * (d / c);
        a7 = a + g * d + h * f;
        return 1;
    }

    void nextk(int type)
    {
        if (type == 3) {
            k[0] = 0;
            k[1] = 0;
            for (int i = 2; i < n; ++i)
                k[i] = qk[i - 2];
            return;
        }
        const double temp = type == 1 ? b : a;
        if (std::fabs(a1) > std::fabs(temp) * kEta * 10) {
            a7 /= a1;
            a3 /= a1;
            k[0] = qp[0];
            k[1] = qp[1] - a7 * qp[0];
            for (int i = 2; i < n; ++i)
                k[i] = a3 * qk[i - 2] - a7 * qp[i - 1] + qp[i];
            return;
        }
        // a1 nearly zero: the special form of the recurrence.
        k[0] = 0;
        k[1] = -a7 * qp[0];
        for (int i = 2; i < n; ++i)
            k[i] = a3 * qk[i - 2] - a7 * qp[i - 1];
    }

    void newest(int type, double& uu, double& vv)
    {
        if (type != 3) {
            double a4, a5;
            if (type == 2) {
                a4 = (a + g) * f + h;
                a5 = (f + u) * c + v * d;
            } else {
                a4 = a + u * b + h * f;
                a5 = c + (u + v * f) * d;
            }
            const double b1 = -k[n - 1] / p[nn - 1];
            const double b2 = -(k[n - 2] + b1 * p[n - 1]) / p[nn - 1];
            const double c1 = v * b2 * a1;
            const double c2 = b1 * a7;
            const double c3 = b1 * b1 * a3;
            const double c4 = c1 - c2 - c3;
            const double temp = a5 + b1 * a4 - c4;
            if (temp != 0) {
                uu = u - (u * (c3 + c2) + v * (b1 * a1 + b2 * a7)) / temp;
                vv = v * (1 + c4 / temp);
                return;
            }
        }
        uu = 0;
        vv = 0;
    }

    // Variable-shift iteration for a quadratic factor; returns the zeros found (0 or 2).
    int quadit(double uu, double vv)
    {
        bool tried = false;
        double omp = 0, relstp = 0;
        u = uu;
        v = vv;
        int j = 0;
        for (;;) {
            quad(1, u, v, szr, szi, lzr, lzi);
            // Real zeros that are neither close together nor nearly opposite: not ours.
            if (std::fabs(std::fabs(szr) - std::fabs(lzr)) > 0.01 * std::fabs(lzr))
                return 0;
            quadsd(nn, u, v, p.data(), qp.data(), a, b);
            const double mp = std::fabs(a - szr * b) + std::fabs(szi * b);
            // A rigorous bound on the rounding error in evaluating p.
            const double zm = std::sqrt(std::fabs(v));
            double ee = 2 * std::fabs(qp[0]);
            const double t = -szr * b;
            for (int i = 1; i < n; ++i)
                ee = ee * zm + std::fabs(qp[i]);
            ee = ee * zm + std::fabs(a + t);
            ee = (5 * kMre + 4 * kAre) * ee - (5 * kMre + 2 * kAre) * (std::fabs(a + t) + std::fabs(b) * zm)
                 + 2 * kAre * std::fabs(t);
            if (mp <= 20 * ee)
                return 2;
            ++j;
            if (j > 20)
                return 0;
            if (j >= 2 && !(relstp > 0.01 || mp < omp || tried)) {
                // A cluster stalls the convergence: five fixed-shift steps close to it.
                if (relstp < kEta)
                    relstp = kEta;
                relstp = std::sqrt(relstp);
                u = u - u * relstp;
                v = v + v * relstp;
                quadsd(nn, u, v, p.data(), qp.data(), a, b);
                for (int i = 0; i < 5; ++i)
                    nextk(calcsc());
                tried = true;
                j = 0;
            }
            omp = mp;
            nextk(calcsc());
            double ui, vi;
            newest(calcsc(), ui, vi);
            if (vi == 0)
                return 0;
            relstp = std::fabs((vi - v) / vi);
            u = ui;
            v = vi;
        }
    }

    // Variable-shift iteration for a real zero; returns the zeros found (0 or 1).
    // `iflag` is set when a pair of zeros near the real axis shows up, with `sss`
    // moved to the last iterate.
    int realit(double& sss, bool& iflag)
    {
        double s = sss, t = 0, omp = 0;
        iflag = false;
        int j = 0;
        for (;;) {
            double pv = p[0];
            qp[0] = pv;
            for (int i = 1; i < nn; ++i) {
                pv = pv * s + p[i];
                qp[i] = pv;
            }
            const double mp = std::fabs(pv);
            const double ms = std::fabs(s);
            double ee = (kMre / (kAre + kMre)) * std::fabs(qp[0]);
            for (int i = 1; i < nn; ++i)
                ee = ee * ms + std::fabs(qp[i]);
            if (mp <= 20 * ((kAre + kMre) * ee - kMre * mp)) {
                szr = s;
                szi = 0;
                return 1;
            }
            ++j;
            if (j > 10)
                return 0;
            if (j >= 2 && !(std::fabs(t) > 0.001 * std::fabs(s - t) || mp <= omp)) {
                iflag = true;
                sss = s;
                return 0;
            }
            omp = mp;
            double kv = k[0];
            qk[0] = kv;
            for (int i = 1; i < n; ++i) {
                kv = kv * s + k[i];
                qk[i] = kv;
            }
            if (std::fabs(kv) > std::fabs(k[n - 1]) * 10 * kEta) {
                t = -pv / kv;
                k[0] = qp[0];
                for (int i = 1; i < n; ++i)
                    k[i] = t * qk[i - 1] + qp[i];
            } else {
                k[0] = 0;
                for (int i = 1; i < n; ++i)
                    k[i] = qk[i - 1];
            }
            kv = k[0];
            for (int i = 1; i < n; ++i)
                kv = kv * s + k[i];
            t = std::fabs(kv) > std::fabs(k[n - 1]) * 10 * kEta ? -pv / kv : 0;
            s += t;
        }
    }

    // Second stage: up to l2 fixed-shift steps, then one of the third-stage
    // iterations. Returns the number of zeros found.
    int fxshfr(int l2)
    {
        double betav = 0.25, betas = 0.25;
        double oss = sr, ovv = v, otv = 0, ots = 0;
        quadsd(nn, u, v, p.data(), qp.data(), a, b);
        int type = calcsc();
        for (int j = 1; j <= l2; ++j) {
            nextk(type);
            type = calcsc();
            double ui, vi;
            newest(type, ui, vi);
            const double vv = vi;
            const double ss = k[n - 1] != 0 ? -p[nn - 1] / k[n - 1] : 0;
            double tv = 1, ts = 1;
            if (j != 1 && type != 3) {
                if (vv != 0)
                    tv = std::fabs((vv - ovv) / vv);
                if (ss != 0)
                    ts = std::fabs((ss - oss) / ss);
                const double tvv = tv < otv ? tv * otv : 1;
                const double tss = ts < ots ? ts * ots : 1;
                const bool vpass = tvv < betav;
                const bool spass = tss < betas;
                if (spass || vpass) {
                    const double svu = u, svv = v;
                    for (int i = 0; i < n; ++i)
                        svk[i] = k[i];
                    double s = ss;
                    bool vtry = false, stry = false;
                    // Start with the iteration of the faster converging sequence.
                    bool linear = spass && (!vpass || tss < tvv);
                    for (;;) {
                        if (!linear) {
                            const int nz = quadit(ui, vi);
                            if (nz > 0)
                                return nz;
                            vtry = true;
                            betav *= 0.25;
                            if (!stry && spass) {
                                for (int i = 0; i < n; ++i)
                                    k[i] = svk[i];
                                linear = true;
                                continue;
                            }
                        } else {
                            bool iflag = false;
                            const int nz = realit(s, iflag);
                            if (nz > 0)
                                return nz;
                            stry = true;
                            betas *= 0.25;
                            if (iflag) {
                                // An almost double real zero: try the quadratic iteration.
                                ui = -(s + s);
                                vi = s * s;
                                linear = false;
                                continue;
                            }
                        }
                        // Restore and try the quadratic iteration once when v converges.
                        u = svu;
                        v = svv;
                        for (int i = 0; i < n; ++i)
                            k[i] = svk[i];
                        if (vpass && !vtry) {
                            linear = false;
                            continue;
                        }
                        break;
                    }
                    quadsd(nn, u, v, p.data(), qp.data(), a, b);
                    type = calcsc();
                }
            }
            ovv = vv;
            oss = ss;
            otv = tv;
            ots = ts;
        }
        return 0;
    }
};

}  // namespace

namespace ZVGraphicsKit {

int rpoly(const double* op, int degree, double* zeror, double* zeroi)
{
    if (degree < 0 || !op)
        return -1;
    // Leading zero coefficients lower the degree.
    while (degree > 0 && op[0] == 0) {
        ++op;
        --degree;
    }
    if (op[0] == 0)
        return -1;

    const int fullDegree = degree;
    int n = degree;
    int written = 0;
    // Zeros at the origin come first.
    while (n > 0 && op[n] == 0) {
        zeror[written] = 0;
        zeroi[written] = 0;
        ++written;
        --n;
    }
    if (n < 1)
        return written;
    if (n > ZVPolynomialMaxDegree)
        return -1;

    Solver s;
    s.n = n;
    s.nn = n + 1;
    for (int i = 0; i < s.nn; ++i)
        s.p[i] = op[i];

    // Shift direction, turned by 94 degrees before each attempt.
    double xx = 0.70710678;
    double yy = -xx;
    const double cosr = -0.069756474;
    const double sinr = 0.99756405;

    Coefficients temp{}, pt{};

    for (;;) {
        if (s.n <= 2) {
            if (s.n == 2) {
                quad(s.p[0], s.p[1], s.p[2], zeror[fullDegree - 2], zeroi[fullDegree - 2], zeror[fullDegree - 1],
                     zeroi[fullDegree - 1]);
                written += 2;
            } else if (s.n == 1) {
                zeror[fullDegree - 1] = -s.p[1] / s.p[0];
                zeroi[fullDegree - 1] = 0;
                written += 1;
            }
            return written;
        }

        // Scale by a power of the base when the coefficients are very large or small.
        double maxc = 0, minc = kInfinity;
        for (int i = 0; i < s.nn; ++i) {
            const double x = std::fabs(s.p[i]);
            if (x > maxc)
                maxc = x;
            if (x != 0 && x < minc)
                minc = x;
        }
        double sc = kLo / minc;
        bool scale = false;
        if (sc > 1.0) {
            scale = kInfinity / sc >= maxc;
        } else if (maxc >= 10) {
            if (sc == 0)
                sc = kSmallest;
            scale = true;
        }
        if (scale) {
            const int l = int(std::log(sc) / std::log(kBase) + 0.5);
            const double factor = std::pow(kBase, l);
            if (factor != 1.0)
                for (int i = 0; i < s.nn; ++i)
                    s.p[i] *= factor;
        }

        // Lower bound on the moduli of the zeros.
        for (int i = 0; i < s.nn; ++i)
            pt[i] = std::fabs(s.p[i]);
        pt[s.nn - 1] = -pt[s.nn - 1];
        double x = std::exp((std::log(-pt[s.nn - 1]) - std::log(pt[0])) / double(s.n));
        if (pt[s.n - 1] != 0) {
            // Newton's step at the origin, when it is better.
            const double xm = -pt[s.nn - 1] / pt[s.n - 1];
            if (xm < x)
                x = xm;
        }
        for (;;) {
            const double xm = x * 0.1;
            double ff = pt[0];
            for (int i = 1; i < s.nn; ++i)
                ff = ff * xm + pt[i];
            if (ff <= 0)
                break;
            x = xm;
        }
        double dx = x;
        while (std::fabs(dx / x) > 0.005) {
            double ff = pt[0];
            double df = ff;
            for (int i = 1; i < s.n; ++i) {
                ff = ff * x + pt[i];
                df = df * x + ff;
            }
            ff = ff * x + pt[s.nn - 1];
            dx = ff / df;
            x -= dx;
        }
        const double bnd = x;

        // The derivative as the first K polynomial, then five steps without shift.
        const int n0 = s.n, nn0 = s.nn;
        for (int i = 1; i < n0; ++i)
            s.k[i] = double(nn0 - 1 - i) * s.p[i] / double(n0);
        s.k[0] = s.p[0];
        const double aa = s.p[nn0 - 1];
        const double bb = s.p[n0 - 1];
        bool zerok = s.k[n0 - 1] == 0;
        for (int jj = 0; jj < 5; ++jj) {
            const double cc = s.k[n0 - 1];
            if (!zerok) {
                const double t = -aa / cc;
                for (int i = 0; i < n0 - 1; ++i) {
                    const int j = nn0 - 2 - i;
                    s.k[j] = t * s.k[j - 1] + s.p[j];
                }
                s.k[0] = s.p[0];
                zerok = std::fabs(s.k[n0 - 1]) <= std::fabs(bb) * kEta * 10;
            } else {
                for (int i = 0; i < n0 - 1; ++i) {
                    const int j = nn0 - 2 - i;
                    s.k[j] = s.k[j - 1];
                }
                s.k[0] = 0;
                zerok = s.k[n0 - 1] == 0;
            }
        }
        for (int i = 0; i < n0; ++i)
            temp[i] = s.k[i];

        bool found = false;
        for (int cnt = 1; cnt <= 20 && !found; ++cnt) {
            // A double shift to a non-real point of modulus bnd and its conjugate.
            const double xxx = cosr * xx - sinr * yy;
            yy = sinr * xx + cosr * yy;
            xx = xxx;
            s.sr = bnd * xx;
            s.si = bnd * yy;
            s.u = -2 * s.sr;
            s.v = bnd;
            const int nz = s.fxshfr(20 * cnt);
            if (nz == 0) {
                for (int i = 0; i < n0; ++i)
                    s.k[i] = temp[i];
                continue;
            }
            // Deflate and store the zero or zeros found.
            const int j = fullDegree - s.n;
            zeror[j] = s.szr;
            zeroi[j] = s.szi;
            s.nn -= nz;
            s.n = s.nn - 1;
            for (int i = 0; i < s.nn; ++i)
                s.p[i] = s.qp[i];
            written += nz;
            if (nz == 2) {
                zeror[j + 1] = s.lzr;
                zeroi[j + 1] = s.lzi;
            }
            found = true;
        }
        if (!found)
            return written;
    }
}

}  // namespace ZVGraphicsKit
