#pragma once

// What the decoded-picture cache holds, as values of its entries: a decoded picture
// (QImage), a decoder (platform::ImageSource) or a parsed PDF document. The payload is
// fixed when the value is made; values compare by identity, as the cached objects do.

#include <Platform/Core/Value.h>

#include <QString>

#include <functional>
#include <memory>
#include <optional>

template <class T>
class ZVImageRepCacheValue final : public platform::CustomValue {
public:
    explicit ZVImageRepCacheValue(T payload) : m_payload(std::move(payload)) {}

    static platform::Value valueWith(T payload)
    {
        return platform::Value(std::make_shared<const ZVImageRepCacheValue>(std::move(payload)));
    }
    // A copy of the payload of a value made by valueWith (another thread may drop the
    // cache entry at any moment); none when the value holds no T.
    static std::optional<T> payloadOf(const platform::Value& value)
    {
        const auto* v = value.customAs<ZVImageRepCacheValue>();
        return v ? std::optional<T>(v->m_payload) : std::nullopt;
    }

    const T& payload() const { return m_payload; }

    QString typeName() const override { return QStringLiteral("ZVImageRepCacheValue"); }
    bool isEqual(const platform::CustomValue& other) const override { return this == &other; }
    std::size_t hash() const override { return std::hash<const void*>()(this); }

private:
    T m_payload;
};
