#pragma once

// Additions to arrays: a list used as a stack (the top is the last element) and
// membership by identity. They work on any sequence of Values, shared pointers or
// strings (QList, std::vector).

#include <Platform/Core/Value.h>

#include <QStringList>

#include <cstddef>
#include <memory>

namespace ZVAdditions {

// The very same object: shared pointers by address, Values by Value::isIdenticalTo.
inline bool isSameObject(const platform::Value& a, const platform::Value& b)
{
    return a.isIdenticalTo(b);
}
template <class T>
bool isSameObject(const std::shared_ptr<T>& a, const std::shared_ptr<T>& b)
{
    return a == b;
}

template <class C>
void pushObject(C& stack, typename C::value_type object)
{
    stack.push_back(std::move(object));
}

// Removes and returns the top; an empty value (nil, a null pointer) when empty.
template <class C>
typename C::value_type popObject(C& stack)
{
    if (stack.empty())
        return {};
    typename C::value_type top = std::move(stack.back());
    stack.pop_back();
    return top;
}

template <class C>
typename C::value_type topObject(const C& stack)
{
    return stack.empty() ? typename C::value_type() : stack.back();
}

template <class C>
std::size_t depth(const C& stack)
{
    return std::size_t(stack.size());
}

template <class C>
void popAllObjects(C& stack)
{
    stack.clear();
}

template <class C>
bool containsObjectIdenticalTo(const C& array, const typename C::value_type& object)
{
    for (const auto& element : array) {
        if (isSameObject(element, object))
            return true;
    }
    return false;
}

// Appends unless the very same object is present (an equal but distinct one is added).
template <class C>
void addObjectIfAbsent(C& array, typename C::value_type object)
{
    if (!containsObjectIdenticalTo(array, object))
        array.push_back(std::move(object));
}

// Appends unless an equal string is present.
void addStringIfAbsent(QStringList& array, const QString& string);
void addStringIfAbsent(platform::ValueList& array, const QString& string);

// The distinct strings, in no particular order.
QStringList arrayContainingUniqueStrings(const QStringList& array);

}  // namespace ZVAdditions
