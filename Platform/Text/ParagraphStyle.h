#pragma once

// A paragraph style: alignment, spacing, indents, line heights, tab stops. A value:
// copy it to change it (the platform's "mutable copy"), then wrap the copy in a Value.
// Its properties are also reachable by the platform's key-value names ("alignment",
// "lineHeightMultiple", ...), through which text code sets one property generically.

#include <Platform/Core/Value.h>
#include <Platform/Text/TextTab.h>

#include <QStringView>

#include <cstdint>
#include <vector>

namespace platform {

enum TextAlignment : std::uint32_t {
    NSLeftTextAlignment = 0,
    NSRightTextAlignment = 1,
    NSCenterTextAlignment = 2,
    NSJustifiedTextAlignment = 3,
    NSNaturalTextAlignment = 4,
};

enum LineBreakMode : std::uint32_t {
    NSLineBreakByWordWrapping = 0,
    NSLineBreakByCharWrapping = 1,
    NSLineBreakByClipping = 2,
    NSLineBreakByTruncatingHead = 3,
    NSLineBreakByTruncatingTail = 4,
    NSLineBreakByTruncatingMiddle = 5,
};

enum WritingDirection : std::int32_t {
    NSWritingDirectionNatural = -1,
    NSWritingDirectionLeftToRight = 0,
    NSWritingDirectionRightToLeft = 1,
};

class ParagraphStyle final : public CustomValue {
public:
    // The platform's default paragraph style: natural alignment, no spacing or indents,
    // word wrapping, and twelve left tab stops 28 points apart.
    static const ParagraphStyle& defaultParagraphStyle();
    static std::vector<TextTab> defaultTabStops();

    ParagraphStyle();

    TextAlignment alignment = NSNaturalTextAlignment;
    double lineSpacing = 0;
    double paragraphSpacing = 0;
    double headIndent = 0;
    double tailIndent = 0;
    double firstLineHeadIndent = 0;
    double minimumLineHeight = 0;
    double maximumLineHeight = 0;
    LineBreakMode lineBreakMode = NSLineBreakByWordWrapping;
    WritingDirection baseWritingDirection = NSWritingDirectionNatural;
    double lineHeightMultiple = 0;
    double paragraphSpacingBefore = 0;
    double defaultTabInterval = 0;
    std::vector<TextTab> tabStops;

    // Key-value access by property name. Enumerations read as unsigned numbers
    // (writing direction as a signed one), lengths as doubles, "tabStops" as a list of
    // TextTab values. An unknown key reads as nil; setting it, or setting a value of the
    // wrong kind, changes nothing and answers false.
    Value valueForKey(QStringView key) const;
    bool setValueForKey(const Value& value, QStringView key);

    Value toValue() const;
    // The style held by a value, or null.
    static const ParagraphStyle* fromValue(const Value& value) { return value.customAs<ParagraphStyle>(); }
    // From a temporary: shared, so that it outlives the value (see Value::customAs).
    static std::shared_ptr<const ParagraphStyle> fromValue(const Value&& value) { return std::move(value).customAs<ParagraphStyle>(); }

    QString typeName() const override { return QStringLiteral("NSParagraphStyle"); }
    bool isEqual(const CustomValue& other) const override;
    std::size_t hash() const override;
    QString description() const override;

    friend bool operator==(const ParagraphStyle& a, const ParagraphStyle& b);
};

}  // namespace platform
