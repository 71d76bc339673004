/*
 * Records identities, picture references, gradients and warnings while a comic is read. Elements
 * are held by weak pointers, so these tables keep none of them alive and a lookup can come back
 * null.
 */
#include <Application/Model/Dodud/LegacyReadContext.h>

#include <ZVDodudKit/Model/Elements/Element.h>
#include <ZVGraphicsKit/Colour/ZVGradient.h>
#include <ZVFoundation/Logging/ZVLog.h>

void LegacyReadContext::mapElement(const std::shared_ptr<Element>& element, const QString& oid)
{
    // An identity that occurs twice ends up with the later element, as insert overwrites.
    if (element && !oid.isEmpty())
        m_identities.insert(oid, element);
}

std::shared_ptr<Element> LegacyReadContext::elementForOID(const QString& oid) const
{
    // An unknown identity gives an empty weak pointer, which locks to null.
    return oid.isEmpty() ? nullptr : m_identities.value(oid).lock();
}

void LegacyReadContext::setLegacyImageHandle(const std::shared_ptr<Element>& image, const LegacyImageHandle& handle)
{
    m_handles.append({image, handle});
}

void LegacyReadContext::setTF1Gradient(const StyleDef* style, std::shared_ptr<ZVGradient> gradient)
{
    m_gradients.insert(style, std::move(gradient));
}

void LegacyReadContext::warn(const QString& type, const QString& description)
{
    ZV_WARN(description);
    m_warnings.append(platform::ValueMap{{QStringLiteral("type"), platform::Value(type)},
                                         {QStringLiteral("description"), platform::Value(description)}});
}
