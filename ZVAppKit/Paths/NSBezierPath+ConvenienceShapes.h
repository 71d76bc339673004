#pragma once

// The shape library of the system's vector path on the platform's path class: each
// shape, point for point, as ZVBezierPath's shape library builds it (ZVGraphicsKit
// Shapes). appendBezierPathWith…(path, …) appends the shape as a closed subpath;
// bezierPathWith…(…) answers a new path holding only the shape.
//
// And the path text form on the platform's path class: the same text as the vector
// path's ("M x y ", "L x y ", "C x1 y1 x2 y2 x y ", "Z "), written and read by the same
// rules (coordinates read in single precision; what cannot be read is stepped over
// with a warning).

#include <Platform/Core/Geometry.h>
#include <Platform/UI/Drawing/BezierPath.h>

#include <QString>

#include <cstdint>

namespace ZVAppKit {

void appendBezierPathWithInsetRoundedRect(platform::BezierPath& path, const platform::Rect& rect, float radius);
platform::BezierPath bezierPathWithInsetRoundedRect(const platform::Rect& rect, float radius);
void appendBezierPathWithBeveledRect(platform::BezierPath& path, const platform::Rect& rect, float radius);
platform::BezierPath bezierPathWithBeveledRect(const platform::Rect& rect, float radius);
void appendBezierPathWithSkewedRect(platform::BezierPath& path, const platform::Rect& rect, float radius);
platform::BezierPath bezierPathWithSkewedRect(const platform::Rect& rect, float radius);
void appendBezierPathWithTwistedRect(platform::BezierPath& path, const platform::Rect& rect, float radius);
platform::BezierPath bezierPathWithTwistedRect(const platform::Rect& rect, float radius);
void appendBezierPathWithInsetSquareRect(platform::BezierPath& path, const platform::Rect& rect, float radius);
platform::BezierPath bezierPathWithInsetSquareRect(const platform::Rect& rect, float radius);
void appendBezierPathWithDiamondInRect(platform::BezierPath& path, const platform::Rect& rect);
platform::BezierPath bezierPathWithDiamondInRect(const platform::Rect& rect);
void appendBezierPathWithTriangleInRect(platform::BezierPath& path, const platform::Rect& rect);
platform::BezierPath bezierPathWithTriangleInRect(const platform::Rect& rect);
void appendBezierPathWithRightTriangleInRect(platform::BezierPath& path, const platform::Rect& rect);
platform::BezierPath bezierPathWithRightTriangleInRect(const platform::Rect& rect);
void appendBezierPathWithArrowInRect(platform::BezierPath& path, const platform::Rect& rect, platform::Size inset);
platform::BezierPath bezierPathWithArrowInRect(const platform::Rect& rect, platform::Size inset);
void appendBezierPathWithArrowheadInRect(platform::BezierPath& path, const platform::Rect& rect, float inset);
platform::BezierPath bezierPathWithArrowheadInRect(const platform::Rect& rect, float inset);
void appendBezierPathWithDoubleArrowInRect(platform::BezierPath& path, const platform::Rect& rect, platform::Size inset);
platform::BezierPath bezierPathWithDoubleArrowInRect(const platform::Rect& rect, platform::Size inset);
void appendBezierPathWithStarInRect(platform::BezierPath& path, const platform::Rect& rect, float offset, std::int32_t count);
platform::BezierPath bezierPathWithStarInRect(const platform::Rect& rect, float offset, std::int32_t count);
void appendBezierPathWithCogInRect(platform::BezierPath& path, const platform::Rect& rect, float offset, std::int32_t count);
platform::BezierPath bezierPathWithCogInRect(const platform::Rect& rect, float offset, std::int32_t count);
void appendBezierPathWithPolygonInRect(platform::BezierPath& path, const platform::Rect& rect, std::int32_t count);
platform::BezierPath bezierPathWithPolygonInRect(const platform::Rect& rect, std::int32_t count);
void appendBezierPathWithArcInRect(platform::BezierPath& path, const platform::Rect& rect);
platform::BezierPath bezierPathWithArcInRect(const platform::Rect& rect);
void appendBezierPathWithSemiOvalInRect(platform::BezierPath& path, const platform::Rect& rect);
platform::BezierPath bezierPathWithSemiOvalInRect(const platform::Rect& rect);
void appendBezierPathWithBulgingRect(platform::BezierPath& path, const platform::Rect& rect, float bulge);
platform::BezierPath bezierPathWithBulgingRect(const platform::Rect& rect, float bulge);

}  // namespace ZVAppKit

// The path's elements as text; "" for an empty path.
QString NSStringFromBezierPath(const platform::BezierPath& path);
// A new path read from the text; an empty text gives an empty path.
platform::BezierPath NSBezierPathFromString(const QString& string);
