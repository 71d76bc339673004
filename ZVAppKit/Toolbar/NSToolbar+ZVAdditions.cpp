/*
 * Walks the toolbar's actions in order, comparing each one's identifier, and stops at the first
 * match, so a later duplicate is not reached.
 */
#include <ZVAppKit/Toolbar/NSToolbar+ZVAdditions.h>

#include <QAction>

namespace ZVAppKit {

QAction* toolbarItemWithIdentifier(const platform::Toolbar& toolbar, const QString& identifier)
{
    for (QAction* item : toolbar.actions())
        if (platform::Toolbar::itemIdentifier(item) == identifier)
            return item;
    return nullptr;
}

}  // namespace ZVAppKit
