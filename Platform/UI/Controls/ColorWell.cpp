/*
 * Shows one colour and lets the user edit it through the shared colour panel. A click makes the
 * well the panel's active one; a colour handed to takeColorFromUser is stored, announced under
 * "color", and passed on to the value binding and the action. Setting the colour in code stops
 * after announcing and redrawing. The key-value methods give bindings the same access to colour
 * and enabled state.
 */
#include <Platform/UI/Controls/ColorWell.h>

#include <Platform/UI/Actions/ActionRouter.h>
#include <Platform/UI/Bindings/Binding.h>
#include <Platform/UI/Bindings/BindingNames.h>
#include <Platform/UI/Drawing/BezierPath.h>
#include <Platform/UI/Drawing/ColorDrawing.h>
#include <Platform/UI/Windows/ColorPanel.h>

#include <Platform/Core/KeyValueCoding.h>

namespace platform {

ColorWell::ColorWell(QWidget* parent) : View(parent), m_color(Color::whiteColor()) {}

ColorWell::~ColorWell()
{
    // The existence test keeps the destructor from creating the panel merely to sign off.
    if (m_active && ColorPanel::sharedColorPanelExists())
        ColorPanel::sharedColorPanel().wellWentAway(this);
}

void ColorWell::setColor(const Color& color)
{
    changeValueForKey(u"color", [&] { m_color = color; });
    setNeedsDisplay();
}

void ColorWell::takeColorFromUser(const Color& color, bool final)
{
    setColor(color);
    // The colour is stored for each call, but a well that is not continuous sends only for the
    // final one: five intermediate colours and a final one give one action.
    if (m_continuous || final)
        sendAction();
}

bool ColorWell::sendAction()
{
    // The binding comes first, so an action handler finds the bound value already pushed. The
    // result concerns the action alone: false with no action set, even if a binding was pushed.
    if (Binding* binding = keyValueObject().bindingNamed(NSValueBinding))
        binding->pushValue(m_color.toValue());
    if (m_action.isEmpty())
        return false;
    return ActionRouter::shared().sendAction(m_action, m_target, this);
}

void ColorWell::activate(bool exclusive)
{
    ColorPanel& panel = ColorPanel::sharedColorPanel();
    // A non-exclusive activation leaves the panel with the well it already serves, but this well
    // is still marked active.
    if (exclusive || !panel.activeWell())
        panel.setActiveWell(this);
    m_active = true;
    setNeedsDisplay();
}

void ColorWell::deactivate()
{
    if (!m_active)
        return;
    // Cleared before the panel is told, so a further deactivate call from there returns at once.
    // The panel is released only if it still serves this well.
    m_active = false;
    if (ColorPanel::sharedColorPanelExists() && ColorPanel::sharedColorPanel().activeWell() == this)
        ColorPanel::sharedColorPanel().setActiveWell(nullptr);
    setNeedsDisplay();
}

const QStringList& ColorWell::exposedBindingNames()
{
    static const QStringList names{NSValueBinding, NSEnabledBinding};
    return names;
}

Value ColorWell::valueForKey(QStringView key) const
{
    if (key == u"color" || key == NSValueBinding)
        return m_color.toValue();
    if (key == NSEnabledBinding || key == u"isEnabled")
        return Value(isEnabled());
    // Unknown keys throw instead of giving an empty value, so callers can tell a missing key from
    // an empty one.
    throw UndefinedKeyError(QStringLiteral("NSColorWell"), key);
}

void ColorWell::setValueForKey(const Value& value, QStringView key)
{
    if (key == u"color" || key == NSValueBinding) {
        // A value that yields no colour leaves the present one in place and raises no error.
        if (const Color* color = Color::fromValue(value))
            setColor(*color);
    } else if (key == NSEnabledBinding || key == u"isEnabled") {
        setEnabled(value.toBool());
    } else {
        throw UndefinedKeyError(QStringLiteral("NSColorWell"), key);
    }
}

void ColorWell::drawRect(const Rect&)
{
    const Rect outer = bounds().insetBy(0.5, 0.5);
    // The colour painted next starts 4 in, so this fill remains visible as a ring, darker while
    // the well is active.
    setFillColor(Color::colorWithCalibratedWhite(m_active ? 0.55 : 0.85));
    BezierPath::fillRect(outer);
    setFillColor(m_color);
    BezierPath::fillRect(bounds().insetBy(4, 4));
    setStrokeColor(Color::colorWithCalibratedWhite(0.4));
    BezierPath::strokeRect(outer);
}

void ColorWell::mouseDown(const Event&)
{
    // Exclusive, so a click takes the panel over even when another well holds it.
    activate(true);
    ColorPanel::sharedColorPanel().orderFront();
}

}  // namespace platform
