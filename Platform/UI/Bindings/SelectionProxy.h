#pragma once

// What an object controller's "selection" is: one object that stands for all the
// selected objects. Reading a key answers the selected objects' common value, or a
// marker: NSMultipleValuesMarker when they differ, NSNoSelectionMarker when nothing is
// selected, NSNotApplicableMarker when a selected object has no such key. Writing a
// key writes it into every selected object.
//
// Observers of a key of the proxy hear of every change of that key in any selected
// object: the proxy observes each key once it has been read through it (which
// observing a key path through the proxy does at once), and announces the change on
// itself around the object's own.

#include <Platform/Core/Object.h>
#include <Platform/Core/Value.h>

#include <QSet>
#include <QString>

namespace platform {

class SelectionProxy final : public Object {
public:
    explicit SelectionProxy(ValueList selectedObjects);
    ~SelectionProxy() override;

    const ValueList& selectedObjects() const { return m_objects; }

    Value valueForUndefinedKey(QStringView key) const override;
    void setValueForUndefinedKey(const Value& value, QStringView key) override;
    void setNilValueForKey(QStringView key) override;

    void observeValueForKeyPath(QStringView keyPath, Object* object, const KeyValueChange& change,
                                const void* context) override;

private:
    void observeKey(const QString& key) const;

    ValueList m_objects;
    mutable QSet<QString> m_observedKeys;
};

}  // namespace platform
