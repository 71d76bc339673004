// Element's drawing pipeline: the element with its opacity and texture, the cachable
// aspects (panel clip, rotation, shadow, outlines, fill, stroke, end points), the fill
// kinds, solid, dashed and brush strokes, end point shapes and the process-wide brushes.
//
// Everything draws into the drawing context's own graphics context. The graphics kit's
// paths, gradients, halftones, brushes and pictures draw into the thread's current
// context, so each entry point makes the drawing context's one current while it runs.

#include <ZVDodudKit/Model/Elements/Element.h>

#include <ZVDodudKit/Model/Drawing/DodudDrawingContext.h>
#include <ZVDodudKit/Model/Elements/detail/ElementDrawingCache.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Pictures/ImageHandle.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVGraphicsKit/Brush/ZVVectorBrush.h>
#include <ZVGraphicsKit/Colour/NSColor+ZVAdditions.h>
#include <ZVGraphicsKit/Colour/ZVGradient.h>
#include <ZVGraphicsKit/Colour/ZVHalftone.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>
#include <ZVGraphicsKit/Images/ZVImage.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>
#include <ZVGraphicsKit/Shapes/ZVBezierPathAdditions.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Graphics/Color.h>
#include <Platform/Graphics/GraphicsContext.h>
#include <Platform/Graphics/Shadow.h>

#include <QHash>

#include <algorithm>
#include <mutex>

using platform::Color;
using platform::GraphicsContext;
using platform::Point;
using platform::Rect;
using platform::Size;
using platform::Value;

namespace {

using Scope = GraphicsContext::CurrentScope;

// Stroke types.
constexpr std::int32_t SolidStroke = 1;
constexpr std::int32_t LongDashStroke = 101;
constexpr std::int32_t ShortDashStroke = 102;
// From here up the number picks a brush resource: 201 is Brush001 and 212 is Brush012, as
// brushForBrushType works it out.
constexpr std::int32_t FirstBrushStroke = 201;

// Fill kinds.
enum FillType : std::int32_t {
    GradientFill = 1,
    PictureFill = 2,
    ColorizedPictureFill = 3,
    TintedPictureFill = 4,
    HalftoneFill = 5,
    LightenedPictureFill = 6,
};

// Picture placements.
enum ImageMode : std::int32_t { FitImage = 0, FillImage = 1, StretchImage = 2, NaturalCentredImage = 3, TileImage = 4 };

// Blend modes (the platform's numbers).
constexpr int NormalBlend = 0;
constexpr int MultiplyBlend = 1;
constexpr int LightenBlend = 5;
constexpr int ColorBlend = 14;

// A key that holds no colour gives black, so callers need no check of their own.
Color colorForKey(const Element& e, QStringView key)
{
    const Value value = e.valueForKey(key);
    const Color* color = Color::fromValue(value);
    return color ? *color : Color::blackColor();
}

// Null when the key holds no gradient; each caller tests for that and leaves the gradient out.
std::shared_ptr<ZVGradient> gradientForKey(const Element& e, QStringView key)
{
    return e.valueForKey(key).objectAs<ZVGradient>();
}

// Styles without a composite fragment (pages) draw at full opacity.
double elementOpacity(const Element& e)
{
    if (e.isKindOfClass(Page::staticClassInfo()))
        return 1.0;
    const Value opacity = e.valueForKey(StyleCompositeOpacity);
    return opacity.isNil() ? 1.0 : opacity.toDouble();
}

// The process-wide brushes by resource name, loaded at first use.
struct BrushCache {
    std::mutex sBrushesCachesLock;
    QHash<QString, std::shared_ptr<ZVVectorBrush>> brushes;
};

BrushCache& brushCache()
{
    static BrushCache cache;
    return cache;
}

// Extra outline widths: the compact ones shrink from the full width by a step per pass
// (never below 1), the others are k times the width.
float outlineWidth(bool compact, float compactWidth, int k, float width)
{
    // For a width of 2, the pass k = 3 is 6 wide when not compact. A compact width is used as it
    // comes while it is positive; zero or less becomes 1, so that the pass still leaves a line.
    if (!compact)
        return float(k) * width;
    return compactWidth <= 0 ? 1.0f : compactWidth;
}

// The outline (turned into the page) with the area its stroke covers, as one path to
// fill with the non-zero rule; null without an outline.
std::shared_ptr<ZVBezierPath> paintedArea(const Element& e)
{
    std::shared_ptr<ZVBezierPath> outline = e.clippingPath();
    if (!outline || outline->isEmpty())
        return nullptr;
    // Copied because the append and the winding rule below change the path, and the one from
    // clippingPath() may be in use elsewhere.
    outline = platform::copyOf(*outline);
    // The stroke is worked out from a copy of its own, so nothing done to that copy can reach the
    // outline being assembled here.
    const std::shared_ptr<ZVBezierPath> stroked = e.strokedPathForPath(platform::copyOf(*outline));
    if (!stroked || stroked->isEmpty())
        return outline;
    // The stroke's pieces all turn one way; the outline must turn the same way, or the
    // non-zero rule would cut the overlap out.
    if (ZVGraphicsKit::area(*outline) * ZVGraphicsKit::area(*stroked) < 0)
        outline = outline->bezierPathByReversingPath();
    outline->appendBezierPath(*stroked);
    outline->setWindingRule(0);
    return outline;
}

}  // namespace

