#pragma once

// The platform's text form of points: "{x, y}", each coordinate with the digits that
// read back to the same double. Locale-free.

#include <Platform/Core/Geometry.h>

#include <QString>

namespace platform {

QString NSStringFromPoint(Point point);
// Reads the first two numbers of the text, skipping anything that is not a number
// before each ("{1.5, -2}", "1.5 -2"); a missing coordinate is 0.
Point NSPointFromString(const QString& text);

}  // namespace platform
