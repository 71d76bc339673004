/*
 * Draws pairs of outlines from one seeded generator. pair picks a centre, a size and a kind of
 * relation, then builds the two outlines either through shape, which redraws until an outline has
 * no intersections with itself, or directly where the contact must be exact. The curved builders
 * other than star rest on appendArc. Each draw advances the same generator, so an added, removed
 * or reordered draw changes all that follows for a given seed.
 */
#pragma once

// Seeded random curved outlines for the boolean tests and benchmark: ellipses with
// tails, stars (straight or bulging), rounded rectangles and circles, all clockwise
// with y up, in pairs that overlap, nest, lie apart, touch or coincide.

#include <ZVGraphicsKit/Geometry/ZVAffineTransform.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>
#include <ZVGraphicsKit/Boolean/ZVBezierPathIntersections.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>

class RandomOutlines {
public:
    using Point = platform::Point;

    struct Pair {
        std::shared_ptr<ZVBezierPath> a, b;
        // Names the way the pair was built; the relation is not measured afterwards.
        std::string kind;
    };

    explicit RandomOutlines(unsigned seed) : _random(seed) {}

    // The distribution is built afresh on each call, so _random is the only state that carries
    // over between draws.
    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(_random); }
    // Both ends are included: integer(0, 3) has four outcomes.
    int integer(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(_random); }

    // A clockwise arc of the ellipse from angle `from` down to angle `to` (radians,
    // from > to), in pieces of at most 90 degrees; starts with a move when asked.
    static void appendArc(ZVBezierPath& path, Point c, double rx, double ry, double from, double to, bool move)
    {
        // The 1e-9 keeps rounding from adding a piece: a full turn that comes out just above 4
        // quarters still gives 4, not 5.
        const int pieces = std::max(1, int(std::ceil((from - to) / (M_PI / 2) - 1e-9)));
        const double step = (from - to) / pieces;
        // Control length, relative to the radius, that puts the middle of the cubic on the arc;
        // for a quarter turn it is about 0.5523.
        const double k = 4.0 / 3.0 * std::tan(step / 4);
        const auto at = [&](double a) { return Point(c.x + rx * std::cos(a), c.y + ry * std::sin(a)); };
        if (move)
            path.moveToPoint(at(from));
        for (int i = 0; i < pieces; ++i) {
            const double a0 = from - i * step, a1 = a0 - step;
            const Point p0 = at(a0), p3 = at(a1);
            // The controls lie along the tangents of clockwise travel, (sin a, -cos a) scaled by
            // the radii. From angle 0 on a unit circle, p0 = (1, 0) and c1 = (1, -0.5523).
            const Point c1(p0.x + k * rx * std::sin(a0), p0.y - k * ry * std::cos(a0));
            const Point c2(p3.x - k * rx * std::sin(a1), p3.y + k * ry * std::cos(a1));
            path.curveToPoint(p3, c1, c2);
        }
    }

    static std::shared_ptr<ZVBezierPath> circle(Point c, double r)
    {
        auto path = ZVBezierPath::bezierPath();
        appendArc(*path, c, r, r, 0, -2 * M_PI, true);
        path->closePath();
        return path;
    }

    // The arc leaves a gap of width radians on either side of direction. A line runs from its end
    // to a tip beyond the ellipse, and closing the path draws the other side of the tail.
    std::shared_ptr<ZVBezierPath> ellipseWithTail(Point c, double size)
    {
        const double rx = size * uniform(0.6, 1.0), ry = size * uniform(0.4, 1.0);
        const double direction = uniform(0, 2 * M_PI), width = uniform(0.1, 0.5), reach = size * uniform(0.3, 1.2);
        auto path = ZVBezierPath::bezierPath();
        appendArc(*path, c, rx, ry, direction - width, direction + width - 2 * M_PI, true);
        // The two factors are drawn separately, so the tip may lie slightly off direction.
        path->lineToPoint(Point(c.x + (rx + reach) * std::cos(direction) * uniform(0.9, 1.1),
                                c.y + (ry + reach) * std::sin(direction) * uniform(0.9, 1.1)));
        path->closePath();
        return path;
    }

    std::shared_ptr<ZVBezierPath> star(Point c, double size)
    {
        const int points = integer(3, 9);
        const double inner = size * uniform(0.3, 0.8), turn = uniform(0, 2 * M_PI);
        const bool bulging = integer(0, 1) == 1;
        const double bulge = uniform(0.05, 0.3);
        auto path = ZVBezierPath::bezierPath();
        Point previous;
        // Even steps lie on the outer radius, odd ones on the inner, and the falling angle makes
        // the outline clockwise. The last step returns to the first point: 3 points give 6
        // vertices and 7 steps.
        for (int i = 0; i <= 2 * points; ++i) {
            const double angle = turn - M_PI * i / points;
            const double r = i % 2 ? inner : size;
            const Point p(c.x + r * std::cos(angle), c.y + r * std::sin(angle));
            if (i == 0) {
                path->moveToPoint(p);
            } else if (!bulging) {
                // The last straight edge is left to closePath. A bulging star has to draw its own
                // last edge, because closing adds only a straight line.
                if (i < 2 * points)
                    path->lineToPoint(p);
            } else {
                // Controls pushed outwards (to the left of travel for a clockwise outline).
                const Point d(p.x - previous.x, p.y - previous.y);
                // d turned left by 90 degrees, so the bulge grows with the edge. For d = (3, 0)
                // and bulge 0.1 the controls sit at (1, 0.3) and (2, 0.3) from the previous point.
                const Point out(-d.y * bulge, d.x * bulge);
                path->curveToPoint(p, Point(previous.x + d.x / 3 + out.x, previous.y + d.y / 3 + out.y),
                                   Point(previous.x + 2 * d.x / 3 + out.x, previous.y + 2 * d.y / 3 + out.y));
            }
            previous = p;
        }
        path->closePath();
        return path;
    }

    std::shared_ptr<ZVBezierPath> roundedRect(Point c, double size)
    {
        const double w = size * uniform(0.5, 1.0), h = size * uniform(0.5, 1.0);
        // w and h are half extents; r stays at or below 0.9 of the smaller one, so the corner
        // centres never meet.
        const double r = std::min(w, h) * uniform(0.05, 0.9);
        auto path = ZVBezierPath::bezierPath();
        // Corners clockwise from the top left: each a quarter arc, joined by lines.
        const Point centres[4] = {{c.x - w + r, c.y + h - r}, {c.x + w - r, c.y + h - r}, {c.x + w - r, c.y - h + r},
                                  {c.x - w + r, c.y - h + r}};
        for (int i = 0; i < 4; ++i) {
            const double from = M_PI - i * M_PI / 2;
            appendArc(*path, centres[i], r, r, from, from - M_PI / 2, i == 0);
        }
        path->closePath();
        return rotated(path, c);
    }

    std::shared_ptr<ZVBezierPath> rotated(const std::shared_ptr<ZVBezierPath>& path, Point about)
    {
        // A rotation keeps the outline clockwise, which a mirroring transform would not.
        return ZVAffineTransform::transformToRotateByDegrees(float(uniform(0, 360)), about).transformBezierPath(*path);
    }

    // A simple outline: shapes that cross themselves (bulging stars, long tails) are drawn again.
    std::shared_ptr<ZVBezierPath> shape(Point c, double size)
    {
        for (;;) {
            std::shared_ptr<ZVBezierPath> path;
            switch (integer(0, 3)) {
            case 0: path = ellipseWithTail(c, size); break;
            case 1: path = star(c, size); break;
            case 2: path = roundedRect(c, size); break;
            default: path = circle(c, size); break;
            }
            // Each retry draws the kind again too, so kinds that are often rejected turn up less
            // than one time in four.
            if (ZVGraphicsKit::allIntersectionsWithPath(*path, *path).count() == 0)
                return path;
        }
    }

    Pair pair()
    {
        const Point c(uniform(-100, 100), uniform(-100, 100));
        const double size = uniform(5, 80);
        const double direction = uniform(0, 2 * M_PI);
        const auto away = [&](double distance) {
            return Point(c.x + distance * std::cos(direction), c.y + distance * std::sin(direction));
        };
        // Values 0 to 4 choose one special relation each; 5 to 9 fall to the default, so about
        // half the pairs are of the overlapping kind.
        switch (integer(0, 9)) {
        case 0: {
            const auto a = shape(c, size);
            return {a, shape(away(size * uniform(0, 0.4)), size * uniform(0.05, 0.3)), "nested"};
        }
        case 1:
            return {shape(c, size), shape(away(size * uniform(3.5, 6)), size * uniform(0.3, 1.0)), "disjoint"};
        case 2: {
            // Circles touching at a point where the four-cubic circle is exact.
            const double r = size * uniform(0.2, 0.9);
            const bool outside = integer(0, 1) == 1;
            // Both circles pass through (c.x + size, c.y), where cubic pieces join. With size 10
            // and r 4 the second centre is 14 or 6 to the right, and the contact is at 10 either
            // way.
            return {circle(c, size), circle(Point(c.x + (outside ? size + r : size - r), c.y), r),
                    outside ? "touching outside" : "touching inside"};
        }
        case 3: {
            const auto a = shape(c, size);
            // A copy, so that the two operands are separate objects with the same geometry.
            return {a, std::static_pointer_cast<ZVBezierPath>(a->copy()), "identical"};
        }
        case 4: {
            // Squares sharing part of a side.
            const double s = size, t = size * uniform(0.2, 1.0), shift = uniform(-1, 1) * s;
            auto a = ZVBezierPath::bezierPath(), b = ZVBezierPath::bezierPath();
            for (const auto& [path, x0, y0, x1, y1] :
                 {std::tuple{a, c.x - s, c.y - s, c.x + s, c.y + s}, std::tuple{b, c.x + s, c.y + shift - t, c.x + s + 2 * t, c.y + shift + t}}) {
                // Clockwise with y up. The right side of a and the left side of b both use c.x +
                // s, so they coincide exactly. As shift stays within s and t is at least 0.2 s,
                // they share some length: s = 10, t = 4, shift = 9 gives 5 to 10.
                path->moveToPoint(Point(x0, y0));
                path->lineToPoint(Point(x0, y1));
                path->lineToPoint(Point(x1, y1));
                path->lineToPoint(Point(x1, y0));
                path->closePath();
            }
            return {a, b, "sharing a side"};
        }
        default:
            return {shape(c, size), shape(away(size * uniform(0.1, 1.5)), size * uniform(0.3, 1.2)), "overlapping"};
        }
    }

private:
    std::mt19937 _random;
};
