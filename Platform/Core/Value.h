#pragma once

// The one value type of the runtime. A Value is nil, the null placeholder (which stands
// for "nothing" inside lists and maps and stays distinct from nil), a number that keeps
// its C type, a string, data, a date, a geometry value, a list, a map with string keys,
// a reference to an Object, or a value of a type that a kit defines (CustomValue).
// Copies are cheap: strings, data, lists and maps are implicitly shared, objects and
// custom values are reference counted, everything else is stored inline.

#include <Platform/Core/Geometry.h>

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

namespace platform {

class Object;
class Value;

using ValueList = QList<Value>;
using ValueMap = QMap<QString, Value>;

// The C types a number remembers. Each has the one-letter type code the coders store.
enum class NumberType : std::uint8_t {
    Bool,              // 'c'
    Char,              // 'c'
    Short,             // 's'
    Int,               // 'i'
    Long,              // 'l'
    LongLong,          // 'q'
    UnsignedChar,      // 'C'
    UnsignedShort,     // 'S'
    UnsignedInt,       // 'I'
    UnsignedLong,      // 'L'
    UnsignedLongLong,  // 'Q'
    Float,             // 'f'
    Double,            // 'd'
};

char typeCodeOfNumberType(NumberType type);
// The number type of a code; 'c' gives Char (booleans share the code with char).
std::optional<NumberType> numberTypeForCode(char code);

// A value type defined by a kit (paths, colours, fonts, gradients...). Instances are
// immutable once wrapped in a Value and shared between copies.
class CustomValue {
public:
    virtual ~CustomValue() = default;
    // The class name under which coders and descriptions know the type.
    virtual QString typeName() const = 0;
    // Called only with an object of the same dynamic type.
    virtual bool isEqual(const CustomValue& other) const = 0;
    virtual std::size_t hash() const = 0;
    virtual QString description() const { return typeName(); }
};

class Value {
public:
    // In the order of the stored alternatives.
    enum class Kind : std::uint8_t { Nil, Null, Number, String, Data, Date, Point, Size, Rect, Range, List, Map, Object, Custom };

    Value() noexcept = default;
    Value(std::nullptr_t) noexcept {}
    static Value null();

    Value(bool v) : m_data(Number::make(NumberType::Bool, v)) {}
    Value(char v) : m_data(Number::make(NumberType::Char, v)) {}
    Value(signed char v) : m_data(Number::make(NumberType::Char, v)) {}
    Value(short v) : m_data(Number::make(NumberType::Short, v)) {}
    Value(int v) : m_data(Number::make(NumberType::Int, v)) {}
    Value(long v) : m_data(Number::make(NumberType::Long, v)) {}
    Value(long long v) : m_data(Number::make(NumberType::LongLong, v)) {}
    Value(unsigned char v) : m_data(Number::make(NumberType::UnsignedChar, v)) {}
    Value(unsigned short v) : m_data(Number::make(NumberType::UnsignedShort, v)) {}
    Value(unsigned int v) : m_data(Number::make(NumberType::UnsignedInt, v)) {}
    Value(unsigned long v) : m_data(Number::make(NumberType::UnsignedLong, v)) {}
    Value(unsigned long long v) : m_data(Number::make(NumberType::UnsignedLongLong, v)) {}
    Value(float v) : m_data(Number::make(NumberType::Float, v)) {}
    Value(double v) : m_data(Number::make(NumberType::Double, v)) {}

    // A number of the given type from any arithmetic value (see numericCast).
    template <class T>
        requires std::is_arithmetic_v<T>
    static Value numberWithType(NumberType type, T value);

