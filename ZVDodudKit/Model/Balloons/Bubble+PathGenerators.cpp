// The twelve balloon outlines, built in generator units about the origin (nominally the
// square from -50 to 50). The hand-drawn ones draw their irregularities from the
// reproducible generator, reseeded with fixed seeds, so a kind and variety always give
// the same outline. Outlines with a count are built once per count and kept; the caches
// are guarded, as pages are also drawn on worker threads.

#include <ZVDodudKit/Model/Balloons/Balloon.h>
#include <ZVDodudKit/Model/Balloons/Bubble.h>
#include <ZVFoundation/Additions/ZVRandom.h>
#include <ZVGraphicsKit/Geometry/ZVAffineTransform.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <cmath>
#include <mutex>
#include <unordered_map>

using platform::Point;
using platform::Rect;

namespace {

// R(a) applied to (x, y).
Point rotated(double degrees, double x, double y)
{
    ZVAffineTransform t = ZVAffineTransform::transform();
    t.rotateByDegrees(degrees);
    return t.transformPoint(Point(x, y));
}

// Halves round away from zero, so a variety of 0.25, times 10, is 2.5 and counts as 3.
int nearest(double x)
{
    return int(std::round(x));
}

// Each call takes the next number of the seeded sequence, so the order of the calls is part of the
// outline. Keep draws out of argument lists: C++ does not fix the order in which arguments are
// evaluated.
float rnd(double low, double high)
{
    return ZVRandom::randomFloatFrom(float(low), float(high));
}

// One outline per count, built under the lock the first time it is asked for.
class CountCache {
public:
    template <class Build>
    std::shared_ptr<ZVBezierPath> pathForCount(int n, Build&& build)
    {
        // Held during the build as well, so two threads asking for the same new count cannot both
        // build it. The build must not ask the same cache again, as a std::mutex cannot be locked
        // twice by one thread.
        std::lock_guard guard(_lock);
        auto it = _paths.find(n);
        if (it == _paths.end())
            it = _paths.emplace(n, build()).first;
        // This is the cached path itself, not a copy. Altering it would change the outline for
        // later callers; transformPath works on a copy for that reason.
        return it->second;
    }

private:
    std::mutex _lock;
    std::unordered_map<int, std::shared_ptr<ZVBezierPath>> _paths;
};

std::shared_ptr<ZVBezierPath> speech(float v)
{
    if (v == 0)
        return ZVBezierPath::bezierPathWithOvalInRect(Rect(-50, -50, 100, 100));
    // The control points move out with the variety: c is 39 at 0.5 and 50 at 1, which pushes the
    // curves towards the corners of the square. With variety in 0 to 1 the outline stays inside
    // the square.
    const double c = 28 + 22 * double(v);
    auto p = ZVBezierPath::bezierPath();
    p->moveToPoint(Point(0, -50));
    p->curveToPoint(Point(50, 0), Point(c, -50), Point(50, -28));
    p->curveToPoint(Point(0, 50), Point(50, 28), Point(c, 50));
    p->curveToPoint(Point(-50, 0), Point(-c, 50), Point(-50, 28));
    p->curveToPoint(Point(0, -50), Point(-50, -28), Point(-c, -50));
    p->closePath();
    return p;
}

std::shared_ptr<ZVBezierPath> thought(float v)
{
    static CountCache cache;
    // Truncated, not rounded: variety 0 gives 5 scallops, 0.5 gives 12 (from 12.5) and 1 gives 20.
    const int n = int(15 * double(v) + 5);
    return cache.pathForCount(n, [n] {
        ZVRandom::srand(100);
        // The radius grows with the count to make up for flatter scallops. The first one bulges to
        // r + 0.75 g: with n = 5, r is 35 and g 18 to 27, so it reaches about 48 to 55; with n =
        // 20, r is 50 and it reaches about 53 to 55.
        const double r = n + 30, step = 360.0 / n;
        auto p = ZVBezierPath::bezierPath();
        double s = rnd(0.5 * step, 0.75 * step);
        const double g = s / 2;
        const Point start(r, -g);
        p->moveToPoint(start);
        p->curveToPoint(n == 1 ? start : Point(r, g), Point(r + g, -g / 2), Point(r + g, g / 2));
        for (int i = 2; i <= n; ++i) {
            s = rnd(0.5 * step, 0.75 * step);
            const double h = s / 2, a = (i - 1) * step;
            // The last scallop ends exactly on the start, so closing the path adds no stray edge.
            const Point end = i == n ? start : rotated(a, r, h);
            p->curveToPoint(end, rotated(a, r + h, -h / 2), rotated(a, r + h, h / 2));
        }
        p->closePath();
        return p;
    });
}

std::shared_ptr<ZVBezierPath> exclaim(float v)
{
    static CountCache cache;
    // Even by construction, so inner and outer points still alternate where the last meets the
    // first. Variety 0 gives 22 points, 0.5 gives 32 and 1 gives 42.
    const int n = 2 * nearest(10 * double(v)) + 22;
    return cache.pathForCount(n, [n] {
        ZVRandom::srand(n == 22 ? 150 : 10 * n);
        auto p = ZVBezierPath::bezierPath();
        for (int i = 0; i < n; ++i) {
            const double r = i % 2 == 0 ? rnd(35, 40) : rnd(45, 55);
            const Point pt = rotated(i * 360.0 / n, r, 0);
            if (i == 0)
                p->moveToPoint(pt);
            else
                p->lineToPoint(pt);
        }
        p->closePath();
        return p;
    });
}

std::shared_ptr<ZVBezierPath> exclaim2(float v)
{
    static CountCache cache;
    const int n = 2 * nearest(10 * double(v)) + 21;
    return cache.pathForCount(n, [n] {
        ZVRandom::srand(n == 21 ? 150 : 10 * n);
        auto p = ZVBezierPath::bezierPath();
        const Point first(rnd(50, 65), 0);
        p->moveToPoint(first);
        Point h;
        // Even steps store an inner point in h; odd steps draw a curve to the next tip with both
        // controls on h, so the side bends three quarters of the way towards it. With n = 21 the
        // tips are steps 1, 3 to 19, and step 21 returns to the first: ten curves.
        for (int i = 2; i <= n; ++i) {
            const double r = i % 2 == 1 ? rnd(50, 65) : rnd(40, 45);
            const Point pi = rotated((i - 1) * 360.0 / n, r, 0);
            if (i == n)
                p->curveToPoint(first, h, h);
            else if (i % 2 == 1)
                p->curveToPoint(pi, h, h);
            else
                h = pi;
        }
        p->closePath();
        return p;
    });
}

std::shared_ptr<ZVBezierPath> rough(float v)
{
    static CountCache cache;
    const int n = 2 * nearest(10 * double(v)) + 21;
    return cache.pathForCount(n, [n] {
        ZVRandom::srand(n == 31 ? 301 : 10 * n);
        auto p = ZVBezierPath::bezierPath();
        p->moveToPoint(Point(50, 0));
        const double step = 360.0 / n;
        double pm = 0, po = 0;
        for (int i = 0; i < n; ++i) {
            const double a = rnd(-3, 3);
            double m = rnd(-3, 3), o = rnd(-2, 2);
            // The last joint goes back to radius 50, where the path started, so the outline closes
            // without a step.
            if (i == n - 1)
                m = o = 0;
            // pm and po are the previous curve's control and end offsets. If that curve rose into
            // the joint and a lies below po, the offset becomes po - a: with pm = -1, po = 2 and a
            // = -1 it is 3, so the control sits at radius 53.
            const double x = pm < po && a < po ? po - a : a;
            const double t = rnd(2, 6) + i * step;
            p->curveToPoint(rotated((i + 1) * step, 50 + o, 0), rotated(t, 50 + x, 0), rotated(t, 50 + m, 0));
            pm = m;
            po = o;
        }
        p->closePath();
        return p;
    });
}

std::shared_ptr<ZVBezierPath> rough2(float v)
{
    static CountCache cache;
    const int n = 2 * nearest(10 * double(v)) + 20;
    return cache.pathForCount(n, [n] {
        ZVRandom::srand(n == 30 ? 301 : 10 * n);
        auto p = ZVBezierPath::bezierPath();
        p->moveToPoint(Point(50, 0));
        const double step = 360.0 / n;
        double pb = 0;
        for (int i = 0; i < n; ++i) {
            const double a = rnd(-10, 10), b = rnd(-10, 10);
            // Joints stay at radius 50. When the previous curve came in from inside, this one
            // leaves to the outside: pb = -4 and a = -7 give x = 7, a control at radius 57, which
            // avoids a notch at the joint.
            const double x = pb < 0 ? std::abs(a) : a;
            const double t1 = rnd(2, 6) + i * step;
            const double t2 = rnd(6, 10) + i * step;
            p->curveToPoint(rotated((i + 1) * step, 50, 0), rotated(t1, 50 + x, 0), rotated(t2, 50 + b, 0));
            pb = b;
        }
        p->closePath();
        return p;
    });
}

std::shared_ptr<ZVBezierPath> roundedSquare(float v)
{
    // Variety 0 gives square corners, 0.5 a radius of 25, and 1 a radius of 50, half the side.
    const float radius = 50 * v;
    return ZVBezierPath::bezierPathWithRoundedRect(Rect(-50, -50, 100, 100), radius, radius);
}

std::shared_ptr<ZVBezierPath> square()
{
    static const std::shared_ptr<ZVBezierPath> path = ZVBezierPath::bezierPathWithRect(Rect(-50, -50, 100, 100));
    return path;
}

std::shared_ptr<ZVBezierPath> buzz(float v)
{
    static CountCache cache;
    // Variety 0 gives 10 points, 0.5 gives 40 and 1 gives 70. The radii are fixed, so no seed is
    // needed.
    const int n = 2 * nearest(30 * double(v)) + 10;
    return cache.pathForCount(n, [n] {
        auto p = ZVBezierPath::bezierPath();
        for (int i = 0; i < n; ++i) {
            const Point pt = rotated(i * 360.0 / n, i % 2 == 0 ? 45 : 55, 0);
            if (i == 0)
                p->moveToPoint(pt);
            else
                p->lineToPoint(pt);
        }
        p->closePath();
        return p;
    });
}

std::shared_ptr<ZVBezierPath> space()
{
    static const std::shared_ptr<ZVBezierPath> path = [] {
        auto p = ZVBezierPath::bezierPath();
        p->moveToPoint(Point(-38, -25));
        // Each pass draws one corner and the side after it. Its end (25, -38) is the start (-38,
        // -25) turned by 90 degrees, so the next pass joins on and the fourth ends at the start.
        for (double a : {0.0, 90.0, 180.0, 270.0}) {
            p->curveToPoint(rotated(a, -38, -38), rotated(a, -35, -27), rotated(a, -35, -35));
            p->lineToPoint(rotated(a, -25, -25));
            p->curveToPoint(rotated(a, -25, -38), rotated(a, -27, -27), rotated(a, -27, -35));
            p->curveToPoint(rotated(a, 25, -38), rotated(a, -13, -50), rotated(a, 13, -50));
        }
        p->closePath();
        return p;
    }();
    return path;
}

std::shared_ptr<ZVBezierPath> tv(float v)
{
    // At variety 0 the corners lie at 35 and the sides bulge to 46.25; at 1 the corners lie at 47
    // and the sides reach 49.25, nearly a square.
    const double k = 35 + 12 * double(v), c = 10 + 20 * double(v);
    auto p = ZVBezierPath::bezierPath();
    p->moveToPoint(Point(-k, -k));
    for (double a : {0.0, 90.0, 180.0, 270.0})
        p->curveToPoint(rotated(a, k, -k), rotated(a, -c, -50), rotated(a, c, -50));
    p->closePath();
    return p;
}

}  // namespace

// Whisper and unknown types get the speech outline. The result can be a shared, cached path, so
// copy it before changing it.
std::shared_ptr<ZVBezierPath> Bubble::generatorPathForType(std::int32_t type, float variety)
{
    switch (type) {
    case kBalloonTypeThought: return thought(variety);
    case kBalloonTypeExclaim: return exclaim(variety);
    case kBalloonTypeExclaim2: return exclaim2(variety);
    case kBalloonTypeRough: return rough(variety);
    case kBalloonTypeRough2: return rough2(variety);
    case kBalloonTypeRoundedSquare: return roundedSquare(variety);
    case kBalloonTypeSquare: return square();
    case kBalloonTypeBuzz: return buzz(variety);
    case kBalloonTypeSpace: return space();
    case kBalloonTypeTV: return tv(variety);
    default: return speech(variety);
    }
}
