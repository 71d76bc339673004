#pragma once

// An object that can be bound: each of its bindings ties one of its keys to a key path
// of another object (bind), so that the value there arrives through key-value coding
// under the binding's name whenever it changes. Pushing a user's change back is the
// caller's part (Binding::pushValue). Binding a name again replaces the old binding;
// every binding goes when the object goes.
//
// A class names the bindings it offers in exposedBindings (inherited: a subclass adds
// to its base's list). Main thread only.

#include <Platform/Core/Object.h>
#include <Platform/Core/Value.h>

#include <QString>
#include <QStringList>

#include <map>
#include <memory>

namespace platform {

class Binding;

class Bindable : public Object {
public:
    Bindable() = default;
    ~Bindable() override;

    virtual QStringList exposedBindings() const { return {}; }

    // Delivers the present value at once. A null observed object unbinds the name.
    virtual void bind(const QString& binding, const std::shared_ptr<Object>& observable, const QString& keyPath,
                      const ValueMap& options = {});
    virtual void unbind(const QString& binding);
    void unbindAll();

    // NSObservedObject, NSObservedKeyPath and NSOptions; empty when the name is not bound.
    ValueMap infoForBinding(const QString& binding) const;
    Binding* bindingNamed(const QString& binding) const;
    bool isBound(const QString& binding) const { return bindingNamed(binding) != nullptr; }
    QStringList boundBindings() const;

protected:
    Bindable(const Bindable& other) : Object(other) {}   // a copy has no bindings

private:
    std::map<QString, std::shared_ptr<Binding>> m_bindings;
};

}  // namespace platform
