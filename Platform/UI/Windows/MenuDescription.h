#pragma once

// One description of a menu bar, from which every window that carries menus builds its
// own (Window::setMenuBarFromDescription): the same titles, commands, shortcuts and tags
// everywhere. Items send their commands without a target through the action router,
// which validates them before a menu shows and before a shortcut sends anything.
//
// Main thread only.

#include <QKeySequence>
#include <QString>

#include <functional>
#include <vector>

class QMenu;
class QMenuBar;
class QWidget;

namespace platform {

class MenuDescription {
public:
    struct Item {
        QString title;
        QString command;          // "saveDocument:"; empty for a separator or a submenu
        QKeySequence shortcut;
        int tag = 0;
        std::vector<Item> items;  // a submenu's items
        // A submenu whose items code fills (again before each showing), such as the
        // recent documents.
        std::function<void(QMenu& menu)> fillSubmenu;
        bool separator = false;

        static Item separatorItem();
        static Item commandItem(QString title, QString command, QKeySequence shortcut = {}, int tag = 0);
        static Item submenu(QString title, std::vector<Item> items);
        static Item filledSubmenu(QString title, std::function<void(QMenu& menu)> fill);
    };

    // The menus of the bar, each an item with a title and items.
    std::vector<Item> menus;

    QMenuBar* makeMenuBar(QWidget* parent) const;
    // One menu built from an item's items (the router watches it).
    static QMenu* makeMenu(const Item& item, QWidget* parent);
};

}  // namespace platform
