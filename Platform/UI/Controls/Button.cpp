/*
 * Connects a button cell to the general control: the cell supplies title, state and type, and the
 * button derives its preferred size and its click behaviour from them.
 */
#include <Platform/UI/Controls/Button.h>

#include <Platform/Text/StringDrawing.h>

#include <cmath>

namespace platform {

Button::Button(QWidget* parent) : Button(std::make_unique<ButtonCell>(), parent) {}

Button::Button(std::unique_ptr<ButtonCell> cell, QWidget* parent) : Control(std::move(cell), parent)
{
    setFocusPolicy(Qt::TabFocus);
}

QSize Button::sizeHint() const
{
    const Size text = drawingSize(buttonCell()->attributedTitle());
    const double extra = buttonCell()->hasStateImage() ? 24 : 24;
    // Rounded up so the text is not cut: text of 50.3 by 15 gives 75 by 23.
    return QSize(int(std::ceil(text.width + extra)), std::max(22, int(std::ceil(text.height + 8))));
}

void Button::performClick()
{
    ButtonCell* c = buttonCell();
    // The state turns before the base class acts, so whatever it triggers reads the new state.
    // Mixed turns to On.
    if (c->showsState())
        c->setState(c->state() == ControlState::On ? ControlState::Off : ControlState::On);
    Control::performClick();
}

}  // namespace platform
