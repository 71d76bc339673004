#pragma once

// Fonts of a first-version comic: the "font" element, the plain font text
// ("12 Name-Bold normal bold Family Name") and the quoted one
// ("12 'Name-Bold' normal bold 'Family Name'"). A font that matches nothing installed
// falls back to the system font (docs/legacy-files.md).

#include <Platform/Core/Value.h>
#include <Platform/Text/Font.h>

#include <QString>

#include <optional>

namespace tinyxml2 {
class XMLNode;
}  // namespace tinyxml2

namespace ToonfoldModel {

// The fields of a font text, each cut at the width the old format allowed.
struct LegacyFontFields {
    double size = 0;
    QString fontName;   // at most 128 bytes
    QString style;      // at most 63 bytes
    QString weight;     // at most 63 bytes
    QString family;     // at most 128 bytes
};

inline constexpr int LegacyFontNameWidth = 128;
inline constexpr int LegacyFontStyleWidth = 63;
inline constexpr int LegacyFontWeightWidth = 63;
inline constexpr int LegacyFontFamilyWidth = 128;

// Size, name, style and weight separated by white space, then the rest of the line as
// the family. Null when the text does not begin with a size.
std::optional<LegacyFontFields> tokenizePlainFontText(const QByteArray& text);
// Size, 'name', style, weight, 'family'. Null when a step fails.
std::optional<LegacyFontFields> tokenizeQuotedFontText(const QByteArray& text);

// "italic" style, "bold" weight; "PlanetBenson2" is the font "PlanetBensonTwo-Regular" of
// "Planet Benson Two". The font of that name, else the family's member with the traits;
// the system font of the size when nothing matches (logged).
platform::Font fontWithFamily(const QString& family, const QString& fontName, double size, const QString& style,
                              const QString& weight);
// Nil text gives a null font; a text with "'" is read as quoted.
platform::Font NSFontFromString(const QByteArray* text);
// The 12-point system font when the text cannot be read or matched.
platform::Font NSFontFromQuotedString(const QByteArray& text);
// A "font" element ("name", "size", "family", "style", "weight"); nil for another node.
platform::Value fontFromXMLNode(const tinyxml2::XMLNode* node);

}  // namespace ToonfoldModel
