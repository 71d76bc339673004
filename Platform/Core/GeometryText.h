#pragma once

// The platform's text form of points, sizes and rects: "{x, y}", "{width, height}" and
// "{{x, y}, {width, height}}", each number with the digits that read back to the same
// double. Locale-free.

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

QString NSStringFromRect(const Rect& rect);
// The first four numbers of the text, skipping anything that is not a number before each
// ("{{1, 2}, {3, 4}}", "1 2 3 4"); a missing number is 0.
Rect NSRectFromString(const QString& text);

}  // namespace platform
