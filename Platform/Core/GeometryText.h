#pragma once

// The platform's text form of points and sizes: "{x, y}" and "{width, height}", each
// number with the digits that read back to the same double. Locale-free.

#include <Platform/Core/Geometry.h>

#include <QString>

namespace platform {

QString NSStringFromPoint(Point point);
// Reads the first two numbers of the text, skipping anything that is not a number
// before each ("{1.5, -2}", "1.5 -2"); a missing coordinate is 0.
Point NSPointFromString(const QString& text);

QString NSStringFromSize(Size size);
// Read as NSPointFromString reads a point; text without numbers gives the zero size.
Size NSSizeFromString(const QString& text);

}  // namespace platform
