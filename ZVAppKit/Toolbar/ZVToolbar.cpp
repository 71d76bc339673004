/*
 * Passes each mode to the platform toolbar first, so the delegate is told after the base setter
 * has run, also when the mode is unchanged.
 */
#include <ZVAppKit/Toolbar/ZVToolbar.h>

void ZVToolbar::setDisplayMode(int mode)
{
    platform::Toolbar::setDisplayMode(mode);
    if (auto* delegate = dynamic_cast<ZVToolbarDelegate*>(this->delegate()))
        delegate->toolbarDidChangeDisplayMode(this, mode);
}

void ZVToolbar::setSizeMode(int mode)
{
    platform::Toolbar::setSizeMode(mode);
    if (auto* delegate = dynamic_cast<ZVToolbarDelegate*>(this->delegate()))
        delegate->toolbarDidChangeSizeMode(this, mode);
}
