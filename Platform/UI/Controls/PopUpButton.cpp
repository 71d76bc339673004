#include <Platform/UI/Controls/PopUpButton.h>

#include <Platform/UI/Images/Image.h>

#include <QIcon>
#include <QMenu>
#include <QPixmap>

namespace platform {

PopUpButton::PopUpButton(QWidget* parent, bool pullsDown) : PopUpButton(std::make_unique<PopUpButtonCell>(), parent)
{
    popUpCell()->setPullsDown(pullsDown);
}

PopUpButton::PopUpButton(std::unique_ptr<PopUpButtonCell> cell, QWidget* parent) : Control(std::move(cell), parent)
{
    setFocusPolicy(Qt::TabFocus);
}

PopUpButton::~PopUpButton()
{
    delete m_menu.data();
}

QSize PopUpButton::sizeHint() const
{
    return QSize(120, 22);
}

void PopUpButton::selectItemAtIndex(int index)
{
    popUpCell()->selectItem(index);
    sendAction();
}

void PopUpButton::performClick()
{
    if (m_menu)
        return;
    PopUpButtonCell* c = popUpCell();
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (int i = c->pullsDown() ? 1 : 0; i < c->numberOfItems(); ++i) {
        const PopUpButtonCell::Item* item = c->itemAtIndex(i);
        QAction* action = menu->addAction(item->title);
        if (item->image)
            action->setIcon(QIcon(QPixmap::fromImage(item->image->CGImageForScale(devicePixelRatioF()))));
        if (!c->pullsDown()) {
            action->setCheckable(true);
            action->setChecked(i == c->indexOfSelectedItem());
        }
        QObject::connect(action, &QAction::triggered, this, [this, i] { selectItemAtIndex(i); });
    }
    m_menu = menu;
    menu->popup(mapToGlobal(QPoint(0, height())));
}

void PopUpButton::mouseDown(const Event& event)
{
    if (!isEnabled()) {
        Control::mouseDown(event);
        return;
    }
    // The menu opens at the press, as the platform's pop-ups do.
    performClick();
}

void PopUpButton::mouseUp(const Event&) {}

}  // namespace platform
