/*
 * Carries values between an observed key path and one key of the bound object. A change
 * notification leads to deliver, which reads the value afresh through valueForBoundObject and sets
 * it; pushValue goes the other way. The observer is registered as a raw pointer, so connect and
 * disconnect must pair up, and the destructor disconnects too.
 */
#include <Platform/UI/Bindings/Binding.h>

#include <Platform/UI/Bindings/BindingNames.h>
#include <Platform/UI/Bindings/BindingSelectionMarker.h>
#include <Platform/UI/Bindings/ValueTransformer.h>

#include <Platform/Core/KeyValueCoding.h>
#include <Platform/Core/SystemLog.h>

namespace platform {

namespace {

// Only the address matters: it tells this class's observations from others that reach the same
// method.
const int kBindingContext = 0;

}  // namespace

Binding::Binding(Object& boundObject, QString name, std::shared_ptr<Object> observedObject, QString keyPath,
                 ValueMap options)
    : m_bound(&boundObject),
      m_name(std::move(name)),
      m_observed(std::move(observedObject)),
      m_keyPath(std::move(keyPath)),
      m_options(std::move(options))
{
}

Binding::~Binding()
{
    disconnect();
}

std::shared_ptr<ValueTransformer> Binding::valueTransformer() const
{
    // A transformer object in the options wins over a name; a name that is not a string counts as
    // none.
    if (auto transformer = m_options.value(NSValueTransformerBindingOption).objectAs<ValueTransformer>())
        return transformer;
    const Value name = m_options.value(NSValueTransformerNameBindingOption);
    if (name.kind() != Value::Kind::String)
        return nullptr;
    return ValueTransformer::valueTransformerForName(name.toString());
}

void Binding::connect()
{
    if (m_connected || !m_observed)
        return;
    // Set before observing, because the initial delivery happens inside addObserver and a
    // disconnect made during it must not be ignored.
    m_connected = true;
    m_observed->addObserver(this, m_keyPath, KeyValueObservingOptionInitial, &kBindingContext);
}

void Binding::disconnect()
{
    if (!m_connected)
        return;
    m_connected = false;
    m_observed->removeObserver(this, m_keyPath, &kBindingContext);
}

Value Binding::valueForBoundObject() const
{
    if (!m_observed)
        return {};
    Value value = m_observed->valueForKeyPath(m_keyPath);
    // Markers return before the transformer runs, so it never sees one and their placeholders
    // arrive untransformed. Without its option a marker becomes nil, not the null placeholder.
    if (const auto* marker = value.customAs<BindingSelectionMarker>()) {
        switch (marker->kind()) {
        case BindingSelectionMarker::Kind::MultipleValues:
            return m_options.value(NSMultipleValuesPlaceholderBindingOption);
        case BindingSelectionMarker::Kind::NoSelection:
            return m_options.value(NSNoSelectionPlaceholderBindingOption);
        case BindingSelectionMarker::Kind::NotApplicable:
            return m_options.value(NSNotApplicablePlaceholderBindingOption);
        }
    }
    if (auto transformer = valueTransformer())
        value = transformer->transformedValue(value);
    // Tested after the transformer, so a value it turns into nil also gets the placeholder, which
    // is itself not transformed.
    if (value.isNil() || value.isNull()) {
        const Value placeholder = m_options.value(NSNullPlaceholderBindingOption);
        if (!placeholder.isNil())
            return placeholder;
    }
    return value;
}

bool Binding::pushValue(const Value& value)
{
    if (!m_observed)
        return false;
    Value newValue = value;
    // A one-way transformer is skipped and the value is written as given.
    if (auto transformer = valueTransformer(); transformer && transformer->allowsReverseTransformation())
        newValue = transformer->reverseTransformedValue(newValue);
    // Compared after the reversal, in the observed object's own terms. With 5 stored, pushing a
    // text that reverses to 5 writes nothing and answers false, which spares observers a
    // notification.
    const Value current = m_observed->valueForKeyPath(m_keyPath);
    if (!current.isNil() && current == newValue)
        return false;
    m_observed->setValueForKeyPath(newValue, m_keyPath);
    return true;
}

void Binding::observeValueForKeyPath(QStringView keyPath, Object* object, const KeyValueChange& change,
                                     const void* context)
{
    // Other contexts belong to observations made elsewhere and go to the base.
    if (context != &kBindingContext)
        return Object::observeValueForKeyPath(keyPath, object, change, context);
    deliver();
}

void Binding::deliver()
{
    if (!m_bound)
        return;
    try {
        m_bound->setValueForKey(valueForBoundObject(), m_name);
    } catch (const std::exception& error) {
        // A value of the wrong kind for the bound property: the binding is misconfigured.
        // The bound object keeps its value; the program goes on.
        systemLog(QStringLiteral("binding %1 to %2 cannot deliver its value: %3")
                      .arg(m_name, m_keyPath, QString::fromUtf8(error.what())));
    }
}

}  // namespace platform