// --- The whole element

void Element::drawWithContext(const DodudDrawingContext& context)
{
    GraphicsContext* g = context.currentContext();
    if (!g)
        return;
    Scope scope(g);
    // Evaluated before any state is saved, and also true for a fully opaque element that has a
    // texture, so that the texture is blended inside the element's own layer.
    const double opacity = elementOpacity(*this);
    // Asked once: the layer that begins here must end here.
    const bool layered = opacity < 1 || isTextured();
    if (layered) {
        g->saveGState();
        // The alpha is set before the layer begins so that it applies to the finished element as a
        // whole. Set on each drawing step instead, it would let the fill show through the inner
        // half of the stroke.
        g->setAlpha(opacity);
        g->beginTransparencyLayer(styledExtent());
    }
    drawCachableAspectsWithContext(context);
    // The texture goes on last but still inside the layer, so the element's opacity fades it
    // together with the fill and stroke.
    drawUncachableAspectsWithContext(context);
    if (layered) {
        g->endTransparencyLayer();
        g->restoreGState();
    }
}

// Draws from back to front within one saved state: outer outlines, fill, main stroke, end points.
// An element without an outline path still gets its end points.
void Element::drawCachableAspectsWithContext(const DodudDrawingContext& context)
{
    GraphicsContext* g = context.currentContext();
    if (!g)
        return;
    Scope scope(g);
    const std::shared_ptr<ZVBezierPath> path = cachedOutlinePath();
    g->saveGState();
    if (context.shouldClipToPanel() && isClipped())
        if (const std::shared_ptr<ZVBezierPath> clip = panel()->clippingPath())
            clip->addClip();
    // Added after the panel clip on purpose: the clip stays upright with the panel while
    // everything drawn from here on turns with the element. In the other order the panel's edge
    // would turn too.
    if (const std::optional<ZVAffineTransform> rotation = rotationTransformWithAngle(angle()))
        g->concatCTM(rotation->transformStruct());
    // The result must be kept, because endShadowWithContext ends a layer and restores a state that
    // exist only when this returned true.
    const bool shadow = beginShadowWithContext(context, g);
    if (path) {
        strokeOutlines(*path, context);
        fillPath(*path, context);
        strokePath(*path, context);
    }
    drawEndPointsWith(context);
    if (shadow)
        endShadowWithContext(context, g);
    g->restoreGState();
}

// Runs after the cachable part has restored its state, so neither the panel clip nor the rotation
// is in force here. That is why the overlay works with an outline already turned into the page.
void Element::drawUncachableAspectsWithContext(const DodudDrawingContext& context)
{
    composeTextureOverlayWithContext(context);
}

// --- Shadow

