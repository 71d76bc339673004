#pragma once

// An attributed string: a QString with runs of attribute maps (Values keyed by the
// attribute names of TextAttributes.h). Indexes and ranges count UTF-16 code units, as
// QString does. Equal neighbouring runs are always merged, so the effective range of
// an index is the longest range with the same attributes.
//
// The class is mutable; wrapped in a Value it counts as immutable (copy it, change the
// copy, wrap the copy). Every change goes through the two virtual primitives
// replaceCharactersInRange(Range, QString) and setAttributes(), so that a subclass
// (a text storage) sees each one; beginEditing()/endEditing() bracket a batch of them.
//
// Ranges or indexes beyond the string are programming errors and raise
// std::out_of_range, as the platform raises its range exception.

#include <Platform/Core/Geometry.h>
#include <Platform/Core/Value.h>

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

class AttributedString : public CustomValue {
public:
    AttributedString() = default;
    explicit AttributedString(const QString& string, const ValueMap& attributes = {});
    // A copy has the characters and attributes, not the editing state.
    AttributedString(const AttributedString& other);
    AttributedString& operator=(const AttributedString& other);
    ~AttributedString() override = default;

    const QString& string() const { return m_string; }
    std::uint64_t length() const { return std::uint64_t(m_string.size()); }

    // The attributes at an index (index < length) and the range of its run.
    ValueMap attributesAtIndex(std::uint64_t index, Range* effectiveRange = nullptr) const;
    // The same, with the range clipped to `rangeLimit`.
    ValueMap attributesAtIndex(std::uint64_t index, Range* longestEffectiveRange, Range rangeLimit) const;
    // One attribute at an index (nil when absent) and the longest range around the
    // index over which it has an equal value (or is absent too).
    Value attribute(const QString& name, std::uint64_t index, Range* effectiveRange = nullptr) const;
    Value attribute(const QString& name, std::uint64_t index, Range* longestEffectiveRange, Range rangeLimit) const;

    AttributedString attributedSubstringFromRange(Range range) const;

    // "\n", "\r", U+0085 and U+2029 end paragraphs; U+2028 only breaks a line.
    static bool isParagraphSeparator(QChar c);

    // The range of the paragraphs that `range` touches, each with its separator ("\n",
    // "\r", "\r\n", U+0085 or U+2029).
    Range paragraphRangeForRange(Range range) const;

    // Primitives. New characters take the attributes of the first replaced character,
    // or (when nothing is replaced) of the character before, or of the first one.
    virtual void replaceCharactersInRange(Range range, const QString& string);
    virtual void setAttributes(const ValueMap& attributes, Range range);

    void replaceCharactersInRange(Range range, const AttributedString& string);
    void insertAttributedString(const AttributedString& string, std::uint64_t index);
    void appendAttributedString(const AttributedString& string);
    void deleteCharactersInRange(Range range);
    void setAttributedString(const AttributedString& string);

    // A nil value is a programming error (std::invalid_argument): remove the attribute.
    void addAttribute(const QString& name, const Value& value, Range range);
    void addAttributes(const ValueMap& attributes, Range range);
    void removeAttribute(const QString& name, Range range);

    // A batch of changes; plain strings only count the nesting.
    virtual void beginEditing();
    virtual void endEditing();
    int editingDepth() const { return m_editingDepth; }

    // Makes the attributes consistent after changes: each paragraph takes the first
    // paragraph style found in it over its whole length, and attachments stay only on
    // attachment characters. Fonts are not substituted here: the layout falls back per
    // character when it shapes.
    void fixAttributesInRange(Range range);
    void fixParagraphStyleAttributeInRange(Range range);
    void fixAttachmentAttributeInRange(Range range);

    friend bool operator==(const AttributedString& a, const AttributedString& b);

    Value toValue() const;
    // The string held by a value, or null.
    static const AttributedString* fromValue(const Value& value) { return value.customAs<AttributedString>(); }
    // From a temporary: shared, so that it outlives the value (see Value::customAs).
    static std::shared_ptr<const AttributedString> fromValue(const Value&& value) { return std::move(value).customAs<AttributedString>(); }

    QString typeName() const override { return QStringLiteral("NSMutableAttributedString"); }
    bool isEqual(const CustomValue& other) const override;
    std::size_t hash() const override;
    QString description() const override;

private:
    struct Run {
        std::uint64_t start = 0;
        std::uint64_t length = 0;
        ValueMap attributes;
    };

    void checkRange(Range range) const;
    void checkIndex(std::uint64_t index) const;
    std::size_t runIndexAt(std::uint64_t index) const;   // index < length
    std::size_t splitAt(std::uint64_t position);          // index of the run starting there
    void renumberFrom(std::size_t run);
    void mergeAround(std::size_t run);
    // Applies `edit` to the attributes of each run in the range, through setAttributes.
    void editRuns(Range range, const std::function<void(ValueMap&)>& edit);

    QString m_string;
    std::vector<Run> m_runs;
    int m_editingDepth = 0;
};

}  // namespace platform
