/*
 * Rebuilds a path element by element as a lib2geom path vector, with one Geom::Path for each move.
 */
#pragma once

// A path as lib2geom's path vector, for the tests and the benchmark that use lib2geom
// as an oracle and a peer.

#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <2geom/path.h>
#include <2geom/pathvector.h>

inline Geom::PathVector toGeom(const ZVBezierPath& path)
{
    Geom::PathVector result;
    for (std::uint64_t i = 0; i < path.elementCount(); ++i) {
        platform::Point p[3];
        const auto type = path.elementAtIndex(i, p);
        // A path that draws before any move starts at the origin; without this, result.back()
        // would be called on an empty vector.
        if (type != ZVMoveToBezierPathElement && result.empty())
            result.push_back(Geom::Path(Geom::Point(0, 0)));
        switch (type) {
        case ZVMoveToBezierPathElement:
            result.push_back(Geom::Path(Geom::Point(p[0].x, p[0].y)));
            break;
        case ZVLineToBezierPathElement:
            // Only the end point is passed, since appendNew starts the segment at the path's
            // current final point.
            result.back().appendNew<Geom::LineSegment>(Geom::Point(p[0].x, p[0].y));
            break;
        case ZVCurveToBezierPathElement:
            result.back().appendNew<Geom::CubicBezier>(Geom::Point(p[0].x, p[0].y), Geom::Point(p[1].x, p[1].y),
                                                       Geom::Point(p[2].x, p[2].y));
            break;
        case ZVClosePathBezierPathElement:
            // Closing makes lib2geom's own closing segment part of the path, so no line back to
            // the start is added here.
            result.back().close(true);
            break;
        }
    }
    return result;
}
