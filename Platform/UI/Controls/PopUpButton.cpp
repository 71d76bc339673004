/*
 * Builds a new QMenu from the cell's items at each opening and turns the chosen action into a
 * selection and a command. performClick runs the delegate first, then copies the items into
 * actions, which report back through selectItemAtIndex. m_menu is a QPointer, so it turns null by
 * itself once the closed menu is deleted, and that allows the next opening.
 */
#include <Platform/UI/Controls/PopUpButton.h>

#include <Platform/Text/Font.h>
#include <Platform/Text/TextAttributes.h>
#include <Platform/UI/Controls/MenuDelegate.h>
#include <Platform/UI/Images/Image.h>

#include <algorithm>
#include <cmath>

#include <QIcon>
#include <QMenu>
#include <QPixmap>

namespace platform {

namespace {

// Qt's menus have no indentation: each level is a lead of em spaces.
QString menuItemText(const PopUpButtonCell::Item& item)
{
    const QString title = item.attributedTitle ? item.attributedTitle->string() : item.title;
    // Level 2 gives four em spaces; a negative level counts as 0.
    return QString(qsizetype(std::max(0, item.indentationLevel)) * 2, QChar(0x2003)) + title;
}

}  // namespace

PopUpButton::PopUpButton(QWidget* parent, bool pullsDown) : PopUpButton(std::make_unique<PopUpButtonCell>(), parent)
{
    popUpCell()->setPullsDown(pullsDown);
}

PopUpButton::PopUpButton(std::unique_ptr<PopUpButtonCell> cell, QWidget* parent) : Control(std::move(cell), parent)
{
    // Tab brings the focus here but a click does not; with the focus, space opens the menu through
    // Control::keyDown.
    setFocusPolicy(Qt::TabFocus);
}

PopUpButton::~PopUpButton()
{
    // Removes an open menu while the button is still whole; deleting null does nothing.
    delete m_menu.data();
}

QSize PopUpButton::sizeHint() const
{
    return QSize(120, 22);
}

void PopUpButton::selectItemAtIndex(int index)
{
    // Selecting comes first, so the receiver of the command already finds the new selection.
    popUpCell()->selectItem(index);
    sendAction();
}

void PopUpButton::performClick()
{
    if (m_menu)
        return;
    PopUpButtonCell* c = popUpCell();
    // This must precede the loop, as the delegate may change the number of items.
    if (MenuDelegate* delegate = c->menuDelegate())
        delegate->menuNeedsUpdate(*c);
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The interface font at the control's size, as the button draws; items with a font
    // of their own keep theirs.
    const double fontSize = Font::systemFontSizeForControlSize(c->controlSize());
    QFont menuFont = Font::systemFontOfSize(fontSize).qfont();
    // Qt needs a whole pixel size above zero: 12.6 becomes 13 and 0.3 becomes 1.
    menuFont.setPixelSize(std::max(1, int(std::lround(fontSize))));
    menu->setFont(menuFont);
    for (int i = c->pullsDown() ? 1 : 0; i < c->numberOfItems(); ++i) {
        const PopUpButtonCell::Item* item = c->itemAtIndex(i);
        if (item->separator) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(menuItemText(*item));
        action->setEnabled(item->enabled);
        // The font is read at character 0, so an empty string is passed over.
        if (item->attributedTitle && item->attributedTitle->length() > 0) {
            const Font font = Font::fromValue(item->attributedTitle->attribute(NSFontAttributeName, 0));
            if (!font.isNull()) {
                // Menus count in pixels; one pixel per point, as the controls draw.
                QFont qfont = font.qfont();
                qfont.setPixelSize(std::max(1, int(std::lround(font.pointSize()))));
                action->setFont(qfont);
            }
        }
        if (item->image)
            action->setIcon(QIcon(QPixmap::fromImage(item->image->CGImageForScale(devicePixelRatioF()))));
        if (!c->pullsDown() && item->enabled) {
            action->setCheckable(true);
            action->setChecked(i == c->indexOfSelectedItem());
        }
        // The index counts in the cell's whole list, not in the menu: the first action of a
        // pull-down carries 1.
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