    Value(const QString& s) : m_data(s) {}
    Value(QString&& s) noexcept : m_data(std::move(s)) {}
    Value(const char* utf8);    // nullptr gives nil
    Value(const QByteArray& data) : m_data(data) {}
    Value(const QDateTime& date) : m_data(date) {}
    Value(Point p) : m_data(p) {}
    Value(Size s) : m_data(s) {}
    Value(Rect r) : m_data(r) {}
    Value(Range r) : m_data(r) {}
    Value(const ValueList& list) : m_data(list) {}
    Value(ValueList&& list) noexcept : m_data(std::move(list)) {}
    Value(const ValueMap& map) : m_data(map) {}
    Value(ValueMap&& map) noexcept : m_data(std::move(map)) {}
    Value(std::shared_ptr<Object> object);   // a null pointer gives nil
    // Object is only declared here: the exact types go to the constructors above and
    // below and are never asked whether they derive from the other root (the standard
    // requires a complete type for that question).
    template <class T>
        requires(!std::is_same_v<std::remove_cv_t<T>, Object> && !std::is_same_v<std::remove_cv_t<T>, CustomValue>)
                && std::is_base_of_v<Object, T>
    Value(std::shared_ptr<T> object) : Value(std::shared_ptr<Object>(std::move(object))) {}
    Value(std::shared_ptr<const CustomValue> custom);   // a null pointer gives nil
    template <class T>
        requires(!std::is_same_v<std::remove_cv_t<T>, Object> && !std::is_same_v<std::remove_cv_t<T>, CustomValue>)
                && std::is_base_of_v<CustomValue, T>
    Value(std::shared_ptr<T> custom) : Value(std::shared_ptr<const CustomValue>(std::move(custom))) {}

    // A raw pointer would silently become a bool.
    template <class T>
    Value(T*) = delete;

    Kind kind() const noexcept { return static_cast<Kind>(m_data.index()); }
    bool isNil() const noexcept { return kind() == Kind::Nil; }
    bool isNull() const noexcept { return kind() == Kind::Null; }
    // Nil or the null placeholder.
    bool isNilOrNull() const noexcept { return kind() <= Kind::Null; }
    bool isNumber() const noexcept { return kind() == Kind::Number; }
    bool isString() const noexcept { return kind() == Kind::String; }
    bool isList() const noexcept { return kind() == Kind::List; }
    bool isMap() const noexcept { return kind() == Kind::Map; }
    bool isObject() const noexcept { return kind() == Kind::Object; }

    // Numbers. Other kinds give Double and the code 0.
    NumberType numberType() const;
    char typeCode() const;
    bool isBoolean() const { return isNumber() && numberType() == NumberType::Bool; }
    bool isFloatingPoint() const;

    // Numeric conversions as the platform's numbers make them (C conversions, with
    // out-of-range reals saturated). Strings are read as the platform's strings read a
    // leading number; every other kind gives 0 or false.
    bool toBool() const;
    std::int32_t toInt() const;
    std::int64_t toInt64() const;
    std::uint64_t toUInt64() const;
    float toFloat() const;
    double toDouble() const;

    // A string, a number's decimal text (booleans "1" and "0", floats with 7 and doubles
    // with 16 significant digits); a null QString for every other kind.
    QString toString() const;

    // The stored value when the kind matches, else an empty or zero one. On a Value that
    // lives on, the references and pointers stay valid while it lives and is not
    // assigned. On a temporary they would dangle before the next statement (a range-for
    // over `coder.decodeObjectForKey(key).toList()` walks a destroyed list), so there
    // the accessors hand out copies, which are cheap (shared), and the custom value as a
    // shared pointer that keeps it alive.
    const QByteArray& toData() const&;
    QByteArray toData() const&& { return toData(); }
    QDateTime toDate() const;
    Point toPoint() const;
    Size toSize() const;
    Rect toRect() const;
    Range toRange() const;
    const ValueList& toList() const&;
    ValueList toList() const&& { return toList(); }
    const ValueMap& toMap() const&;
    ValueMap toMap() const&& { return toMap(); }
    const std::shared_ptr<Object>& toObject() const&;
    std::shared_ptr<Object> toObject() const&& { return toObject(); }
    template <class T>
    std::shared_ptr<T> objectAs() const { return std::dynamic_pointer_cast<T>(toObject()); }
    const CustomValue* custom() const&;
    std::shared_ptr<const CustomValue> custom() const&& { return toCustom(); }
    const std::shared_ptr<const CustomValue>& toCustom() const&;
    std::shared_ptr<const CustomValue> toCustom() const&& { return toCustom(); }
    template <class T>
    const T* customAs() const& { return dynamic_cast<const T*>(custom()); }
    template <class T>
    std::shared_ptr<const T> customAs() const&& { return std::dynamic_pointer_cast<const T>(toCustom()); }

