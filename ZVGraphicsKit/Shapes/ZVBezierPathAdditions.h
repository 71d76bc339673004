#pragma once

// Additions to ZVBezierPath: the library of stock outlines and a few whole-path
// services (stroked outline, signed area, fitting, flipping, tolerant equality).
//
// Every shape comes twice: appendBezierPathWith…(path, …) adds the outline to the path
// as a new subpath (a move first and, unless said otherwise, a close last), and
// bezierPathWith…(…) returns a new path with default attributes holding only that
// outline. Radius, inset, offset and bulge arguments are single precision; counts are
// 32-bit.
//
// Outlines stay inside their frame: the limits of radii, insets and bulges never go
// below 0 (a frame under 4 points wide or high would otherwise turn them negative and
// draw outside it), offsets are percentages limited to 0 … 100, and counts are
// limited to kZVShapeMaximumCount. Only the hand-drawn bursts and the rough oval
// scatter their points up to 10 % beyond the frame, and a cog's teeth reach out by the
// factor √(1 + 1/n²) between the frame's axes.
//
// Orientation (y up): the inset rounded rect and the scroll run clockwise (positive
// area); every other outline runs counter-clockwise, as the rect does.
//
// The irregular shapes (cloud, bursts, rough oval) reseed the calling thread's
// ZVRandom before they draw, so the same shape always gives the same outline, on any
// thread.

#include <Platform/Core/Geometry.h>

#include <cstdint>
#include <memory>

class ZVBezierPath;

namespace platform {
class Object;
}

// More points, teeth, puffs or bumps than this are not drawn: a count read from a
// document must not be able to make billions of elements.
inline constexpr std::int32_t kZVShapeMaximumCount = 10000;

// Rect variants. The radius is limited to w/2 − 2 and h/2 − 2 unless said otherwise.

