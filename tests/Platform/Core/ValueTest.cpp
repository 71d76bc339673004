/*
 * These tests pin down how a Value stores, compares, hashes and converts what it holds: numbers,
 * strings, geometry, containers and custom objects. Most are tables of cases run through one loop,
 * with SCOPED_TRACE naming the failing row. The thread through them is that equality works on
 * content across number types, and that equal values must hash alike so that they can serve as
 * keys. The last part checks ownership: accessors on a living Value return references or plain
 * pointers, those on a temporary return copies or shared pointers.
 */
#include <Platform/Core/Object.h>
#include <Platform/Core/Value.h>

#include <gtest/gtest.h>

#include <QHash>
#include <QSet>

#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

namespace {

using platform::NumberType;
using platform::Value;

// Every C type keeps its type code, and a number rebuilt from its code and text-free
// value (as a decoder does) has the same code and value, at the limits of each type.
TEST(Value, NumbersKeepTheirTypeCodes)
{
    struct Case {
        Value value;
        char code;
        NumberType type;
    };
    const Case cases[] = {
        {Value(true), 'c', NumberType::Bool},
        {Value(static_cast<signed char>(-128)), 'c', NumberType::Char},
        {Value(static_cast<short>(-32768)), 's', NumberType::Short},
        {Value(std::numeric_limits<int>::min()), 'i', NumberType::Int},
        {Value(std::numeric_limits<long>::min()), 'l', NumberType::Long},
        {Value(std::numeric_limits<long long>::min()), 'q', NumberType::LongLong},
        {Value(static_cast<unsigned char>(255)), 'C', NumberType::UnsignedChar},
        {Value(static_cast<unsigned short>(65535)), 'S', NumberType::UnsignedShort},
        {Value(std::numeric_limits<unsigned>::max()), 'I', NumberType::UnsignedInt},
        {Value(std::numeric_limits<unsigned long>::max()), 'L', NumberType::UnsignedLong},
        {Value(std::numeric_limits<unsigned long long>::max()), 'Q', NumberType::UnsignedLongLong},
        {Value(std::numeric_limits<float>::max()), 'f', NumberType::Float},
        {Value(std::numeric_limits<double>::denorm_min()), 'd', NumberType::Double},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_TRUE(c.value.isNumber());
        EXPECT_EQ(c.value.typeCode(), c.code);
        EXPECT_EQ(c.value.numberType(), c.type);
        EXPECT_EQ(platform::typeCodeOfNumberType(c.type), c.code);
        // Bool and Char share the code 'c', so the code alone cannot bring back a Bool; a decoder
        // has to know that from elsewhere. The other codes in the table each name one type.
        const NumberType decoded = c.type == NumberType::Bool ? NumberType::Bool : *platform::numberTypeForCode(c.code);
        // Each number takes the route that can carry it exactly: reals as double, negatives as
        // signed 64 bits, the rest as unsigned 64 bits. The unsigned long long maximum, 2^64 - 1,
        // would not fit the signed route, and -32768 would not fit the unsigned one.
        const Value rebuilt = c.value.isFloatingPoint() ? Value::numberWithType(decoded, c.value.toDouble())
            : c.value.toInt64() < 0                     ? Value::numberWithType(decoded, c.value.toInt64())
                                                        : Value::numberWithType(decoded, c.value.toUInt64());
        EXPECT_EQ(rebuilt.typeCode(), c.code);
        EXPECT_EQ(rebuilt.numberType(), c.type);
        EXPECT_EQ(rebuilt, c.value);
        EXPECT_EQ(rebuilt.toString(), c.value.toString());
    }
    EXPECT_FALSE(platform::numberTypeForCode('B').has_value());
    // Text is not a number even when it reads as one, and its type code is 0.
    EXPECT_EQ(Value(QStringLiteral("1")).typeCode(), 0);
}

// Numbers compare by value across types, exactly, and equal values hash alike.
TEST(Value, NumbersCompareByValue)
{
    // IEEE arithmetic holds NaN unequal to itself, but here two NaN values are equal, even a
    // double against a float. Otherwise a NaN key could not be found again in a hash.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        Value a, b;
        bool equal;
    };
    // The unequal rows catch comparisons made through a common C++ type. Converted to unsigned, -1
    // would become 2^64 - 1; converted to double, 9007199254740993 (2^53 + 1) would round to
    // 9007199254740992. 0.1f differs from 0.1 because widening keeps the float's rounding error.
    const Case cases[] = {
        {Value(true), Value(1), true},
        {Value(false), Value(0.0), true},
        {Value(3), Value(3.0f), true},
        {Value(static_cast<unsigned char>(200)), Value(200LL), true},
        {Value(-0.0), Value(0), true},
        {Value(nan), Value(static_cast<float>(nan)), true},
        {Value(-1), Value(std::numeric_limits<unsigned long long>::max()), false},
        // 2^64 - 1 is not the double 2^64 it rounds to.
        {Value(std::numeric_limits<unsigned long long>::max()), Value(18446744073709551616.0), false},
        {Value(9007199254740993LL), Value(9007199254740992.0), false},
        {Value(0.1f), Value(0.1), false},
        {Value(2.5), Value(2), false},
        {Value(1), Value(QStringLiteral("1")), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.description().toStdString() + " vs " + c.b.description().toStdString());
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.b == c.a, c.equal);
        // Only this direction is a rule: unequal values may share a hash.
        if (c.equal) {
            EXPECT_EQ(c.a.hash(), c.b.hash());
        }
    }
    // The four forms of one collapse into a single element, which leaves 1 and 2. This needs
    // equality and hash to agree across the types.
    QSet<Value> set{Value(1), Value(1.0), Value(true), Value(std::uint64_t(1)), Value(2)};
    EXPECT_EQ(set.size(), 2);
}

