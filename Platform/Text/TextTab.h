#pragma once

// A tab stop of a paragraph style: its type and its location in points.

#include <Platform/Core/Value.h>

#include <cstdint>

namespace platform {

enum TextTabType : std::uint32_t {
    NSLeftTabStopType = 0,
    NSRightTabStopType = 1,
    NSCenterTabStopType = 2,
    NSDecimalTabStopType = 3,
};

class TextTab final : public CustomValue {
public:
    TextTab() = default;
    TextTab(TextTabType type, double location) : m_type(type), m_location(location) {}

    TextTabType tabStopType() const { return m_type; }
    double location() const { return m_location; }

    Value toValue() const;
    static const TextTab* fromValue(const Value& value) { return value.customAs<TextTab>(); }
    // From a temporary: shared, so that it outlives the value (see Value::customAs).
    static std::shared_ptr<const TextTab> fromValue(const Value&& value) { return std::move(value).customAs<TextTab>(); }

    QString typeName() const override { return QStringLiteral("NSTextTab"); }
    bool isEqual(const CustomValue& other) const override;
    std::size_t hash() const override;
    QString description() const override;

    friend bool operator==(const TextTab& a, const TextTab& b) { return a.m_type == b.m_type && a.m_location == b.m_location; }

private:
    TextTabType m_type = NSLeftTabStopType;
    double m_location = 0;
};

}  // namespace platform
