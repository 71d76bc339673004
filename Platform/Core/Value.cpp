/*
 * Reads, compares, hashes, prints and converts a variant whose alternative index serves as the
 * kind tag. The accessors test for the alternative they want and fall back to zero or a shared
 * empty object, so a mismatched kind is an ordinary case and not an error. Equality and hashing
 * form a pair: whatever operator== treats as equal must hash alike, so a change to one needs a
 * matching change to the other. Lists and maps are handled by recursion into their elements in
 * equality, hashing, description and the QVariant conversions. Text helpers at the top supply the
 * lenient number reading behind the numeric accessors.
 */
#include <Platform/Core/Value.h>

#include <Platform/Core/NumberText.h>
#include <Platform/Core/Object.h>

#include <QHashFunctions>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <bit>
#include <typeinfo>

namespace platform {

namespace {

// Indexed by the numeric value of NumberType, so the order must match the enum exactly. The first
// two entries are both 'c', for Bool and Char.
const char kTypeCodes[] = {'c', 'c', 's', 'i', 'l', 'q', 'C', 'S', 'I', 'L', 'Q', 'f', 'd'};

// Only these six ASCII characters count; a non-breaking space, for example, ends the scan and the
// number reads as 0.
bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

// The platform's strings read a leading integer: white space, an optional sign, digits;
// the result saturates at the type's limits.
template <class T>
T leadingInteger(const QString& s)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n && isSpace(s[i]))
        ++i;
    bool negative = false;
    // At most one sign is taken: in "+-5" the scan then meets '-', finds no digit and the result
    // is 0.
    if (i < n && (s[i] == u'+' || s[i] == u'-'))
        negative = s[i++] == u'-';
    // Accumulate as a negative number, which has the larger range.
    T value = 0;
    bool saturated = false;
    for (; i < n && s[i] >= u'0' && s[i] <= u'9'; ++i) {
        const int digit = s[i].unicode() - u'0';
        // Tests before multiplying, since signed overflow is undefined. The division truncates
        // towards zero, which makes the limit exact. For 32 bits and value -214748364, digit 8
        // gives the limit -214748364 and passes, ending at -2147483648; digit 9 gives -214748363,
        // and the value lies below it, so the result saturates.
        if (value < (std::numeric_limits<T>::min() + digit) / 10) {
            saturated = true;
            break;
        }
        value = value * 10 - digit;
    }
    if (saturated)
        return negative ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
    // The minimum has no positive counterpart, so "2147483648" read as 32 bits accumulates to
    // exactly the minimum without saturating, and must become the maximum here instead of being
    // negated. Text without digits leaves 0.
    if (!negative)
        return value == std::numeric_limits<T>::min() ? std::numeric_limits<T>::max() : -value;
    return value;
}

// Narrowing to Latin-1 loses nothing a number needs, as ASCII digits, signs, points and exponents
// all survive it.
double leadingDouble(const QString& s)
{
    return numbertext::scanDouble(s.toLatin1(), nullptr);
}

// The platform's boolean reading of a string: after white space, an optional sign and
// zeroes, "Y", "y", "T", "t" or a digit 1 to 9 means true.
bool leadingBool(const QString& s)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n && isSpace(s[i]))
        ++i;
    if (i < n && (s[i] == u'+' || s[i] == u'-'))
        ++i;
    while (i < n && s[i] == u'0')
        ++i;
    // Reached by empty text and by text made up only of spaces, a sign and zeroes, such as "-000".
    // By contrast "007" stops at the 7 and is true, while "0.5" stops at the point and is false.
    if (i == n)
        return false;
    const QChar c = s[i];
    return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
}

// Gives one brace group, such as "{x, y}"; a rectangle's description nests two of them.
QString geometryText(std::initializer_list<double> values)
{
    QString text = QStringLiteral("{");
    bool first = true;
    for (double v : values) {
        if (!first)
            text += QStringLiteral(", ");
        text += numbertext::generalString(v);
        first = false;
    }
    return text + u'}';
}

