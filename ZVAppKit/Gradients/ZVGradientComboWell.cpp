/*
 * The well keeps its own gradient and mirrors the first stop's colour in the base colour well. A
 * click opens the shared palette; choices from the gradient panel arrive through the registered
 * action, and plain colours through setColor. User changes go through gradientChanged, which
 * stores the gradient and then tells the bound object, whereas setGradient alone changes the well
 * without that notice. Drawing reads the stored gradient and the window's main status.
 */
#include <ZVAppKit/Gradients/ZVGradientComboWell.h>

#include <ZVAppKit/Additions/NSObject+AppKitAdditions.h>
#include <ZVAppKit/Cells/TintedArea.h>
#include <ZVAppKit/Colors/detail/WellBezel.h>
#include <ZVAppKit/Gradients/GradientComboPalette.h>
#include <ZVAppKit/Gradients/ZVGradientPanel.h>
#include <ZVAppKit/Gradients/ZVGradientWell.h>

#include <ZVGraphicsKit/Colour/ZVColorStop.h>
#include <ZVGraphicsKit/Colour/ZVGradient.h>

#include <Platform/UI/Drawing/BezierPath.h>
#include <Platform/UI/Drawing/ColorDrawing.h>

#include <QPainterPath>

using platform::Color;
using platform::Rect;
using platform::Value;

ZVGradientComboWell::ZVGradientComboWell(QWidget* parent)
    : platform::ColorWell(parent), _gradient(ZVGradientWell::defaultGradient())
{
    // The base version is named on purpose: this class's setColor would replace the default
    // gradient with a one-stop one.
    platform::ColorWell::setColor(_gradient->colorStops().front()->color());
    registerAction(ZVGradientChangedAction, [this](QObject* sender) {
        // A sender that carries no gradient is ignored.
        if (const auto* source = dynamic_cast<const ZVAppKit::GradientSender*>(sender))
            gradientChanged(*source);
    });
}

ZVGradientComboWell::~ZVGradientComboWell()
{
    unbind(QStringLiteral("isEnabled"));
    unbind(QStringLiteral("gradient"));
    // The existing panel is asked for, so destroying a well never creates one. The panel would
    // otherwise keep a target that no longer exists.
    if (ZVGradientPanel* panel = ZVGradientPanel::existingSharedGradientPanel()) {
        panel->wellWentAway(this);
        if (panel->target() == this) {
            panel->setTarget(nullptr);
            panel->setAction(QString());
        }
    }
}

const QStringList& ZVGradientComboWell::exposedBindingNames()
{
    // Built at first use from the base class's names plus the two added here, then shared.
    static const QStringList names = [] {
        QStringList list = platform::ColorWell::exposedBindingNames();
        list << QStringLiteral("gradient") << QStringLiteral("isEnabled");
        return list;
    }();
    return names;
}

Value ZVGradientComboWell::valueForKey(QStringView key) const
{
    if (key == u"gradient")
        return Value(_gradient);
    if (key == u"isEnabled")
        return Value(isEnabled());
    return platform::ColorWell::valueForKey(key);
}

void ZVGradientComboWell::setValueForKey(const Value& value, QStringView key)
{
    if (key == u"gradient")
        setGradient(value.objectAs<ZVGradient>());
    else if (key == u"isEnabled")
        setIsEnabled(value.toBool());   // nil reads as NO
    else
        platform::ColorWell::setValueForKey(value, key);
}

void ZVGradientComboWell::setGradient(const std::shared_ptr<ZVGradient>& gradient)
{
    // Compares identity, not content. As a copy is stored below, a caller's gradient passed twice
    // is copied twice.
    if (gradient == _gradient)
        return;
    // The copy keeps later edits to the caller's gradient out of this well, and changing it inside
    // changeValueForKey lets observers of the key see the change.
    changeValueForKey(u"gradient", [&] { _gradient = gradient ? platform::copyOf(*gradient) : nullptr; });
    setNeedsDisplay();
    // Calling this class's setColor here would lead back into setGradient with a new gradient. A
    // null gradient or one without stops leaves the previous colour in place.
    if (_gradient && _gradient->countOfColorStops() > 0)
        platform::ColorWell::setColor(_gradient->colorStops().front()->color());
}

