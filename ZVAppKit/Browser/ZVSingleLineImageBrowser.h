#pragma once

// An image browser that shows all its items in one row across its bounds, as high as
// the bounds; the selected cell is filled with the selection colour between two thin
// grey lines. Its frame is its owner's.

#include <ZVAppKit/Browser/ZVImageBrowser.h>

class ZVSingleLineImageBrowser : public ZVImageBrowser {
public:
    using ZVImageBrowser::ZVImageBrowser;

    void recalcBounds() override;
    void drawSelectionBackgroundInRect(const platform::Rect& cell) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
};