bool Element::beginShadowWithContext(const DodudDrawingContext& context, GraphicsContext* layerContext)
{
    GraphicsContext* g = context.currentContext();
    if (!g || !boolValueForKey(StyleShadowEnabled) || context.useFastDrawPathForElement(*this))
        return false;
    // Balanced by the restoreGState in endShadowWithContext. The refusals above come before it, so
    // a false return leaves the state stack as it was.
    g->saveGState();
    const double scale = context.scale();
    platform::RGBAColor color = ZVColorToCGColor(colorForKey(*this, StyleShadowColor));
    // The style's opacity multiplies the colour's own alpha: 0.8 with an opacity of 0.5 gives 0.4.
    color.a *= floatValueForKey(StyleShadowOpacity);
    double y = floatValueForKey(StyleShadowYOffset);
    // Shadow offsets are in the target's own space, y up: an upper-left-origin target
    // turns them over.
    if (context.isULO())
        y = -y;
    // Offsets and blur are multiplied by the context's scale here. At scale 2, a y offset of 3 and
    // a blur of 4 become 6 and 8, and on an upper-left-origin target the offset becomes -6.
    g->setShadow(platform::Shadow(Size(floatValueForKey(StyleShadowXOffset) * scale, y * scale),
                                  floatValueForKey(StyleShadowBlurRadius) * scale, color));
    // With a layer, the outlines, fill, stroke and end points cast one shadow together. Without it
    // each drawing step would cast its own, and the stroke's shadow would fall on the fill.
    if (layerContext) {
        Rect r = styledExtent();
        // The context is turned by the element's angle already.
        if (const float a = angle(); a != 0)
            r = ZVBoundsOfRotatedRectAroundPoint(-a, center(), r);
        // The clip bounds the layer to the area the styled element can cover. Turning the extent
        // back by -a gives a rectangle in the rotated space that still encloses it; the unturned
        // extent could cut off corners.
        layerContext->clipToRect(r);
        layerContext->beginTransparencyLayer();
    }
    return true;
}

// Call only after beginShadowWithContext returned true, and with the same layer context. The layer
// must end before the state is restored, since the shadow set in that state is applied when the
// layer is composed.
void Element::endShadowWithContext(const DodudDrawingContext& context, GraphicsContext* layerContext)
{
    if (layerContext)
        layerContext->endTransparencyLayer();
    if (GraphicsContext* g = context.currentContext())
        g->restoreGState();
}

// --- Strokes

void Element::strokeOutlines(ZVBezierPath& path, const DodudDrawingContext& context)
{
    GraphicsContext* g = context.currentContext();
    if (!g || context.useFastDrawPathForElement(*this) || path.isEmpty() || !boolValueForKey(StyleStrokeEnabled))
        return;
    const int n = int(floatValueForKey(StyleStrokeOutlineCount));
    // The count includes the main stroke, which strokePath draws, so a count below 2 leaves
    // nothing to do here. It also keeps the division by n - 1 below away from zero.
    if (n < 2)
        return;
    Scope scope(g);
    g->saveGState();

    // The outer outlines show only outside the element's outline: clip to a rectangle
    // well beyond it with the outline cut out.
    if (!hasEndpoints()) {
        const Rect styled = styledExtent();
        // Growing the bounds by the larger side of the styled extent leaves room for the outlines:
        // for an extent of 100 by 40 the rectangle reaches 100 beyond the path on every side.
        const double margin = std::max(styled.width(), styled.height());
        const std::shared_ptr<ZVBezierPath> outside =
            ZVBezierPath::bezierPathWithRect(path.bounds().insetBy(-margin, -margin));
        std::shared_ptr<ZVBezierPath> clip = outside;
        // Areas of the same sign mean that both paths turn the same way. One of them has to be
        // reversed so that the windings cancel inside the element and the clip leaves a hole
        // there; otherwise the outlines would show over its inside.
        if (ZVGraphicsKit::area(path) * ZVGraphicsKit::area(*outside) > 0)
            clip = outside->bezierPathByReversingPath();
        clip->appendBezierPath(path);
        clip->addClip();
    }

    const float width = floatValueForKey(StyleStrokeWidth);
    std::int32_t type = intValueForKey(StyleStrokeType);
    if (type == 0)
        type = SolidStroke;
    const bool compact = boolValueForKey(StyleStrokeOutlineCompact);
    const Color color = colorForKey(*this, StyleStrokeColor);
    const Color alternate = colorForKey(*this, StyleStrokeOutlineAltColor);
    // Spreads the full width over the passes. For a width of 6 and a count of 4 the step is 2, so
    // the passes are 6, 4 and 2 wide, and strokePath adds the innermost line at 1.
    const float step = compact ? width / float(n - 1) : 0;

    if (type >= FirstBrushStroke) {
        if (const std::shared_ptr<ZVVectorBrush> brush = brushForBrushType(type)) {
            float compactWidth = width;
            // Each pass starts the brush a little further along, so that the outlines do not
            // repeat the same pattern on top of each other: with n = 4 the offsets are 0, 0.25 and
            // 0.5. A brush that cannot be loaded leaves the outlines out altogether.
            for (int k = n, i = 0; k >= 2; --k, ++i) {
                const float w = outlineWidth(compact, compactWidth, k, width);
                brush->fillWarpedPaths(brushStroke(*brush, path, w, float(i) / float(n)), k % 2 ? color : alternate);
                compactWidth -= step;
            }
        }
    } else {
        updatePath(path, type);
        path.setLineJoinStyle(intValueForKey(StyleStrokeJoinStyle));
        path.setLineCapStyle(intValueForKey(StyleStrokeCapStyle));
        float compactWidth = width;
        // Widest first, so each narrower pass covers the middle of the one before and leaves a
        // band on either side. Odd passes take the stroke colour and even ones the alternate,
        // which makes the main stroke, as pass 1, contrast with pass 2. For a width of 2 and a
        // count of 3 this draws 6 in the stroke colour, then 4 in the alternate.
        for (int k = n; k >= 2; --k) {
            path.setLineWidth(outlineWidth(compact, compactWidth, k, width));
            g->setStrokeColor(ZVColorToCGColor(k % 2 ? color : alternate));
            path.stroke();
            compactWidth -= step;
        }
    }
    g->restoreGState();
}

