#pragma once

// What the runtime knows of a class: its name, its superclass and, for classes that can
// be decoded, a factory that makes an uninitialised instance. One ClassInfo exists per
// class, made once (a function-local static) by ClassBuilder.

#include <QString>

#include <memory>
#include <type_traits>

namespace platform {

class Object;

class ClassInfo {
public:
    using Factory = std::shared_ptr<Object> (*)();

    ClassInfo(QString name, const ClassInfo* superclass, Factory factory);
    ClassInfo(const ClassInfo&) = delete;
    ClassInfo& operator=(const ClassInfo&) = delete;
    ClassInfo(ClassInfo&&) = default;

    const QString& name() const { return m_name; }
    const ClassInfo* superclass() const { return m_superclass; }
    // True for the class itself and for every class derived from `other`.
    bool isSubclassOf(const ClassInfo& other) const;

    bool canCreateInstances() const { return m_factory != nullptr; }
    // A new instance made with the class's default constructor, or null when the class
    // has no factory (abstract or not default-constructible).
    std::shared_ptr<Object> createInstance() const;

private:
    QString m_name;
    const ClassInfo* m_superclass;
    Factory m_factory;
};

// Builds the ClassInfo of class T whose superclass is S:
//
//     const ClassInfo& Sheet::staticClassInfo()
//     {
//         static const ClassInfo info = ClassBuilder<Sheet, Object>("Sheet").build();
//         return info;
//     }
template <class T, class S>
class ClassBuilder {
public:
    explicit ClassBuilder(const char* name) : m_name(QString::fromUtf8(name)) {}

    ClassInfo build()
    {
        ClassInfo::Factory factory = nullptr;
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            factory = [] { return std::shared_ptr<Object>(std::make_shared<T>()); };
        return ClassInfo(std::move(m_name), &S::staticClassInfo(), factory);
    }

private:
    QString m_name;
};

}  // namespace platform
