/*
 * Gives the XML archiver tests a set of storable classes and the helpers that turn them into bytes
 * and back. archive() encodes a root value, unarchive() reads one and flattens the warnings into
 * text, and document() and rootContent() build and cut apart small documents. Sheet, Item and
 * Failing read the keys they write, while Record leaves both sides to the test.
 * registerTestClasses() has to run before objects of the classes it lists are read back; Secret is
 * not among them.
 */
#include "XMLTestSupport.h"

#include <Platform/Core/ClassRegistry.h>
#include <Platform/Core/SystemLog.h>
#include <ZVFoundation/XML/ZVXMLArchiver.h>

#include <stdexcept>

namespace xmltest {

using platform::Value;

const platform::ClassInfo& Sheet::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<Sheet, platform::Object>("Sheet").build();
    return info;
}

void Sheet::encodeWithCoder(platform::Coder& coder) const
{
    coder.encodeObject(title, u"title");
    coder.encodePoint(origin, u"origin");
    coder.encodeObject(items, u"items");
}

bool Sheet::initWithCoder(platform::Coder& coder)
{
    title = coder.decodeObjectForKey(u"title").toString();
    origin = coder.decodePointForKey(u"origin");
    items = coder.decodeObjectForKey(u"items").toList();
    // Set last, after the items. An item that reads its owner while the sheet is still working
    // through its list sees false, which tells a half-decoded owner from a finished one.
    decoded = true;
    return true;
}

const platform::ClassInfo& Item::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<Item, platform::Object>("Item").build();
    return info;
}

void Item::encodeWithCoder(platform::Coder& coder) const
{
    coder.encodeObject(name, u"name");
    // An owner that has died writes no key at all, and neither does a nil `next`, so either key
    // may be absent on reading.
    if (const auto o = owner.lock())
        coder.encodeConditionalObject(o, u"owner");
    if (!next.isNil())
        coder.encodeObject(next, u"next");
}

bool Item::initWithCoder(platform::Coder& coder)
{
    name = coder.decodeObjectForKey(u"name").toString();
    const auto o = coder.decodeObjectForKey(u"owner").toObject();
    owner = o;
    if (const auto sheet = std::dynamic_pointer_cast<Sheet>(o))
        ownerWasDecodedFirst = sheet->decoded;
    next = coder.decodeObjectForKey(u"next");
    return true;
}

const platform::ClassInfo& Record::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<Record, platform::Object>("Record").build();
    return info;
}

void Record::encodeWithCoder(platform::Coder& coder) const
{
    // The fields go out in list order, and op picks the coder call, so a test can store one value
    // in several forms.
    for (const Field& f : fields) {
        switch (f.op) {
        case Op::Object: coder.encodeObject(f.value, f.key); break;
        case Op::Conditional: coder.encodeConditionalObject(f.value.toObject(), f.key); break;
        case Op::Bool: coder.encodeBool(f.value.toBool(), f.key); break;
        case Op::Int: coder.encodeInt(f.value.toInt(), f.key); break;
        case Op::Int32: coder.encodeInt32(f.value.toInt(), f.key); break;
        case Op::Int64: coder.encodeInt64(f.value.toInt64(), f.key); break;
        case Op::Integer: coder.encodeInteger(f.value.toInt64(), f.key); break;
        case Op::Float: coder.encodeFloat(f.value.toFloat(), f.key); break;
        case Op::Double: coder.encodeDouble(f.value.toDouble(), f.key); break;
        case Op::Point: coder.encodePoint(f.value.toPoint(), f.key); break;
        case Op::Size: coder.encodeSize(f.value.toSize(), f.key); break;
        case Op::Rect: coder.encodeRect(f.value.toRect(), f.key); break;
        }
    }
}

bool Record::initWithCoder(platform::Coder& coder)
{
    // Without a hook the record counts as decoded although nothing is read. The hook is static, so
    // it stays in force for later records until it is replaced.
    return onDecode ? onDecode(*this, coder) : true;
}

const platform::ClassInfo& Failing::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<Failing, platform::Object>("Failing").build();
    return info;
}

void Failing::encodeWithCoder(platform::Coder& coder) const
{
    coder.encodeObject(inside, u"inside");
    coder.encodeInt(mode, u"mode");
}

bool Failing::initWithCoder(platform::Coder& coder)
{
    // Decoded before the mode is looked at, so whatever is nested here has been read when this
    // object fails.
    inside = coder.decodeObjectForKey(u"inside");
    switch (coder.decodeIntForKey(u"mode")) {
    case 1: throw platform::DecodingError("unusable data");
    case 2: throw std::logic_error("broken invariant");
    default: return false;
    }
}

const platform::ClassInfo& Secret::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<Secret, platform::Object>("Secret").build();
    return info;
}

void Secret::encodeWithCoder(platform::Coder&) const
{
}

bool Secret::initWithCoder(platform::Coder&)
{
    ++instancesDecoded;
    return true;
}

void registerTestClasses()
{
    platform::registerClass<Sheet>();
    platform::registerClass<Item>();
    platform::registerClass<Record>();
    platform::registerClass<Failing>();
}

QByteArray archive(const Value& root, const QString& prefix, const QString& url)
{
    ZVXMLArchiver archiver(prefix, url);
    archiver.encodeRootObject(root);
    return archiver.xmlData();
}

Value unarchive(const QByteArray& data, QStringList* warnings, const QString& prefix)
{
    QList<ZVXMLUnarchiver::Warning> list;
    // The URL passed on is the constant one, whatever URL the data was archived with. Warnings are
    // appended below, so a list that is used twice keeps the old ones.
    const Value root = ZVXMLUnarchiver::unarchiveObjectWithData(data, prefix, URL, &list);
    if (warnings) {
        for (const auto& w : list)
            *warnings << w.value(QStringLiteral("type")).toString() + QStringLiteral(": ") + w.value(QStringLiteral("description")).toString();
    }
    return root;
}

QByteArray document(const char* body)
{
    return QByteArray("<?xml version=\"1.0\"?>\n") + body;
}

QByteArray rootContent(const QByteArray& data)
{
    // The newline ends the XML declaration, so the next closing bracket ends the root's start tag.
    // With the newline at 21, that bracket at 24 and the last end tag at 26, the result is the 1
    // byte at 25. A root without an end tag gives an empty array.
    const qsizetype open = data.indexOf('>', data.indexOf('\n'));
    const qsizetype close = data.lastIndexOf("</");
    return open < 0 || close < open ? QByteArray() : data.mid(open + 1, close - open - 1);
}

}  // namespace xmltest