// Draws the main stroke over the fill and the outer outlines. It works out only the width here;
// _strokePath does the drawing.
void Element::strokePath(ZVBezierPath& path, const DodudDrawingContext& context)
{
    if (path.isEmpty() || !boolValueForKey(StyleStrokeEnabled))
        return;
    // On the fast path a filled element is drawn without its stroke.
    if (context.useFastDrawPathForElement(*this) && boolValueForKey(StyleFillEnabled))
        return;
    float width = floatValueForKey(StyleStrokeWidth);
    if (boolValueForKey(StyleStrokeOutlineCompact)) {
        // The main stroke is the innermost, thinnest of the packed outlines.
        const int k = int(floatValueForKey(StyleStrokeOutlineCount));
        // Takes off the same steps as strokeOutlines, carried on to the last pass: for a width of
        // 6 and a count of 4 that is 6 - 2 * 3 = 0, which the minimum below raises to 1.
        if (k >= 2)
            width = width - (width / float(k - 1)) * float(k - 1);
        if (width < 1)
            width = 1.0f;
    }
    _strokePath(path, width, strokeTypeInContext(context), colorForKey(*this, StyleStrokeColor),
                intValueForKey(StyleStrokeJoinStyle), intValueForKey(StyleStrokeCapStyle), context);
}

// Shared by the main stroke and the end points. It saves no graphics state, so the stroke colour
// stays set in the context until a caller restores it.
void Element::_strokePath(ZVBezierPath& path, float width, std::int32_t type, const Color& color, std::int32_t join,
                          std::int32_t cap, const DodudDrawingContext& context)
{
    GraphicsContext* g = context.currentContext();
    if (!g)
        return;
    Scope scope(g);
    // Repeated here although strokeTypeInContext does the same, because drawEndPointsWith passes
    // the type straight from the style.
    if (type == 0 || context.useFastDrawPathForElement(*this))
        type = SolidStroke;
    if (type >= FirstBrushStroke) {
        // Join and cap do not apply to brushes.
        if (const std::shared_ptr<ZVVectorBrush> brush = brushForBrushType(type))
            brush->fillWarpedPaths(brushStroke(*brush, path, width, 0), color);
        return;
    }
    // The path is often the cached outline, still carrying the dash, width, join and cap of an
    // earlier pass. All four are therefore set again before stroking.
    updatePath(path, type);
    path.setLineJoinStyle(join);
    path.setLineCapStyle(cap);
    path.setLineWidth(width);
    g->setStrokeColor(ZVColorToCGColor(color));
    path.stroke();
}

// The fast path turns dashes and brushes into a solid line, and an unset type (0) counts as solid
// everywhere.
std::int32_t Element::strokeTypeInContext(const DodudDrawingContext& context) const
{
    const std::int32_t type = intValueForKey(StyleStrokeType);
    if (type == 0 || context.useFastDrawPathForElement(*this))
        return SolidStroke;
    return type;
}

// Sets only the dash pattern. Solid has to clear it explicitly, since the same path object is
// stroked again and again and would keep its old dashes. An unknown type below the brushes is
// logged and leaves the pattern unchanged; brush types pass without a message.
void Element::updatePath(ZVBezierPath& path, std::int32_t dashType)
{
    static const double longDash[] = {10, 5};
    static const double shortDash[] = {5, 5};
    switch (dashType) {
    case SolidStroke: path.setLineDash(nullptr, 0, 0); break;
    case LongDashStroke: path.setLineDash(longDash, 2, 0); break;
    case ShortDashStroke: path.setLineDash(shortDash, 2, 0); break;
    default:
        if (dashType < FirstBrushStroke)
            ZV_ERROR(QStringLiteral("Unknown dash type: %1").arg(dashType));
        break;
    }
}