    // Equality: numbers by numeric value whatever their types (a NaN equals a NaN, so
    // values can be keys), rectangles as the geometry compares them, objects by
    // Object::isEqual, custom values by type and CustomValue::isEqual. Nil and null
    // differ from each other and from everything else.
    friend bool operator==(const Value& a, const Value& b);
    std::size_t hash() const;

    // The very same object: objects and custom values by address, shared text, data,
    // lists and maps by shared storage, numbers and geometry by value (they have no
    // identity of their own).
    bool isIdenticalTo(const Value& other) const;

    // A text for logs and debugging, in the platform's description style.
    QString description() const;

    // Conversions to and from QVariant for Qt interfaces (settings, models): numbers,
    // strings, data, dates, lists and maps become their Qt types, geometry QPointF,
    // QSizeF and QRectF, the null placeholder a std::nullptr_t variant; ranges, objects
    // and kit values travel as a variant holding the Value itself.
    QVariant toVariant() const;
    static Value fromVariant(const QVariant& variant);

private:
    struct NullTag {
        friend bool operator==(NullTag, NullTag) { return true; }
    };
    struct Number {
        union {
            std::int64_t i;
            std::uint64_t u;
            double d;
        };
        NumberType type;
        template <class T>
        static Number make(NumberType t, T v);
        bool isSigned() const;
        bool isUnsigned() const;
        bool isReal() const { return type == NumberType::Float || type == NumberType::Double; }
        long double wide() const;
    };

    using Storage = std::variant<std::monostate, NullTag, Number, QString, QByteArray, QDateTime, Point, Size, Rect, Range,
                                 ValueList, ValueMap, std::shared_ptr<Object>, std::shared_ptr<const CustomValue>>;
    Storage m_data;
};

std::size_t qHash(const Value& value, std::size_t seed = 0);

// A C conversion between arithmetic types, except that a real outside the range of an
// integer type gives that type's limit (and NaN gives 0) instead of undefined behaviour.
template <class To, class From>
To numericCast(From v)
{
    if constexpr (std::is_floating_point_v<From> && std::is_integral_v<To> && !std::is_same_v<To, bool>) {
        if (std::isnan(v))
            return 0;
        if (v <= From(std::numeric_limits<To>::min()))
            return std::numeric_limits<To>::min();
        if (v >= From(std::numeric_limits<To>::max()))
            return std::numeric_limits<To>::max();
    }
    return static_cast<To>(v);
}

template <class T>
Value::Number Value::Number::make(NumberType t, T v)
{
    Number n;
    n.type = t;
    if constexpr (std::is_floating_point_v<T>)
        n.d = double(v);
    else if constexpr (std::is_signed_v<T>)
        n.i = std::int64_t(v);
    else
        n.u = std::uint64_t(v);
    return n;
}

template <class T>
    requires std::is_arithmetic_v<T>
Value Value::numberWithType(NumberType type, T value)
{
    switch (type) {
    case NumberType::Bool: return Value(value != 0);
    case NumberType::Char: return Value(numericCast<signed char>(value));
    case NumberType::Short: return Value(numericCast<short>(value));
    case NumberType::Int: return Value(numericCast<int>(value));
    case NumberType::Long: return Value(numericCast<long>(value));
    case NumberType::LongLong: return Value(numericCast<long long>(value));
    case NumberType::UnsignedChar: return Value(numericCast<unsigned char>(value));
    case NumberType::UnsignedShort: return Value(numericCast<unsigned short>(value));
    case NumberType::UnsignedInt: return Value(numericCast<unsigned int>(value));
    case NumberType::UnsignedLong: return Value(numericCast<unsigned long>(value));
    case NumberType::UnsignedLongLong: return Value(numericCast<unsigned long long>(value));
    case NumberType::Float: return Value(numericCast<float>(value));
    case NumberType::Double: return Value(numericCast<double>(value));
    }
    return Value();
}

}  // namespace platform

Q_DECLARE_METATYPE(platform::Value)

template <>
struct std::hash<platform::Value> {
    std::size_t operator()(const platform::Value& v) const { return v.hash(); }
};
