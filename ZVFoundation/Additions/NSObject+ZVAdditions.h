#pragma once

// Additions to objects: the value-equality hook and observation of all the observable
// properties of a class.

#include <Platform/Core/Object.h>

#include <QStringList>

#include <vector>

namespace ZVAdditions {

// Value equality, used wherever a new value is compared with the current one: numbers
// by numeric value, values by content, objects by Object::isEqual.
inline bool isEqualToValueOfObject(const platform::Value& a, const platform::Value& b)
{
    return a == b;
}

// Does nothing (a marker for operations subclasses are meant to override).
inline void subclassResponsibility(const char*) {}

// The properties the class itself declares (not its superclasses) that can be written
// and that the class's observation filter (ClassBuilder::shouldObserve) lets through.
QStringList observableProperties(const platform::ClassInfo& cls);

// The class followed by each superclass up to the root.
std::vector<const platform::ClassInfo*> classHierarchy(const platform::ClassInfo& cls);

// The union, in hierarchy order, of observableProperties of every class of the
// hierarchy; computed once per class.
QStringList allObservableProperties(const platform::ClassInfo& cls);

// Observes, or stops observing, every observable property of the object.
void addPropertyObserver(platform::Object& object, platform::Object* observer, platform::KeyValueObservingOptions options,
                         const void* context);
void removePropertyObserver(platform::Object& object, const platform::Object* observer);

}  // namespace ZVAdditions