// --- Brushes

std::shared_ptr<ZVVectorBrush> Element::brushForBrushType(std::int32_t type)
{
    // The number is padded to three digits to match the resource names: type 201 gives "Brush001".
    const QString name = QStringLiteral("Brush%1").arg(type - 200, 3, 10, QLatin1Char('0'));
    BrushCache& cache = brushCache();
    // Held through the loading as well, so two threads that ask for the same new brush load it
    // once. Other requests wait meanwhile.
    std::lock_guard guard(cache.sBrushesCachesLock);
    if (cache.brushes.isEmpty())
        cache.brushes.reserve(10);
    if (const auto it = cache.brushes.constFind(name); it != cache.brushes.cend())
        return it.value();
    // A brush that cannot be loaded is not kept: the next request tries again.
    const QString path = platform::Bundle::mainBundle().pathForResource(QStringLiteral("Brushes/") + name, QStringLiteral("svg"));
    std::shared_ptr<ZVVectorBrush> brush = path.isEmpty() ? nullptr : ZVVectorBrush::vectorBrushWithSVGFile(path);
    if (!brush || brush->paths().empty()) {
        ZV_ERROR(QStringLiteral("No brush found for brush type: %1").arg(type));
        return nullptr;
    }
    // Done before the brush enters the cache, so that other threads only get to see it already
    // centred.
    brush->center();
    cache.brushes.insert(name, brush);
    return brush;
}

// Returns the brush's shapes warped along the path, from the cache when possible. The colour is
// not part of the key, because it is applied only when the shapes are filled.
std::vector<std::shared_ptr<ZVBezierPath>> Element::brushStroke(const ZVVectorBrush& brush, const ZVBezierPath& path,
                                                                float width, float startOffset) const
{
    // Only strokes along the cached outline are kept: another path may be a temporary
    // whose address a later one takes.
    const std::shared_ptr<ZVBezierPath> outline = cachedOutlinePath();
    if (outline.get() != &path)
        return brush.warpedPaths(path, width, startOffset);
    DrawingCache& cache = *_drawingCache;
    // Taken only after cachedOutlinePath() has returned, since that call takes the same lock
    // itself.
    std::lock_guard guard(cache.lock);
    // Entries refer to their brush weakly: one whose brush is gone yields null here and can never
    // match. Exact comparison of the floats is enough, because an unchanged style computes the
    // same width and offset on each draw.
    for (const DrawingCache::BrushStroke& stroke : cache.brushStrokes)
        if (stroke.brush.lock().get() == &brush && stroke.width == width && stroke.startOffset == startOffset)
            return stroke.shapes;
    DrawingCache::BrushStroke stroke;
    // The brush must already be owned by a shared pointer for this to work. The const is cast away
    // only to store the reference.
    stroke.brush = std::static_pointer_cast<ZVVectorBrush>(std::const_pointer_cast<platform::Object>(brush.shared_from_this()));
    stroke.width = width;
    stroke.startOffset = startOffset;
    stroke.shapes = brush.warpedPaths(path, width, startOffset);
    // A handful of outlines at most; a style that keeps changing widths starts afresh.
    if (cache.brushStrokes.size() >= 16)
        cache.brushStrokes.clear();
    cache.brushStrokes.push_back(stroke);
    return stroke.shapes;
}

// Returns the one outline shared by all drawing steps, rebuilt when the element or its style has
// changed. Callers get the same object each time, which is what brushStroke relies on when it
// compares addresses.
std::shared_ptr<ZVBezierPath> Element::cachedOutlinePath() const
{
    DrawingCache& cache = *_drawingCache;
    std::lock_guard guard(cache.lock);
    // Fresh means the same element revision, the same style object and the same revision of that
    // style. The style is compared through a weak pointer, so a new style at the address of a
    // deleted one is not mistaken for it.
    const bool fresh = cache.valid && cache.revision == _revision && cache.style.lock() == _styleDef
                       && (!_styleDef || cache.styleRevision == _styleDef->revision());
    if (!fresh) {
        cache.outline = outlinePath();
        // These shapes were warped along the old outline, so they go with it. A caller that still
        // holds the old outline keeps it alive through its own pointer.
        cache.brushStrokes.clear();
        cache.revision = _revision;
        cache.style = _styleDef;
        cache.styleRevision = _styleDef ? _styleDef->revision() : 0;
        cache.valid = true;
    }
    return cache.outline;
}

