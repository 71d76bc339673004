// Lettering's glyph pipeline and drawing: glyph outlines, their bounds, the bent
// outlines, the merged outline, the 3D extrusion, the stroked extent and the cached
// drawing. The geometry itself is in detail/LetteringGlyphs.

#include <ZVDodudKit/Model/Lettering/Lettering.h>

#include <ZVDodudKit/Model/Drawing/DodudDrawingContext.h>
#include <ZVDodudKit/Model/Lettering/detail/LetteringGlyphs.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Paths/Path.h>
#include <ZVDodudKit/Model/Paths/PathNode.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVGraphicsKit/Brush/ZV3DPathRenderer.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>
#include <ZVGraphicsKit/MergeWarp/ZVBezierPathMerge.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <Platform/Graphics/Color.h>
#include <Platform/Graphics/GraphicsContext.h>

#include <cmath>

using platform::GraphicsContext;
using platform::Point;
using platform::Rect;
using platform::Size;
using platform::Value;

namespace {

using Scope = GraphicsContext::CurrentScope;

// What the bending reads of the element.
ZVDodudModel::LetteringShape shapeOf(const Path* path, const Rect& glyphsBounds, Point center)
{
    ZVDodudModel::LetteringShape shape;
    shape.glyphsBounds = glyphsBounds;
    shape.center = center;
    // A missing path, or one with another node count, leaves the shape's nodes as constructed, so
    // the loop does not index past the path's nodes.
    if (path && path->nodes().size() == shape.nodes.size())
        for (std::size_t i = 0; i < shape.nodes.size(); ++i) {
            const PathNode& node = *path->nodes()[i];
            shape.nodes[i] = {node.location(), node.controlPoint1(), node.controlPoint2()};
        }
    return shape;
}

// Spaces have outlines without any extent: they are neither drawn nor appended.
bool hasExtent(const ZVBezierPath& path)
{
    // Both width and height must be zero to fail this test, so a flat outline such as a dash
    // without height still counts.
    return !(path.bounds().size == Size());
}

}  // namespace

// --- Glyphs

void Lettering::_regenerateGlyphsFromText() const
{
    // A null string leaves the outlines and the rebuild mark as they are, while an empty but
    // non-null one goes on and yields an empty list. purge() relies on this and keeps the outlines
    // of a null string, as they could not be made again here.
    if (_string.isNull())
        return;
    ZV_DEBUG(QStringLiteral("_regenerateGlyphsFromText"));
    const platform::Font f = font();
    const bool ligatures = boolValueForKey(StyleLetteringJoined);
    _glyphPaths = ZVDodudModel::letteringGlyphOutlines(_string, f, ligatures);
    // The font and ligature setting used are kept beside the outlines; _transformedGlyphs()
    // compares them with the style's present values to find stale glyphs.
    _glyphFont = f;
    _glyphLigatures = ligatures;
    _needsGlyphRebuild = false;
    _needsGlyphsBoundsRebuild = true;
}

Point Lettering::_deviationForGlyph(std::size_t index) const
{
    // The count comes from the cached outlines, so these must be current: skew centres the text on
    // half that count.
    return ZVDodudModel::letteringGlyphDeviation(index, _glyphPaths.size(), _spread, _skew, _stagger);
}

void Lettering::_rebuildGlyphsBounds() const
{
    ZV_DEBUG(QStringLiteral("_rebuildGlyphsBounds"));
    _glyphsBounds = ZVDodudModel::letteringGlyphsBounds(_glyphPaths, _spread, _skew, _stagger);
    _needsGlyphsBoundsRebuild = false;
    // Each stage marks the next: new glyphs mark the bounds, new bounds mark the bent outlines.
    // Without this line the glyphs would stay bent by the old bounds.
    _needsCachedPathRebuild = true;
}

Point Lettering::deformPoint(Point point) const
{
    // Uses the cached bounds as they stand and refreshes nothing, so a caller needs an earlier
    // call that ran _transformedGlyphs(). The same holds for deformBezierPath().
    return ZVDodudModel::letteringDeformPoint(point, shapeOf(_path.get(), _glyphsBounds, center()));
}

std::shared_ptr<ZVBezierPath> Lettering::deformBezierPath(const ZVBezierPath& path) const
{
    return ZVDodudModel::letteringDeformBezierPath(path, shapeOf(_path.get(), _glyphsBounds, center()));
}

