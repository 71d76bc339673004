/*
 * Carries a user's change from a bound object back to its model. The binding is looked up by name,
 * the property behind it is read from the object, and the value is handed to the binding to push.
 */
#include <ZVAppKit/Additions/NSObject+AppKitAdditions.h>

#include <Platform/UI/Bindings/Bindable.h>
#include <Platform/UI/Bindings/Binding.h>
#include <Platform/UI/Bindings/KeyValueHost.h>

namespace ZVAppKit {

QString propertyKeyForBindingKey(const platform::Object& object, const QString& binding)
{
    // A class takes part by also deriving from BindingPropertyKeys; the cast finds that at run
    // time.
    if (const auto* keys = dynamic_cast<const BindingPropertyKeys*>(&object))
        return keys->propertyKeyForBindingKey(binding);
    return binding;
}

QString propertyKeyForBindingKey(const platform::KeyValueHost& host, const QString& binding)
{
    if (const auto* keys = dynamic_cast<const BindingPropertyKeys*>(&host))
        return keys->propertyKeyForBindingKey(binding);
    return binding;
}

bool notifyBoundObjectForKey(platform::Bindable& object, const QString& binding)
{
    platform::Binding* b = object.bindingNamed(binding);
    if (!b)
        return false;
    return b->pushValue(object.valueForKey(propertyKeyForBindingKey(object, binding)));
}

bool notifyBoundObjectForKey(platform::KeyValueHost& host, const QString& binding)
{
    // A host's bindings live on its key-value object, while the host itself answers for values and
    // property names.
    platform::Binding* b = host.keyValueObject().bindingNamed(binding);
    if (!b)
        return false;
    return b->pushValue(host.valueForKey(propertyKeyForBindingKey(host, binding)));
}

}  // namespace ZVAppKit
