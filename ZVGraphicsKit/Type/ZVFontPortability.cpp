/*
 * Forwards font lookup, naming and glyph measurement to platform::Font, one call each, adding no
 * check, cache or state of its own.
 */
#include <ZVGraphicsKit/Type/ZVFontPortability.h>

platform::Font zvFontWithName(const QString& name, double size)
{
    return platform::Font::fontWithName(name, size);
}

platform::Font zvUserFontOfSize(double size)
{
    return platform::Font::userFontOfSize(size);
}

QString zvDisplayName(const platform::Font& font)
{
    return font.displayName();
}

platform::Size zvAdvancementForGlyph(const platform::Font& font, std::uint32_t glyph)
{
    return font.advancementForGlyph(glyph);
}