const Lettering::PathList& Lettering::_transformedGlyphs() const
{
    // A font or ligature setting that changed without reaching the change hooks (a
    // shared style edited elsewhere) is caught here.
    if (!_needsGlyphRebuild
        && (!(font() == _glyphFont) || boolValueForKey(StyleLetteringJoined) != _glyphLigatures))
        _needsGlyphRebuild = true;
    // The stages run in the order glyphs, bounds, bent outlines, because each one sets the mark
    // that the next tests. A change of spread alone can enter at the second stage and keep the
    // glyph outlines.
    if (_needsGlyphRebuild)
        _regenerateGlyphsFromText();
    if (_needsGlyphsBoundsRebuild)
        _rebuildGlyphsBounds();
    // Compares the pointers, not the nodes: an outline object put in place of another is noticed
    // here, but one changed in place needs the mark set. Holding the old object in
    // _cachedPathSource also keeps its address from being reused by a new one.
    if (_cachedPathSource != _path)
        _needsCachedPathRebuild = true;
    if (_needsCachedPathRebuild || !_cachedPath) {
        ZV_DEBUG(QStringLiteral("rebuilding cached path"));
        _cachedPath = ZVDodudModel::letteringBentGlyphs(_glyphPaths, shapeOf(_path.get(), _glyphsBounds, center()),
                                                         _spread, _skew, _stagger);
        _cachedPathSource = _path;
        // The merged outline and the renderer's path are made from the bent glyphs, so both are
        // dropped together with them.
        _mergedPath.reset();
        _needsCachedPathRebuild = false;
        drop3DPath();
    }
    // The reference points into the cache; the next rebuild changes what it shows and purge() ends
    // its life.
    return *_cachedPath;
}

const Lettering::PathList& Lettering::glyphPaths() const
{
    // Called for its side effect of bringing every stage up to date; glyphsBounds() does the same.
    _transformedGlyphs();
    return _glyphPaths;
}

Rect Lettering::glyphsBounds() const
{
    _transformedGlyphs();
    return _glyphsBounds;
}

std::shared_ptr<ZVBezierPath> Lettering::glyphOutlinePath() const
{
    const PathList& glyphs = _transformedGlyphs();
    const std::int32_t join = intValueForKey(StyleStrokeJoinStyle);
    if (boolValueForKey(StyleLetteringJoined) || boolValueForKey(Style3DEnabled)) {
        if (!_mergedPath)
            _mergedPath = glyphs.empty() ? ZVBezierPath::bezierPath() : ZVGraphicsKit::combineBezierPaths(glyphs);
        // Set at each call, since a changed join style does not by itself rebuild the merged path.
        // The returned path is the cache itself, so a caller that wants to alter it must copy it
        // first, as strokedExtent() does.
        _mergedPath->setLineJoinStyle(join);
        return _mergedPath;
    }
    auto outline = ZVBezierPath::bezierPath();
    outline->setLineJoinStyle(join);
    for (const auto& glyph : glyphs)
        if (hasExtent(*glyph))
            outline->appendBezierPath(*glyph);
    return outline;
}

// --- 3D

QList<Value> Lettering::strokeFingerprint() const
{
    return {valueForKey(StyleStrokeEnabled),     valueForKey(StyleStrokeWidth),     valueForKey(StyleStrokeOutlineCount),
            valueForKey(StyleStrokeOutlineCompact), valueForKey(StyleStrokeJoinStyle), valueForKey(StyleStrokeCapStyle)};
}

void Lettering::purge()
{
    _threeDRenderer.reset();
    // The bent and merged glyphs are made again from the glyph outlines, and those from
    // the text, at the next drawing.
    _cachedPath.reset();
    _mergedPath.reset();
    _needsCachedPathRebuild = true;
    if (!_string.isNull()) {
        // Swapping with a temporary releases the vector's storage, which clear() would keep.
        PathList().swap(_glyphPaths);
        _needsGlyphRebuild = true;
    }
    Element::purge();
}

std::shared_ptr<ZV3DPathRenderer> Lettering::threeDRenderer() const
{
    if (!_threeDRenderer)
        _threeDRenderer = std::make_shared<ZV3DPathRenderer>();
    // Configuring can end by dropping the renderer's path, so callers test path() after this call,
    // not before, and on finding none set a stroked outline and record its fingerprint.
    ZV3DPathRenderer& r = *_threeDRenderer;
    const Value shadingValue = valueForKey(Style3DColor);
    if (const platform::Color* shading = platform::Color::fromValue(shadingValue))
        r.setShadingColor(*shading);
    const Value edgesValue = valueForKey(Style3DEdgesColor);
    const platform::Color* edges = platform::Color::fromValue(edgesValue);
    // A missing edges color is passed on as none, whereas a missing shading color above leaves the
    // renderer's current one.
    r.setEdgesColor(edges ? std::optional<platform::Color>(*edges) : std::nullopt);
    r.setDX(floatValueForKey(Style3DXOffset));
    // The renderer's vertical offset has the opposite sign to the style's: a style value of 5 is
    // passed as -5.
    r.setDY(-floatValueForKey(Style3DYOffset));
    r.setLightAngle(floatValueForKey(Style3DLightAngle));
    r.setPerspective(floatValueForKey(Style3DPerspective));
    r.setDepth(floatValueForKey(Style3DDepth));
    // Read as floats and truncated: anything of magnitude 1 or more is on (compared as a
    // float, so that a huge or NaN value from a document cannot overflow an int).
    r.setUseShading(std::fabs(floatValueForKey(Style3DShouldShade)) >= 1);
    r.setShowEdges(std::fabs(floatValueForKey(Style3DShowEdges)) >= 1);
    // The extrusion is of the stroked outline: a stroke that changed by a route the
    // hooks did not see still makes it anew.
    if (r.path() && _threeDStroke != strokeFingerprint())
        drop3DPath();
    return _threeDRenderer;
}

