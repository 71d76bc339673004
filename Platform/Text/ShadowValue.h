#pragma once

// The platform's shadow object as a value: the shadow of a text attribute
// (NSShadowAttributeName) or of a style. Offset and blur radius as the platform's
// shadow keeps them; the colour is a colour value of the colour kit, or nil for the
// platform's default shadow colour (black at one third). The drawing state's own shadow
// is platform::Shadow of the graphics layer.

#include <Platform/Core/Geometry.h>
#include <Platform/Core/Value.h>

namespace platform {

class ShadowValue final : public CustomValue {
public:
    ShadowValue() = default;
    ShadowValue(Size offset, double blurRadius, Value color = Value())
        : shadowOffset(offset), shadowBlurRadius(blurRadius), shadowColor(std::move(color)) {}

    Size shadowOffset;
    double shadowBlurRadius = 0;
    Value shadowColor;

    Value toValue() const;
    // The shadow held by a value, or null.
    static const ShadowValue* fromValue(const Value& value) { return value.customAs<ShadowValue>(); }
    // From a temporary: shared, so that it outlives the value (see Value::customAs).
    static std::shared_ptr<const ShadowValue> fromValue(const Value&& value) { return std::move(value).customAs<ShadowValue>(); }

    QString typeName() const override { return QStringLiteral("NSShadow"); }
    bool isEqual(const CustomValue& other) const override;
    std::size_t hash() const override;
    QString description() const override;

    friend bool operator==(const ShadowValue& a, const ShadowValue& b)
    {
        return a.shadowOffset == b.shadowOffset && a.shadowBlurRadius == b.shadowBlurRadius && a.shadowColor == b.shadowColor;
    }
};

}  // namespace platform
