/*
 * Guards one name-to-class map with a shared mutex: lookups may run together, changes run alone.
 */
#include <Platform/Core/ClassRegistry.h>

#include <mutex>

namespace platform {

ClassRegistry& ClassRegistry::shared()
{
    static ClassRegistry registry;
    return registry;
}

void ClassRegistry::registerClass(const ClassInfo& cls)
{
    std::unique_lock guard(m_lock);
    // Only the address is stored, so the ClassInfo must outlive its registration; function-local
    // statics do.
    m_classes.insert(cls.name(), &cls);
}

void ClassRegistry::unregisterClass(const QString& name)
{
    std::unique_lock guard(m_lock);
    m_classes.remove(name);
}

const ClassInfo* ClassRegistry::classNamed(const QString& name) const
{
    std::shared_lock guard(m_lock);
    return m_classes.value(name, nullptr);
}

std::shared_ptr<Object> ClassRegistry::createInstance(const QString& name) const
{
    // The lock is released before the factory runs, so a constructor may itself use the registry.
    const ClassInfo* cls = classNamed(name);
    return cls ? cls->createInstance() : nullptr;
}

QStringList ClassRegistry::classNames() const
{
    std::shared_lock guard(m_lock);
    QStringList names = m_classes.keys();
    names.sort();
    return names;
}

}  // namespace platform
