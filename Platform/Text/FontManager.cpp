#include <Platform/Text/FontManager.h>

#include <algorithm>

#include <bit>
#include <cstdlib>
#include <limits>

namespace platform {

namespace {

// The face of `faces` whose traits agree with `wanted` on every bit of `required`,
// then differ from it on the fewest face traits, then lie nearest `weight`; among
// equals the first in member order. Null when no face agrees on `required`.
FontFaceRef bestFace(const std::vector<FontFaceRef>& faces, FontTraitMask wanted, FontTraitMask required, int weight,
                     const FontFaceRef& current = nullptr)
{
    FontFaceRef best;
    long bestScore = std::numeric_limits<long>::max();
    for (const auto& face : faces) {
        if ((face->traits & required) != (wanted & required))
            continue;
        const long traitMisses = std::popcount((face->traits ^ wanted) & FaceTraitsMask);
        long score = traitMisses * 1000 + std::abs(face->weight - weight) * 10;
        // Faces of the same width and weight as the current one come before their twins
        // that only share the weight class.
        if (current && face->fcWidth != current->fcWidth)
            score += 5;
        if (score < bestScore) {
            bestScore = score;
            best = face;
        }
    }
    return best;
}

// The face traits asked for by a trait mask, and those whose presence it fixes.
void traitRequest(FontTraitMask mask, FontTraitMask& wanted, FontTraitMask& required)
{
    wanted = mask & FaceTraitsMask;
    required = wanted;
    if (mask & UnboldFontMask) {
        wanted &= ~BoldFontMask;
        required |= BoldFontMask;
    }
    if (mask & UnitalicFontMask) {
        wanted &= ~ItalicFontMask;
        required |= ItalicFontMask;
    }
}

}  // namespace

FontManager& FontManager::sharedFontManager()
{
    static FontManager manager;
    return manager;
}

QStringList FontManager::availableFontFamilies() const
{
    return FontDatabase::shared().familyNames();
}

std::vector<FontFamilyMember> FontManager::availableMembersOfFontFamily(const QString& family) const
{
    std::vector<FontFamilyMember> members;
    for (const auto& face : FontDatabase::shared().facesOfFamily(family))
        members.push_back({face->postScriptName, face->faceName, face->weight, face->traits});
    return members;
}

Font FontManager::convertFontToHaveTrait(const Font& font, FontTraitMask trait) const
{
    if (font.isNull())
        return font;
    FontTraitMask add = 0, required = 0;
    traitRequest(trait, add, required);   // required: the bits the request fixes
    FontTraitMask wanted = (font.traits() | add) & ~(required & ~add);
    // Expanded and condensed exclude each other.
    if (add & CondensedFontMask)
        wanted &= ~ExpandedFontMask;
    if (add & ExpandedFontMask)
        wanted &= ~CondensedFontMask;
    if (wanted == font.traits())
        return font;
    int weight = font.weight();
    if (required & BoldFontMask)
        weight = (wanted & BoldFontMask) ? BoldFontWeight : NormalFontWeight;
    const auto faces = FontDatabase::shared().facesOfFamily(font.familyName());
    // Every other trait stays as it is: no face with exactly these traits, no change.
    const FontFaceRef face = bestFace(faces, wanted, FaceTraitsMask, weight, font.face());
    return face ? Font::fontWithFace(face, font.pointSize()) : font;
}

Font FontManager::convertFontToNotHaveTrait(const Font& font, FontTraitMask trait) const
{
    if (font.isNull())
        return font;
    const FontTraitMask remove = trait & FaceTraitsMask;
    if (!(font.traits() & remove))
        return font;
    const FontTraitMask wanted = font.traits() & ~remove;
    const int weight = (remove & BoldFontMask) ? NormalFontWeight : font.weight();
    const auto faces = FontDatabase::shared().facesOfFamily(font.familyName());
    const FontFaceRef face = bestFace(faces, wanted, FaceTraitsMask, weight, font.face());
    return face ? Font::fontWithFace(face, font.pointSize()) : font;
}

Font FontManager::convertFontToFamily(const Font& font, const QString& family) const
{
    if (font.isNull() || family == font.familyName())
        return font;
    const auto faces = FontDatabase::shared().facesOfFamily(family);
    const FontFaceRef face = bestFace(faces, font.traits(), 0, font.weight(), font.face());
    return face ? Font::fontWithFace(face, font.pointSize()) : font;
}

Font FontManager::convertFontToSize(const Font& font, double size) const
{
    return font.isNull() ? font : font.withSize(size);
}

Font FontManager::convertFontToFace(const Font& font, const QString& fontName) const
{
    if (font.isNull())
        return font;
    const Font converted = Font::fontWithName(fontName, font.pointSize());
    return converted ? converted : font;
}

Font FontManager::fontWithFamily(const QString& family, FontTraitMask traits, int weight, double size) const
{
    FontTraitMask wanted = 0, required = 0;
    traitRequest(traits, wanted, required);
    // The traits asked for must be present (or absent, for unbold and unitalic); the
    // others are merely avoided.
    if (wanted & BoldFontMask)
        weight = BoldFontWeight;
    auto faces = FontDatabase::shared().facesOfFamily(family);
    if (faces.empty()) {
        // A family no free package ships may have a stand-in of the same kind.
        if (const auto standIn = FontDatabase::shared().standInForFamily(family)) {
            faces = FontDatabase::shared().facesOfFamily(standIn->family);
            // A heavy stand-in (a display face) is taken at its weight, bold as it is.
            if (standIn->weight) {
                weight = std::max(weight == BoldFontWeight ? BoldFontWeight : 0, *standIn->weight);
                if (weight >= BoldFontWeight && !(required & BoldFontMask))
                    wanted |= BoldFontMask;
            }
        }
    }
    const FontFaceRef face = bestFace(faces, wanted, required, weight);
    return face ? Font::fontWithFace(face, size) : Font();
}

}  // namespace platform
