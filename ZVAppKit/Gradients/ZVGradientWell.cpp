/*
 * Shows a gradient in a bezelled view and passes it between a bound model, the palette and the
 * gradient panel. setGradient is the way in for key-value coding and for panel edits alike; it
 * stores a copy and announces the change. Edits from the panel arrive as an action, and
 * gradientChanged also writes them back through the binding, which setGradient alone does not do.
 * While the well is active the panel holds bare pointers to it as its well and its target, so
 * deactivate and the destructor must both clear them.
 */
#include <ZVAppKit/Gradients/ZVGradientWell.h>

#include <ZVAppKit/Additions/NSObject+AppKitAdditions.h>
#include <ZVAppKit/Cells/TintedArea.h>
#include <ZVAppKit/Colors/detail/WellBezel.h>
#include <ZVAppKit/Gradients/ZVGradientPanel.h>
#include <ZVAppKit/Gradients/ZVGradientsPalette.h>

#include <ZVGraphicsKit/Colour/ZVGradient.h>

#include <Platform/Core/KeyValueCoding.h>
#include <Platform/UI/Drawing/BezierPath.h>
#include <Platform/UI/Drawing/ColorDrawing.h>

#include <QPainterPath>

using platform::Color;
using platform::Rect;
using platform::Value;

namespace {

Color hexColor(unsigned rgb)
{
    // Takes the bytes as red, green and blue from the top down: 0xF3F3F3 gives 243 / 255, about
    // 0.95, for each part.
    return Color::colorWithCalibratedRed(((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0,
                                         (rgb & 0xff) / 255.0);
}

void fillRectWithGradient(const ZVGradient& gradient, const Rect& rect)
{
    gradient.fillNSBezierPath(platform::BezierPath::bezierPathWithRect(rect).toQPainterPath());
}

}  // namespace

ZVGradientWell::ZVGradientWell(QWidget* parent) : platform::View(parent), _gradient(defaultGradient())
{
    registerAction(ZVGradientChangedAction, [this](QObject* sender) {
        // The sender comes as a plain QObject, so this casts across to the interface that carries
        // the gradient. A sender without that interface is ignored.
        if (const auto* source = dynamic_cast<const ZVAppKit::GradientSender*>(sender))
            gradientChanged(*source);
    });
}

ZVGradientWell::~ZVGradientWell()
{
    if (ZVGradientPanel* panel = ZVGradientPanel::existingSharedGradientPanel()) {
        panel->wellWentAway(this);
        // wellWentAway does nothing when the panel holds another well or none, so the target is
        // checked separately; otherwise the panel could go on sending to a destroyed object.
        if (panel->target() == this) {
            panel->setTarget(nullptr);
            panel->setAction(QString());
        }
    }
}

std::shared_ptr<ZVGradient> ZVGradientWell::defaultGradient()
{
    return ZVGradient::gradientWithStartingColor(hexColor(0xF3F3F3), hexColor(0xCBCBCB));
}

const QStringList& ZVGradientWell::exposedBindingNames()
{
    static const QStringList names{QStringLiteral("gradient"), QStringLiteral("isEnabled")};
    return names;
}

Value ZVGradientWell::valueForKey(QStringView key) const
{
    if (key == u"gradient")
        return Value(_gradient);
    if (key == u"isEnabled")
        return Value(_isEnabled);
    // Keys other than these two are refused, not handed on to the base class.
    throw platform::UndefinedKeyError(QStringLiteral("ZVGradientWell"), key);
}

void ZVGradientWell::setValueForKey(const Value& value, QStringView key)
{
    if (key == u"gradient")
        setGradient(value.objectAs<ZVGradient>());
    else if (key == u"isEnabled")
        setIsEnabled(value.toBool());   // nil reads as NO
    else
        throw platform::UndefinedKeyError(QStringLiteral("ZVGradientWell"), key);
}

void ZVGradientWell::setGradient(const std::shared_ptr<ZVGradient>& gradient)
{
    // The copy keeps the panel's later edits, made in place on its own object, from changing this
    // one unannounced. The change is wrapped so that observers, among them the panel while
    // attached, hear of it. Null empties the well.
    changeValueForKey(u"gradient", [&] { _gradient = gradient ? platform::copyOf(*gradient) : nullptr; });
    setNeedsDisplay();
}

void ZVGradientWell::setIsEnabled(bool flag)
{
    changeValueForKey(u"isEnabled", [&] { _isEnabled = flag; });
}

void ZVGradientWell::activate(bool)
{
    ZVGradientPanel* panel = ZVGradientPanel::sharedGradientPanel();
    // If the panel could not be loaded, the well stays inactive.
    if (!panel)
        return;
    // Must come before the target and action are set: it makes the previous well deactivate, and
    // that clears both on the panel.
    panel->setGradientWell(this);
    panel->setTarget(this);
    panel->setAction(ZVGradientChangedAction);
    panel->makeKeyAndOrderFront();
    _isActive = true;
    setNeedsDisplay();
}

void ZVGradientWell::deactivate()
{
    if (!_isActive)
        return;
    // Cleared first because setGradientWell(nullptr) calls deactivate on the attached well again;
    // that nested call then returns at the check above. When the panel itself started this, it
    // already holds no well and its method returns at once.
    _isActive = false;
    if (ZVGradientPanel* panel = ZVGradientPanel::existingSharedGradientPanel()) {
        panel->setGradientWell(nullptr);
        panel->setTarget(nullptr);
        panel->setAction(QString());
    }
    setNeedsDisplay();
}

void ZVGradientWell::gradientChanged(const ZVAppKit::GradientSender& sender)
{
    const std::shared_ptr<ZVGradient> gradient = sender.gradient();
    // A sender with nothing to give leaves both the well and the bound model as they were.
    if (!gradient)
        return;
    setGradient(gradient);
    // Runs after the well has its new copy, so the model is notified once the new value is in
    // place.
    ZVAppKit::notifyBoundObjectForKey(*this, QStringLiteral("gradient"));
}

void ZVGradientWell::mouseDown(const platform::Event&)
{
    if (!_isEnabled)
        return;
    ZVGradientsPalette::sharedGradientsPaletteForGradientWell(this).showGradientsPalette();
}

// ---- Drawing

Color ZVGradientWell::bgcolor() const
{
    return ZVAppKit::tintOfAncestors(this, Color::greenColor());
}

// Made at the first call and then shared by all wells; the reference returned stays valid because
// the static is never reassigned. The dark shading works the same way.
const std::shared_ptr<ZVGradient>& ZVGradientWell::bevelShadingLight()
{
    static const std::shared_ptr<ZVGradient> shading = ZVAppKit::detail::makeWellShadingLight();
    return shading;
}

const std::shared_ptr<ZVGradient>& ZVGradientWell::bevelShadingDark()
{
    static const std::shared_ptr<ZVGradient> shading = ZVAppKit::detail::makeWellShadingDark();
    return shading;
}

const std::shared_ptr<ZVGradient>& ZVGradientWell::bevelGradient()
{
    static const std::shared_ptr<ZVGradient> gradient = ZVGradient::gradientWithColorsAndLocations({
        {Color::colorWithCalibratedWhite(0, 0.1), 0.0},
        {Color::colorWithCalibratedWhite(1, 0.1), 0.95},
        {Color::colorWithCalibratedWhite(1, 0.5), 1.0},
    });
    return gradient;
}

Rect ZVGradientWell::outerBounds() const
{
    return ZVAppKit::detail::wellOuterRect(bounds());
}

Rect ZVGradientWell::innerBounds() const
{
    return ZVAppKit::detail::wellInnerRect(bounds());
}

void ZVGradientWell::drawBackground()
{
    const Rect outer = outerBounds();
    // The tint goes down first and the shading is painted over it; the dark shading is for a well
    // in the main window.
    platform::setFillColor(bgcolor());
    platform::BezierPath::fillRect(outer);
    const bool main = ZVAppKit::detail::wellWindowIsMain(*this);
    fillRectWithGradient(main ? *bevelShadingDark() : *bevelShadingLight(), outer);
}

void ZVGradientWell::drawBezel()
{
    ZVAppKit::detail::drawWellFrames(bounds(), _isEnabled, ZVAppKit::detail::wellWindowIsMain(*this));
}

// Painted from back to front: the bezel comes last so that its frames lie over the gradient's
// edges. Without a gradient the background shows in the inner area.
void ZVGradientWell::drawRect(const Rect&)
{
    drawBackground();
    if (_gradient)
        fillRectWithGradient(*_gradient, innerBounds());
    drawBezel();
}
