#include <ZVGraphicsKit/Paths/ZVPathArcs.h>

#include <Platform/Core/PointMath.h>

#include <algorithm>
#include <cmath>

using platform::Point;

namespace {

Point onCircle(Point center, double radius, double angle)
{
    return Point(center.x + radius * std::cos(angle), center.y + radius * std::sin(angle));
}

double arcSweep(double startAngle, double endAngle, bool clockwise)
{
    constexpr double turn = 2 * M_PI;
    double sweep = clockwise ? startAngle - endAngle : endAngle - startAngle;
    if (!std::isfinite(sweep))
        return 0;
    if (sweep < 0) {
        sweep = std::fmod(sweep, turn);
        if (sweep < 0)
            sweep += turn;
    } else if (sweep > 2 * turn) {
        // A huge angle must not make millions of pieces.
        sweep = std::fmod(sweep, turn) + turn;
    }
    return clockwise ? -sweep : sweep;
}

// One cubic piece of the arc from `angle` over `step` (radians, signed).
void addPiece(platform::Path& path, Point center, double radius, double angle, double step)
{
    const double k = 4.0 / 3.0 * std::tan(step / 4) * radius;
    const double c0 = std::cos(angle), s0 = std::sin(angle);
    const double c1 = std::cos(angle + step), s1 = std::sin(angle + step);
    const Point p0 = onCircle(center, radius, angle);
    const Point p3 = onCircle(center, radius, angle + step);
    path.curveTo(Point(p0.x - k * s0, p0.y + k * c0), Point(p3.x + k * s1, p3.y - k * c1), p3);
}

void addPieces(platform::Path& path, Point center, double radius, double startAngle, double sweep)
{
    if (sweep == 0)
        return;
    // The allowance keeps an exact quarter turn from becoming two pieces by rounding.
    const int pieces = std::max(1, int(std::ceil(std::abs(sweep) / (M_PI / 2) - 1e-9)));
    const double step = sweep / pieces;
    for (int i = 0; i < pieces; ++i)
        addPiece(path, center, radius, startAngle + i * step, step);
}

}  // namespace

void ZVPathAddArc(platform::Path& path, Point center, double radius, double startAngle, double endAngle,
                  bool clockwise)
{
    const Point start = onCircle(center, radius, startAngle);
    if (path.currentPoint())
        path.lineTo(start);
    else
        path.moveTo(start);
    addPieces(path, center, radius, startAngle, arcSweep(startAngle, endAngle, clockwise));
}

void ZVPathAddArcToPoint(platform::Path& path, Point p1, Point p2, double radius)
{
    const std::optional<Point> current = path.currentPoint();
    if (!current) {
        path.moveTo(p1);
        return;
    }
    const Point v1(current->x - p1.x, current->y - p1.y), v2(p2.x - p1.x, p2.y - p1.y);
    const double l1 = platform::pointmath::length(v1), l2 = platform::pointmath::length(v2);
    const double cross = v1.x * v2.y - v1.y * v2.x;
    if (!(radius > 0) || l1 == 0 || l2 == 0 || cross == 0) {
        path.lineTo(p1);
        return;
    }
    const Point u1(v1.x / l1, v1.y / l1), u2(v2.x / l2, v2.y / l2);
    // The angle between the two rays from p1, by its cosine and sine (exact for the
    // right angles of rounded rectangles).
    const double cosine = u1.x * u2.x + u1.y * u2.y;
    const double sine = std::abs(u1.x * u2.y - u1.y * u2.x);
    const double tangentDistance = radius * (1 + cosine) / sine;
    const Point t1(p1.x + u1.x * tangentDistance, p1.y + u1.y * tangentDistance);
    // The centre lies a radius from t1, square to the first line, on the side of the second.
    Point normal(-u1.y, u1.x);
    if (normal.x * u2.x + normal.y * u2.y < 0)
        normal = Point(-normal.x, -normal.y);
    const Point center(t1.x + normal.x * radius, t1.y + normal.y * radius);
    // cross < 0: the path turns left at p1, so the arc runs counter-clockwise.
    const double sweep = (cross < 0 ? 1 : -1) * (M_PI - std::atan2(sine, cosine));
    path.lineTo(t1);
    addPieces(path, center, radius, std::atan2(t1.y - center.y, t1.x - center.x), sweep);
}
