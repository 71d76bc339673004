/*
 * Keeps an object's bindings in a map by name and ties their lifetime to it. Each Binding observes
 * and delivers by itself once connected; this side makes, replaces and disconnects them.
 */
#include <Platform/UI/Bindings/Bindable.h>

#include <Platform/UI/Bindings/Binding.h>
#include <Platform/UI/Bindings/BindingNames.h>

namespace platform {

Bindable::~Bindable()
{
    unbindAll();
}

void Bindable::bind(const QString& binding, const std::shared_ptr<Object>& observable, const QString& keyPath,
                    const ValueMap& options)
{
    // Runs before the null test, so binding to a null object just unbinds the name.
    unbind(binding);
    if (!observable)
        return;
    // The local pointer keeps the binding alive through connect, which delivers at once and may
    // run a setter that unbinds this name.
    auto made = std::make_shared<Binding>(*this, binding, observable, keyPath, options);
    m_bindings[binding] = made;
    made->connect();
}

void Bindable::unbind(const QString& binding)
{
    auto it = m_bindings.find(binding);
    if (it == m_bindings.end())
        return;
    // Taken out of the map before disconnecting, so the name already counts as unbound by then.
    std::shared_ptr<Binding> gone = std::move(it->second);
    m_bindings.erase(it);
    gone->disconnect();
}

void Bindable::unbindAll()
{
    std::map<QString, std::shared_ptr<Binding>> gone;
    gone.swap(m_bindings);
    for (auto& [name, binding] : gone)
        binding->disconnect();
}

ValueMap Bindable::infoForBinding(const QString& binding) const
{
    const Binding* b = bindingNamed(binding);
    if (!b)
        return {};
    return ValueMap{
        {NSObservedObjectKey, Value(b->observedObject())},
        {NSObservedKeyPathKey, Value(b->keyPath())},
        {NSOptionsKey, Value(b->options())},
    };
}

Binding* Bindable::bindingNamed(const QString& binding) const
{
    auto it = m_bindings.find(binding);
    return it == m_bindings.end() ? nullptr : it->second.get();
}

QStringList Bindable::boundBindings() const
{
    QStringList names;
    for (const auto& [name, binding] : m_bindings)
        names << name;
    return names;
}

}  // namespace platform
