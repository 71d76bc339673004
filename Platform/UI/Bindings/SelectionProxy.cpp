/*
 * Answers key reads on behalf of a fixed list of objects by comparing their values, and passes
 * writes on to each of them. A read that gets through the comparison also registers the proxy as
 * observer of that key on the objects. Their notices then come back to observeValueForKeyPath,
 * which repeats them as the proxy's own, and the destructor takes the registrations down again.
 */
#include <Platform/UI/Bindings/SelectionProxy.h>

#include <Platform/UI/Bindings/BindingSelectionMarker.h>

#include <Platform/Core/KeyValueCoding.h>

namespace platform {

namespace {

// Only the address matters: it marks the registrations made here, both when notices arrive and
// when observers are removed.
const int kSelectionContext = 0;

}  // namespace

SelectionProxy::SelectionProxy(ValueList selectedObjects) : m_objects(std::move(selectedObjects)) {}

// Walks the same keys and objects that observeKey registered. This matches because m_objects is
// not altered after construction.
SelectionProxy::~SelectionProxy()
{
    for (const QString& key : std::as_const(m_observedKeys))
        for (const Value& object : std::as_const(m_objects))
            if (const auto& o = object.toObject())
                o->removeObserver(this, key, &kSelectionContext);
}

void SelectionProxy::observeKey(const QString& key) const
{
    if (m_observedKeys.contains(key))
        return;
    // Recorded before registering, so a read of the same key during addObserver returns early
    // instead of registering twice.
    m_observedKeys.insert(key);
    // Reading is const, but the object must be handed over as an observer that can be notified.
    auto* self = const_cast<SelectionProxy*>(this);
    for (const Value& object : m_objects)
        if (const auto& o = object.toObject())
            o->addObserver(self, key, KeyValueObservingOptionPrior, &kSelectionContext);
}

Value SelectionProxy::valueForUndefinedKey(QStringView key) const
{
    if (m_objects.isEmpty())
        return NSNoSelectionMarker();
    Value common;
    bool first = true;
    for (const Value& object : m_objects) {
        const auto& o = object.toObject();
        if (!o)
            return NSNotApplicableMarker();
        Value value;
        try {
            value = o->valueForKey(key);
        } catch (const UndefinedKeyError&) {
            return NSNotApplicableMarker();
        }
        // The first value is the yardstick. Values 3, 3, 5 keep 3 as common and stop at the third
        // object with the multiple-values marker.
        if (first) {
            common = std::move(value);
            first = false;
        } else if (!(value == common)) {
            // Differing values are observed too, because a later change may make them agree.
            observeKey(key.toString());
            return NSMultipleValuesMarker();
        }
    }
    observeKey(key.toString());
    return common;
}

void SelectionProxy::setValueForUndefinedKey(const Value& value, QStringView key)
{
    for (const Value& object : std::as_const(m_objects))
        if (const auto& o = object.toObject())
            o->setValueForKey(value, key);
}

void SelectionProxy::setNilValueForKey(QStringView key)
{
    setValueForUndefinedKey(Value(), key);
}

void SelectionProxy::observeValueForKeyPath(QStringView keyPath, Object* object, const KeyValueChange& change,
                                            const void* context)
{
    if (context != &kSelectionContext)
        return Object::observeValueForKeyPath(keyPath, object, change, context);
    // Each change arrives twice, before and after, since observeKey asks for prior notices.
    // Repeating them as will and did keeps the proxy's own pair balanced.
    if (change.isPrior)
        willChangeValueForKey(keyPath);
    else
        didChangeValueForKey(keyPath);
}

}  // namespace platform
