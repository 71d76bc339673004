#pragma once

// Additions to the platform's path class for the kit's views and cells: the
// drawing-context path of the elements, stroked bounds, rounded rectangles, curves
// through a middle point, quadratic curves, flipping, signed area and crisp lines.
// Coordinates are points, y up; angles degrees.

#include <Platform/Core/Geometry.h>
#include <Platform/Graphics/Path.h>
#include <Platform/UI/Drawing/BezierPath.h>

#include <optional>

namespace ZVAppKit {

// The elements as a drawing-context path; nothing for a path without elements.
std::optional<platform::Path> quartzPath(const platform::BezierPath& path);

// The bounds of what stroking the path paints, with its width, join, cap, miter limit
// and dash; the zero rectangle for an empty path and for one whose points all coincide.
platform::Rect strokedBounds(const platform::BezierPath& path);

// A closed rectangle with circular corners drawn as tangent arcs: a move to
// (minX + r, minY), then the corners (maxX, minY), (maxX, maxY), (minX, maxY),
// (minX, minY) in turn. The radius is not limited.
void appendBezierPathWithRoundedRect(platform::BezierPath& path, const platform::Rect& rect, float radius);
platform::BezierPath bezierPathWithRoundedRect(const platform::Rect& rect, float radius);

// One cubic from the current point to `to` that passes through `midPoint` half way
// (up to the difference between 0.33/0.66 and the exact thirds).
void appendBezierCurveToPoint(platform::BezierPath& path, platform::Point to, platform::Point midPoint);
platform::BezierPath bezierPathWithCurveFromPoint(platform::Point from, platform::Point to, platform::Point midPoint);

// The cubic equal to the quadratic curve from the current point.
void quadraticCurveToPoint(platform::BezierPath& path, platform::Point to, platform::Point controlPoint);

// Whether the cubic from `start` to `end` is a quadratic: the two quadratic control
// points it implies agree to the nearest whole number. `quadraticControlPoint` (may be
// null) gets that control point, or (0, 0).
bool controlPointsAreQudraticFrom(platform::Point start, platform::Point end, platform::Point cp1,
                                  platform::Point cp2, platform::Point* quadraticControlPoint);

// Mirrors the path top to bottom within the rectangle: (x, y) becomes
// (x, 2·minY + height − y).
void flipWithinRect(platform::BezierPath& path, const platform::Rect& rect);
// Within the path's own bounds.
void flip(platform::BezierPath& path);

// The signed area of the control polygon, in single precision: positive for an outline
// that runs clockwise with y up, negative counter-clockwise; 0 without elements.
float area(const platform::BezierPath& path);

// Strokes the line in the current context with the class's default attributes; a
// vertical or horizontal line first moves onto the middle of a point (round half away
// from zero, plus 0.5), so a one-point line covers whole pixels at every integral scale.
void strokeSharpLineFromPoint(platform::Point from, platform::Point to);

}  // namespace ZVAppKit
