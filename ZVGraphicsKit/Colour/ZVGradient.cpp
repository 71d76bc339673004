/*
 * Keeps an ordered list of colour stops and paints paths and rectangles with them. The stops are
 * turned into a shared renderer on first use, while type, angle and offset are handed over at each
 * draw. Property setters and stop edits clear that renderer, and a stop reaches it through its
 * back-link. Path fills choose between a solid colour, direct shading and a bitmap, depending on
 * the stops, the alpha and whether the context draws to the screen. The dictionary and coder forms
 * rebuild the same fields by writing them directly, without change notifications for type, angle
 * or offset.
 */
#include <ZVGraphicsKit/Colour/ZVGradient.h>

#include <ZVGraphicsKit/Colour/NSColor+ZVAdditions.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>
#include <ZVGraphicsKit/Geometry/ZVGeometryKeyedCoding.h>
#include <ZVGraphicsKit/Paths/ZVPlatformPath.h>

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Coder.h>
#include <Platform/Core/GeometryText.h>
#include <Platform/Graphics/BitmapContext.h>
#include <Platform/Graphics/GraphicsContext.h>
#include <ZVFoundation/Logging/ZVLog.h>

#include <cmath>
#include <stdexcept>

using namespace ZVGraphicsKit;

using platform::Color;
using platform::GraphicsContext;
using platform::Point;
using platform::Rect;
using platform::Value;
using platform::ValueList;
using platform::ValueMap;

namespace {

bool changes(float current, float proposed)
{
    return !(current == proposed);   // NaN always counts as a change
}

}  // namespace

const platform::ClassInfo& ZVGradient::staticClassInfo()
{
    static const platform::ClassInfo info =
        platform::ClassBuilder<ZVGradient, platform::Object>("ZVGradient")
            .property("type", &ZVGradient::type, &ZVGradient::setType)
            .property("angle", &ZVGradient::angle, &ZVGradient::setAngle)
            .property("offset", &ZVGradient::offset, &ZVGradient::setOffset)
            .property(
                "colorStops",
                [](const ZVGradient& g) {
                    ValueList stops;
                    for (const auto& s : g.colorStops())
                        stops.append(Value(s));
                    return Value(stops);
                },
                nullptr)
            .build();
    return info;
}

std::shared_ptr<ZVGradient> ZVGradient::gradientWithSingleColor(const Color& color)
{
    // The gradient must be owned by a shared_ptr before its first stop goes in, because insertion
    // takes the back-link from weak_from_this().
    auto g = std::make_shared<ZVGradient>();
    g->addColorStopWithColor(color, 0);
    return g;
}

std::shared_ptr<ZVGradient> ZVGradient::gradientWithStartingColor(const Color& start, const Color& end)
{
    auto g = std::make_shared<ZVGradient>();
    g->addColorStopWithColor(start, 0);
    g->addColorStopWithColor(end, 1);
    return g;
}

std::shared_ptr<ZVGradient> ZVGradient::gradientWithColorsAndLocations(
    const std::vector<std::pair<Color, double>>& colorsAndLocations)
{
    auto g = std::make_shared<ZVGradient>();
    for (const auto& [color, location] : colorsAndLocations)
        g->addColorStopWithColor(color, float(location));
    return g;
}

std::shared_ptr<ZVGradient> ZVGradient::gradientWithDictionary(const ValueMap& dictionary)
{
    auto g = std::make_shared<ZVGradient>();
    // Fields are written directly: the object is new, so it has no renderer to drop.
    g->_type = dictionary.value(ZVGradientTypeKey).toInt();
    g->_angle = dictionary.value(ZVGradientAngleKey).toFloat();
    g->_offset = platform::NSPointFromString(dictionary.value(ZVGradientOffsetKey).toString());
    const Value stops = dictionary.value(ZVGradientColorStopsKey);   // held: toList() refers into it
    for (const Value& entry : stops.toList()) {
        if (!entry.isMap()) {
            // Only the bad entry is skipped; the stops after it are still read.
            ZV_WARN(QStringLiteral("gradient colour stop is not a dictionary: %1").arg(entry.description()));
            continue;
        }
        const ValueMap& stop = entry.toMap();
        // A stop without its colour text reads as opaque black (NSColorFromString logs it).
        g->addColorStopWithColor(NSColorFromString(stop.value(ZVColorStopColorKey).toString()),
                                 stop.value(ZVColorStopOffsetKey).toFloat());
    }
    return g;
}

