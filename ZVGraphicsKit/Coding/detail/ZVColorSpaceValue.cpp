/*
 * Wraps a shared colour profile in a platform::Value and unwraps it again, a null profile giving a
 * default Value rather than a wrapper around null.
 */
#include <ZVGraphicsKit/Coding/detail/ZVColorSpaceValue.h>

#include <QHashFunctions>

platform::Value ZVColorSpaceValue::value(std::shared_ptr<const platform::ColorProfile> space)
{
    return space ? platform::Value(std::make_shared<ZVColorSpaceValue>(std::move(space))) : platform::Value();
}

std::shared_ptr<const platform::ColorProfile> ZVColorSpaceValue::colorSpaceOf(const platform::Value& value)
{
    const ZVColorSpaceValue* space = value.customAs<ZVColorSpaceValue>();
    return space ? space->m_space : nullptr;
}

bool ZVColorSpaceValue::isEqual(const platform::CustomValue& other) const
{
    // The cast is unchecked: callers must pass another ZVColorSpaceValue.
    const auto& that = static_cast<const ZVColorSpaceValue&>(other).m_space;
    // Two nulls or one shared profile match by pointer; a null against a profile is unequal.
    return m_space == that || (m_space && that && *m_space == *that);
}

std::size_t ZVColorSpaceValue::hash() const
{
    return m_space ? qHash(m_space->iccProfileData()) : 0;
}

QString ZVColorSpaceValue::description() const
{
    return QStringLiteral("NSColorSpace %1").arg(m_space ? m_space->localizedName() : QStringLiteral("(null)"));
}
