#pragma once

// Key-value coding: reading and writing properties by name. Each class lists its
// properties once (ClassBuilder::property); the members valueForKey, setValueForKey and
// their key-path forms live on Object. This header holds the conversions between C++
// property types and Value, the errors, and key-value coding of plain values.

#include <Platform/Core/Value.h>

#include <QStringView>

#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace platform {

// A key the receiver has no property for, read or written without an override of the
// undefined-key hooks: a programming error, as on the platform.
class UndefinedKeyError : public std::logic_error {
public:
    UndefinedKeyError(const QString& className, QStringView key);
};

// A value that cannot be stored in the property (a string for a point, nil for a
// number without a setNilValueForKey override, an object of the wrong class).
class KeyValueCodingError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Conversions between a property's C++ type and Value. fromValue gives nothing when the
// value cannot be stored. Nil and the null placeholder both stand for "no value": for a
// scalar type (numbers, enums, geometry) that goes to setNilValueForKey, for the other
// types it stores the empty value (a null string, an empty list, a null pointer).
template <class T, class Enable = void>
struct ValueTraits;

template <class T>
struct ValueTraits<T, std::enable_if_t<std::is_arithmetic_v<T>>> {
    static constexpr bool isScalar = true;
    static Value toValue(T v) { return Value(v); }
    static std::optional<T> fromValue(const Value& v)
    {
        if (!v.isNumber() && !v.isString())
            return std::nullopt;
        if constexpr (std::is_same_v<T, bool>)
            return v.toBool();
        else if constexpr (std::is_floating_point_v<T>)
            return static_cast<T>(v.toDouble());
        else if constexpr (std::is_unsigned_v<T>)
            return v.isNumber() && v.isFloatingPoint() ? numericCast<T>(v.toDouble()) : static_cast<T>(v.toUInt64());
        else
            return v.isNumber() && v.isFloatingPoint() ? numericCast<T>(v.toDouble()) : static_cast<T>(v.toInt64());
    }
};

template <class T>
struct ValueTraits<T, std::enable_if_t<std::is_enum_v<T>>> {
    using Base = std::underlying_type_t<T>;
    static constexpr bool isScalar = true;
    static Value toValue(T v) { return Value(static_cast<Base>(v)); }
    static std::optional<T> fromValue(const Value& v)
    {
        std::optional<Base> b = ValueTraits<Base>::fromValue(v);
        return b ? std::optional<T>(static_cast<T>(*b)) : std::nullopt;
    }
};

// Types stored as one kind of Value; `Scalar` says whether "no value" is a nil write.
template <class T, Value::Kind K, bool Scalar>
struct KindValueTraits {
    static constexpr bool isScalar = Scalar;
    static Value toValue(const T& v) { return Value(v); }
    static std::optional<T> fromValue(const Value& v)
    {
        if (v.isNilOrNull())
            return T();
        if (v.kind() != K)
            return std::nullopt;
        if constexpr (K == Value::Kind::String)
            return v.toString();
        else if constexpr (K == Value::Kind::Data)
            return v.toData();
        else if constexpr (K == Value::Kind::Date)
            return v.toDate();
        else if constexpr (K == Value::Kind::Point)
            return v.toPoint();
        else if constexpr (K == Value::Kind::Size)
            return v.toSize();
        else if constexpr (K == Value::Kind::Rect)
            return v.toRect();
        else if constexpr (K == Value::Kind::Range)
            return v.toRange();
        else if constexpr (K == Value::Kind::List)
            return v.toList();
        else
            return v.toMap();
    }
};

template <> struct ValueTraits<QString> : KindValueTraits<QString, Value::Kind::String, false> {};
template <> struct ValueTraits<QByteArray> : KindValueTraits<QByteArray, Value::Kind::Data, false> {};
template <> struct ValueTraits<QDateTime> : KindValueTraits<QDateTime, Value::Kind::Date, false> {};
template <> struct ValueTraits<ValueList> : KindValueTraits<ValueList, Value::Kind::List, false> {};
template <> struct ValueTraits<ValueMap> : KindValueTraits<ValueMap, Value::Kind::Map, false> {};
template <> struct ValueTraits<Point> : KindValueTraits<Point, Value::Kind::Point, true> {};
template <> struct ValueTraits<Size> : KindValueTraits<Size, Value::Kind::Size, true> {};
template <> struct ValueTraits<Rect> : KindValueTraits<Rect, Value::Kind::Rect, true> {};
template <> struct ValueTraits<Range> : KindValueTraits<Range, Value::Kind::Range, true> {};

template <>
struct ValueTraits<Value> {
    static constexpr bool isScalar = false;
    static Value toValue(const Value& v) { return v; }
    static std::optional<Value> fromValue(const Value& v) { return v; }
};

// Objects of class T (or derived).
template <class T>
struct ValueTraits<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Object, T>>> {
    static constexpr bool isScalar = false;
    static Value toValue(const std::shared_ptr<T>& v) { return Value(v); }
    static std::optional<std::shared_ptr<T>> fromValue(const Value& v)
    {
        if (v.isNilOrNull())
            return std::shared_ptr<T>();
        std::shared_ptr<T> o = v.objectAs<T>();
        return o ? std::optional<std::shared_ptr<T>>(std::move(o)) : std::nullopt;
    }
};

template <class T>
struct ValueTraits<std::weak_ptr<T>, std::enable_if_t<std::is_base_of_v<Object, T>>> {
    static constexpr bool isScalar = false;
    static Value toValue(const std::weak_ptr<T>& v) { return Value(v.lock()); }
    static std::optional<std::weak_ptr<T>> fromValue(const Value& v)
    {
        auto o = ValueTraits<std::shared_ptr<T>>::fromValue(v);
        return o ? std::optional<std::weak_ptr<T>>(*o) : std::nullopt;
    }
};

// Kit values of type T (or derived).
template <class T>
struct ValueTraits<std::shared_ptr<const T>, std::enable_if_t<std::is_base_of_v<CustomValue, T>>> {
    static constexpr bool isScalar = false;
    static Value toValue(const std::shared_ptr<const T>& v) { return Value(v); }
    static std::optional<std::shared_ptr<const T>> fromValue(const Value& v)
    {
        if (v.isNilOrNull())
            return std::shared_ptr<const T>();
        std::shared_ptr<const T> c = std::dynamic_pointer_cast<const T>(v.toCustom());
        return c ? std::optional<std::shared_ptr<const T>>(std::move(c)) : std::nullopt;
    }
};

// Key-value coding of any value, as the platform does it for plain keys: an object
// answers its own valueForKey; a map gives its entry (nil when absent); a list gives
// the list of each element's value for the key (the null placeholder where that is
// nil); every other value has no keys and gives nil.
Value valueForKey(const Value& target, QStringView key);
// The key path split at ".", each step as valueForKey.
Value valueForKeyPath(const Value& target, QStringView keyPath);

// Writes `value` at the key path inside `target`: objects are written through their
// setValueForKey; maps and lists are values, so they are changed in place in `target`
// (nil removes a map entry) and true is returned to say that the caller must store
// `target` back where it came from. Nil targets ignore the write; targets without keys
// (numbers, strings...) raise KeyValueCodingError.
bool setValueForKeyPathIn(Value& target, const Value& value, QStringView keyPath);

}  // namespace platform