namespace ZVGraphicsKit {

// Each corner cut by a concave quarter circle centred on the corner; clockwise.
void appendBezierPathWithInsetRoundedRect(ZVBezierPath& path, const platform::Rect& rect, float radius);
std::shared_ptr<ZVBezierPath> bezierPathWithInsetRoundedRect(const platform::Rect& rect, float radius);
// Corners cut straight.
void appendBezierPathWithBeveledRect(ZVBezierPath& path, const platform::Rect& rect, float radius);
std::shared_ptr<ZVBezierPath> bezierPathWithBeveledRect(const platform::Rect& rect, float radius);
// A parallelogram leaning towards max-x; the radius is limited by the width only.
void appendBezierPathWithSkewedRect(ZVBezierPath& path, const platform::Rect& rect, float radius);
std::shared_ptr<ZVBezierPath> bezierPathWithSkewedRect(const platform::Rect& rect, float radius);
// A quadrilateral with each corner moved along the next edge.
void appendBezierPathWithTwistedRect(ZVBezierPath& path, const platform::Rect& rect, float radius);
std::shared_ptr<ZVBezierPath> bezierPathWithTwistedRect(const platform::Rect& rect, float radius);
// Square notches in the corners.
void appendBezierPathWithInsetSquareRect(ZVBezierPath& path, const platform::Rect& rect, float radius);
std::shared_ptr<ZVBezierPath> bezierPathWithInsetSquareRect(const platform::Rect& rect, float radius);
// Circular corners drawn with arcs to points (ZVBezierPath::bezierPathWithRoundedRect
// is the tighter two-radius form).
void appendBezierPathWithRoundedRect(ZVBezierPath& path, const platform::Rect& rect, float radius);
std::shared_ptr<ZVBezierPath> bezierPathWithRoundedRect(const platform::Rect& rect, float radius);
// Sides pushed out to the frame between corners inset by the bulge.
void appendBezierPathWithBulgingRect(ZVBezierPath& path, const platform::Rect& rect, float bulge);
std::shared_ptr<ZVBezierPath> bezierPathWithBulgingRect(const platform::Rect& rect, float bulge);
// A parchment with one rolled end (left out when the outline is a clip, forClipping).
// The rolls have the radius radius / 2.
void appendBezierPathWithScrollRect(ZVBezierPath& path, const platform::Rect& rect, float radius,
                                    bool forClipping = false);
std::shared_ptr<ZVBezierPath> bezierPathWithScrollRect(const platform::Rect& rect, float radius,
                                                       bool forClipping = false);

// Figures.
void appendBezierPathWithDiamondInRect(ZVBezierPath& path, const platform::Rect& rect);
std::shared_ptr<ZVBezierPath> bezierPathWithDiamondInRect(const platform::Rect& rect);
// Apex at the middle of the min-y edge.
void appendBezierPathWithTriangleInRect(ZVBezierPath& path, const platform::Rect& rect);
std::shared_ptr<ZVBezierPath> bezierPathWithTriangleInRect(const platform::Rect& rect);
// Right angle at (minX, maxY).
void appendBezierPathWithRightTriangleInRect(ZVBezierPath& path, const platform::Rect& rect);
std::shared_ptr<ZVBezierPath> bezierPathWithRightTriangleInRect(const platform::Rect& rect);
// Points to max-x. inset.width is the head's length (at most w), inset.height the
// shaft's inset from each side (at most h/2 − 2).
void appendBezierPathWithArrowInRect(ZVBezierPath& path, const platform::Rect& rect, platform::Size inset);
std::shared_ptr<ZVBezierPath> bezierPathWithArrowInRect(const platform::Rect& rect, platform::Size inset);
// Heads at both ends, each at most w/2 − 2 long.
void appendBezierPathWithDoubleArrowInRect(ZVBezierPath& path, const platform::Rect& rect, platform::Size inset);
std::shared_ptr<ZVBezierPath> bezierPathWithDoubleArrowInRect(const platform::Rect& rect, platform::Size inset);
// A head alone, its back notched by the inset (at most w).
void appendBezierPathWithArrowheadInRect(ZVBezierPath& path, const platform::Rect& rect, float inset);
std::shared_ptr<ZVBezierPath> bezierPathWithArrowheadInRect(const platform::Rect& rect, float inset);
// The min-y edge shortened by the inset (at most w/2 − 2) on each side.
void appendBezierPathWithTrapezoidInRect(ZVBezierPath& path, const platform::Rect& rect, float inset);
std::shared_ptr<ZVBezierPath> bezierPathWithTrapezoidInRect(const platform::Rect& rect, float inset);
// A quarter-ellipse-like curve from (minX, minY) to (maxX, maxY), closed along maxY.
void appendBezierPathWithArcInRect(ZVBezierPath& path, const platform::Rect& rect);
std::shared_ptr<ZVBezierPath> bezierPathWithArcInRect(const platform::Rect& rect);
// One cubic arch from (minX, maxY) to (maxX, maxY) that just touches minY.
void appendBezierPathWithSemiOvalInRect(ZVBezierPath& path, const platform::Rect& rect);
std::shared_ptr<ZVBezierPath> bezierPathWithSemiOvalInRect(const platform::Rect& rect);
// Regular polygon on the ellipse of the rect, first vertex at the middle of the min-y
// edge. Only a move and a close for a count of 1 or less.
void appendBezierPathWithPolygonInRect(ZVBezierPath& path, const platform::Rect& rect, std::int32_t count);
std::shared_ptr<ZVBezierPath> bezierPathWithPolygonInRect(const platform::Rect& rect, std::int32_t count);
// count points; the inner points lie on the rect inset by offset percent of each half
// size (0: a 2n-gon, 100: the centre).
void appendBezierPathWithStarInRect(ZVBezierPath& path, const platform::Rect& rect, float offset,
                                    std::int32_t count);
std::shared_ptr<ZVBezierPath> bezierPathWithStarInRect(const platform::Rect& rect, float offset, std::int32_t count);
// count teeth on the outer ellipse, with flat-topped gaps on the inner one (inset as
// for the star). Nothing for a count below 1.
void appendBezierPathWithCogInRect(ZVBezierPath& path, const platform::Rect& rect, float offset, std::int32_t count);
std::shared_ptr<ZVBezierPath> bezierPathWithCogInRect(const platform::Rect& rect, float offset, std::int32_t count);

// Hand-drawn outlines, reproducible through fixed seeds.

// A ring of count overlapping circles round a central one, fitted to the rect. The
// circles are separate subpaths, not merged.
void appendBezierPathWithCloudInRect(ZVBezierPath& path, const platform::Rect& rect, std::int32_t count);
std::shared_ptr<ZVBezierPath> bezierPathWithCloudInRect(const platform::Rect& rect, std::int32_t count);
// A jagged star with count spikes whose points and angles jitter.
void appendBezierPathWithExclaimInRect(ZVBezierPath& path, const platform::Rect& rect, float offset,
                                       std::int32_t count);
std::shared_ptr<ZVBezierPath> bezierPathWithExclaimInRect(const platform::Rect& rect, float offset,
                                                          std::int32_t count);
// A burst of count curved spikes starting on the max-x side.
void appendBezierPathWithExclaim2InRect(ZVBezierPath& path, const platform::Rect& rect, float offset,
                                        std::int32_t count);
std::shared_ptr<ZVBezierPath> bezierPathWithExclaim2InRect(const platform::Rect& rect, float offset,
                                                           std::int32_t count);
// An uneven oval of 2·roughness curves inside the rect inset by 5. It has no close
// element: its last curve ends on its start.
void appendBezierPathWithRoughOvalInRect(ZVBezierPath& path, const platform::Rect& rect, std::int32_t roughness);
std::shared_ptr<ZVBezierPath> bezierPathWithRoughOvalInRect(const platform::Rect& rect, std::int32_t roughness);
// A fixed rounded outline with notched corners, fitted to the rect.
void appendBezierPathWithSpaceOvalInRect(ZVBezierPath& path, const platform::Rect& rect);
std::shared_ptr<ZVBezierPath> bezierPathWithSpaceOvalInRect(const platform::Rect& rect);
// Not drawn yet: adds nothing and logs an error.
void appendBezierPathWithHeartInRect(ZVBezierPath& path, const platform::Rect& rect, float inset);
std::shared_ptr<ZVBezierPath> bezierPathWithHeartInRect(const platform::Rect& rect, float inset);

// The numbered shapes of the shape elements, with their parameters read by key from the
// object: "shape_insetX", "shape_insetY", "shape_handleX", "shape_handleY",
// "shape_pointOffset" (floats) and "shape_pointCount" (integer). A null object reads as
// all zeros; a key the object does not answer raises as key-value coding does. Types 0
// to 25; any other type logs an error and gives the rect.
std::shared_ptr<ZVBezierPath> bezierPathWithSmartShapeRect(const platform::Rect& rect, const platform::Object* object,
                                                           std::int32_t type);

// Whole-path services.

// The bounds of what stroking the path covers, with its width (0 or less counts as
// 0.01), join, cap, miter limit and dash; (0, 0, 0, 0) when the stroke covers nothing.
platform::Rect strokedBounds(const ZVBezierPath& path);
// The stroke's outline as a new path (default attributes) to be filled with the
// non-zero rule: overlapping pieces whose union is the stroke. Null for an empty path.
std::shared_ptr<ZVBezierPath> strokedPath(const ZVBezierPath& path);
// Half the signed sum over the control polygon, in single precision: positive for an
// outline running clockwise with y up (the rect of (0, 0, 10, 10) gives −100). An open
// subpath adds no closing edge.
float area(const ZVBezierPath& path);
// Maps the path so that its tight bounds fill the rect. Along an axis where the path
// has no extent it is only moved (scale 1), so its points stay finite.
void fitPathToRect(ZVBezierPath& path, const platform::Rect& rect);
// Mirrors the path vertically inside the rect: (x, y) becomes (x, minY + maxY − y).
void flipWithinRect(ZVBezierPath& path, const platform::Rect& rect);
// flipWithinRect with the path's own bounds.
void flip(ZVBezierPath& path);
// True for the path itself; otherwise the other must be of exactly the path's class
// with the same elements, their points within the tolerance (inclusive; closes compare
// no points). False for a null other.
bool isEqual(const ZVBezierPath& path, const ZVBezierPath* other, float tolerance);

}  // namespace ZVGraphicsKit
