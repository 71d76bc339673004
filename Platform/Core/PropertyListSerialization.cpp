#include <Platform/Core/PropertyListSerialization.h>

#include <QFile>
#include <QSaveFile>
#include <QTimeZone>

#include <plist/plist.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace platform {

namespace {

// libplist reads and writes reals with the C library, which follows the locale: run
// it under the "C" locale for this thread only (the process locale stays as it is).
class CNumericLocale {
public:
    CNumericLocale()
    {
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
        m_previous = uselocale(cLocale);
    }
    ~CNumericLocale() { uselocale(m_previous); }

private:
    locale_t m_previous;
};

struct NodeDeleter {
    void operator()(void* node) const { plist_free(node); }
};
using Node = std::unique_ptr<void, NodeDeleter>;

// Property lists nest; a hostile file must not exhaust the stack.
constexpr int kMaxDepth = 512;

// Seconds between the platform's date epoch (2001-01-01) and the Unix epoch.
constexpr qint64 kEpochOffset = 978307200;

Error invalid(const QString& reason, qint64 code)
{
    return Error(PropertyListErrorDomain, code, {{NSLocalizedFailureReasonErrorKey, reason}});
}

plist_t integerNode(const Value& v)
{
    if (v.numberType() != NumberType::UnsignedLong && v.numberType() != NumberType::UnsignedLongLong
        && v.numberType() != NumberType::UnsignedInt)
        return plist_new_uint(static_cast<std::uint64_t>(v.toInt64()));
    const std::uint64_t u = v.toUInt64();
    if (u <= std::uint64_t(std::numeric_limits<std::int64_t>::max()))
        return plist_new_uint(u);
    // The library's constructor stores every integer as signed; only its parser makes an
    // unsigned one above the signed range.
    const QByteArray xml = "<plist version=\"1.0\"><integer>" + QByteArray::number(u) + "</integer></plist>";
    plist_t node = nullptr;
    plist_from_xml(xml.constData(), uint32_t(xml.size()), &node);
    return node;
}

plist_t toNode(const Value& v, int depth, QString* failure)
{
    if (depth > kMaxDepth) {
        *failure = QStringLiteral("the property list nests too deeply");
        return nullptr;
    }
    switch (v.kind()) {
    case Value::Kind::Number:
        if (v.isBoolean())
            return plist_new_bool(v.toBool());
        if (v.isFloatingPoint())
            return plist_new_real(v.toDouble());
        return integerNode(v);
    case Value::Kind::String: {
        const QString s = v.toString();
        if (s.contains(QChar(0))) {
            *failure = QStringLiteral("a string holds a NUL character");
            return nullptr;
        }
        return plist_new_string(s.toUtf8().constData());
    }
    case Value::Kind::Data: {
        const QByteArray& d = v.toData();
        return plist_new_data(d.constData(), std::uint64_t(d.size()));
    }
    case Value::Kind::Date: {
        const qint64 ms = v.toDate().toMSecsSinceEpoch() - kEpochOffset * 1000;
        qint64 sec = ms / 1000, msec = ms % 1000;
        if (msec < 0) {
            sec -= 1;
            msec += 1000;
        }
        if (!v.toDate().isValid() || sec < std::numeric_limits<std::int32_t>::min() || sec > std::numeric_limits<std::int32_t>::max()) {
            *failure = QStringLiteral("a date lies outside the range a property list can hold");
            return nullptr;
        }
        return plist_new_date(std::int32_t(sec), std::int32_t(msec * 1000));
    }
    case Value::Kind::List: {
        Node array(plist_new_array());
        for (const Value& element : v.toList()) {
            plist_t item = toNode(element, depth + 1, failure);
            if (!item)
                return nullptr;
            plist_array_append_item(array.get(), item);
        }
        return array.release();
    }
    case Value::Kind::Map: {
        Node dict(plist_new_dict());
        const ValueMap& map = v.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            if (it.key().contains(QChar(0))) {
                *failure = QStringLiteral("a key holds a NUL character");
                return nullptr;
            }
            plist_t item = toNode(it.value(), depth + 1, failure);
            if (!item)
                return nullptr;
            plist_dict_set_item(dict.get(), it.key().toUtf8().constData(), item);
        }
        return dict.release();
    }
    default:
        *failure = QStringLiteral("a value of this kind cannot be stored in a property list: ") + v.description().left(80);
        return nullptr;
    }
}

