#pragma once

// The font manager: families and their members, and the conversions of a font to
// another face of its family (traits, weight), to another family, size or face.
// A conversion that finds no fitting face gives the font unchanged, as the
// platform's font manager does.

#include <Platform/Text/Font.h>
#include <Platform/Text/FontTraits.h>

#include <QString>
#include <QStringList>

#include <vector>

namespace platform {

// One member of a family: font name (PostScript), face name, weight, traits.
struct FontFamilyMember {
    QString fontName;
    QString faceName;
    int weight = NormalFontWeight;
    FontTraitMask traits = 0;
    friend bool operator==(const FontFamilyMember&, const FontFamilyMember&) = default;
};

class FontManager {
public:
    static FontManager& sharedFontManager();

    QStringList availableFontFamilies() const;
    // Ordered by weight, then traits, then name; empty for an unknown family.
    std::vector<FontFamilyMember> availableMembersOfFontFamily(const QString& family) const;

    // Trait conversions give the face of the family whose traits are the font's with the
    // one change: bold picks the bold face nearest weight 9, unbold the face nearest
    // weight 5, italic and unitalic the face nearest the font's weight. Without such a
    // face, the font itself.
    Font convertFontToHaveTrait(const Font& font, FontTraitMask trait) const;
    Font convertFontToNotHaveTrait(const Font& font, FontTraitMask trait) const;
    // The face of `family` nearest to the font's traits and weight.
    Font convertFontToFamily(const Font& font, const QString& family) const;
    Font convertFontToSize(const Font& font, double size) const;
    // The face named `fontName` (PostScript or full name) at the font's size.
    Font convertFontToFace(const Font& font, const QString& fontName) const;

    // A member of the family that has every trait asked for (italic, bold, condensed,
    // expanded; unbold and unitalic ask for their absence), the fewest others, and the
    // weight nearest `weight` (nearest 9 when bold is asked for); null when none fits.
    Font fontWithFamily(const QString& family, FontTraitMask traits, int weight, double size) const;

    FontTraitMask traitsOfFont(const Font& font) const { return font.traits(); }
    int weightOfFont(const Font& font) const { return font.weight(); }

private:
    FontManager() = default;
};

}  // namespace platform
