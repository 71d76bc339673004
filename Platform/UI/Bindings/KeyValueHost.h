#pragma once

// Key-value coding, observation and bindings for a class that cannot be a runtime
// object itself: a widget, owned by its parent widget rather than by a shared_ptr. The
// host answers and takes its values by key; its runtime object (keyValueObject) is
// what others observe, bind and read, and it forwards every key to the host. The
// host's setters announce their changes through changeValueForKey, so observers of
// the runtime object hear of them.
//
// When the host goes, its bindings go with it and its runtime object answers nil for
// every key. Main thread only.

#include <Platform/Core/Value.h>
#include <Platform/UI/Bindings/Bindable.h>

#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

namespace platform {

class KeyValueHostObject;

class KeyValueHost {
public:
    KeyValueHost();
    virtual ~KeyValueHost();
    KeyValueHost(const KeyValueHost&) = delete;
    KeyValueHost& operator=(const KeyValueHost&) = delete;

    // Key-value coding of the host; unknown keys raise UndefinedKeyError as on any
    // runtime object.
    virtual Value valueForKey(QStringView key) const = 0;
    virtual void setValueForKey(const Value& value, QStringView key) = 0;
    // The bindings the host's class offers (see Bindable).
    virtual QStringList exposedBindings() const { return {}; }

    Bindable& keyValueObject() const;
    const std::shared_ptr<Bindable>& keyValueObjectPointer() const;

    // The bindings of the runtime object.
    void bind(const QString& binding, const std::shared_ptr<Object>& observable, const QString& keyPath,
              const ValueMap& options = {});
    void unbind(const QString& binding);
    ValueMap infoForBinding(const QString& binding) const;

protected:
    // The observable store of a setter: observers of the runtime object hear of it.
    template <class F>
    void changeValueForKey(QStringView key, F&& store)
    {
        keyValueObject().changeValueForKey(key, std::forward<F>(store));
    }

private:
    std::shared_ptr<Bindable> m_object;
};

}  // namespace platform