std::shared_ptr<ZVGradient> ZVGradient::gradientWithAlphaComponent(float alpha) const
{
    // copy() makes new stops, so changing their colours leaves this gradient and its renderer
    // alone.
    auto g = std::static_pointer_cast<ZVGradient>(copy());
    for (const auto& stop : g->_colorStops)
        stop->setColor(stop->color().colorWithAlphaComponent(alpha));
    return g;
}

void ZVGradient::setType(std::int32_t type)
{
    if (type == _type)
        return;
    changeValueForKey(u"type", [&] { _type = type; });
    clearCachedGradient();
}

void ZVGradient::setAngle(float angle)
{
    if (!changes(_angle, angle))
        return;
    changeValueForKey(u"angle", [&] { _angle = angle; });
    clearCachedGradient();
}

void ZVGradient::setOffset(Point offset)
{
    if (offset == _offset)
        return;   // a NaN coordinate is never equal, so it is always taken
    changeValueForKey(u"offset", [&] { _offset = offset; });
    clearCachedGradient();
}

void ZVGradient::addColorStopWithColor(const Color& color, float offset)
{
    // An index equal to the count appends, so stops keep the order in which they were added.
    insertObjectInColorStopsAtIndex(std::make_shared<ZVColorStop>(color, offset), _colorStops.size());
}

void ZVGradient::insertObjectInColorStopsAtIndex(std::shared_ptr<ZVColorStop> stop, std::size_t index)
{
    // The index may equal the count here, which means insertion at the end; removal needs an
    // existing element and rejects it.
    if (index > _colorStops.size())
        throw std::out_of_range("colour stop index beyond the end");
    if (!stop)
        throw std::invalid_argument("null colour stop");
    // Linked before the lambda below moves the pointer away. A gradient that no shared_ptr owns
    // yields a null link, and later changes to the stop would not clear its renderer.
    stop->setGradient(std::static_pointer_cast<ZVGradient>(weak_from_this().lock()));
    changeValuesForKey(platform::KeyValueChangeKind::Insertion, {index}, u"colorStops",
                       [&] { _colorStops.insert(_colorStops.begin() + std::ptrdiff_t(index), std::move(stop)); });
    clearCachedGradient();
}

void ZVGradient::removeObjectFromColorStopsAtIndex(std::size_t index)
{
    if (index >= _colorStops.size())
        throw std::out_of_range("colour stop index beyond the end");
    changeValuesForKey(platform::KeyValueChangeKind::Removal, {index}, u"colorStops",
                       [&] { _colorStops.erase(_colorStops.begin() + std::ptrdiff_t(index)); });
    clearCachedGradient();
}

std::shared_ptr<const ZVShadingGradient> ZVGradient::generateGradient() const
{
    // Null stands for "nothing to draw"; the drawing methods test for it before using the
    // renderer.
    if (_colorStops.empty())
        return nullptr;
    auto renderer = std::make_shared<ZVShadingGradient>();
    for (const auto& stop : _colorStops) {
        ZVShadingGradientElement e;
        const std::optional<Color> rgb = stop->color().colorUsingColorSpaceName(platform::NSCalibratedRGBColorSpace);
        // A colour with no RGB form leaves the element's default red, green and blue, but its
        // alpha and position still count, so the number of elements matches the number of stops.
        if (rgb) {
            e.red = rgb->components()[0];
            e.green = rgb->components()[1];
            e.blue = rgb->components()[2];
        }
        e.alpha = stop->color().alphaComponent();
        e.position = stop->offset();
        renderer->addElement(e);
    }
    return renderer;
}

const std::shared_ptr<const ZVShadingGradient>& ZVGradient::cachedGradient() const
{
    // Built here from const drawing methods, hence the mutable member. The result refers to the
    // member itself, so a later clear makes a held reference null; copy the pointer to keep a
    // renderer across changes.
    if (!_cachedGradient)
        _cachedGradient = generateGradient();
    return _cachedGradient;
}

bool ZVGradient::hasTranslucentStop() const
{
    for (const auto& stop : _colorStops)
        if (stop->color().alphaComponent() < 1)
            return true;
    return false;
}

void ZVGradient::fillOnScreen(const platform::Path& path, platform::FillRule rule, const Rect& bounds) const
{
    // The overload is picked by the last argument: a point draws radially around the offset, a
    // float linearly at the angle.
    const auto& renderer = cachedGradient();
    if (!renderer)
        return;
    if (_type == Radial)
        renderer->drawInPath(path, rule, bounds, _offset);
    else if (_type == Linear)
        renderer->drawInPath(path, rule, bounds, _angle);
}

