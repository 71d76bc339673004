#pragma once

// Whole-path services beside the hit tests: a stroke-similarity signature, the
// property-list form of the elements, and rounded-rectangle builders. Equality and
// hash of paths are ZVBezierPath's isEqual and hash, defined with these.

#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <Platform/Core/Geometry.h>
#include <Platform/Core/Value.h>

#include <QMap>
#include <QString>

namespace ZVGraphicsKit {

// Every drawn segment written as text ("{x,y}" with five decimals per point) in an
// order that does not depend on its direction, counted: a counted set.
QMap<QString, int> countedSetOfEncodedStrokeSegments(const ZVBezierPath& path);
// Whether both paths draw the same segments, in any order or direction.
bool strokesSimilarlyIgnoringEndcapsToPath(const ZVBezierPath& path, const ZVBezierPath& other);

// {"elements": [{"element": "MOVETO" | "LINETO" | "CURVETO" | "CLOSE", "point": "{x, y}",
// "control1": ..., "control2": ...}, ...]}.
platform::Value propertyListRepresentation(const ZVBezierPath& path);
// Appends the elements the dictionary describes; entries without the keys they need or
// with unreadable points are skipped.
void loadPropertyListRepresentation(ZVBezierPath& path, const platform::Value& dictionary);

// Closed outlines from the top middle of the rectangle, with rounded corners (all, the
// two left ones, the two right ones).
void appendBezierPathWithRoundedRectangle(ZVBezierPath& path, const platform::Rect& rect, float radius);
void appendBezierPathWithLeftRoundedRectangle(ZVBezierPath& path, const platform::Rect& rect, float radius);
void appendBezierPathWithRightRoundedRectangle(ZVBezierPath& path, const platform::Rect& rect, float radius);

}  // namespace ZVGraphicsKit