// --- End points

std::shared_ptr<ZVBezierPath> Element::bezierPathForEndpointType(std::int32_t type)
{
    // The shapes are in fixed units around the origin, at most 5 high, and take no account of line
    // width or direction. An unknown type returns an empty path, not null.
    auto path = ZVBezierPath::bezierPath();
    const auto polygon = [&](std::initializer_list<Point> points, bool close) {
        bool first = true;
        for (Point p : points) {
            if (first)
                path->moveToPoint(p);
            else
                path->lineToPoint(p);
            first = false;
        }
        if (close)
            path->closePath();
    };
    switch (type) {
    case 1: polygon({{-0.5, 0}, {5, -2.5}, {5, 2.5}}, true); break;                 // solid triangle
    case 2: polygon({{3, 2.5}, {-0.5, 0}, {3, -2.5}}, false); break;                // open arrow
    case 3: polygon({{-0.5, 0}, {5, -2.5}, {3, 0}, {5, 2.5}}, true); break;         // notched arrowhead
    case 4: return ZVBezierPath::bezierPathWithOvalInRect(Rect(0, -2.5, 5, 5));     // circle
    case 5: polygon({{-0.5, 0}, {2.5, -2.5}, {5, 0}, {2.5, 2.5}}, true); break;     // diamond
    case 6: return ZVBezierPath::bezierPathWithRect(Rect(-0.5, -2.5, 5, 5));        // square
    case 7: polygon({{-0.5, 0}, {-0.5, -2.5}, {2.5, 0}, {-0.5, 2.5}}, true); break; // reversed triangle
    case 8: polygon({{-0.5, 2.5}, {-0.5, -2.5}}, false); break;                     // bar
    default: break;
    }
    return path;
}

// Draws each end in turn: outer outlines, then the filled shape, then its stroke. Called inside
// the rotation and shadow that drawCachableAspectsWithContext sets up.
void Element::drawEndPointsWith(const DodudDrawingContext& context)
{
    GraphicsContext* g = context.currentContext();
    if (!g || !hasEndpoints())
        return;
    const std::int32_t left = intValueForKey(StyleStrokeLeftEndPoint);
    const std::int32_t right = intValueForKey(StyleStrokeRightEndPoint);
    if (left == 0 && right == 0)
        return;
    Scope scope(g);
    const Color color = colorForKey(*this, StyleStrokeColor);
    g->setFillColor(ZVColorToCGColor(color));
    g->setStrokeColor(ZVColorToCGColor(color));
    // End points are never dashed; brushes apply.
    std::int32_t type = intValueForKey(StyleStrokeType);
    if (type == LongDashStroke || type == ShortDashStroke)
        type = SolidStroke;
    const float width = floatValueForKey(StyleStrokeWidth);
    const std::int32_t join = intValueForKey(StyleStrokeJoinStyle), cap = intValueForKey(StyleStrokeCapStyle);
    for (const bool isLeft : {true, false}) {
        const std::int32_t endType = isLeft ? left : right;
        if (endType == 0)
            continue;
        const std::shared_ptr<ZVBezierPath> shape = isLeft ? leftEndPointPathOfType(endType) : rightEndPointPathOfType(endType);
        if (!shape)
            continue;
        strokeOutlines(*shape, context);
        // The open shapes (arrow, bar) are only stroked.
        if (endType != 2 && endType != 8) {
            // Set again for each end, because _strokePath saves no state and a brush stroke on the
            // first end may have left another fill colour.
            g->setFillColor(ZVColorToCGColor(color));
            shape->fill();
        }
        _strokePath(*shape, width, type, color, join, cap, context);
    }
}

// --- Fills

void Element::fillPath(ZVBezierPath& path, const DodudDrawingContext& context)
{
    GraphicsContext* g = context.currentContext();
    if (!g || path.isEmpty() || !boolValueForKey(StyleFillEnabled))
        return;
    Scope scope(g);
    g->saveGState();
    const double opacity = floatValueForKey(StyleFillOpacity);
    // Some fill kinds paint several passes over each other. The layer fades their result as one;
    // with an opacity of 0.5 and no layer, the lower passes would show through.
    const bool layered = opacity < 1;
    if (layered) {
        g->setAlpha(opacity);
        g->beginTransparencyLayer(path.bounds());
    }
    switch (intValueForKey(StyleFillType)) {
    case GradientFill:
        if (std::shared_ptr<ZVGradient> gradient = gradientForKey(*this, StyleFillGradient)) {
            // An element that must stay opaque gets a copy of the gradient at full alpha; the
            // style's own gradient is left unchanged.
            if (!canBeTransparent())
                gradient = gradient->gradientWithAlphaComponent(1.0f);
            gradient->fillPath(path);
        }
        break;
    case PictureFill: _fillPathWithImage(path, context); break;
    case ColorizedPictureFill: _fillPathWithColorizedImage(path, context); break;
    case TintedPictureFill: _fillPathWithTintedImage(path, context); break;
    case HalftoneFill: _fillPathWithHalftone(path, context); break;
    case LightenedPictureFill: _fillPathWithLightenColoredImage(path, context); break;
    default: break;
    }
    if (layered)
        g->endTransparencyLayer();
    g->restoreGState();
}

