#pragma once

// The geometry behind display lettering, free of the element: the glyph outlines of a
// string laid out on one line, the per-glyph shift of spread, skew and stagger, and the
// bending of outlines through the six nodes of the deform outline. Lettering keeps the
// results behind its rebuild marks; the functions themselves keep nothing.
//
// Spaces: glyph outlines are in font space (y up, baseline at 0, the first glyph's pen
// at x = 0). Bent outlines are relative to the element's centre, y down as on the page.

#include <Platform/Core/Geometry.h>
#include <Platform/Text/Font.h>

#include <QString>

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

class ZVBezierPath;

namespace ZVDodudModel {

// One node of the deform outline as the bending reads it: its location and both control
// points, whatever its type.
struct LetteringDeformNode {
    platform::Point location;
    platform::Point controlPoint1;
    platform::Point controlPoint2;
};

// In outline order: 0 top-left, 1 top-middle, 2 top-right, 3 bottom-right,
// 4 bottom-middle, 5 bottom-left (page coordinates).
using LetteringDeformNodes = std::array<LetteringDeformNode, 6>;

// The bending and the spacing of one lettering.
struct LetteringShape {
    platform::Rect glyphsBounds = platform::Rect::null();
    LetteringDeformNodes nodes{};
    platform::Point center;
};

// One outline per glyph in display order (right-to-left runs reversed), each placed at
// the pen, which moves by the glyph's advance alone: no kerning, no layout positions.
// Null glyphs (the further characters of a ligature) are left out; a glyph the font
// lacks takes the fallback face the layout chose for its character. Every outline is
// made to turn the way the first one with an area does. With `ligatures` false every
// character keeps a glyph of its own. An empty string gives no outlines.
std::vector<std::shared_ptr<ZVBezierPath>> letteringGlyphOutlines(const QString& string, const platform::Font& font,
                                                                 bool ligatures);

// The shift of glyph i of n in font space: x by i × spread, y by (i − n/2) × skew and by
// stagger, up for odd and down for even glyphs, plus 0.0001 × (i mod 100) so that
// neighbours never share exact coordinates.
platform::Point letteringGlyphDeviation(std::size_t index, std::size_t count, float spread, float skew, float stagger);

// The union of the glyphs' bounds, each shifted by its deviation; outlines without an
// area (spaces) add nothing. The null rect when no glyph has an area.
platform::Rect letteringGlyphsBounds(const std::vector<std::shared_ptr<ZVBezierPath>>& glyphs, float spread,
                                     float skew, float stagger);

// A point of the flipped glyph space bent through the deform outline, relative to the
// centre: the bounds' width runs along the top and the bottom curve (each made of two
// cubics that meet at the middle nodes), their height from the top curve to the bottom
// one. Unchanged when the bounds are empty.
platform::Point letteringDeformPoint(platform::Point point, const LetteringShape& shape);

// A new path of the bent points; straight edges become cubics so that they follow the
// bend, and a subpath that closes away from its start gets its closing edge the same way.
std::shared_ptr<ZVBezierPath> letteringDeformBezierPath(const ZVBezierPath& path, const LetteringShape& shape);

// The bent outlines of the glyphs, last glyph first: each shifted by its deviation,
// flipped within the bounds so that the top of the text comes to the smaller y, bent,
// and turned the way the first bent outline with an area turns.
std::vector<std::shared_ptr<ZVBezierPath>> letteringBentGlyphs(const std::vector<std::shared_ptr<ZVBezierPath>>& glyphs,
                                                              const LetteringShape& shape, float spread, float skew,
                                                              float stagger);

}  // namespace ZVDodudModel
