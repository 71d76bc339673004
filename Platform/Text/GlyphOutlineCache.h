#pragma once

// Glyph outlines for drawing text as paths. The text system installs drawGlyphRun as
// the drawing context's glyph drawer: every run becomes one path of its glyph outlines
// filled with the context's own fill (so text takes the fill colour, alpha, blend mode,
// shadow and clip, and stays vector in PDF).
//
// Outlines are Qt's (QRawFont::pathForGlyph) at the raw font's size, in glyph space:
// origin on the baseline, y growing downward, as the layout's container coordinates.
// A run is drawn in that orientation whatever the context: text laid out in a flipped
// (y-down) context stands upright, as the platform's layout manager draws.
//
// Each thread keeps its own cache (Qt's font engines belong to a thread); a cache that
// grows beyond a bound is emptied.

#include <Platform/Graphics/GlyphRun.h>
#include <Platform/Graphics/Path.h>

#include <QRawFont>

#include <cstddef>
#include <cstdint>

namespace platform {

class GraphicsContext;

class GlyphOutlineCache {
public:
    // The outline of a glyph of `font` (empty for a glyph without one).
    static const Path& outline(const QRawFont& font, std::uint32_t glyph);
    // The run's outlines placed at its positions, as one path.
    static Path pathForGlyphRun(const GlyphRun& run);
    static void drawGlyphRun(GraphicsContext& context, const GlyphRun& run);

    // Installs drawGlyphRun as the drawing context's glyph drawer (once per process).
    static void install();

    // The calling thread's cache.
    static std::size_t cachedGlyphCount();
    static void clear();
    static constexpr std::size_t MaximumCachedGlyphs = 50000;
};

}  // namespace platform