// Null when the style names no picture, and also when the handle has no image to give.
std::shared_ptr<ZVImage> Element::_fillImage() const
{
    const std::shared_ptr<ImageHandle> handle = valueForKey(StyleFillImageID).objectAs<ImageHandle>();
    return handle ? handle->image() : nullptr;
}

// Gives the rectangle the picture is drawn into, in the same space as the path. For tiling it is
// the area to cover, not the size of one tile.
Rect Element::_imageFillRectForSize(Size size, const ZVBezierPath& path) const
{
    const Rect bounds = path.bounds();
    const Rect natural(Point(0, 0), size);
    switch (intValueForKey(StyleFillImageMode)) {
    case FitImage: return ZVFitRectInRect(natural, bounds, false);
    case FillImage: return ZVFitRectInRect(natural, bounds, true);
    case StretchImage:
    case TileImage: return bounds;
    // Keeps the picture's size and shares the outline's centre. A 50 by 40 picture in bounds of
    // 200 by 100 at the origin lands at (75, 30).
    case NaturalCentredImage: return Rect(bounds.midX() - size.width / 2, bounds.midY() - size.height / 2, size.width, size.height);
    default: return natural;
    }
}

// Mirrors vertically about the rectangle's middle, so the rectangle maps onto itself and can still
// be used for drawing. With y from 10 to 30, a point at 10 goes to -10, then 10, then 30. The
// change stays in the context, so callers save the state first.
void Element::_flipContextAroundRect(GraphicsContext& context, const Rect& rect)
{
    context.translateCTM(0, rect.midY());
    context.scaleCTM(1, -1);
    context.translateCTM(0, -rect.midY());
}

// Returns whether a picture was drawn; the colorized fills choose their blend mode by it. The
// white backing for elements that must be opaque is laid down first, so it is there even when the
// picture is missing.
bool Element::_fillPathWithImage(ZVBezierPath& path, const DodudDrawingContext& context)
{
    GraphicsContext* g = context.currentContext();
    if (!g)
        return false;
    Scope scope(g);
    if (!canBeTransparent()) {
        g->setFillColor(ZVColorToCGColor(Color::whiteColor()));
        path.fill();
    }
    const std::shared_ptr<ZVImage> image = _fillImage();
    if (!image)
        return false;
    // The clip is the picture's alone: a colour, tint or lightening drawn over the
    // picture afterwards covers the whole outline.
    g->saveGState();
    const Rect r = _imageFillRectForSize(image->size(), path);
    path.addClip();
    // The outline and the picture's rectangle both clip, so a picture scaled to fill does not
    // spill out of the outline. Both are set before the flip, while the path's coordinates still
    // apply.
    g->clipToRect(r);
    _flipContextAroundRect(*g, r);
    if (intValueForKey(StyleFillImageMode) == TileImage)
        image->tileWithRect(r, {});
    else
        image->drawInRect(r, {});
    g->restoreGState();
    return true;
}

// Common to the colorized, tinted and lightened fills: the picture first, then the fill gradient
// over the entire outline in the given blend mode. Without a gradient only the picture remains.
void Element::_fillPathWithColorizedImage(ZVBezierPath& path, const DodudDrawingContext& context, std::int32_t blendMode,
                                          double alpha)
{
    GraphicsContext* g = context.currentContext();
    if (!g)
        return;
    Scope scope(g);
    const bool drawn = _fillPathWithImage(path, context);
    // Without a picture the colour is laid on as it is.
    const std::int32_t mode = drawn ? blendMode : NormalBlend;
    g->saveGState();
    if (mode == ColorBlend) {
        // Something for the colour to colour where the picture leaves the outline empty.
        g->setBlendMode(NormalBlend);
        g->setFillColor(platform::RGBAColor{0, 0, 0, 0.01});
        path.fill();
    }
    // Set after the faint black fill, so the alpha affects the gradient alone. It holds without a
    // picture too: a tint opacity of 0.3 then lays the gradient on at 30 per cent.
    g->setAlpha(alpha);
    g->setBlendMode(mode);
    if (const std::shared_ptr<ZVGradient> gradient = gradientForKey(*this, StyleFillGradient))
        gradient->fillPath(path);
    g->restoreGState();
}