QString takeString(char* text)
{
    QString s = QString::fromUtf8(text ? text : "");
    std::free(text);
    return s;
}

std::uint64_t bigEndian(const unsigned char* bytes, int size)
{
    std::uint64_t v = 0;
    for (int i = 0; i < size; ++i)
        v = (v << 8) | bytes[i];
    return v;
}

// The seconds since the platform's epoch that a date node holds. libplist 2.2 hands a
// date out only as whole seconds cut toward zero and the fraction without its sign (so a
// date before 2001 with a fraction read one second late on every round trip, and 17 ms
// came back as 16.999); its binary writer stores the node's own double, so the value is
// taken from there.
std::optional<double> dateSeconds(plist_t node)
{
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(node, &bytes, &length);
    // "bplist00", the date object (marker 0x33, a big-endian double), offsets, trailer.
    std::optional<double> seconds;
    if (bytes && length >= 17 && static_cast<unsigned char>(bytes[8]) == 0x33) {
        const std::uint64_t bits = bigEndian(reinterpret_cast<const unsigned char*>(bytes) + 9, 8);
        double value;
        std::memcpy(&value, &bits, sizeof value);
        // Beyond what a date can hold (QDateTime's range is far wider than this).
        if (std::isfinite(value) && std::abs(value) < 1e14)
            seconds = value;
    }
    plist_to_bin_free(bytes);
    return seconds;
}

// Whether an integer node whose value has the top bit set was written negative.
bool isNegative(plist_t node)
{
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(node, &xml, &length);
    const bool negative = xml && std::strstr(xml, "<integer>-") != nullptr;
    plist_to_xml_free(xml);
    return negative;
}

bool fromNode(plist_t node, int depth, Value* out)
{
    if (!node || depth > kMaxDepth)
        return false;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        *out = Value(b != 0);
        return true;
    }
    case PLIST_UINT: {
        uint64_t u = 0;
        plist_get_uint_val(node, &u);
        if (u > std::uint64_t(std::numeric_limits<std::int64_t>::max()) && !isNegative(node))
            *out = Value(static_cast<unsigned long long>(u));
        else
            *out = Value(static_cast<long long>(u));
        return true;
    }
    case PLIST_UID: {
        uint64_t u = 0;
        plist_get_uid_val(node, &u);
        *out = Value(static_cast<unsigned long long>(u));
        return true;
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        *out = Value(d);
        return true;
    }
    case PLIST_STRING: {
        // By the stored length: the library's string accessor aborts the process when
        // that differs from the text's NUL-terminated length.
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        if (!text || length > uint64_t(std::numeric_limits<qsizetype>::max()) || std::memchr(text, 0, length))
            return false;
        *out = Value(QString::fromUtf8(text, qsizetype(length)));
        return true;
    }
    case PLIST_DATA: {
        char* bytes = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &bytes, &length);
        *out = Value(QByteArray(bytes, qsizetype(length)));
        std::free(bytes);
        return true;
    }
    case PLIST_DATE: {
        const std::optional<double> seconds = dateSeconds(node);
        if (!seconds)
            return false;
        *out = Value(QDateTime::fromMSecsSinceEpoch(kEpochOffset * 1000 + std::llround(*seconds * 1000), QTimeZone::utc()));
        return true;
    }
    case PLIST_ARRAY: {
        ValueList list;
        const uint32_t n = plist_array_get_size(node);
        list.reserve(n);
        for (uint32_t i = 0; i < n; ++i) {
            Value element;
            if (!fromNode(plist_array_get_item(node, i), depth + 1, &element))
                return false;
            list.append(std::move(element));
        }
        *out = Value(std::move(list));
        return true;
    }
    case PLIST_DICT: {
        // The keys hold no NUL (holdsNoNUL checked the data before parsing), so the
        // library's key accessor is safe here.
        ValueMap map;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        bool ok = true;
        for (;;) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, it, &key, &item);
            if (!item) {
                std::free(key);
                break;
            }
            Value element;
            const QString k = takeString(key);
            if (!fromNode(item, depth + 1, &element)) {
                ok = false;
                break;
            }
            map.insert(k, std::move(element));
        }
        std::free(it);
        if (ok)
            *out = Value(std::move(map));
        return ok;
    }
    default:
        return false;
    }
}

