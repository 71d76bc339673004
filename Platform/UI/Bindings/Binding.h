#pragma once

// One binding of a bindable object: the binding's name on the object, the observed
// object and key path, and the options. While connected it observes the key path and
// hands every new value to the bound object through key-value coding, under the
// binding's name: the selection markers become their placeholders (nil without one),
// the value goes through the transformer, and a nil result becomes the null
// placeholder when there is one.
//
// Made and owned by Bindable; the observed object is held for as long as the binding
// lasts, the bound object is not.

#include <Platform/Core/Object.h>
#include <Platform/Core/Value.h>

#include <QString>

#include <memory>

namespace platform {

class ValueTransformer;

class Binding : public Object {
public:
    Binding(Object& boundObject, QString name, std::shared_ptr<Object> observedObject, QString keyPath,
            ValueMap options);
    ~Binding() override;

    const QString& name() const { return m_name; }
    const std::shared_ptr<Object>& observedObject() const { return m_observed; }
    const QString& keyPath() const { return m_keyPath; }
    const ValueMap& options() const { return m_options; }
    // The NSValueTransformerBindingOption object, else the one the name option names;
    // null without either (or for the null placeholder in the option).
    std::shared_ptr<ValueTransformer> valueTransformer() const;

    // Starts observing and delivers the present value at once.
    void connect();
    void disconnect();

    // The observed value as the bound object gets it.
    Value valueForBoundObject() const;
    // Writes a value of the bound object back to the observed key path: reversed
    // through the transformer when it allows it, and written only when it differs from
    // the observed value (no value there counts as different). True when it wrote.
    bool pushValue(const Value& value);

    void observeValueForKeyPath(QStringView keyPath, Object* object, const KeyValueChange& change,
                                const void* context) override;

private:
    void deliver();

    Object* m_bound;
    QString m_name;
    std::shared_ptr<Object> m_observed;
    QString m_keyPath;
    ValueMap m_options;
    bool m_connected = false;
};

}  // namespace platform
