/*
 * Turns a tree of menu items into Qt menus. The static makers fill in the fields that tell one
 * kind of item from another, and makeMenu reads those fields back, calling itself for submenus.
 * Nested menus pass through the same steps as the bar's own, so each ends up watched by the shared
 * ActionRouter.
 */
#include <Platform/UI/Windows/MenuDescription.h>

#include <Platform/UI/Actions/ActionRouter.h>
#include <Platform/UI/Actions/UserInterfaceItem.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace platform {

MenuDescription::Item MenuDescription::Item::separatorItem()
{
    Item item;
    item.separator = true;
    return item;
}

MenuDescription::Item MenuDescription::Item::commandItem(QString title, QString command, QKeySequence shortcut, int tag)
{
    Item item;
    item.title = std::move(title);
    item.command = std::move(command);
    item.shortcut = std::move(shortcut);
    item.tag = tag;
    return item;
}

MenuDescription::Item MenuDescription::Item::submenu(QString title, std::vector<Item> items)
{
    Item item;
    item.title = std::move(title);
    item.items = std::move(items);
    return item;
}

MenuDescription::Item MenuDescription::Item::filledSubmenu(QString title, std::function<void(QMenu& menu)> fill)
{
    Item item;
    item.title = std::move(title);
    item.fillSubmenu = std::move(fill);
    return item;
}

QMenu* MenuDescription::makeMenu(const Item& description, QWidget* parent)
{
    auto* menu = new QMenu(description.title, parent);
    // Filled once now and again at each showing. Nothing here clears the menu in between, so the
    // function has to replace its earlier actions itself. The lambda keeps its own copy and needs
    // no description to outlive the menu.
    if (description.fillSubmenu) {
        auto fill = description.fillSubmenu;
        fill(*menu);
        QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, fill] { fill(*menu); });
    }
    for (const Item& item : description.items) {
        // The separator flag wins over the other fields. A submenu with neither items nor a fill
        // function falls through to the last branch and becomes a plain action.
        if (item.separator) {
            menu->addSeparator();
        } else if (!item.items.empty() || item.fillSubmenu) {
            menu->addMenu(makeMenu(item, menu));
        } else {
            QAction* action = menu->addAction(item.title);
            if (!item.shortcut.isEmpty())
                action->setShortcut(item.shortcut);
            if (item.tag != 0)
                setTag(action, item.tag);
            ActionRouter::setCommand(action, item.command);
        }
    }
    ActionRouter::shared().watchMenu(menu);
    return menu;
}

QMenuBar* MenuDescription::makeMenuBar(QWidget* parent) const
{
    auto* bar = new QMenuBar(parent);
    for (const Item& item : menus)
        bar->addMenu(makeMenu(item, bar));
    return bar;
}

}  // namespace platform
