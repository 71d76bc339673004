#pragma once

// Additions to bindable objects: the property behind a binding and the pushing of a
// user's change back through the binding. Widgets call notifyBoundObjectForKey after
// the user changed their value; the bound object is written only when its value
// differs, so an unchanged value makes no change notification and no undo step.

#include <QString>

namespace platform {
class Bindable;
class KeyValueHost;
class Object;
}  // namespace platform

namespace ZVAppKit {

// What a class answers whose property is named differently from its binding.
class BindingPropertyKeys {
public:
    virtual ~BindingPropertyKeys() = default;
    virtual QString propertyKeyForBindingKey(const QString& binding) const = 0;
};

// The binding's own name unless the object (or the host) names another property.
QString propertyKeyForBindingKey(const platform::Object& object, const QString& binding);
QString propertyKeyForBindingKey(const platform::KeyValueHost& host, const QString& binding);

// The receiver's value for the binding's property, reversed through the binding's
// transformer when it allows it, written to the bound key path when it differs from
// what is there. Nothing without such a binding. True when it wrote.
bool notifyBoundObjectForKey(platform::Bindable& object, const QString& binding);
bool notifyBoundObjectForKey(platform::KeyValueHost& host, const QString& binding);

}  // namespace ZVAppKit
