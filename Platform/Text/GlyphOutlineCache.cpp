/*
 * Turns Qt's glyph outlines into Path objects, caches them by font and glyph, and draws glyph runs
 * from them. Once installed, drawGlyphRun serves the graphics context: it first offers the run to
 * the context's glyph masks where these apply, and otherwise fills one path joined from the cached
 * outlines. The cache is thread-local, so it needs no lock.
 */
#include <Platform/Text/GlyphOutlineCache.h>

#include <Platform/Graphics/GraphicsContext.h>

#include <QPainterPath>

#include <mutex>
#include <unordered_map>

namespace platform {

namespace {

struct RawFontHash {
    std::size_t operator()(const QRawFont& font) const noexcept { return qHash(font); }
};

struct ThreadCache {
    std::unordered_map<QRawFont, std::unordered_map<std::uint32_t, Path>, RawFontHash> fonts;
    // Counts the outlines of all fonts together, so it must be reset whenever fonts is cleared.
    std::size_t glyphs = 0;
};

ThreadCache& threadCache()
{
    thread_local ThreadCache cache;
    return cache;
}

Path pathFromQt(const QPainterPath& qpath)
{
    Path path;
    const int count = qpath.elementCount();
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element e = qpath.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            // QPainterPath has no close element, so a contour is closed when the next one begins,
            // and the last one after the loop.
            path.closeSubpath();
            path.moveTo(Point(e.x, e.y));
            break;
        case QPainterPath::LineToElement:
            path.lineTo(Point(e.x, e.y));
            break;
        case QPainterPath::CurveToElement:
            // Qt stores a cubic as three elements, the first control point and two data elements.
            // A curve at i = 4 uses 5 and 6, and the loop goes on at 7; one cut short is dropped.
            if (i + 2 < count) {
                const QPainterPath::Element c2 = qpath.elementAt(i + 1);
                const QPainterPath::Element end = qpath.elementAt(i + 2);
                path.curveTo(Point(e.x, e.y), Point(c2.x, c2.y), Point(end.x, end.y));
                i += 2;
            }
            break;
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    path.closeSubpath();
    return path;
}

void appendTranslated(Path& target, const Path& outline, Point offset)
{
    for (const Path::Element& e : outline.elements()) {
        auto at = [&](int i) { return Point(e.points[i].x + offset.x, e.points[i].y + offset.y); };
        switch (e.type) {
        case Path::ElementType::MoveTo:
            target.moveTo(at(0));
            break;
        case Path::ElementType::LineTo:
            target.lineTo(at(0));
            break;
        case Path::ElementType::CurveTo:
            target.curveTo(at(0), at(1), at(2));
            break;
        case Path::ElementType::Close:
            target.closeSubpath();
            break;
        }
    }
}

}  // namespace

const Path& GlyphOutlineCache::outline(const QRawFont& font, std::uint32_t glyph)
{
    ThreadCache& cache = threadCache();
    // Checked before the lookup, so the clearing cannot invalidate the reference this call
    // returns. References from earlier calls on this thread do dangle once it happens, so use an
    // outline before asking for the next.
    if (cache.glyphs >= MaximumCachedGlyphs) {
        cache.fonts.clear();
        cache.glyphs = 0;
    }
    auto& glyphs = cache.fonts[font];
    auto it = glyphs.find(glyph);
    if (it == glyphs.end()) {
        // An invalid font gets an empty path, which is cached and counted like any other.
        it = glyphs.emplace(glyph, font.isValid() ? pathFromQt(font.pathForGlyph(glyph)) : Path()).first;
        ++cache.glyphs;
    }
    return it->second;
}

Path GlyphOutlineCache::pathForGlyphRun(const GlyphRun& run)
{
    Path path;
    // Glyphs without a position, or positions without a glyph, are ignored. An outline point (2,
    // -5) at position (10, 20) lands at (12, 15).
    const std::size_t count = std::min(run.glyphs.size(), run.positions.size());
    for (std::size_t i = 0; i < count; ++i)
        appendTranslated(path, outline(run.font, run.glyphs[i]), run.positions[i]);
    return path;
}

void GlyphOutlineCache::drawGlyphRun(GraphicsContext& context, const GlyphRun& run)
{
    // A bitmap that keeps glyph masks draws from them, made from these same outlines.
    if (context.cachesGlyphMasks() && !context.keepsTextAsText()
        && context.fillGlyphRunFromMasks(run, [&run](std::uint32_t glyph) -> const Path& { return outline(run.font, glyph); }))
        return;
    // Also reached when the context declines to draw from masks.
    const Path path = pathForGlyphRun(run);
    if (!path.isEmpty())
        context.fillGlyphRun(run, path);
}

void GlyphOutlineCache::install()
{
    static std::once_flag once;
    std::call_once(once, [] { GraphicsContext::setGlyphRunDrawer(&GlyphOutlineCache::drawGlyphRun); });
}

std::size_t GlyphOutlineCache::cachedGlyphCount()
{
    return threadCache().glyphs;
}

void GlyphOutlineCache::clear()
{
    threadCache().fonts.clear();
    threadCache().glyphs = 0;
}

}  // namespace platform
