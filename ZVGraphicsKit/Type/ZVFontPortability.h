#pragma once

// The thin wrappers over the font value through which the kits and the model create
// and measure fonts.

#include <Platform/Core/Geometry.h>
#include <Platform/Text/Font.h>

#include <QString>

#include <cstdint>

// The installed font of that name and point size; a null font when not installed.
platform::Font zvFontWithName(const QString& name, double size);
// The user's default font of that size.
platform::Font zvUserFontOfSize(double size);
QString zvDisplayName(const platform::Font& font);
// The advance of a glyph of the font, y up.
platform::Size zvAdvancementForGlyph(const platform::Font& font, std::uint32_t glyph);
