#pragma once

// The pop-up of font families in the format bar and the inspectors. Its items come from
// the font assistant's family list (filled by a binding); just before the menu opens,
// each item not yet dressed is dressed once: a separator entry becomes a separator line,
// a group title a disabled heading, and a family its name in its own typeface at 14
// points, indented under the headings. The closed button shows its stored title in the
// small system font (ZVSimpleTextPopUpButtonCell).

#include <ZVAppKit/Cells/ZVSimpleTextPopUpButtonCell.h>

#include <Platform/UI/Controls/MenuDelegate.h>
#include <Platform/UI/Controls/PopUpButton.h>

// The tag of an item that has been dressed.
inline constexpr int ZVFontPopUpDressedItemTag = 4242;

class ZVFontFamilyPopUpButton : public platform::PopUpButton, public platform::MenuDelegate {
public:
    // The kit's cell, which interface files get for the button too.
    using CellClass = ZVSimpleTextPopUpButtonCell;

    explicit ZVFontFamilyPopUpButton(QWidget* parent = nullptr);

    // The button becomes its menu's delegate (done at construction).
    void awakeFromNib();
    void setTitle(const QString& title);
    // Dresses the items that are not dressed yet.
    void menuNeedsUpdate(platform::PopUpButtonCell& menu) override;
};
