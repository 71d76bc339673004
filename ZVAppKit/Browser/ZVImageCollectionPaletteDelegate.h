#pragma once

// What a collection palette tells its delegate.

namespace platform {
class PopUpButtonCell;
}

class ZVImageCollectionPalette;

class ZVImageCollectionPaletteDelegate {
public:
    virtual ~ZVImageCollectionPaletteDelegate() = default;
    // An item was picked: read selectedCollectionIndex and selectedItemIndex.
    virtual void selectionChangedForImageCollectionPalette(ZVImageCollectionPalette& palette) = 0;
    // May change the collection pull-down's items after they are rebuilt (optional).
    virtual void customizeMenu(platform::PopUpButtonCell&, ZVImageCollectionPalette&) {}
};
