/*
 * Copies bold and italic from one attributed string to another that has the same characters,
 * changing just the fonts of the target. The source is walked run by run, first for font traits
 * and then for underlines, and addTrait looks up a matching face of the target's own font. For a
 * text element this happens on a copy of its string, which is then set back and laid out.
 */
#include <ZVDodudKit/Model/Script/TextElement+ScriptFragmentAdditions.h>

#include <ZVDodudKit/Model/Script/HVScriptFragment.h>
#include <ZVDodudKit/Model/Script/ScriptFragmentText.h>

#include <Platform/Text/Font.h>
#include <Platform/Text/FontManager.h>
#include <Platform/Text/TextAttributes.h>

#include <algorithm>

using platform::AttributedString;
using platform::Font;
using platform::FontManager;
using platform::FontTraitMask;
using platform::Range;

namespace {

// The font with the trait: its face with the trait, else the face with the trait but
// without `other`, else the font itself. A font that has the trait already stays.
Font withTrait(const Font& font, FontTraitMask trait, FontTraitMask other)
{
    if (font.traits() & trait)
        return font;
    const FontManager& manager = FontManager::sharedFontManager();
    const Font converted = manager.convertFontToHaveTrait(font, trait);
    // The manager's result is tested because a conversion can come back without the trait when the
    // family has no such face.
    if (converted.traits() & trait)
        return converted;
    // Zero means there is no trait to give up: an underlined word in italic stays italic if no
    // bold italic face exists.
    if (!other)
        return font;
    const Font without = manager.convertFontToHaveTrait(manager.convertFontToNotHaveTrait(font, other), trait);
    return (without.traits() & trait) ? without : font;
}

// Sets `to`'s font at the run's start, given the trait, over the run.
void addTrait(AttributedString& to, Range run, FontTraitMask trait, FontTraitMask other)
{
    // The font at the run's start is applied to the whole run, so other fonts of the target within
    // that run are replaced.
    const Font font = Font::fromValue(to.attribute(platform::NSFontAttributeName, run.location));
    if (font.isNull())
        return;
    to.addAttribute(platform::NSFontAttributeName, withTrait(font, trait, other).toValue(), run);
}

}  // namespace

namespace ZVDodudModel {

void applyFragmentEmphasis(const AttributedString& from, AttributedString& to)
{
    const std::uint64_t length = std::min(from.length(), to.length());
    for (std::uint64_t i = 0; i < length;) {
        Range run;
        const Font font = Font::fromValue(from.attribute(platform::NSFontAttributeName, i, &run));
        // The reported run can start before i or end past the shorter string. With i at 4, a run
        // ending at 12 and a length of 10, it becomes 6 characters from 4.
        run = Range(i, std::min(run.max(), length) - i);
        i = run.max();
        if (font.isNull())
            continue;
        if (font.traits() & platform::BoldFontMask)
            addTrait(to, run, platform::BoldFontMask, platform::ItalicFontMask);
        // Works on the font the bold step has just set. If the family has bold and italic faces
        // but none with both, a bold italic word ends up italic.
        if (font.traits() & platform::ItalicFontMask)
            addTrait(to, run, platform::ItalicFontMask, platform::BoldFontMask);
    }
    // Underlining in the script is bold in the comic.
    for (std::uint64_t i = 0; i < length;) {
        Range run;
        const platform::Value underline = from.attribute(platform::NSUnderlineStyleAttributeName, i, &run);
        run = Range(i, std::min(run.max(), length) - i);
        i = run.max();
        if (underline.isNumber() && underline.toInt64() == platform::NSUnderlineStyleSingle)
            addTrait(to, run, platform::BoldFontMask, 0);
    }
}

void applyStylesInFragment(ScriptFragmentText& element, const HVScriptFragment& fragment)
{
    AttributedString string = element.string();
    string.beginEditing();
    if (fragment.text().length() > 0)
        applyFragmentEmphasis(fragment.text(), string);
    string.endEditing();
    // The edits were made on a copy, so they must be set before the element is fitted to its text.
    element.setString(string);
    element.resizeToFitLayout();
}

}  // namespace ZVDodudModel
