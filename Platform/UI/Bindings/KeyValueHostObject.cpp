/*
 * Forwards keys the runtime object does not define itself to its host. Once the host is detached,
 * reads answer nil, writes are dropped and no bindings are offered.
 */
#include <Platform/UI/Bindings/KeyValueHostObject.h>

#include <Platform/UI/Bindings/KeyValueHost.h>

namespace platform {

QStringList KeyValueHostObject::exposedBindings() const
{
    return m_host ? m_host->exposedBindings() : QStringList();
}

Value KeyValueHostObject::valueForUndefinedKey(QStringView key) const
{
    return m_host ? m_host->valueForKey(key) : Value();
}

void KeyValueHostObject::setValueForUndefinedKey(const Value& value, QStringView key)
{
    if (m_host)
        m_host->setValueForKey(value, key);
}

}  // namespace platform
