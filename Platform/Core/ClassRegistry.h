#pragma once

// The process-wide map from stored class names to classes. Coders create objects only
// of classes registered here, so a document can never make the program instantiate a
// class that was not meant to be stored. Registration is explicit (each kit registers
// its stored classes at start-up), never a side effect of static initialisation.

#include <Platform/Core/ClassInfo.h>

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <shared_mutex>

namespace platform {

class ClassRegistry {
public:
    static ClassRegistry& shared();

    // Registers the class under its own name; a later class of the same name replaces it.
    void registerClass(const ClassInfo& cls);
    void unregisterClass(const QString& name);
    const ClassInfo* classNamed(const QString& name) const;
    // A new, uninitialised instance of the registered class, or null when no class of
    // that name is registered or it cannot be instantiated.
    std::shared_ptr<Object> createInstance(const QString& name) const;
    // The names of every registered class, sorted.
    QStringList classNames() const;

private:
    ClassRegistry() = default;
    mutable std::shared_mutex m_lock;
    QHash<QString, const ClassInfo*> m_classes;
};

template <class T>
void registerClass()
{
    ClassRegistry::shared().registerClass(T::staticClassInfo());
}

}  // namespace platform
