/*
 * Resolves property names and dotted paths to reads and writes, on objects through their class's
 * property table and on plain values by kind. A path is taken one key at a time, with the
 * remainder handed to whatever the first key yielded. Reads pass values down the path; writes go
 * down it and then report back up whether a changed map or list has to be stored again, because
 * those are values while objects are shared.
 */
#include <Platform/Core/KeyValueCoding.h>

#include <Platform/Core/Object.h>

namespace platform {

namespace {

// Splits "a.b.c" into "a" and "b.c"; a path without "." is all first key.
std::pair<QStringView, QStringView> splitKeyPath(QStringView keyPath)
{
    const qsizetype dot = keyPath.indexOf(u'.');
    // A null rest, not merely an empty one, tells the callers that this is the last key.
    if (dot < 0)
        return {keyPath, QStringView()};
    return {keyPath.left(dot), keyPath.mid(dot + 1)};
}

const char* kindName(Value::Kind kind)
{
    // Indexed by the enum's numeric value, so the order here must follow Value::Kind.
    static const char* const names[] = {"nil", "null", "number", "string", "data", "date", "point",
                                        "size", "rect", "range", "list", "map", "object", "custom value"};
    return names[static_cast<int>(kind)];
}

}  // namespace

UndefinedKeyError::UndefinedKeyError(const QString& className, QStringView key)
    : std::logic_error("class " + className.toStdString() + " has no property for the key " + key.toString().toStdString())
{
}

namespace detail {

void setNilValueForProperty(Object& o, const QString& key)
{
    o.setNilValueForKey(key);
}

void throwPropertyMismatch(const Object& o, const QString& key, const Value& v)
{
    throw KeyValueCodingError("a " + std::string(kindName(v.kind())) + " cannot be stored in the key " + key.toStdString() + " of class "
                              + o.className().toStdString());
}

}  // namespace detail

Value Object::valueForKey(QStringView key) const
{
    if (const Property* p = classInfo().property(key))
        return p->get(*this);
    return valueForUndefinedKey(key);
}

void Object::setValueForKey(const Value& value, QStringView key)
{
    const Property* p = classInfo().property(key);
    // A property without a setter is treated like an unknown key on writing, though it can still
    // be read.
    if (p && p->set)
        p->set(*this, value);
    else
        setValueForUndefinedKey(value, key);
}

Value Object::valueForKeyPath(QStringView keyPath) const
{
    const auto [first, rest] = splitKeyPath(keyPath);
    const Value v = valueForKey(first);
    return rest.isNull() ? v : platform::valueForKeyPath(v, rest);
}

void Object::setValueForKeyPath(const Value& value, QStringView keyPath)
{
    const auto [first, rest] = splitKeyPath(keyPath);
    if (rest.isNull()) {
        setValueForKey(value, first);
        return;
    }
    // With "a.b" and a map under a, target is the map with b changed and goes back through a's
    // setter; with an object under a, the object took the write and a is not set again.
    Value target = valueForKey(first);
    // A list or map below an object is a value: write the changed one back.
    if (setValueForKeyPathIn(target, value, rest))
        setValueForKey(target, first);
}

Value Object::valueForUndefinedKey(QStringView key) const
{
    throw UndefinedKeyError(className(), key);
}

void Object::setValueForUndefinedKey(const Value&, QStringView key)
{
    throw UndefinedKeyError(className(), key);
}

void Object::setNilValueForKey(QStringView key)
{
    throw KeyValueCodingError("nil cannot be stored in the scalar key " + key.toString().toStdString() + " of class "
                              + className().toStdString());
}

Value valueForKey(const Value& target, QStringView key)
{
    switch (target.kind()) {
    case Value::Kind::Object:
        return target.toObject()->valueForKey(key);
    case Value::Kind::Map:
        return target.toMap().value(key.toString());
    case Value::Kind::List: {
        ValueList result;
        const ValueList& list = target.toList();
        result.reserve(list.size());
        for (const Value& element : list) {
            Value v = valueForKey(element, key);
            // The placeholder keeps result position i matched to element i.
            result.append(v.isNil() ? Value::null() : std::move(v));
        }
        return result;
    }
    default:
        return Value();
    }
}

Value valueForKeyPath(const Value& target, QStringView keyPath)
{
    const auto [first, rest] = splitKeyPath(keyPath);
    // A nil met partway has no keys, so the rest of the path reads as nil instead of throwing.
    const Value v = valueForKey(target, first);
    return rest.isNull() ? v : valueForKeyPath(v, rest);
}

bool setValueForKeyPathIn(Value& target, const Value& value, QStringView keyPath)
{
    switch (target.kind()) {
    case Value::Kind::Nil:
        return false;
    case Value::Kind::Object:
        target.toObject()->setValueForKeyPath(value, keyPath);
        return false;
    case Value::Kind::Map: {
        const auto [first, rest] = splitKeyPath(keyPath);
        ValueMap map = target.toMap();
        const QString key = first.toString();
        if (rest.isNull()) {
            if (value.isNil())
                map.remove(key);
            else
                map.insert(key, value);
        } else {
            // An absent entry is nil, which ignores the write, so no intermediate map is created:
            // writing "a.b" into an empty map leaves it empty.
            Value inner = map.value(key);
            if (!setValueForKeyPathIn(inner, value, rest))
                return false;
            map.insert(key, inner);
        }
        target = Value(std::move(map));
        return true;
    }
    case Value::Kind::List: {
        ValueList list = target.toList();
        // The |= does not short-circuit, so later elements are written even after one has changed.
        // An element without keys throws partway: objects before it keep the write, while target
        // is not yet replaced.
        bool changed = false;
        for (Value& element : list)
            changed |= setValueForKeyPathIn(element, value, keyPath);
        if (changed)
            target = Value(std::move(list));
        return changed;
    }
    default:
        throw KeyValueCodingError("a " + std::string(kindName(target.kind())) + " has no key " + keyPath.toString().toStdString());
    }
}

}  // namespace platform
