/*
 * Paints dots from a halftone built with the inherited _gradient and _dotSize, coloured by
 * _halftoneColor, over _halftoneBackground. Values set by key enter at setValueForKey, which
 * handles its own keys and passes the others to the gradient well; a key that is an exposed
 * binding then requests a redraw, and drawRect reads the stored fields afresh. The setters store
 * and announce a change but do not themselves call setNeedsDisplay.
 */
#include <ZVAppKit/Offsets/ZVHalftonePreview.h>

#include <ZVGraphicsKit/Colour/ZVGradient.h>
#include <ZVGraphicsKit/Colour/ZVHalftone.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <Platform/Graphics/GraphicsContext.h>

using platform::Rect;
using platform::Value;

const QStringList& ZVHalftonePreview::exposedBindingNames()
{
    // Built once, on the first call, from a copy of the well's list, so the well's own list stays
    // as it is.
    static const QStringList names = [] {
        QStringList list = ZVGradientWell::exposedBindingNames();
        list << QStringLiteral("halftoneColor") << QStringLiteral("halftoneBackground") << QStringLiteral("dotSize");
        return list;
    }();
    return names;
}

Value ZVHalftonePreview::valueForKey(QStringView key) const
{
    if (key == u"halftoneColor")
        return Value(_halftoneColor);
    // Both spellings read the same field; setValueForKey accepts both as well.
    if (key == u"halftoneBackground" || key == u"halftoneBackgound")
        return Value(_halftoneBackground);
    if (key == u"dotSize")
        return Value(_dotSize);
    return ZVGradientWell::valueForKey(key);
}

void ZVHalftonePreview::setValueForKey(const Value& value, QStringView key)
{
    // The return comes before the dispatch, so a nil value for one of the well's own keys is
    // dropped too.
    if (value.isNil() || value.isNull())
        return;
    if (key == u"halftoneColor") {
        setHalftoneColor(value.objectAs<ZVGradient>());
    } else if (key == u"halftoneBackground") {
        changeValueForKey(key, [&] { _halftoneBackground = value.objectAs<ZVGradient>(); });
    } else if (key == u"halftoneBackgound") {
        setHalftoneBackgound(value.objectAs<ZVGradient>());
    } else if (key == u"dotSize") {
        setDotSize(value.toDouble());
    } else {
        ZVGradientWell::setValueForKey(value, key);
    }
    // The well's keys count here as well, because exposedBindings answers the combined list.
    if (exposedBindings().contains(key.toString()))
        setNeedsDisplay();
}

void ZVHalftonePreview::setHalftoneColor(const std::shared_ptr<ZVGradient>& gradient)
{
    // A null gradient clears the field, and drawRect then leaves out the dots.
    changeValueForKey(u"halftoneColor", [&] { _halftoneColor = gradient ? platform::copyOf(*gradient) : nullptr; });
}

void ZVHalftonePreview::setHalftoneBackgound(const std::shared_ptr<ZVGradient>& gradient)
{
    // Announced under the exposed binding's spelling, which differs from the method's.
    changeValueForKey(u"halftoneBackground",
                      [&] { _halftoneBackground = gradient ? platform::copyOf(*gradient) : nullptr; });
}

void ZVHalftonePreview::setDotSize(double size)
{
    changeValueForKey(u"dotSize", [&] { _dotSize = size; });
}

void ZVHalftonePreview::mouseDown(const platform::Event&)
{
    if (isEnabled())
        activate(true);
}

void ZVHalftonePreview::drawRect(const Rect&)
{
    platform::GraphicsContext* context = platform::GraphicsContext::current();
    if (context) {
        const Rect inner = innerBounds();
        const std::shared_ptr<ZVBezierPath> path = ZVBezierPath::bezierPathWithRect(inner);
        context->saveGState();
        context->clipToRect(inner);
        // The background goes first because the dots are painted over it; without it the dots are
        // still drawn.
        if (_halftoneBackground)
            _halftoneBackground->fillPath(*path);
        if (_gradient && _halftoneColor)
            ZVHalftone::halftoneWithGradient(_gradient, _dotSize, true)->fillPath(*path, *_halftoneColor);
        context->restoreGState();
    }
    // Drawn after the restore, so the clip to the inner bounds does not cut the bezel.
    drawBezel();
}
