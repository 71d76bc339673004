/*
 * Turns mouse, key and focus events into cell state and, in the end, a command. An accepted press
 * sets m_tracking, which drags and the release check before acting; without it they go on to View.
 * performClick is the common end of a mouse click and a space key, so a subclass can change both
 * by overriding it.
 */
#include <Platform/UI/Controls/Control.h>

#include <Platform/UI/Actions/ActionRouter.h>

#include <QEvent>

namespace platform {

Control::Control(std::unique_ptr<Cell> cell, QWidget* parent) : View(parent)
{
    setCell(std::move(cell));
}

Control::~Control() = default;

void Control::setCell(std::unique_ptr<Cell> cell)
{
    // The tag lives in the cell, so it is read before the old cell is destroyed. A tag of 0 is not
    // carried over, and the new cell then keeps its own.
    const int oldTag = tag();
    m_cell = std::move(cell);
    if (m_cell) {
        m_cell->setControlView(this);
        m_cell->setEnabled(isEnabled());
        if (oldTag)
            m_cell->setTag(oldTag);
    }
    update();
}

bool Control::sendAction()
{
    if (m_action.isEmpty())
        return false;
    return ActionRouter::shared().sendAction(m_action, m_target, this);
}

void Control::setTag(int tag)
{
    if (m_cell)
        m_cell->setTag(tag);
    platform::setTag(this, tag);
}

void Control::drawRect(const Rect&)
{
    if (m_cell)
        m_cell->drawWithFrame(bounds(), this);
}

void Control::performClick()
{
    sendAction();
}

Point Control::locationOf(const Event& event) const
{
    return convertPointFromView(event.locationInWindow(), nullptr);
}

void Control::mouseDown(const Event& event)
{
    if (!m_cell || !isEnabled()) {
        View::mouseDown(event);
        return;
    }
    m_tracking = true;
    m_cell->setHighlighted(true);
}

void Control::mouseDragged(const Event& event)
{
    if (!m_tracking) {
        View::mouseDragged(event);
        return;
    }
    m_cell->setHighlighted(bounds().contains(locationOf(event)));
}

void Control::mouseUp(const Event& event)
{
    if (!m_tracking) {
        View::mouseUp(event);
        return;
    }
    m_tracking = false;
    m_cell->setHighlighted(false);
    // A release outside the bounds cancels the click.
    if (bounds().contains(locationOf(event)))
        performClick();
}

void Control::keyDown(const Event& event)
{
    if (isEnabled() && event.characters() == QStringLiteral(" ")) {
        performClick();
        return;
    }
    View::keyDown(event);
}

void Control::changeEvent(QEvent* event)
{
    // Qt also sends this when an ancestor is enabled or disabled, so the cell follows the
    // effective state.
    if (event->type() == QEvent::EnabledChange && m_cell)
        m_cell->setEnabled(isEnabled());
    View::changeEvent(event);
}

void Control::focusInEvent(QFocusEvent* event)
{
    if (m_cell)
        m_cell->setShowsFirstResponder(true);
    View::focusInEvent(event);
}

void Control::focusOutEvent(QFocusEvent* event)
{
    if (m_cell)
        m_cell->setShowsFirstResponder(false);
    View::focusOutEvent(event);
}

}  // namespace platform