void Element::_fillPathWithColorizedImage(ZVBezierPath& path, const DodudDrawingContext& context)
{
    _fillPathWithColorizedImage(path, context, ColorBlend, 1.0);
}

void Element::_fillPathWithTintedImage(ZVBezierPath& path, const DodudDrawingContext& context)
{
    // Multiplying can only darken the picture. The tint opacity sets how strongly: at 0 the
    // picture stays as it was.
    _fillPathWithColorizedImage(path, context, MultiplyBlend, floatValueForKey(StyleFillImageTintOpacity));
}

void Element::_fillPathWithLightenColoredImage(ZVBezierPath& path, const DodudDrawingContext& context)
{
    _fillPathWithColorizedImage(path, context, LightenBlend, 1.0);
}

// Lays the fill gradient down as a background and draws the dots over it. The dots need both the
// screen gradient and the dot colour gradient; if either is missing, the background stands alone.
void Element::_fillPathWithHalftone(ZVBezierPath& path, const DodudDrawingContext& context)
{
    GraphicsContext* g = context.currentContext();
    if (!g)
        return;
    Scope scope(g);
    g->saveGState();
    // The clip holds for background and dots alike, so dots that straddle the edge are cut at the
    // outline.
    path.addClip();
    if (const std::shared_ptr<ZVGradient> gradient = gradientForKey(*this, StyleFillGradient))
        gradient->fillPath(path);
    const std::shared_ptr<ZVGradient> screen = gradientForKey(*this, StyleFillHalftoneGradient);
    const std::shared_ptr<ZVGradient> dots = gradientForKey(*this, StyleFillHalftoneColor);
    if (screen && dots)
        ZVHalftone::halftoneWithGradient(screen, floatValueForKey(StyleFillHalftoneDotSize), true)->fillPath(path, *dots);
    g->restoreGState();
}

// --- Texture

bool Element::isTextured() const
{
    // Asks only whether there is a picture handle, not whether its image is available. The overlay
    // checks the image itself, so an element may get a layer and still show no texture.
    return boolValueForKey(StyleTextureEnabled) && valueForKey(StyleTextureImageID).objectAs<ImageHandle>() != nullptr;
}

// Blends the texture over what has been drawn so far, limited to the area the element paints. When
// paintedArea finds no outline, the styled extent is the only limit.
void Element::composeTextureOverlayWithContext(const DodudDrawingContext& context)
{
    GraphicsContext* g = context.currentContext();
    if (!g || !isTextured())
        return;
    const std::shared_ptr<ImageHandle> handle = valueForKey(StyleTextureImageID).objectAs<ImageHandle>();
    const std::shared_ptr<ZVImage> image = handle ? handle->image() : nullptr;
    if (!image)
        return;
    Scope scope(g);
    const Rect styled = styledExtent();
    g->saveGState();
    g->clipToRect(styled);
    // Only where the element paints: a texture blended over the empty corners of its
    // extent would show as a rectangle on the page.
    if (const std::shared_ptr<ZVBezierPath> covered = paintedArea(*this))
        covered->addClip();
    // At least page-sized, anchored at the styled extent's corner: neighbouring elements
    // show one continuous paper.
    const std::shared_ptr<Page> onPage = page();
    const Size pageSize = onPage ? onPage->size() : styled.size;
    // For an extent of 100 by 50 on a page of 600 by 800, the picture is drawn at 600 by 800 from
    // the extent's corner, and the clips cut it down to the element.
    const Rect r(styled.origin, Size(std::max(styled.width(), pageSize.width), std::max(styled.height(), pageSize.height)));
    // Set before the layer begins, so the blend mode applies when the finished picture is laid
    // over the element, not while the picture is drawn into the empty layer.
    g->setBlendMode(intValueForKey(StyleTextureBlendMode));
    g->beginTransparencyLayer();
    g->saveGState();
    _flipContextAroundRect(*g, r);
    image->drawInRect(r, {{ZVImageDrawingHighQualityKey, Value(true)}});
    g->restoreGState();
    g->endTransparencyLayer();
    g->restoreGState();
}
