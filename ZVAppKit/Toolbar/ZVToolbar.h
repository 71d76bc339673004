#pragma once

// The document window's toolbar: tells its delegate when its display or size mode
// changes, when the delegate answers those requests (implements ZVToolbarDelegate).

#include <Platform/UI/Toolbar/Toolbar.h>

class ZVToolbar;

// The optional requests of the toolbar's delegate.
class ZVToolbarDelegate {
public:
    virtual ~ZVToolbarDelegate() = default;
    virtual void toolbarDidChangeDisplayMode(ZVToolbar* toolbar, int displayMode) = 0;
    virtual void toolbarDidChangeSizeMode(ZVToolbar* toolbar, int sizeMode) = 0;
};

class ZVToolbar : public platform::Toolbar {
public:
    using platform::Toolbar::Toolbar;

    void setDisplayMode(int mode) override;
    void setSizeMode(int mode) override;
};
