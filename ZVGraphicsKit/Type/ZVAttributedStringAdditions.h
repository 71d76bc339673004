#pragma once

// Additions to attributed strings through which the kits read and edit styled text
// without handling fonts run by run: one font aspect over ranges ("mixed" reads as
// nil), setting one aspect while keeping the others, paragraph attributes, underline,
// tokens, trimming and replacing.
//
// Ranges given to the changing operations may reach beyond the end of the string:
// they are cut at the end (the string's own operations would raise).

#include <Platform/Core/Geometry.h>
#include <Platform/Core/Value.h>
#include <Platform/Text/AttributedString.h>
#include <Platform/Text/ParagraphStyle.h>

#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// The aspects of the text's fonts that the inspector and the menus read and set.
using ZVFontAspect = int;
enum : ZVFontAspect {
    ZVFontAspectFont = 0,        // the font (read and set as a font value)
    ZVFontAspectFamily = 1,      // family name (string)
    ZVFontAspectPointSize = 2,   // point size (float number)
    ZVFontAspectStyle = 3,       // localized style name (string)
    ZVFontAspectKerning = 4,     // kerning as a fraction of the point size (float number)
    ZVFontAspectSizeStep = 5,    // reads the point size; set: whole points to add
    ZVFontAspectColor = 6,       // foreground colour
    ZVFontAspectItalic = 7,      // BOOL number
    ZVFontAspectBold = 8,        // BOOL number
    ZVFontAspectUnderline = 9,   // BOOL number
};

// A run of characters that stands for a date, the page number or the page count. Its
// value is a map with the kind, a unique string that keeps neighbouring tokens apart,
// and the properties of the kind.
inline const QString ZVTokenAttributeName = QStringLiteral("Token");
inline const QString ZVTokenKindKey = QStringLiteral("kind");
inline const QString ZVTokenUUIDKey = QStringLiteral("uuid");

// Whoever computes the text of tokens (the text element). It may change the properties;
// the changes stay in the token. No answer (nullopt) leaves the token as it is.
class ZVTokenDelegate {
public:
    virtual ~ZVTokenDelegate() = default;
    virtual std::optional<platform::AttributedString> tokenValueForKind(const QString& kind, platform::ValueMap& properties,
                                                                        const platform::ValueMap& defaultAttributes) = 0;
};

// A set of characters, by code point.
using ZVCharacterSet = std::function<bool(char32_t)>;
// White space and line ends: Unicode separators, tab to carriage return, U+0085.
bool zvIsWhitespaceOrNewline(char32_t c);

namespace ZVGraphicsKit {

// Reading. Aspects outside 0 to 9 log "unhandled case" and read nil. Aspects that come
// from the font read nil on characters without a font.
platform::Value valueForFontAspect(const platform::AttributedString& string, ZVFontAspect aspect, platform::Range range);
platform::Value valueForFontAspect(const platform::AttributedString& string, ZVFontAspect aspect,
                                   const std::vector<platform::Range>& ranges);

// Setting one aspect, keeping every other aspect of each run. Runs without a font keep
// their characters' font when a font-changing aspect is set.
void setValueForFontAspect(platform::AttributedString& string, const platform::Value& value, ZVFontAspect aspect,
                           platform::Range range);
void setValueForFontAspect(platform::AttributedString& string, const platform::Value& value, ZVFontAspect aspect,
                           const std::vector<platform::Range>& ranges);

platform::TextAlignment textAlignmentOfFirstParagraph(const platform::AttributedString& string);
void setTextAlignment(platform::AttributedString& string, platform::TextAlignment alignment, platform::Range range);

// Paragraph style properties by their key-value names ("alignment", "lineHeightMultiple"...).
platform::Value valueForParagraphAttribute(const platform::AttributedString& string, QStringView key, platform::Range range);
void setParagraphAttribute(platform::AttributedString& string, QStringView key, const platform::Value& value,
                           platform::Range range);
void setParagraphAttribute(platform::AttributedString& string, QStringView key, const platform::Value& value,
                           const std::vector<platform::Range>& ranges);

// A thick underline in a colour (a nil colour: the text's own).
void setUnderline(platform::AttributedString& string, bool underline, const platform::Value& color, platform::Range range);
void setUnderline(platform::AttributedString& string, bool underline, const platform::Value& color,
                  const std::vector<platform::Range>& ranges);

// Adds the attribute, or removes it for a nil value.
void setAttribute(platform::AttributedString& string, const QString& name, const platform::Value& value, platform::Range range);
void setAttribute(platform::AttributedString& string, const QString& name, const platform::Value& value,
                  const std::vector<platform::Range>& ranges);

void stripTrailingWhitespace(platform::AttributedString& string);

// Recomputes the text of every token run through the delegate (nothing without one);
// whether any run's text or attributes changed.
bool updateAllTokenValuesUsingDelegate(platform::AttributedString& string, ZVTokenDelegate* delegate,
                                       const platform::ValueMap& defaultAttributes);

// location + length when that is inside the string, else the last index (-1 when empty).
std::int64_t safeMaxIndexInRange(const platform::AttributedString& string, platform::Range range);

// The part from the first to the last character not in the set; nullopt when there is
// none.
std::optional<platform::AttributedString> attributedStringByTrimmingCharactersInSet(const platform::AttributedString& string,
                                                                                   const ZVCharacterSet& set);
// A copy with every occurrence of `target` (without regard to case) replaced, the
// search going on after each inserted replacement; `count` receives the number.
platform::AttributedString attributedStringByReplacingOccurrencesOfString(const platform::AttributedString& string,
                                                                          const QString& target, const QString& replacement,
                                                                          std::uint64_t* count = nullptr);

}  // namespace ZVGraphicsKit
