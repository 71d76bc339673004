/*
 * Shows each style name in its own face, working from the font held by the cell. Setting the
 * title, selecting an item and the cell's own request all end in menuNeedsUpdate. No item is
 * marked as done, because the same style names must be restyled when the family changes.
 */
#include <ZVAppKit/Fonts/ZVFontStylePopUpButton.h>

#include <ZVGraphicsKit/Type/ZVFontAssistant.h>

#include <Platform/Text/AttributedString.h>
#include <Platform/Text/FontManager.h>
#include <Platform/Text/TextAttributes.h>

ZVFontStylePopUpButton::ZVFontStylePopUpButton(QWidget* parent) : platform::PopUpButton(parent)
{
    awakeFromNib();
}

void ZVFontStylePopUpButton::awakeFromNib()
{
    auto cell = std::make_unique<ZVSimpleTextPopUpButtonCell>();
    cell->setTitle(QString());
    cell->setPullsDown(false);
    cell->setControlSize(2);
    // The cell is set up completely before the handover, since the local pointer is empty after
    // the move.
    cell->setMenuDelegate(this);
    setCell(std::move(cell));
}

void ZVFontStylePopUpButton::setTitle(const QString& title)
{
    popUpCell()->setTitle(title);
    restyleItems();
    update();
}

void ZVFontStylePopUpButton::selectItemAtIndex(int index)
{
    platform::PopUpButton::selectItemAtIndex(index);
    restyleItems();
}

// Goes through the cell's delegate, so nothing is restyled when the cell has none.
void ZVFontStylePopUpButton::restyleItems()
{
    if (platform::MenuDelegate* delegate = popUpCell()->menuDelegate())
        delegate->menuNeedsUpdate(*popUpCell());
}

void ZVFontStylePopUpButton::menuNeedsUpdate(platform::PopUpButtonCell& menu)
{
    const std::shared_ptr<ZVFontAssistant> assistant = ZVFontAssistant::sharedFontAssistant();
    const platform::FontManager& fonts = platform::FontManager::sharedFontManager();
    const double size = platform::Font::systemFontSizeForControlSize(0);
    for (int i = 0; i < menu.numberOfItems(); ++i) {
        platform::PopUpButtonCell::Item* item = menu.itemAtIndex(i);
        const QString face = assistant->faceOfFontWithFamily(font().familyName(), item->title);
        if (face.isEmpty()) {
            // No such face in this family: the plain title (not a face of another family).
            item->attributedTitle.reset();
            continue;
        }
        // The face is applied first and the size second, so every entry has the same size whatever
        // size the button's font had.
        platform::Font styled = fonts.convertFontToSize(fonts.convertFontToFace(font(), face), size);
        if (styled.isNull())
            styled = platform::Font::systemFontOfSize(size);
        // The next item's lookup reads font() again and so starts from this face.
        setFont(styled);
        platform::ValueMap attributes;
        attributes.insert(platform::NSFontAttributeName, styled.toValue());
        item->attributedTitle = platform::AttributedString(item->title, attributes);
    }
}
