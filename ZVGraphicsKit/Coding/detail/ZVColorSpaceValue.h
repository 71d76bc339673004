#pragma once

// A colour space (the profile of a colour) as a runtime value, so that the XML writer
// can keep the list of the spaces a document refers to and the reader the map of the
// spaces its side files hold. Equal when the profiles are.

#include <Platform/Core/Value.h>
#include <Platform/Graphics/ColorProfile.h>

#include <memory>

class ZVColorSpaceValue final : public platform::CustomValue {
public:
    explicit ZVColorSpaceValue(std::shared_ptr<const platform::ColorProfile> space) : m_space(std::move(space)) {}

    const std::shared_ptr<const platform::ColorProfile>& colorSpace() const { return m_space; }

    static platform::Value value(std::shared_ptr<const platform::ColorProfile> space);
    // The space a value holds, or null.
    static std::shared_ptr<const platform::ColorProfile> colorSpaceOf(const platform::Value& value);

    QString typeName() const override { return QStringLiteral("NSColorSpace"); }
    bool isEqual(const platform::CustomValue& other) const override;
    std::size_t hash() const override;
    QString description() const override;

private:
    std::shared_ptr<const platform::ColorProfile> m_space;
};