// Whether no string or key of the data holds a NUL character. libplist keeps such a
// string with its stored length, and its accessors then abort the process (they assert
// that the length is the NUL-terminated one); the format readers cannot tell them
// apart otherwise, so such a list is refused as a whole.
//
// XML may not contain U+0000 at all (the library's parser refuses it as a character
// reference). A binary list is walked through its offset table: every ASCII, UTF-16
// or UTF-8 string object (markers 0x5n, 0x6n, 0x7n; keys are string objects too) is
// read up to its stored length. What does not fit the data is left for the parser,
// which refuses it. Objects may overlap (a hostile offset table points anywhere), so
// each stretch of bytes is looked at once per kind of unit, never once per object.
bool holdsNoNUL(const QByteArray& data, bool binary)
{
    if (!binary)
        return !data.contains('\0');
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    const std::uint64_t size = std::uint64_t(data.size());
    constexpr std::uint64_t headerSize = 8, trailerSize = 32;
    if (size < headerSize + trailerSize)
        return true;
    const unsigned char* trailer = bytes + size - trailerSize;
    const int offsetSize = trailer[6];
    const std::uint64_t objectCount = bigEndian(trailer + 8, 8);
    const std::uint64_t tableOffset = bigEndian(trailer + 24, 8);
    const std::uint64_t tableEnd = size - trailerSize;
    if (offsetSize < 1 || offsetSize > 8 || tableOffset >= tableEnd)
        return true;

    // The text of each string object: [begin, end) and its unit (0: bytes; 1 and 2:
    // UTF-16 units at even and at odd positions).
    struct Text {
        int unit;
        std::uint64_t begin, end;
        bool operator<(const Text& other) const { return std::tie(unit, begin) < std::tie(other.unit, other.begin); }
    };
    std::vector<Text> texts;
    const std::uint64_t count = std::min(objectCount, (tableEnd - tableOffset) / std::uint64_t(offsetSize));
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t offset = bigEndian(bytes + tableOffset + i * offsetSize, offsetSize);
        if (offset >= tableEnd)
            continue;
        const unsigned kind = bytes[offset] >> 4;
        if (kind < 0x5 || kind > 0x7)
            continue;
        std::uint64_t length = bytes[offset] & 0x0f;
        std::uint64_t begin = offset + 1;
        if (length == 0x0f) {
            // The length follows as an integer object: marker 0x1n, then 2^n bytes.
            if (begin >= tableEnd || (bytes[begin] >> 4) != 0x1 || (bytes[begin] & 0x0f) > 3)
                continue;
            const int lengthSize = 1 << (bytes[begin] & 0x0f);
            if (begin + 1 + std::uint64_t(lengthSize) > tableEnd)
                continue;
            length = bigEndian(bytes + begin + 1, lengthSize);
            begin += 1 + std::uint64_t(lengthSize);
        }
        const std::uint64_t unitSize = kind == 0x6 ? 2 : 1;
        const std::uint64_t units = std::min(length, (tableEnd - std::min(begin, tableEnd)) / unitSize);
        if (units > 0)
            texts.push_back({unitSize == 1 ? 0 : 1 + int(begin % 2), begin, begin + units * unitSize});
    }
    std::sort(texts.begin(), texts.end());
    std::uint64_t looked[3] = {0, 0, 0};   // per unit: everything before has no NUL
    for (const Text& t : texts) {
        const std::uint64_t from = std::max(t.begin, looked[t.unit]);
        if (t.unit == 0) {
            if (from < t.end && std::memchr(bytes + from, 0, t.end - from))
                return false;
        } else {
            // Both ends have the parity of the unit, so `from` is the start of a unit.
            for (std::uint64_t p = from; p < t.end; p += 2) {
                if (bytes[p] == 0 && bytes[p + 1] == 0)
                    return false;
            }
        }
        looked[t.unit] = std::max(looked[t.unit], t.end);
    }
    return true;
}

}  // namespace