// Indents every line but the first, which the caller places itself. Each enclosing container
// applies this again to its element's finished text, so the depth adds up without a level being
// passed down.
QString indented(const QString& text)
{
    QString out = text;
    out.replace(u'\n', QStringLiteral("\n    "));
    return out;
}

// The seed is shifted into the mix, so the order of calls matters: a list's hash depends on the
// sequence of its elements. Unsigned arithmetic wraps, which is intended.
std::size_t hashCombine(std::size_t seed, std::size_t v)
{
    return seed ^ (v + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// The accessors that return references point to these when the kind does not match. They need
// static storage, because a reference to a local default would dangle as soon as the accessor
// returned.
const QByteArray kEmptyData;
const ValueList kEmptyList;
const ValueMap kEmptyMap;
const std::shared_ptr<Object> kNoObject;
const std::shared_ptr<const CustomValue> kNoCustom;

}  // namespace

char typeCodeOfNumberType(NumberType type)
{
    return kTypeCodes[static_cast<int>(type)];
}

std::optional<NumberType> numberTypeForCode(char code)
{
    // The loop starts at Char and so skips Bool, which makes 'c' resolve to index 1. A code not in
    // the table, including the 0 that typeCode() gives for non-numbers, yields no type.
    for (int t = int(NumberType::Char); t <= int(NumberType::Double); ++t) {
        if (kTypeCodes[t] == code)
            return static_cast<NumberType>(t);
    }
    return std::nullopt;
}

// Depends on the enum keeping Char to LongLong contiguous. The answer tells which union member to
// read: i for these types, u for the other integers. Bool belongs with u, because make() stores a
// bool as unsigned.
bool Value::Number::isSigned() const
{
    return type >= NumberType::Char && type <= NumberType::LongLong;
}

bool Value::Number::isUnsigned() const
{
    return type == NumberType::Bool || (type >= NumberType::UnsignedChar && type <= NumberType::UnsignedLongLong);
}

// long double holds every 64-bit integer and every double exactly, so one comparison
// covers all pairs of number types.
long double Value::Number::wide() const
{
    if (isReal())
        return d;
    if (isSigned())
        return static_cast<long double>(i);
    return static_cast<long double>(u);
}

Value Value::null()
{
    // A default Value is nil, so the tag has to be assigned to get the distinct null placeholder.
    Value v;
    v.m_data = NullTag{};
    return v;
}

Value::Value(const char* utf8)
{
    // Skipping the assignment leaves the default nil. An empty but non-null text still becomes a
    // String.
    if (utf8)
        m_data = QString::fromUtf8(utf8);
}

Value::Value(std::shared_ptr<Object> object)
{
    // Storing a null pointer would give kind Object with nothing behind it, and operator==, hash()
    // and description() dereference the pointer without a test.
    if (object)
        m_data = std::move(object);
}

Value::Value(std::shared_ptr<const CustomValue> custom)
{
    // The same rule as for objects: a null pointer stays nil, so code that switches on
    // Kind::Custom can dereference directly.
    if (custom)
        m_data = std::move(custom);
}

NumberType Value::numberType() const
{
    const Number* n = std::get_if<Number>(&m_data);
    return n ? n->type : NumberType::Double;
}

char Value::typeCode() const
{
    const Number* n = std::get_if<Number>(&m_data);
    return n ? typeCodeOfNumberType(n->type) : 0;
}

bool Value::isFloatingPoint() const
{
    const Number* n = std::get_if<Number>(&m_data);
    return n && n->isReal();
}

bool Value::toBool() const
{
    // Reading u is enough for signed numbers too, as any non-zero integer has some bit set. A NaN
    // differs from 0 and so counts as true; -0.0 is false.
    if (const Number* n = std::get_if<Number>(&m_data))
        return n->isReal() ? n->d != 0 : n->u != 0;
    if (const QString* s = std::get_if<QString>(&m_data))
        return leadingBool(*s);
    return false;
}

std::int32_t Value::toInt() const
{
    // Integers keep their low 32 bits, while reals saturate: the long long 4294967297 gives 1, but
    // the double 3e9 gives 2147483647. Unsigned values can be read through i because only those
    // low bits matter.
    if (const Number* n = std::get_if<Number>(&m_data))
        return n->isReal() ? numericCast<std::int32_t>(n->d) : static_cast<std::int32_t>(n->i);
    if (const QString* s = std::get_if<QString>(&m_data))
        return leadingInteger<std::int32_t>(*s);
    return 0;
}

std::int64_t Value::toInt64() const
{
    // An unsigned number above the signed range keeps its bits and turns negative:
    // 18446744073709551615 gives -1.
    if (const Number* n = std::get_if<Number>(&m_data))
        return n->isReal() ? numericCast<std::int64_t>(n->d) : n->i;
    if (const QString* s = std::get_if<QString>(&m_data))
        return leadingInteger<std::int64_t>(*s);
    return 0;
}

std::uint64_t Value::toUInt64() const
{
    // Negative integers wrap but negative reals clamp: the int -1 gives 18446744073709551615, the
    // double -1.5 gives 0.
    if (const Number* n = std::get_if<Number>(&m_data))
        return n->isReal() ? numericCast<std::uint64_t>(n->d) : n->u;
    // Strings pass through the signed reading, so "-1" wraps to the largest unsigned value, and
    // digits beyond 9223372036854775807 stop at that number.
    if (const QString* s = std::get_if<QString>(&m_data))
        return static_cast<std::uint64_t>(leadingInteger<std::int64_t>(*s));
    return 0;
}

float Value::toFloat() const
{
    return static_cast<float>(toDouble());
}

double Value::toDouble() const
{
    if (const Number* n = std::get_if<Number>(&m_data)) {
        if (n->isReal())
            return n->d;
        // Unsigned values must be read through u, or those from 2^63 upwards would come out
        // negative. Integers beyond 2^53 may be rounded to the nearest double.
        return n->isSigned() ? static_cast<double>(n->i) : static_cast<double>(n->u);
    }
    if (const QString* s = std::get_if<QString>(&m_data))
        return leadingDouble(*s);
    return 0;
}

QString Value::toString() const
{
    if (const QString* s = std::get_if<QString>(&m_data))
        return *s;
    const Number* n = std::get_if<Number>(&m_data);
    if (!n)
        return QString();
    switch (n->type) {
    case NumberType::Bool: return n->u ? QStringLiteral("1") : QStringLiteral("0");
    // The float was widened to double when stored, and more digits would expose that: 0.1f is held
    // as about 0.10000000149, which seven digits bring back to 0.1.
    case NumberType::Float: return numbertext::generalString(n->d, 7);
    case NumberType::Double: return numbertext::generalString(n->d, 16);
    default: break;
    }
    // Bool, Float and Double have already returned, so only integers arrive here, and isSigned()
    // alone picks the union member.
    return n->isSigned() ? numbertext::intString(n->i) : QString::fromLatin1(numbertext::formatUInt(n->u));
}

const QByteArray& Value::toData() const&
{
    const QByteArray* d = std::get_if<QByteArray>(&m_data);
    return d ? *d : kEmptyData;
}

QDateTime Value::toDate() const
{
    const QDateTime* d = std::get_if<QDateTime>(&m_data);
    return d ? *d : QDateTime();
}

Point Value::toPoint() const
{
    const Point* p = std::get_if<Point>(&m_data);
    return p ? *p : Point();
}

Size Value::toSize() const
{
    const Size* s = std::get_if<Size>(&m_data);
    return s ? *s : Size();
}

Rect Value::toRect() const
{
    const Rect* r = std::get_if<Rect>(&m_data);
    return r ? *r : Rect();
}

Range Value::toRange() const
{
    const Range* r = std::get_if<Range>(&m_data);
    return r ? *r : Range();
}

const ValueList& Value::toList() const&
{
    const ValueList* l = std::get_if<ValueList>(&m_data);
    return l ? *l : kEmptyList;
}

const ValueMap& Value::toMap() const&
{
    const ValueMap* m = std::get_if<ValueMap>(&m_data);
    return m ? *m : kEmptyMap;
}

const std::shared_ptr<Object>& Value::toObject() const&
{
    const auto* o = std::get_if<std::shared_ptr<Object>>(&m_data);
    return o ? *o : kNoObject;
}

const std::shared_ptr<const CustomValue>& Value::toCustom() const&
{
    const auto* c = std::get_if<std::shared_ptr<const CustomValue>>(&m_data);
    return c ? *c : kNoCustom;
}

const CustomValue* Value::custom() const&
{
    return toCustom().get();
}

bool operator==(const Value& a, const Value& b)
{
    // All number types share one alternative, so the int 1 and the double 1.0 get past this test,
    // while the number 1 and the string "1" do not.
    if (a.m_data.index() != b.m_data.index())
        return false;
    switch (a.kind()) {
    case Value::Kind::Nil:
    case Value::Kind::Null:
        return true;
    case Value::Kind::Number: {
        const Value::Number& x = std::get<Value::Number>(a.m_data);
        const Value::Number& y = std::get<Value::Number>(b.m_data);
        const long double wx = x.wide(), wy = y.wide();
        // A NaN is the one value that differs from itself. Two NaNs count as equal, and a NaN
        // beside an ordinary number as different.
        if (wx != wx || wy != wy)
            return wx != wx && wy != wy;
        return wx == wy;
    }
    case Value::Kind::String: return std::get<QString>(a.m_data) == std::get<QString>(b.m_data);
    case Value::Kind::Data: return std::get<QByteArray>(a.m_data) == std::get<QByteArray>(b.m_data);
    case Value::Kind::Date: return std::get<QDateTime>(a.m_data) == std::get<QDateTime>(b.m_data);
    case Value::Kind::Point: return std::get<Point>(a.m_data) == std::get<Point>(b.m_data);
    case Value::Kind::Size: return std::get<Size>(a.m_data) == std::get<Size>(b.m_data);
    case Value::Kind::Rect: return std::get<Rect>(a.m_data) == std::get<Rect>(b.m_data);
    case Value::Kind::Range: return std::get<Range>(a.m_data) == std::get<Range>(b.m_data);
    case Value::Kind::List: return std::get<ValueList>(a.m_data) == std::get<ValueList>(b.m_data);
    case Value::Kind::Map: return std::get<ValueMap>(a.m_data) == std::get<ValueMap>(b.m_data);
    case Value::Kind::Object: {
        const Object& x = *std::get<std::shared_ptr<Object>>(a.m_data);
        const Object& y = *std::get<std::shared_ptr<Object>>(b.m_data);
        // The address test comes first, so an object equals itself without its isEqual() being
        // called. Otherwise only the left operand is asked, and it may be handed an object of
        // another class.
        return &x == &y || x.isEqual(y);
    }
    case Value::Kind::Custom: {
        const CustomValue& x = *std::get<std::shared_ptr<const CustomValue>>(a.m_data);
        const CustomValue& y = *std::get<std::shared_ptr<const CustomValue>>(b.m_data);
        // Comparing the dynamic types first keeps the promise CustomValue makes to isEqual(),
        // whose implementations may cast the argument on the strength of it.
        return &x == &y || (typeid(x) == typeid(y) && x.isEqual(y));
    }
    }
    return false;
}

std::size_t Value::hash() const
{
    // Seeding by kind keeps alike contents of different kinds apart: an empty list and an empty
    // map each hash to just their seed, and these differ.
    const std::size_t kindSeed = std::size_t(kind()) * 0x100000001b3ULL;
    switch (kind()) {
    case Kind::Nil:
    case Kind::Null:
        return kindSeed;
    case Kind::Number: {
        // Equal numbers of different types hash alike: integral values by their
        // integer, the rest by their bits.
        const Number& n = std::get<Number>(m_data);
        // An unsigned value of 2^63 or more looks negative through i. Flipping its bits gives a
        // non-negative key, so 18446744073709551615 (i is -1) is hashed as 0 and not as the signed
        // -1. Sharing a hash with 0 is allowed, as unequal values may collide.
        if (!n.isReal())
            return ::qHash(n.isSigned() || n.i >= 0 ? n.i : std::int64_t(-1) ^ n.i, kindSeed);
        const double d = n.d;
        // NaNs can carry different bits yet compare equal here, so all of them get one fixed hash.
        if (d != d)
            return kindSeed ^ 0x7ff8;
        // Makes 3.0 hash as the integer 3 and -0.0 as 0. The upper bound is strict because 2^63
        // does not fit, and converting it would be undefined.
        if (d == std::trunc(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
            return ::qHash(std::int64_t(d), kindSeed);
        // Whole doubles from 2^63 up to 2^64 must repeat the bit flip of the unsigned branch: 2^63
        // becomes 9223372036854775807 on both paths.
        if (d == std::trunc(d) && d >= 0 && d < 18446744073709551616.0) {
            const std::uint64_t u = std::uint64_t(d);
            return ::qHash(std::int64_t(-1) ^ std::int64_t(u), kindSeed);
        }
        // Left for fractions, infinities and whole numbers outside the 64-bit ranges. Equal
        // doubles have identical bits here, since zeroes and NaNs were dealt with above.
        return ::qHash(std::bit_cast<std::uint64_t>(d), kindSeed);
    }
    case Kind::String: return ::qHash(std::get<QString>(m_data), kindSeed);
    case Kind::Data: return ::qHash(std::get<QByteArray>(m_data), kindSeed);
    // Hashes the instant, so the same moment expressed in two time zones gives the same result.
    case Kind::Date: return ::qHash(std::get<QDateTime>(m_data).toMSecsSinceEpoch(), kindSeed);
    case Kind::Point: {
        const Point p = std::get<Point>(m_data);
        // Adding 0.0 turns -0.0 into +0.0; the two compare equal as doubles and so must not hash
        // apart.
        return qHashMulti(kindSeed, p.x + 0.0, p.y + 0.0);
    }
    case Kind::Size: {
        const Size s = std::get<Size>(m_data);
        return qHashMulti(kindSeed, s.width + 0.0, s.height + 0.0);
    }
    case Kind::Rect: {
        const Rect& r = std::get<Rect>(m_data);
        // Null rectangles hash to the bare seed whatever their fields, and the others by their
        // standardized form. This has to stay in step with the way Rect compares, or equal
        // rectangles could land in different buckets.
        if (r.isNull())
            return kindSeed;
        const Rect s = r.standardized();
        return qHashMulti(kindSeed, s.origin.x + 0.0, s.origin.y + 0.0, s.size.width + 0.0, s.size.height + 0.0);
    }
    case Kind::Range: {
        const Range r = std::get<Range>(m_data);
        return qHashMulti(kindSeed, r.location, r.length);
    }
    case Kind::List: {
        std::size_t h = kindSeed;
        for (const Value& v : std::get<ValueList>(m_data))
            h = hashCombine(h, v.hash());
        return h;
    }
    case Kind::Map: {
        std::size_t h = kindSeed;
        const ValueMap& m = std::get<ValueMap>(m_data);
        // QMap iterates in key order, so maps with the same entries are folded in the same
        // sequence however they were filled.
        for (auto it = m.begin(); it != m.end(); ++it)
            h = hashCombine(hashCombine(h, ::qHash(it.key())), it.value().hash());
        return h;
    }
    // The object's own hash is used, so a class that overrides isEqual() needs a hash() that
    // agrees with it.
    case Kind::Object: return hashCombine(kindSeed, std::get<std::shared_ptr<Object>>(m_data)->hash());
    case Kind::Custom: return hashCombine(kindSeed, std::get<std::shared_ptr<const CustomValue>>(m_data)->hash());
    }
    return kindSeed;
}

std::size_t qHash(const Value& value, std::size_t seed)
{
    // Lets Qt's hash containers take a Value as key and mix in their own seed. Even with seed 0
    // the result is not the same number as hash().
    return hashCombine(seed, value.hash());
}

bool Value::isIdenticalTo(const Value& other) const
{
    if (m_data.index() != other.m_data.index())
        return false;
    switch (kind()) {
    // Copies share storage until one of them is modified, so equal texts built separately are not
    // identical. The same holds for data, lists and maps.
    case Kind::String: return std::get<QString>(m_data).isSharedWith(std::get<QString>(other.m_data));
    case Kind::Data: return std::get<QByteArray>(m_data).isSharedWith(std::get<QByteArray>(other.m_data));
    case Kind::List: return std::get<ValueList>(m_data).isSharedWith(std::get<ValueList>(other.m_data));
    case Kind::Map: return std::get<ValueMap>(m_data).isSharedWith(std::get<ValueMap>(other.m_data));
    case Kind::Object: return toObject() == other.toObject();
    case Kind::Custom: return toCustom() == other.toCustom();
    // Numbers, dates, geometry, ranges, nil and null are compared by value, so the int 1 is
    // identical to the double 1.0.
    default: return *this == other;
    }
}

QString Value::description() const
{
    switch (kind()) {
    case Kind::Nil: return QStringLiteral("(null)");
    case Kind::Null: return QStringLiteral("<null>");
    case Kind::Number:
    case Kind::String:
        return toString();
    case Kind::Data: return u'<' + QString::fromLatin1(toData().toHex()) + u'>';
    // The offset in the format is literal text, so the date has to be converted to UTC first for
    // it to be true.
    case Kind::Date: return toDate().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
    case Kind::Point: {
        const Point p = toPoint();
        return geometryText({p.x, p.y});
    }
    case Kind::Size: {
        const Size s = toSize();
        return geometryText({s.width, s.height});
    }
    case Kind::Rect: {
        const Rect r = toRect();
        return u'{' + geometryText({r.origin.x, r.origin.y}) + QStringLiteral(", ") + geometryText({r.size.width, r.size.height}) + u'}';
    }
    case Kind::Range: {
        const Range r = toRange();
        return u'{' + QString::fromLatin1(numbertext::formatUInt(r.location)) + QStringLiteral(", ")
            + QString::fromLatin1(numbertext::formatUInt(r.length)) + u'}';
    }
    case Kind::List: {
        QString text = QStringLiteral("(");
        const ValueList& list = toList();
        // Commas separate the elements, with none after the last. For a list holding a list of 1,
        // the inner "1" ends up eight spaces in: four from its own list and four from indented()
        // in the outer one.
        for (qsizetype i = 0; i < list.size(); ++i)
            text += QStringLiteral("\n    ") + indented(list[i].description()) + (i + 1 < list.size() ? QStringLiteral(",") : QString());
        return text + QStringLiteral("\n)");
    }
    case Kind::Map: {
        QString text = QStringLiteral("{");
        const ValueMap& map = toMap();
        // Entries appear in key order and each ends in a semicolon, the last one too. Keys and
        // strings are written without quotes or escapes.
        for (auto it = map.begin(); it != map.end(); ++it)
            text += QStringLiteral("\n    ") + it.key() + QStringLiteral(" = ") + indented(it.value().description()) + u';';
        return text + QStringLiteral("\n}");
    }
    case Kind::Object: return toObject()->description();
    case Kind::Custom: return custom()->description();
    }
    return QString();
}

QVariant Value::toVariant() const
{
    switch (kind()) {
    case Kind::Nil: return QVariant();
    // A typed null pointer, unlike the invalid variant used for nil, lets fromVariant() tell the
    // two apart.
    case Kind::Null: return QVariant::fromValue(nullptr);
    case Kind::Number: {
        const Number& n = std::get<Number>(m_data);
        switch (n.type) {
        case NumberType::Bool: return QVariant(n.u != 0);
        case NumberType::Int: return QVariant(int(n.i));
        case NumberType::UnsignedInt: return QVariant(uint(n.u));
        case NumberType::Float: return QVariant(float(n.d));
        case NumberType::Double: return QVariant(n.d);
        // The remaining integer types widen to 64 bits, so a short 5 returns from fromVariant() as
        // a LongLong 5. It still equals the original, but its type code changes from 's' to 'q'.
        // Every case of this inner switch returns, so control cannot run on into String.
        default: return n.isSigned() ? QVariant(qlonglong(n.i)) : QVariant(qulonglong(n.u));
        }
    }
    case Kind::String: return QVariant(toString());
    case Kind::Data: return QVariant(toData());
    case Kind::Date: return QVariant(toDate());
    case Kind::Point: return QVariant(QPointF(toPoint().x, toPoint().y));
    case Kind::Size: return QVariant(QSizeF(toSize().width, toSize().height));
    case Kind::Rect: {
        const Rect r = toRect();
        return QVariant(QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height));
    }
    case Kind::List: {
        QVariantList list;
        for (const Value& v : toList())
            list.append(v.toVariant());
        return list;
    }
    case Kind::Map: {
        QVariantMap map;
        const ValueMap& m = toMap();
        for (auto it = m.begin(); it != m.end(); ++it)
            map.insert(it.key(), it.value().toVariant());
        return map;
    }
    // Ranges, objects and custom values are wrapped whole; fromVariant() recognises the wrapper by
    // its meta type and unwraps it.
    default: return QVariant::fromValue(*this);
    }
}

Value Value::fromVariant(const QVariant& variant)
{
    switch (variant.typeId()) {
    case QMetaType::UnknownType: return Value();
    case QMetaType::Nullptr: return null();
    case QMetaType::Bool: return Value(variant.toBool());
    case QMetaType::Int: return Value(variant.toInt());
    case QMetaType::UInt: return Value(variant.toUInt());
    case QMetaType::Long:
    // Long and LongLong both arrive as LongLong, so a Long does not keep its type.
    case QMetaType::LongLong: return Value(static_cast<long long>(variant.toLongLong()));
    case QMetaType::ULong:
    case QMetaType::ULongLong: return Value(static_cast<unsigned long long>(variant.toULongLong()));
    case QMetaType::Short: return Value(static_cast<short>(variant.toInt()));
    case QMetaType::UShort: return Value(static_cast<unsigned short>(variant.toUInt()));
    case QMetaType::Char:
    case QMetaType::SChar: return Value(static_cast<signed char>(variant.toInt()));
    case QMetaType::UChar: return Value(static_cast<unsigned char>(variant.toUInt()));
    case QMetaType::Float: return Value(variant.toFloat());
    case QMetaType::Double: return Value(variant.toDouble());
    case QMetaType::QString: return Value(variant.toString());
    case QMetaType::QByteArray: return Value(variant.toByteArray());
    case QMetaType::QDateTime: return Value(variant.toDateTime());
    case QMetaType::QPointF:
    case QMetaType::QPoint: {
        const QPointF p = variant.toPointF();
        return Value(Point(p.x(), p.y()));
    }
    case QMetaType::QSizeF:
    case QMetaType::QSize: {
        const QSizeF s = variant.toSizeF();
        return Value(Size(s.width(), s.height()));
    }
    case QMetaType::QRectF:
    case QMetaType::QRect: {
        const QRectF r = variant.toRectF();
        return Value(Rect(r.x(), r.y(), r.width(), r.height()));
    }
    case QMetaType::QVariantList:
    // toList() turns a string list into a list of string variants, so one loop serves both types.
    case QMetaType::QStringList: {
        ValueList list;
        for (const QVariant& v : variant.toList())
            list.append(fromVariant(v));
        return list;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        ValueMap map;
        // The converted map is held in a local because both iterators must come from the same
        // living container. A QVariantHash is turned into a sorted map on the way.
        const QVariantMap m = variant.toMap();
        for (auto it = m.begin(); it != m.end(); ++it)
            map.insert(it.key(), fromVariant(it.value()));
        return map;
    }
    default:
        // The id of a custom meta type is assigned at run time, so it cannot be a case label. Any
        // other type without a case above becomes nil, which drops its content silently.
        if (variant.typeId() == qMetaTypeId<Value>())
            return variant.value<Value>();
        return Value();
    }
}

}  // namespace platform
