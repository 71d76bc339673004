#pragma once

// What the runtime knows of a class: its name, its superclass, a factory for classes
// that can be decoded, and the key-value coding table: its properties (inherited ones
// included) and its dependent keys. One ClassInfo exists per class, made once (a
// function-local static) by ClassBuilder.

#include <Platform/Core/KeyValueCoding.h>

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform {

class Object;

// One property of a class's key-value coding table.
struct Property {
    QString name;
    std::size_t hash = 0;
    std::function<Value(const Object&)> get;
    std::function<void(Object&, const Value&)> set;   // empty for a read-only property
    bool declaredHere = true;                          // false in subclasses' tables

    bool isReadOnly() const { return !set; }
};

class ClassInfo {
public:
    using Factory = std::shared_ptr<Object> (*)();
    // Whether a property of the class belongs to its observable properties.
    using ObservationFilter = bool (*)(QStringView property);

    struct Definition {
        QString name;
        const ClassInfo* superclass = nullptr;
        Factory factory = nullptr;
        std::vector<Property> properties;                          // inherited first
        std::vector<std::pair<QString, QStringList>> dependencies;  // key -> keys it depends on
        ObservationFilter shouldObserve = nullptr;
    };

    explicit ClassInfo(Definition definition);
    ClassInfo(QString name, const ClassInfo* superclass, Factory factory);
    ClassInfo(const ClassInfo&) = delete;
    ClassInfo& operator=(const ClassInfo&) = delete;

    const QString& name() const { return m_name; }
    const ClassInfo* superclass() const { return m_superclass; }
    // True for the class itself and for every class derived from `other`.
    bool isSubclassOf(const ClassInfo& other) const;

    bool canCreateInstances() const { return m_factory != nullptr; }
    // A new instance made with the class's default constructor, or null when the class
    // has no factory (abstract or not default-constructible).
    std::shared_ptr<Object> createInstance() const;

    // The property of that name, declared here or inherited; null when none.
    const Property* property(QStringView key) const;
    const std::vector<Property>& properties() const { return m_properties; }
    // The keys whose values depend on `key`, directly or through other keys; null when
    // none do.
    struct AffectedKeys {
        QString key;
        QStringList affected;
    };
    const AffectedKeys* keysAffectedBy(QStringView key) const;
    // Whether the class (or the nearest superclass that says so) keeps the property out
    // of its observable properties.
    bool shouldObserve(QStringView property) const;
    const std::vector<std::pair<QString, QStringList>>& dependencies() const { return m_dependencies; }

private:
    void buildIndex();

    QString m_name;
    const ClassInfo* m_superclass;
    Factory m_factory;
    std::vector<Property> m_properties;
    std::vector<std::int32_t> m_index;   // open addressing into m_properties, -1 empty
    std::vector<std::pair<QString, QStringList>> m_dependencies;
    std::vector<AffectedKeys> m_affected;
    ObservationFilter m_shouldObserve;
};

namespace detail {
// Out of line so that this header needs only a declaration of Object.
void setNilValueForProperty(Object& o, const QString& key);
[[noreturn]] void throwPropertyMismatch(const Object& o, const QString& key, const Value& v);

template <class M>
struct SetterArgument;
template <class D, class A>
struct SetterArgument<void (D::*)(A)> {
    using type = std::decay_t<A>;
};
template <class D, class A>
struct SetterArgument<void (D::*)(A) noexcept> {
    using type = std::decay_t<A>;
};
}  // namespace detail

// Builds the ClassInfo of class T whose superclass is S:
//
//     const ClassInfo& Sheet::staticClassInfo()
//     {
//         static const ClassInfo info = ClassBuilder<Sheet, Object>("Sheet")
//             .property("title", &Sheet::title, &Sheet::setTitle)
//             .property("count", &Sheet::count)                  // read-only
//             .dependentKeys("frame", {"origin", "size"})
//             .build();
//         return info;
//     }
//
// Getters and setters are member functions of T or its bases (`R get() const`,
// `void set(A)`) for any type with ValueTraits, or callables `Value(const T&)` and
// `void(T&, const Value&)`. The setter is the class's observable setter (it announces
// its own key), so a generic setValueForKey notifies observers as a direct call does.
template <class T, class S>
class ClassBuilder {
public:
    explicit ClassBuilder(const char* name)
    {
        const ClassInfo& super = S::staticClassInfo();
        m_def.name = QString::fromUtf8(name);
        m_def.superclass = &super;
        m_def.properties = super.properties();
        for (Property& p : m_def.properties)
            p.declaredHere = false;
        m_def.dependencies = super.dependencies();
    }

    // A read-only property.
    template <class G>
        requires std::is_member_function_pointer_v<G>
    ClassBuilder& property(const char* name, G getter)
    {
        return add(name, getterFunction(getter), {});
    }

    template <class G, class M>
        requires(std::is_member_function_pointer_v<G> && std::is_member_function_pointer_v<M>)
    ClassBuilder& property(const char* name, G getter, M setter)
    {
        using W = typename detail::SetterArgument<M>::type;
        QString key = QString::fromUtf8(name);
        return add(name, getterFunction(getter), [setter, key](Object& o, const Value& v) {
            if constexpr (ValueTraits<W>::isScalar) {
                if (v.isNilOrNull()) {
                    detail::setNilValueForProperty(o, key);
                    return;
                }
            }
            std::optional<W> w = ValueTraits<W>::fromValue(v);
            if (!w)
                detail::throwPropertyMismatch(o, key, v);
            (static_cast<T&>(o).*setter)(std::move(*w));
        });
    }

    // Getter and setter on Value, for properties with conversions of their own; pass
    // nullptr as the setter of a read-only one.
    template <class G, class F>
        requires(!std::is_member_function_pointer_v<G> && std::is_invocable_r_v<Value, G, const T&>)
    ClassBuilder& property(const char* name, G getter, F setter)
    {
        std::function<void(Object&, const Value&)> set;
        if constexpr (!std::is_same_v<F, std::nullptr_t>)
            set = [setter](Object& o, const Value& v) { setter(static_cast<T&>(o), v); };
        return add(name, [getter](const Object& o) { return Value(getter(static_cast<const T&>(o))); }, std::move(set));
    }

    // The value of `key` depends on `keys`: observers of `key` hear of their changes.
    ClassBuilder& dependentKeys(const char* key, std::initializer_list<const char*> keys)
    {
        QStringList list;
        for (const char* k : keys)
            list << QString::fromUtf8(k);
        const QString name = QString::fromUtf8(key);
        std::erase_if(m_def.dependencies, [&](const auto& d) { return d.first == name; });
        m_def.dependencies.emplace_back(name, std::move(list));
        return *this;
    }

    // Keeps the properties that the filter refuses out of the class's observable
    // properties; subclasses inherit the filter unless they set their own.
    ClassBuilder& shouldObserve(ClassInfo::ObservationFilter filter)
    {
        m_def.shouldObserve = filter;
        return *this;
    }

    ClassInfo build()
    {
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            m_def.factory = [] { return std::shared_ptr<Object>(std::make_shared<T>()); };
        return ClassInfo(std::move(m_def));
    }

private:
    template <class G>
    static std::function<Value(const Object&)> getterFunction(G getter)
    {
        using V = std::decay_t<std::invoke_result_t<G, const T&>>;
        return [getter](const Object& o) { return ValueTraits<V>::toValue((static_cast<const T&>(o).*getter)()); };
    }

    ClassBuilder& add(const char* name, std::function<Value(const Object&)> get, std::function<void(Object&, const Value&)> set)
    {
        Property p;
        p.name = QString::fromUtf8(name);
        p.get = std::move(get);
        p.set = std::move(set);
        for (Property& existing : m_def.properties) {
            if (existing.name == p.name) {
                existing = std::move(p);
                return *this;
            }
        }
        m_def.properties.push_back(std::move(p));
        return *this;
    }

    ClassInfo::Definition m_def;
};

}  // namespace platform
