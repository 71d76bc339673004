/*
 * Turns the plain strings in the pop-up's menu into styled entries when the cell calls on its menu
 * delegate, which is the button itself. The constructor installs the cell and registers the button
 * on it. From then on menuNeedsUpdate walks the items, tells separator, heading and family apart
 * by title alone, and tags each one it has handled. Items added later carry no tag and are dressed
 * in the next pass.
 */
#include <ZVAppKit/Fonts/ZVFontFamilyPopUpButton.h>

#include <ZVGraphicsKit/Type/ZVFontAssistant.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Text/AttributedString.h>
#include <Platform/Text/Font.h>
#include <Platform/Text/FontManager.h>
#include <Platform/Text/ParagraphStyle.h>
#include <Platform/Text/TextAttributes.h>

namespace ZVAppKit {

namespace {

constexpr double kFamilyFontSize = 14;
constexpr double kFamilyMinimumLineHeight = 22;
constexpr double kFamilyBaselineOffset = 7;

// The family's own typeface: the font of that name, else the family's regular member
// (a family name is not always the name of one of its faces).
platform::Font fontOfFamily(const QString& family)
{
    platform::Font font = platform::Font::fontWithName(family, kFamilyFontSize);
    // The name lookup can yield a face of another family, so the family is compared too. Traits 0
    // and weight 5 then ask for the regular member. If there is none, the first result is returned
    // as it is, possibly null, and callers must check.
    if (font.isNull() || font.familyName() != family) {
        const platform::Font member =
            platform::FontManager::sharedFontManager().fontWithFamily(family, 0, 5, kFamilyFontSize);
        if (!member.isNull())
            font = member;
    }
    return font;
}

}  // namespace

}  // namespace ZVAppKit

ZVFontFamilyPopUpButton::ZVFontFamilyPopUpButton(QWidget* parent) : platform::PopUpButton(std::make_unique<CellClass>(), parent)
{
    awakeFromNib();
}

// A second call only sets the same delegate again.
void ZVFontFamilyPopUpButton::awakeFromNib()
{
    // The simple-text cell shows its own title, never the dressed item's.
    popUpCell()->setMenuDelegate(this);
}

void ZVFontFamilyPopUpButton::setTitle(const QString& title)
{
    popUpCell()->setTitle(title);
    update();
}

void ZVFontFamilyPopUpButton::menuNeedsUpdate(platform::PopUpButtonCell& menu)
{
    platform::ParagraphStyle paragraph = platform::ParagraphStyle::defaultParagraphStyle();
    paragraph.minimumLineHeight = ZVAppKit::kFamilyMinimumLineHeight;
    const platform::Value paragraphValue = paragraph.toValue();
    for (int i = 0; i < menu.numberOfItems(); ++i) {
        platform::PopUpButtonCell::Item* item = menu.itemAtIndex(i);
        if (item->tag == ZVFontPopUpDressedItemTag)
            continue;
        const QString title = item->title;
        if (title == ZVGraphicsKit::BundledFontPlistSeparator) {
            // Removing and inserting at the same index keeps the count and positions, so the loop
            // skips nothing. The item is fetched again because the old pointer referred to the
            // removed entry.
            menu.removeItemAtIndex(i);
            platform::PopUpButtonCell::Item separator;
            separator.separator = true;
            separator.enabled = false;
            menu.insertItem(separator, i);
            item = menu.itemAtIndex(i);
        } else if (title.startsWith(ZVGraphicsKit::BundledFontPlistSectionTitlePrefix)) {
            item->title = platform::Bundle::mainBundle().localizedString(
                title.mid(ZVGraphicsKit::BundledFontPlistSectionTitlePrefix.size()), QString(), QString());
            item->enabled = false;
        } else {
            item->indentationLevel = 1;
            const platform::Font font = ZVAppKit::fontOfFamily(title);
            // Without a font the family keeps its plain title, but it is still indented and
            // tagged, so it is not tried again.
            if (!font.isNull()) {
                platform::ValueMap attributes;
                attributes.insert(platform::NSFontAttributeName, font.toValue());
                attributes.insert(platform::NSParagraphStyleAttributeName, paragraphValue);
                attributes.insert(platform::NSBaselineOffsetAttributeName, platform::Value(ZVAppKit::kFamilyBaselineOffset));
                item->attributedTitle = platform::AttributedString(title, attributes);
            }
        }
        // A heading has lost its prefix by now; without the tag the next pass would take it for a
        // family name.
        item->tag = ZVFontPopUpDressedItemTag;
    }
}
