#pragma once

// The pop-up of font styles ("Regular", "Bold", ... as the user's language names them)
// beside the family pop-up. Each item is shown in that face of the family of the
// button's font; callers set the button's font to a font of the current family before
// the menu is used. The items are restyled before the menu opens, when the title is set
// and when an item is selected. The closed button shows its stored title in the mini
// system font.

#include <ZVAppKit/Cells/ZVSimpleTextPopUpButtonCell.h>

#include <Platform/Text/Font.h>
#include <Platform/UI/Controls/MenuDelegate.h>
#include <Platform/UI/Controls/PopUpButton.h>

class ZVFontStylePopUpButton : public platform::PopUpButton, public platform::MenuDelegate {
public:
    explicit ZVFontStylePopUpButton(QWidget* parent = nullptr);

    // A new simple-text cell (empty title, not pulling down, mini size) becomes the
    // button's cell, and the button its menu's delegate (done at construction).
    void awakeFromNib();

    // The button's font: its family is the family whose faces the items show.
    const platform::Font& font() const { return popUpCell()->font(); }
    void setFont(const platform::Font& font) { popUpCell()->setFont(font); }

    // The title shown; the items are restyled at once.
    void setTitle(const QString& title);
    void selectItemAtIndex(int index) override;
    // Each item with a face of the family in the family's font for that face at the
    // system font size; the button's font is the last such face afterwards.
    void menuNeedsUpdate(platform::PopUpButtonCell& menu) override;

private:
    void restyleItems();
};
