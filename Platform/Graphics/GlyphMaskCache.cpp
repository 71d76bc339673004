/*
 * Draws glyph outlines into 8-bit coverage masks with cairo and keeps them per thread, grouped by
 * font, scale and quality. A caller splits each device coordinate into pixel and phase, gets a
 * face once per run, then asks that face for masks, which are rendered on a miss. The size bound
 * is checked in face() alone, so a later call to face() or clear() on the same thread can destroy
 * faces and masks obtained earlier; don't keep references across them.
 */
#include <Platform/Graphics/GlyphMaskCache.h>

#include <Platform/Graphics/detail/CairoPaths.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace platform {

struct GlyphMaskCache::Face {
    QRawFont font;
    double sx = 1;
    double sy = 1;
    bool antialias = true;
    double tolerance = 0.1;
    std::unordered_map<std::uint64_t, Mask> masks;   // by glyph and phases
};

namespace {

// The counters cover all the faces together and must be zeroed whenever the faces are cleared.
// Faces are held by pointer so that their addresses survive reordering of the vector.
struct ThreadCache {
    std::vector<std::unique_ptr<GlyphMaskCache::Face>> faces;   // the last used first
    std::size_t bytes = 0;
    std::size_t masks = 0;
};

ThreadCache& threadCache()
{
    thread_local ThreadCache cache;
    return cache;
}

using platform::detail::appendPath;

// Returns an empty mask for a blank, non-finite or oversized outline and when cairo fails; mask()
// caches that result too, so the outline is not requested again.
GlyphMaskCache::Mask render(const GlyphMaskCache::Face& face, const Path& outline, double phaseX, double phaseY)
{
    GlyphMaskCache::Mask mask;
    if (outline.isEmpty() || !outline.isFinite())
        return mask;
    const Rect box = outline.boundingBox();
    const double x0 = face.sx * box.minX() + phaseX, x1 = face.sx * box.maxX() + phaseX;
    const double y0 = face.sy * box.minY() + phaseY, y1 = face.sy * box.maxY() + phaseY;
    // A negative scale swaps the edges, hence min and max. With sy = -2, a box from y 0 to 5 and
    // phase 0.25, the edges are 0.25 and -9.75, so top is -10, bottom 1 and the height 11.
    const int left = int(std::floor(std::min(x0, x1))), right = int(std::ceil(std::max(x0, x1)));
    const int top = int(std::floor(std::min(y0, y1))), bottom = int(std::ceil(std::max(y0, y1)));
    if (right <= left || bottom <= top || right - left > 4096 || bottom - top > 4096)
        return mask;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, right - left, bottom - top);
    cairo_t* cr = cairo_create(surface);
    cairo_matrix_t m;
    // Subtracting left and top moves the glyph's box to the surface's origin; the mask keeps them
    // so the caller can put it back.
    cairo_matrix_init(&m, face.sx, 0, 0, face.sy, phaseX - left, phaseY - top);
    cairo_set_matrix(cr, &m);
    cairo_set_antialias(cr, face.antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_set_tolerance(cr, face.tolerance);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    appendPath(cr, outline);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        mask.left = left;
        mask.top = top;
        mask.width = right - left;
        mask.height = bottom - top;
        mask.coverage.resize(std::size_t(mask.width) * std::size_t(mask.height));
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        // Cairo may pad its rows to a longer stride, so they are copied one at a time into the
        // tightly packed coverage.
        for (int y = 0; y < mask.height; ++y)
            std::memcpy(mask.coverage.data() + std::size_t(y) * std::size_t(mask.width), data + std::ptrdiff_t(y) * stride,
                        std::size_t(mask.width));
    }
    cairo_surface_destroy(surface);
    return mask;
}

}  // namespace

GlyphMaskCache::Face& GlyphMaskCache::face(const QRawFont& font, double sx, double sy, bool antialias, double tolerance)
{
    ThreadCache& cache = threadCache();
    if (cache.bytes >= MaximumCachedBytes) {
        cache.faces.clear();
        cache.bytes = 0;
        cache.masks = 0;
    }
    auto& faces = cache.faces;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        Face& f = *faces[i];
        if (f.sx == sx && f.sy == sy && f.antialias == antialias && f.tolerance == tolerance && f.font == font) {
            // Moves the face found to the front and keeps the order of the rest: a hit on C in A,
            // B, C gives C, A, B.
            if (i > 0)
                std::rotate(faces.begin(), faces.begin() + std::ptrdiff_t(i), faces.begin() + std::ptrdiff_t(i) + 1);
            return *faces.front();
        }
    }
    auto made = std::make_unique<Face>();
    made->font = font;
    made->sx = sx;
    made->sy = sy;
    made->antialias = antialias;
    made->tolerance = tolerance;
    faces.insert(faces.begin(), std::move(made));
    return *faces.front();
}

const GlyphMaskCache::Mask& GlyphMaskCache::mask(Face& face, std::uint32_t glyph, int quarterX, int quarterY,
                                                 const std::function<const Path&(std::uint32_t)>& outline)
{
    // The low four bits hold the phases: glyph 5 with quarters 2 and 3 gives 80 + 8 + 3 = 91.
    const std::uint64_t key = (std::uint64_t(glyph) << 4) | std::uint64_t((quarterX & 3) << 2) | std::uint64_t(quarterY & 3);
    auto it = face.masks.find(key);
    if (it != face.masks.end())
        return it->second;
    Mask made = render(face, outline(glyph), quarterX / 4.0, quarterY / 4.0);
    ThreadCache& cache = threadCache();
    // Empty masks are charged for their bookkeeping as well, so blank glyphs also count towards
    // the bound.
    cache.bytes += made.coverage.size() + sizeof(Mask) + 32;
    ++cache.masks;
    // References to elements of an unordered_map survive rehashing, so masks returned earlier stay
    // valid as this face gains more.
    return face.masks.emplace(key, std::move(made)).first->second;
}

void GlyphMaskCache::split(double device, int& pixel, int& quarter)
{
    // Floor keeps the phase non-negative left of the origin: -0.3 gives pixel -1, quarter 3.
    // Rounding can reach a full pixel, which carries: 2.9 gives pixel 3, quarter 0.
    const double whole = std::floor(device);
    int q = int(std::lround((device - whole) * 4));
    pixel = int(whole);
    if (q >= 4) {
        q = 0;
        ++pixel;
    }
    quarter = q;
}

std::size_t GlyphMaskCache::cachedMaskCount()
{
    return threadCache().masks;
}

void GlyphMaskCache::clear()
{
    ThreadCache& cache = threadCache();
    cache.faces.clear();
    cache.bytes = 0;
    cache.masks = 0;
}

}  // namespace platform
