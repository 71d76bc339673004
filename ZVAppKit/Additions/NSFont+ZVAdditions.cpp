/*
 * Compares a font with a stored value, counting two fonts as equal when PostScript name and point
 * size agree.
 */
#include <ZVAppKit/Additions/NSFont+ZVAdditions.h>

namespace ZVAppKit {

bool isEqualToValueOfObject(const platform::Font& font, const platform::Value& other)
{
    if (const auto* otherFont = other.customAs<platform::Font>())
        return font.fontName() == otherFont->fontName() && font.pointSize() == otherFont->pointSize();
    return font.toValue() == other;
}

}  // namespace ZVAppKit