TEST(Value, NilAndNullStayDistinct)
{
    EXPECT_TRUE(Value().isNil());
    EXPECT_TRUE(Value::null().isNull());
    EXPECT_NE(Value(), Value::null());
    EXPECT_NE(Value(), Value(0));
    EXPECT_NE(Value::null(), Value(QString()));
    // A null C string or a null object pointer becomes nil, not the null value and not an empty
    // string.
    EXPECT_TRUE(Value(static_cast<const char*>(nullptr)).isNil());
    EXPECT_TRUE(Value(std::shared_ptr<platform::Object>()).isNil());
    // A list keeps both kinds of nothing in their places, so the same two elements in the other
    // order make a different list.
    const platform::ValueList list{Value::null(), Value()};
    EXPECT_TRUE(Value(list).toList()[0].isNull());
    EXPECT_TRUE(Value(list).toList()[1].isNil());
    EXPECT_NE(Value(list), Value(platform::ValueList{Value(), Value::null()}));
}

// Reading numbers from strings follows the platform's leading-number rules, saturating.
TEST(Value, StringsReadAsNumbers)
{
    struct Case {
        const char* text;
        std::int32_t i;
        std::int64_t q;
        double d;
        bool b;
    };
    // An integer reading stops at the first character that is no digit, while a double reading
    // goes on through fraction and exponent: "2.75e1x" gives 2 and 27.5. "99999999999" exceeds 32
    // bits and saturates there, but fits in 64. For a bool, blanks, a sign and zeros are passed
    // over, so the t in " -00t" makes it true although its number is zero.
    const Case cases[] = {
        {"  42abc", 42, 42, 42, true},
        {"-7", -7, -7, -7, true},
        {"+0012", 12, 12, 12, true},
        {"2.75e1x", 2, 2, 27.5, true},
        {"99999999999", 2147483647, 99999999999LL, 99999999999.0, true},
        {"-99999999999999999999", std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int64_t>::min(), -1e20, true},
        {"YES", 0, 0, 0, true},
        {" -00t", 0, 0, -0.0, true},
        {"no", 0, 0, 0, false},
        {"0", 0, 0, 0, false},
        {"", 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Value v(c.text);
        EXPECT_EQ(v.toInt(), c.i);
        EXPECT_EQ(v.toInt64(), c.q);
        EXPECT_DOUBLE_EQ(v.toDouble(), c.d);
        EXPECT_EQ(v.toBool(), c.b);
    }
}

TEST(Value, RealsSaturateWhenReadAsIntegers)
{
    // Converting an out-of-range real to an integer is undefined in C++, so the value has to be
    // clamped before any cast. NaN has no nearest limit and reads as 0.
    EXPECT_EQ(Value(1e300).toInt(), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(Value(-1e300).toInt64(), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(Value(std::nan("")).toInt64(), 0);
    // Reals are cut toward zero; rounding down would give -3.
    EXPECT_EQ(Value(-2.9).toInt(), -2);
    // The limit here comes from the number's own type: 1e9 would fit the int that is read, but a
    // Short holds at most 32767.
    EXPECT_EQ(Value::numberWithType(NumberType::Short, 1e9).toInt(), std::numeric_limits<short>::max());
}

TEST(Value, NumberText)
{
    // A float is written with the digits a float needs, so 0.1f gives "0.1" and not the longer
    // text of its value widened to double. A whole real has no fraction part, and a large one
    // switches to an exponent.
    const struct {
        Value value;
        const char* text;
    } cases[] = {
        {Value(true), "1"}, {Value(-12), "-12"}, {Value(std::numeric_limits<unsigned long long>::max()), "18446744073709551615"},
        {Value(0.1f), "0.1"}, {Value(1.0 / 3), "0.3333333333333333"}, {Value(2.0), "2"}, {Value(1e21), "1e+21"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value.toString(), QString::fromLatin1(c.text));
}

// Geometry values compare as the geometry does: rectangles after standardizing, all null
// rectangles alike; equal values hash alike so they can be keys.
TEST(Value, GeometryEqualityAndHash)
{
    using platform::Rect;
    // The negative size runs from (0, 0) back to (-2, -2). Standardized, that is origin (-2, -2)
    // and size 2 by 2, the same as b.
    const Value a(Rect(0, 0, -2, -2)), b(Rect(-2, -2, 2, 2));
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());
    // The null origin alone makes a rectangle null, so the 5 by 5 size must count neither in the
    // comparison nor in the hash.
    const Value n1(Rect::null()), n2(Rect(Rect::null().origin, platform::Size(5, 5)));
    EXPECT_EQ(n1, n2);
    EXPECT_EQ(n1.hash(), n2.hash());
    EXPECT_NE(Value(platform::Point(1, 2)), Value(platform::Size(1, 2)));
    // -0.0 equals 0.0 but has other bits, so a hash taken over the raw bytes would break the rule
    // that equal values hash alike.
    EXPECT_EQ(Value(platform::Point(-0.0, 1)).hash(), Value(platform::Point(0, 1)).hash());
    EXPECT_EQ(Value(platform::Range(3, 4)).toRange(), platform::Range(3, 4));
}

TEST(Value, ContainersCompareDeeplyAndShareCopies)
{
    platform::ValueMap map{{QStringLiteral("a"), Value(1)}, {QStringLiteral("b"), Value(platform::ValueList{Value(2.0), Value("x")})}};
    const Value v(map);
    const Value copy = v;
    // Identity means shared content, which a copy keeps. The separately built map below is equal
    // to v, yet not identical to it.
    EXPECT_TRUE(copy.isIdenticalTo(v));
    map[QStringLiteral("a")] = Value(1.0);
    const Value other(map);
    EXPECT_EQ(other, v);             // 1.0 equals 1
    EXPECT_FALSE(other.isIdenticalTo(v));
    EXPECT_EQ(other.hash(), v.hash());
    EXPECT_TRUE(v.toMap().value(QStringLiteral("b")).toList()[1].isString());
    // Mismatched accessors give empty values, never a crash.
    EXPECT_TRUE(v.toList().isEmpty());
    EXPECT_EQ(v.toObject(), nullptr);
    // A number still converts to text, whereas a point has no text form and gives a null QString.
    EXPECT_TRUE(Value(5).toString() == QStringLiteral("5") && Value(platform::Point()).toString().isNull());
}

// isEqual casts without a check, so it relies on being given an object of the same class. It also
// ignores the difference between Color and Tint, so Value has to compare the types itself. The
// hash uses the same field as isEqual, which keeps the two in step.
class Color : public platform::CustomValue {
public:
    explicit Color(int rgb) : m_rgb(rgb) {}
    QString typeName() const override { return QStringLiteral("Color"); }
    bool isEqual(const CustomValue& other) const override { return static_cast<const Color&>(other).m_rgb == m_rgb; }
    std::size_t hash() const override { return std::size_t(m_rgb); }
    int m_rgb;
};

// Inherits everything from Color, including the type name "Color". Only its C++ type sets it
// apart, so a comparison by typeName() would take it for a Color.
class Tint : public Color {
public:
    using Color::Color;
};

TEST(Value, CustomValuesCompareByTypeAndContent)
{
    const Value red(std::make_shared<Color>(0xff0000)), red2(std::make_shared<Color>(0xff0000));
    const Value tint(std::make_shared<Tint>(0xff0000));
    EXPECT_EQ(red, red2);
    EXPECT_EQ(red.hash(), red2.hash());
    EXPECT_NE(red, tint);
    EXPECT_FALSE(red.isIdenticalTo(red2));
    ASSERT_NE(red.customAs<Color>(), nullptr);
    EXPECT_EQ(red.customAs<Color>()->m_rgb, 0xff0000);
    // Asking for a class the object does not have gives a null pointer, not a wrong cast.
    EXPECT_EQ(red.customAs<Tint>(), nullptr);
}

// The accessors of a temporary Value hand out copies, never references or pointers into
// it: a range-for over `decode(...).toList()` used to walk a list destroyed before the
// loop's first statement (AddressSanitizer: use after scope; release builds passed by
// luck).
template <class T>
using RvalueAccess = decltype(std::declval<Value>().template customAs<T>());
// declval<Value>() stands for a temporary, so these checks pick the overloads for rvalues. Nothing
// is run: a return type changed back to a reference or plain pointer stops the build.
static_assert(std::is_same_v<decltype(std::declval<Value>().toList()), platform::ValueList>);
static_assert(std::is_same_v<decltype(std::declval<Value>().toMap()), platform::ValueMap>);
static_assert(std::is_same_v<decltype(std::declval<Value>().toData()), QByteArray>);
// Objects and custom values come out as shared pointers, so the caller holds a share of its own
// once the temporary is gone.
static_assert(std::is_same_v<decltype(std::declval<Value>().toObject()), std::shared_ptr<platform::Object>>);
static_assert(std::is_same_v<decltype(std::declval<Value>().toCustom()), std::shared_ptr<const platform::CustomValue>>);
static_assert(std::is_same_v<decltype(std::declval<Value>().custom()), std::shared_ptr<const platform::CustomValue>>);
static_assert(std::is_same_v<RvalueAccess<Color>, std::shared_ptr<const Color>>);
// A Value that lives on still hands out references.
static_assert(std::is_same_v<decltype(std::declval<const Value&>().toList()), const platform::ValueList&>);
// This plain pointer owns nothing and is good only while the Value keeps its content.
static_assert(std::is_same_v<decltype(std::declval<const Value&>().customAs<Color>()), const Color*>);

// Returns by value, so that an accessor called directly on the result works on a temporary.
Value freshList()
{
    return Value(platform::ValueList{Value(QStringLiteral("first")), Value(std::make_shared<Color>(7))});
}

Value freshMap()
{
    return Value(platform::ValueMap{{QStringLiteral("k"), Value(QStringLiteral("v"))}});
}

TEST(Value, TemporariesHandOutCopies)
{
    QStringList seen;
    // The loop prolongs the life of the list that toList() returns, but a C++ standard before
    // C++23 does not do so for the Value it was called on. The list must therefore be independent
    // of that Value.
    for (const Value& v : freshList().toList())
        seen << (v.isString() ? v.toString() : v.description());
    EXPECT_EQ(seen.size(), 2);
    EXPECT_EQ(seen.value(0), QStringLiteral("first"));
    for (const Value& v : freshMap().toMap())
        EXPECT_EQ(v.toString(), QStringLiteral("v"));
    // The custom value outlives the temporary it came from.
    const std::shared_ptr<const Color> color = freshList().toList().value(1).customAs<Color>();
    // The list, its element and the Value they came from are all gone by now. The shared pointer
    // is what keeps the Color alive for the read of m_rgb.
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->m_rgb, 7);
    const QByteArray data = Value(QByteArray("bytes")).toData();
    EXPECT_EQ(data, QByteArray("bytes"));
}

}  // namespace
