#pragma once

// Helpers shared by the merge and warp tests: points along a path, distances to
// segment lists, and a watchdog for operations that must finish.

#include <ZVGraphicsKit/Bezier/ZVBezier.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <vector>

namespace mergetest {

using platform::Point;

// Points along every line and curve of the path, `steps` per element, ends included.
inline std::vector<Point> pointsAlong(const ZVBezierPath& path, int steps = 16)
{
    std::vector<Point> points;
    Point current, start;
    for (std::uint64_t i = 0; i < path.elementCount(); ++i) {
        Point p[3];
        switch (path.elementAtIndex(i, p)) {
        case ZVMoveToBezierPathElement:
            current = start = p[0];
            points.push_back(current);
            break;
        case ZVLineToBezierPathElement:
        case ZVClosePathBezierPathElement: {
            const Point end = path.elementAtIndex(i) == ZVLineToBezierPathElement ? p[0] : start;
            for (int k = 1; k <= steps; ++k)
                points.emplace_back(current.x + (end.x - current.x) * k / steps,
                                    current.y + (end.y - current.y) * k / steps);
            current = end;
            break;
        }
        case ZVCurveToBezierPathElement: {
            const ZVBezier curve(current, p[0], p[1], p[2]);
            for (int k = 1; k <= steps; ++k)
                points.push_back(curve.pointForParameter(float(k) / float(steps)));
            current = p[2];
            break;
        }
        }
    }
    return points;
}

inline double distanceToBeziers(Point p, const ZVBezierArray& beziers)
{
    double best = 1e300;
    for (const auto& bezier : beziers) {
        float d = 0;
        bezier->closestPointOnBezier(p, nullptr, &d);
        best = std::min(best, double(d));
    }
    return best;
}

// Runs the work on another thread; a run that outlasts the limit fails the test and ends
// the process (a hung thread could not be joined).
template <typename Work>
void finishesWithin(std::chrono::seconds limit, Work work)
{
    auto task = std::async(std::launch::async, work);
    if (task.wait_for(limit) != std::future_status::ready) {
        ADD_FAILURE() << "did not finish within " << limit.count() << " s";
        std::fflush(nullptr);
        std::_Exit(EXIT_FAILURE);
    }
    task.get();
}

}  // namespace mergetest
