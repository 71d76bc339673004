#pragma once

// A run of positioned glyphs of one font, as the text system hands it to the drawing
// context. The context does not draw glyphs itself: the text system installs the
// drawer (GraphicsContext::setGlyphRunDrawer), which draws them with the context's
// own operations so that they take the fill colour, alpha, blend mode, shadow and
// clip like any other drawing.

#include <Platform/Core/Geometry.h>

#include <QRawFont>

#include <functional>
#include <vector>

namespace platform {

class GraphicsContext;

struct GlyphRun {
    QRawFont font;
    std::vector<quint32> glyphs;
    std::vector<Point> positions;   // baseline origin of each glyph, in user space
};

using GlyphRunDrawer = std::function<void(GraphicsContext&, const GlyphRun&)>;

}  // namespace platform
