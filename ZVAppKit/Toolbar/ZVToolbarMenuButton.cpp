/*
 * Sets up a pull-down button around its own cell class, whose drawing supplies the arrow that is
 * switched off here.
 */
#include <ZVAppKit/Toolbar/ZVToolbarMenuButton.h>

#include <ZVAppKit/Toolbar/ZVToolbarMenuButtonCell.h>

ZVToolbarMenuButton::ZVToolbarMenuButton(std::shared_ptr<platform::Image> image, QWidget* parent)
    : platform::PopUpButton(std::make_unique<ZVToolbarMenuButtonCell>(), parent)
{
    resize(45, 34);
    platform::PopUpButtonCell* cell = popUpCell();
    cell->setPullsDown(true);
    cell->setArrowPosition(platform::PopUpButtonCell::NoArrow);
    cell->setBezelStyle(platform::RegularSquareBezelStyle);
    cell->setBordered(false);
    cell->setTitle(QString());
    platform::PopUpButtonCell::Item item;
    item.image = std::move(image);
    // The picture goes in before any menu item, because the first item is the one that carries it.
    cell->addItem(item);
}