void ZVGradient::rasterizeIntoPath(const platform::Path& path, platform::FillRule rule, const Rect& bounds) const
{
    // Taken before the scope below makes the picture the current context; afterwards current()
    // would return the picture, and the image would not reach the caller's context.
    GraphicsContext* context = GraphicsContext::current();
    // Written as a negated test so that a NaN size is turned away as well as a zero or negative
    // one.
    if (!(bounds.width() > 0 && bounds.height() > 0))
        return;
    // One pixel per point, the size rounded up as pictures round it.
    const int width = int(std::ceil(float(bounds.width())));
    // A height of 10.2 gives 11 rows. Narrowing to float comes first, so an excess over 10 too
    // small for a float to hold still gives 10.
    const int height = int(std::ceil(float(bounds.height())));
    std::unique_ptr<platform::BitmapContext> picture = platform::BitmapContext::create(width, height);
    if (!picture) {
        ZV_WARN(QStringLiteral("Couldn't create bitmap context of size: {%1, %2}").arg(width).arg(height));
        return;
    }
    {
        // The scope must end before the picture is composited. Inside it the rectangle starts at
        // (0, 0), the picture's own origin; drawImage below moves the result to the position of
        // the bounds.
        GraphicsContext::CurrentScope scope(picture.get());
        fillRect(Rect(0, 0, bounds.width(), bounds.height()), _angle);
    }
    context->saveGState();
    // The picture covers the whole rectangle, so this clip is what gives the fill the shape of the
    // path. It is set between save and restore to keep it from affecting later drawing.
    context->clipToPath(path, rule);
    context->drawImage(bounds, picture->image());
    context->restoreGState();
}

// Leaves the clip on the current context; the caller has to put saveGState and restoreGState
// around the call.
void ZVGradient::applyGradientMaskWithBounds(const Rect& bounds) const
{
    // Used only with opaque stops, whose transparency mask lets the whole of the
    // rounded bounds through: the clip is that rectangle.
    GraphicsContext::current()->clipToRect(bounds.integral());
}

void ZVGradient::fillPath(const ZVBezierPath& path, float alpha) const
{
    fillPlatformPath(ZVPlatformPathOfBezierPath(path), ZVFillRuleOfBezierPath(path), path.bounds(), alpha);
}

void ZVGradient::fillPlatformPath(const platform::Path& path, platform::FillRule rule, const Rect& bounds,
                                  float alpha) const
{
    GraphicsContext* context = GraphicsContext::current();
    if (!context || _colorStops.empty())
        return;
    // A single colour needs no shading, so the context's plain fill does. The alphas multiply: a
    // stop at 0.5 filled with alpha 0.5 is drawn at 0.25.
    if (isSingleColorGradient()) {
        platform::RGBAColor color = ZVColorToCGColor(_colorStops.front()->color());
        color.a *= alpha;
        context->setFillColor(color);
        context->fillPath(path, rule);
        return;
    }
    // Context alpha is touched only when it lowers the opacity; with 1 or more the state is
    // neither saved nor changed here.
    const bool lowersAlpha = alpha < 1;
    if (lowersAlpha) {
        context->saveGState();
        context->setAlpha(alpha);
    }
    // The screen takes the shading directly, whatever its alpha. Elsewhere any transparency, from
    // the argument or from a stop, goes through a bitmap, and only a fully opaque gradient is
    // shaded directly under a clip. The alpha set above applies to whichever branch runs.
    if (context->isDrawingToScreen()) {
        fillOnScreen(path, rule, bounds);
    } else if (lowersAlpha || hasTranslucentStop()) {
        rasterizeIntoPath(path, rule, bounds);
    } else {
        // This pair nests inside the one for alpha. Both must stay balanced, or the clip or the
        // alpha would leak into the caller's drawing.
        context->saveGState();
        applyGradientMaskWithBounds(bounds);
        fillOnScreen(path, rule, bounds);
        context->restoreGState();
    }
    if (lowersAlpha)
        context->restoreGState();
}

void ZVGradient::fillRect(const Rect& rect, float angle) const
{
    // A single stop also goes through the renderer here; the solid-colour shortcut belongs to the
    // path fills.
    const auto& renderer = cachedGradient();
    if (!renderer)
        return;
    if (_type == Radial)
        renderer->radialFillRect(rect, _offset);
    else if (_type == Linear)
        renderer->fillRect(rect, angle);
}

