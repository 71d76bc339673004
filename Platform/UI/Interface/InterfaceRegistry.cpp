#include <Platform/UI/Interface/InterfaceRegistry.h>

#include <Platform/UI/Interface/InterfaceLoader.h>

namespace platform {

InterfaceRegistry& InterfaceRegistry::shared()
{
    static InterfaceRegistry* registry = new InterfaceRegistry();   // kept for the process
    return *registry;
}

void InterfaceRegistry::registerInterface(const QString& name, Builder builder)
{
    m_builders[name] = std::move(builder);
}

bool InterfaceRegistry::hasInterface(const QString& name) const
{
    return m_builders.count(name) != 0;
}

QStringList InterfaceRegistry::interfaceNames() const
{
    QStringList names;
    for (const auto& [name, builder] : m_builders)
        names.append(name);
    return names;
}

bool InterfaceRegistry::loadInterface(const QString& name, Responder* owner,
                                      std::vector<QPointer<QObject>>& topLevelObjects) const
{
    const auto it = m_builders.find(name);
    if (it == m_builders.end())
        return false;
    // A copy: building may register other forms.
    const Builder builder = it->second;
    InterfaceLoader load(name, owner, topLevelObjects);
    builder(load);
    return true;
}

void InterfaceRegistry::releaseTopLevelObjects(std::vector<QPointer<QObject>>& topLevelObjects)
{
    // Taken out of the list first: freeing one object can free another of the list (a
    // window with a child window), which the guard then reads as gone.
    std::vector<QPointer<QObject>> objects;
    objects.swap(topLevelObjects);
    for (QPointer<QObject>& object : objects)
        if (object)
            delete object.data();
}

}  // namespace platform
