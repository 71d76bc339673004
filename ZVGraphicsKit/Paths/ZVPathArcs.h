#pragma once

// The platform path functions for arcs, with their element layout: a line from the
// path's current point to where the arc begins, then cubic pieces of equal size, at
// most a quarter turn each. The platform's path value has no arcs of its own.

#include <Platform/Core/Geometry.h>
#include <Platform/Graphics/Path.h>

// The arc of the circle from startAngle to endAngle (radians), counter-clockwise when
// y is up unless `clockwise`. The end angle is reached going round as few times as
// possible (no arc when the angles are whole turns apart that way); more than two
// turns are reduced by whole turns. A path without a current point begins at the arc.
void ZVPathAddArc(platform::Path& path, platform::Point center, double radius, double startAngle, double endAngle,
                  bool clockwise);

// The arc of `radius` tangent to the line from the current point to p1 and to the line
// from p1 to p2, after a line to its first tangent point. Collinear points, a radius
// of 0 or less, or coinciding points give a line to p1.
void ZVPathAddArcToPoint(platform::Path& path, platform::Point p1, platform::Point p2, double radius);
