/*
 * Lets a shadow be held in a generic Value and be compared, hashed and described there.
 */
#include <Platform/Text/ShadowValue.h>

#include <Platform/Core/NumberText.h>

#include <QHashFunctions>

namespace platform {

Value ShadowValue::toValue() const
{
    return Value(std::make_shared<ShadowValue>(*this));
}

bool ShadowValue::isEqual(const CustomValue& other) const
{
    // The cast is unchecked: `other` must already be known to hold a ShadowValue.
    return *this == static_cast<const ShadowValue&>(other);
}

std::size_t ShadowValue::hash() const
{
    // Covers the same fields as operator==, so a field added to one belongs in the other.
    return qHashMulti(0, shadowOffset.width, shadowOffset.height, shadowBlurRadius, shadowColor.hash());
}

QString ShadowValue::description() const
{
    return QStringLiteral("NSShadow {%1, %2} blur = %3 color = {%4}")
        .arg(numbertext::generalString(shadowOffset.width), numbertext::generalString(shadowOffset.height),
             numbertext::generalString(shadowBlurRadius), shadowColor.isNil() ? QStringLiteral("(null)") : shadowColor.description());
}

}  // namespace platform