void ZVGradient::fillNSBezierPath(const QPainterPath& path) const
{
    GraphicsContext* context = GraphicsContext::current();
    if (!context || _colorStops.empty())
        return;
    // The Qt path becomes a bezier path first because the fill rule and the bounds for the shading
    // are read from that form.
    const std::shared_ptr<ZVBezierPath> bezier = ZVBezierPathOfNSBezierPath(path);
    const platform::Path outline = ZVPlatformPathOfBezierPath(*bezier);
    if (isSingleColorGradient()) {
        context->setFillColor(ZVColorToCGColor(_colorStops.front()->color()));
        context->fillPath(outline, ZVFillRuleOfBezierPath(*bezier));
        return;
    }
    // Calls the direct shading whatever the context is, so this route makes no bitmap for
    // translucent stops.
    fillOnScreen(outline, ZVFillRuleOfBezierPath(*bezier), bezier->bounds());
}

ValueMap ZVGradient::dictionary() const
{
    // Colours are stored as text with six decimals, so a round trip can lose precision: a
    // component of 1/3 comes back as 0.333333.
    ValueList stops;
    for (const auto& stop : _colorStops)
        stops.append(ValueMap{{ZVColorStopOffsetKey, Value(stop->offset())},
                              {ZVColorStopColorKey, Value(NSStringFromColor(stop->color()))}});
    return ValueMap{{ZVGradientTypeKey, Value(_type)},
                    {ZVGradientAngleKey, Value(_angle)},
                    {ZVGradientOffsetKey, Value(platform::NSStringFromPoint(_offset))},
                    {ZVGradientColorStopsKey, Value(stops)}};
}

bool ZVGradient::isEqual(const platform::Object& other) const
{
    const auto* g = dynamic_cast<const ZVGradient*>(&other);
    if (!g || g->_type != _type || g->_colorStops.size() != _colorStops.size())
        return false;
    // Only the geometry that the type uses is compared: two linear gradients at the same angle are
    // equal even if their offsets differ. A NaN angle in a linear gradient makes it unequal even
    // to itself.
    if (_type == Linear ? !(g->_angle == _angle) : !(g->_offset == _offset))
        return false;
    for (std::size_t i = 0; i < _colorStops.size(); ++i)
        if (!_colorStops[i]->isEqual(*g->_colorStops[i]))
            return false;
    return true;
}

std::size_t ZVGradient::hash() const
{
    // The hash must leave out whatever isEqual ignores, or equal gradients could hash differently.
    // That is why angle and offset are mixed in by the same test on the type.
    std::size_t h = std::size_t(std::uint32_t(_type));
    // 0 and -0 compare equal, so both are hashed as 0.
    if (_type == Linear)
        h ^= std::hash<float>{}(_angle == 0 ? 0.0f : _angle);
    else
        h ^= std::size_t(platform::numericCast<std::uint64_t>((_offset.x + _offset.y) * 4294967295.0));
    // XOR ignores order: the same stops in reverse hash alike although isEqual tells them apart.
    // That costs a collision, not correctness.
    for (const auto& stop : _colorStops)
        h ^= stop->hash();
    return h;
}

std::shared_ptr<platform::Object> ZVGradient::copy() const
{
    auto g = std::make_shared<ZVGradient>();
    g->_type = _type;
    g->_angle = _angle;
    g->_offset = _offset;
    // Stops are made anew rather than shared, since a stop has one back-link and must clear the
    // renderer of the gradient that holds it.
    for (const auto& stop : _colorStops)
        g->addColorStopWithColor(stop->color(), stop->offset());
    return g;
}

void ZVGradient::encodeWithCoder(platform::Coder& coder) const
{
    coder.encodeFloat(_angle, u"angle");
    ValueList stops;
    for (const auto& stop : _colorStops)
        stops.append(Value(stop));
    // The stops go in as whole objects, and each refers back to this gradient only conditionally.
    coder.encodeObject(Value(stops), u"colorStops");
    coder.encodeInt32(_type, u"type");
    encodeZVPoint(coder, _offset, u"offset");
}

bool ZVGradient::initWithCoder(platform::Coder& coder)
{
    _angle = coder.decodeFloatForKey(u"angle");
    const auto self = std::static_pointer_cast<ZVGradient>(weak_from_this().lock());
    // Decoding replaces the stops already present instead of adding to them.
    _colorStops.clear();
    const Value stops = coder.decodeObjectForKey(u"colorStops");   // held: toList() refers into it
    for (const Value& entry : stops.toList()) {
        // Stops that could not be decoded are left out.
        if (auto stop = entry.objectAs<ZVColorStop>()) {
            // Set here whatever link the stop decoded for itself, so that each stop kept points to
            // this object.
            stop->setGradient(self);
            _colorStops.push_back(std::move(stop));
        }
    }
    _type = coder.decodeInt32ForKey(u"type");
    _offset = decodeZVPointForKey(coder, u"offset");
    // The members were assigned without their setters, so a renderer built from earlier stops has
    // to be dropped by hand.
    _cachedGradient.reset();
    return true;
}
