#pragma once

// The kit's additions to the platform's toolbar.

#include <Platform/UI/Toolbar/Toolbar.h>

#include <QString>

class QAction;

namespace ZVAppKit {

// The first of the toolbar's items, in order, whose item identifier is `identifier`;
// null when none is (also for a toolbar without items).
QAction* toolbarItemWithIdentifier(const platform::Toolbar& toolbar, const QString& identifier);

}  // namespace ZVAppKit