Value PropertyListSerialization::propertyListWithData(const QByteArray& data, PropertyListFormat* format, Error* error)
{
    if (data.isEmpty() || data.size() > qsizetype(std::numeric_limits<uint32_t>::max())) {
        setError(error, invalid(QStringLiteral("The data is not a property list."), PropertyListReadCorruptError));
        return Value();
    }
    const bool binary = plist_is_binary(data.constData(), uint32_t(data.size()));
    if (!holdsNoNUL(data, binary)) {
        setError(error, invalid(QStringLiteral("The data is not a property list: a string or key holds a NUL character."),
                                PropertyListReadCorruptError));
        return Value();
    }
    plist_t root = nullptr;
    {
        CNumericLocale cLocale;
        if (binary)
            plist_from_bin(data.constData(), uint32_t(data.size()), &root);
        else
            plist_from_xml(data.constData(), uint32_t(data.size()), &root);
    }
    Node owner(root);
    Value result;
    if (!root || !fromNode(root, 0, &result)) {
        setError(error, invalid(QStringLiteral("The data is not a property list."), PropertyListReadCorruptError));
        return Value();
    }
    if (format)
        *format = binary ? PropertyListFormat::Binary : PropertyListFormat::XML;
    return result;
}

namespace {

QByteArray serialize(plist_t root, PropertyListFormat format, Error* error)
{
    char* bytes = nullptr;
    uint32_t length = 0;
    QByteArray result;
    {
        CNumericLocale cLocale;
        if (format == PropertyListFormat::Binary) {
            plist_to_bin(root, &bytes, &length);
            result = QByteArray(bytes, qsizetype(length));
            plist_to_bin_free(bytes);
        } else {
            plist_to_xml(root, &bytes, &length);
            result = QByteArray(bytes, qsizetype(length));
            plist_to_xml_free(bytes);
        }
    }
    if (result.isEmpty())
        setError(error, invalid(QStringLiteral("The property list could not be written."), PropertyListWriteInvalidError));
    return result;
}

}  // namespace

QByteArray PropertyListSerialization::dataWithPropertyList(const Value& plist, PropertyListFormat format, Error* error)
{
    QString failure;
    Node root(toNode(plist, 0, &failure));
    if (!root) {
        setError(error, invalid(failure, PropertyListWriteInvalidError));
        return QByteArray();
    }
    return serialize(root.get(), format, error);
}

QByteArray PropertyListSerialization::dataWithOrderedDictionary(const OrderedDictionary& entries, PropertyListFormat format,
                                                                Error* error)
{
    Node dict(plist_new_dict());
    for (const auto& [key, value] : entries) {
        QString failure;
        if (key.contains(QChar(0)))
            failure = QStringLiteral("a key holds a NUL character");
        plist_t item = failure.isEmpty() ? toNode(value, 1, &failure) : nullptr;
        if (!item) {
            setError(error, invalid(failure, PropertyListWriteInvalidError));
            return QByteArray();
        }
        plist_dict_set_item(dict.get(), key.toUtf8().constData(), item);
    }
    return serialize(dict.get(), format, error);
}

Value PropertyListSerialization::propertyListWithContentsOfFile(const QString& path, PropertyListFormat* format, Error* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, Error(PropertyListErrorDomain, FileReadUnknownError,
                              {{NSFilePathErrorKey, path}, {NSLocalizedFailureReasonErrorKey, file.errorString()}}));
        return Value();
    }
    return propertyListWithData(file.readAll(), format, error);
}

bool PropertyListSerialization::writePropertyList(const Value& plist, const QString& path, PropertyListFormat format, Error* error)
{
    const QByteArray data = dataWithPropertyList(plist, format, error);
    if (data.isNull())
        return false;
    QSaveFile file(path);
    // The buffer is flushed and checked before the commit: Qt's commit does not see a
    // failed flush (a full disk) and would swap a short file in.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.flush() || !file.commit()) {
        setError(error, Error(PropertyListErrorDomain, FileWriteUnknownError,
                              {{NSFilePathErrorKey, path}, {NSLocalizedFailureReasonErrorKey, file.errorString()}}));
        return false;
    }
    return true;
}

}  // namespace platform
