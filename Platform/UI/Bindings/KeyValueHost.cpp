/*
 * Gives a class that is not a runtime object a companion that is one, and passes binding calls on
 * to it. The companion is shared and may outlive the host, so the destructor cuts the link between
 * them.
 */
#include <Platform/UI/Bindings/KeyValueHost.h>

#include <Platform/UI/Bindings/KeyValueHostObject.h>

namespace platform {

KeyValueHost::KeyValueHost() : m_object(std::make_shared<KeyValueHostObject>(this)) {}

KeyValueHost::~KeyValueHost()
{
    // Detached first: the host's own part is already gone, nothing may reach it.
    static_cast<KeyValueHostObject&>(*m_object).detachHost();
    // Unbound explicitly, since someone else's pointer may keep the object, and with it its
    // bindings, alive.
    m_object->unbindAll();
}

Bindable& KeyValueHost::keyValueObject() const
{
    return *m_object;
}

const std::shared_ptr<Bindable>& KeyValueHost::keyValueObjectPointer() const
{
    return m_object;
}

void KeyValueHost::bind(const QString& binding, const std::shared_ptr<Object>& observable, const QString& keyPath,
                        const ValueMap& options)
{
    m_object->bind(binding, observable, keyPath, options);
}

void KeyValueHost::unbind(const QString& binding)
{
    m_object->unbind(binding);
}

ValueMap KeyValueHost::infoForBinding(const QString& binding) const
{
    return m_object->infoForBinding(binding);
}

}  // namespace platform