void ZVGradientComboWell::setColor(const Color& color)
{
    setGradient(ZVGradient::gradientWithSingleColor(color));
    // Passing the well as its own sender sends a plain colour to the bound object by the same
    // route as a gradient from the panel.
    gradientChanged(*this);
}

void ZVGradientComboWell::activateGradient(bool)
{
    ZVGradientPanel* panel = ZVGradientPanel::sharedGradientPanel();
    if (!panel)
        return;
    panel->setGradientWell(this);
    panel->setTarget(this);   // cleared when the well goes (see the destructor)
    panel->setAction(ZVGradientChangedAction);
    panel->makeKeyAndOrderFront();
    setNeedsDisplay();
}

bool ZVGradientComboWell::isGradientActive() const
{
    const ZVGradientPanel* panel = ZVGradientPanel::existingSharedGradientPanel();
    // Being the panel's target is what makes the well active, so another well that takes over the
    // target ends this one's active state.
    return panel && panel->target() == this;
}

void ZVGradientComboWell::deactivate()
{
    platform::ColorWell::deactivate();
}

void ZVGradientComboWell::gradientChanged(const ZVAppKit::GradientSender& sender)
{
    const std::shared_ptr<ZVGradient> gradient = sender.gradient();
    if (!gradient)
        return;
    setGradient(gradient);
    // Comes after setGradient so that the bound object is notified once the new value is in place.
    ZVAppKit::notifyBoundObjectForKey(*this, QStringLiteral("gradient"));
}

void ZVGradientComboWell::mouseDown(const platform::Event&)
{
    if (!isEnabled())
        return;
    GradientComboPalette& palette = GradientComboPalette::sharedGradientsPaletteForGradientWell(this);
    // Set before the palette is shown, so that it opens with this well's gradient as the selection
    // and not an earlier one.
    palette.setSelectedGradient(_gradient);
    palette.showGradientsPalette();
}

Color ZVGradientComboWell::bgcolor() const
{
    return ZVAppKit::tintOfAncestors(this, Color::greenColor());
}

const std::shared_ptr<ZVGradient>& ZVGradientComboWell::bevelShadingLight()
{
    // Made once at first use and shared by the combo wells, so painting does not build it again;
    // the dark variant works the same way.
    static const std::shared_ptr<ZVGradient> shading = ZVAppKit::detail::makeWellShadingLight();
    return shading;
}

const std::shared_ptr<ZVGradient>& ZVGradientComboWell::bevelShadingDark()
{
    static const std::shared_ptr<ZVGradient> shading = ZVAppKit::detail::makeWellShadingDark();
    return shading;
}

const std::shared_ptr<ZVGradient>& ZVGradientComboWell::bevelGradient()
{
    return ZVGradientWell::bevelGradient();
}

void ZVGradientComboWell::drawRect(const Rect&)
{
    const bool main = ZVAppKit::detail::wellWindowIsMain(*this);
    const Rect outer = ZVAppKit::detail::wellOuterRect(bounds());
    // Painted from back to front: the tint, the bevel shading over it, the gradient in the smaller
    // inner rectangle, then the frames on top. With a null gradient the bevel stays visible inside
    // the frames.
    platform::setFillColor(bgcolor());
    platform::BezierPath::fillRect(outer);
    (main ? bevelShadingDark() : bevelShadingLight())
        ->fillNSBezierPath(platform::BezierPath::bezierPathWithRect(outer).toQPainterPath());
    if (_gradient)
        _gradient->fillNSBezierPath(
            platform::BezierPath::bezierPathWithRect(ZVAppKit::detail::wellInnerRect(bounds())).toQPainterPath());
    ZVAppKit::detail::drawWellFrames(bounds(), isEnabled(), main);
}
