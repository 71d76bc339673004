#pragma once

// What a pop-up button's menu tells its delegate: the menu is about to open, once each
// time, so the delegate may add, remove or dress items first.

namespace platform {

class PopUpButtonCell;

class MenuDelegate {
public:
    virtual ~MenuDelegate() = default;
    // The menu is the items of the cell.
    virtual void menuNeedsUpdate(PopUpButtonCell& menu) = 0;
};

}  // namespace platform