Rect Lettering::strokedExtent() const
{
    Rect extent = Element::strokedExtent();
    if (!boolValueForKey(Style3DEnabled))
        return extent;
    const std::shared_ptr<ZVBezierPath> outline = glyphOutlinePath();
    if (outline->isEmpty())
        return extent;
    const std::shared_ptr<ZV3DPathRenderer> renderer = threeDRenderer();
    if (!renderer->path()) {
        // With 3D on, glyphOutlinePath() returns the cached merged path, so a copy is handed to
        // the stroking. The drawing reuses the path set here, and the other way round, until a
        // rebuild or a changed stroke drops it.
        renderer->setPath(strokedPathForPath(platform::copyOf(*outline)));
        _threeDStroke = strokeFingerprint();
    }
    // The renderer works relative to the centre, so its bounds are first moved to page coordinates
    // and then rotated. With the centre at (200, 100), a block from (-50, -20) of size 100 × 40
    // starts at (150, 80).
    Rect block = renderer->bounds().offsetBy(center().x, center().y);
    if (const float a = angle(); a != 0)
        block = ZVBoundsOfRotatedRectAroundPoint(a, center(), block);
    return extent.unionWith(block);
}

void Lettering::draw3DEffectWithPath(const std::shared_ptr<ZVBezierPath>& path, const DodudDrawingContext& context)
{
    GraphicsContext* g = context.currentContext();
    if (!g || !path || path->isEmpty() || !boolValueForKey(Style3DEnabled))
        return;
    // renderer->draw() takes no context, so the element's context has to be the current one here.
    // The caller must already have moved the origin to the element's centre.
    Scope scope(g);
    g->saveGState();
    const std::shared_ptr<ZV3DPathRenderer> renderer = threeDRenderer();
    // The given path is used only when the renderer has none; otherwise the extrusion already held
    // is drawn.
    if (!renderer->path()) {
        renderer->setPath(strokedPathForPath(platform::copyOf(*path)));
        _threeDStroke = strokeFingerprint();
    }
    renderer->draw();
    g->restoreGState();
}

// --- Drawing

void Lettering::drawBezierPath(ZVBezierPath& path, const DodudDrawingContext& context)
{
    GraphicsContext* g = context.currentContext();
    if (!g)
        return;
    Scope scope(g);
    g->saveGState();
    // The order sets what lies on top: extra outlines first, then the fill over them, then the
    // element's own stroke.
    strokeOutlines(path, context);
    fillPath(path, context);
    strokePath(path, context);
    g->restoreGState();
}

void Lettering::drawCachableAspectsWithContext(const DodudDrawingContext& context)
{
    if (_textIsBeingEdited)
        return;
    GraphicsContext* g = context.currentContext();
    if (!g)
        return;
    Scope scope(g);
    g->saveGState();
    // The clip is added before the rotation and the translation, so the panel's path is not turned
    // or moved along with the lettering.
    if (context.shouldClipToPanel() && isClipped())
        if (const std::shared_ptr<ZVBezierPath> clip = panel()->clippingPath())
            clip->addClip();
    // The rotation goes in before the origin moves to the centre, so it acts in page coordinates;
    // the glyph paths, relative to the centre, need the translation that follows.
    if (const std::optional<ZVAffineTransform> rotation = rotationTransformWithAngle(angle()))
        g->concatCTM(rotation->transformStruct());
    // The shadow is begun before the first drawing and ended after the last, so the extrusion and
    // all glyphs fall inside it. It is ended only if it was begun.
    const bool shadow = beginShadowWithContext(context, g);
    g->translateCTM(center().x, center().y);

    const bool joined = boolValueForKey(StyleLetteringJoined);
    // Copies the list of pointers, which keeps these paths alive through the drawing even if the
    // cache is replaced. The call must come before _mergedPath is read, as it drops a stale one.
    const PathList glyphs = _transformedGlyphs();
    const bool extruded = boolValueForKey(Style3DEnabled);
    // While the user interacts neither the extrusion nor the merged shape is drawn.
    const bool fast = context.useFastDrawPathForElement(*this);
    const bool show3D = extruded && !fast;
    const bool merged = joined && !fast;

    std::shared_ptr<ZVBezierPath> mergedPath;
    // With 3D on and joining off, the extrusion is made from the merged outline, yet the faces are
    // then drawn glyph by glyph on top of it.
    if (show3D || merged) {
        if (!_mergedPath)
            _mergedPath = glyphs.empty() ? ZVBezierPath::bezierPath() : ZVGraphicsKit::combineBezierPaths(glyphs);
        mergedPath = _mergedPath;
        if (show3D)
            draw3DEffectWithPath(mergedPath, context);
    }
    if (merged) {
        drawBezierPath(*mergedPath, context);
    } else {
        // Last glyph first, so that the first glyph ends on top.
        for (const auto& glyph : glyphs)
            if (hasExtent(*glyph))
                drawBezierPath(*glyph, context);
    }

    if (shadow)
        endShadowWithContext(context, g);
    g->restoreGState();
}
