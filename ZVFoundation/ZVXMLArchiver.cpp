/*
 * Turns a graph of values and objects into the bytes of an XML file. encodeRootObject starts a
 * tinyxml2 document, and encodeObject then hands the value to a built-in writer, a registered
 * encoder or the object's own encodeWithCoder; keyed calls made from there come back into the same
 * archiver, so the walk is recursive. m_element and m_depth say where the next element goes, and
 * Descent moves them down and back. writeToFile serialises the finished tree through xmlData,
 * stores it and then runs the profile hook. An archiver has no lock of its own, but the registries
 * are shared by all archivers under one. encodeRootObject must come before any other call that
 * encodes.
 */
#include "ZVXMLArchiver.h"

#include <Platform/Core/Bundle.h>
#include <Platform/Core/IndexPath.h>
#include <Platform/Core/NumberText.h>
#include <Platform/Core/Object.h>
#include <ZVFoundation/ZVFileIOError.h>
#include <ZVFoundation/ZVLog.h>
#include <ZVFoundation/ZVXMLFile.h>
#include <ZVFoundation/ZVXMLFormat.h>

#include <QCoreApplication>
#include <QFileInfo>

#include <tinyxml2.h>

#include <mutex>

using platform::Value;
namespace numbertext = platform::numbertext;

namespace {

// Process-wide settings and registries; each guarded by the one lock.
struct Registry {
    // Not recursive, so nothing here calls an encoder, the profile writer or another locking
    // function while holding it. Callbacks are copied out and run after the lock is released.
    std::mutex lock;
    // Used by the archiveRootObject overload that takes no prefix. An archiver constructed
    // directly keeps the prefix and URL it was given.
    QString prefix;
    QString url;
    QHash<QString, QString> classNames;                      // class name -> element name
    QHash<QString, ZVXMLArchiver::ValueEncoder> encoders;    // element name -> encoder
    ZVXMLArchiver::ColorProfileWriter profileWriter;
};

Registry& registry()
{
    // Built on the first call, which C++ makes thread-safe, so kits may register during start-up
    // in any order.
    static Registry r;
    return r;
}

// Bytes that may stand in a URL unescaped (RFC 2396): letters, digits, the marks and
// the reserved characters. Every other byte is written as "%XX".
constexpr bool isURLCharacter(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // The loop also visits the literal's terminating zero, and the test of m keeps a zero byte
    // from passing as a URL character. The percent sign is not in the set, so a literal "%"
    // becomes "%25" and cannot be mistaken for the start of an escape.
    for (char m : "-_.!~*'();/?:@&=+$,") {
        if (m && c == static_cast<unsigned char>(m))
            return true;
    }
    return false;
}

// Appends an attribute value or text with the XML escapes; control characters become
// character references so that the parser's attribute normalisation keeps them.
void appendEscaped(QByteArray& out, const char* text)
{
    static const char hex[] = "0123456789ABCDEF";
    // Start of the stretch not yet copied. Ordinary characters are appended in one piece when a
    // special one or the end is reached.
    const char* run = text;
    for (const char* p = text; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        const char* entity = nullptr;
        switch (c) {
        case '&': entity = "&amp;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        case '"': entity = "&quot;"; break;
        case '\'': entity = "&apos;"; break;
        default:
            // Ordinary bytes, including those of multi-byte UTF-8 sequences (0x80 and up), stay in
            // the current run. What falls through is a control character, with entity still null.
            if (c >= 0x20)
                continue;
        }
        out.append(run, p - run);
        run = p + 1;
        if (entity) {
            out.append(entity);
        } else {
            // A tab (0x09) gives the digits hex[0] and hex[9], so it is written as "&#x09;".
            const char ref[] = {'&', '#', 'x', hex[c >> 4], hex[c & 15], ';'};
            out.append(ref, sizeof ref);
        }
    }
    // The rest after the last special character, or the whole text when there was none.
    out.append(run);
}

// The byte form of the format: no indentation, no line breaks, empty elements in the
// short form, attributes in the order they were set. False when the tree nests deeper
// than the reader's parser accepts.
bool appendNode(QByteArray& out, const tinyxml2::XMLNode* node, int depth)
{
    if (const tinyxml2::XMLText* text = node->ToText()) {
        if (text->CData()) {
            out.append("<![CDATA[");
            out.append(text->Value());
            out.append("]]>");
        } else {
            appendEscaped(out, text->Value());
        }
        return true;
    }
    const tinyxml2::XMLElement* element = node->ToElement();
    if (!element)
        return true;   // the writer makes elements and text only
    // The root has depth 1, and text nodes returned above do not count. This test is needed
    // besides the one in encodeObject, because references, keyed numbers and keyed geometry are
    // appended without a look at m_depth and can pass the limit. The caller has to discard out on
    // false, since it then holds a partial document.
    if (depth > zvxml::MaximumElementDepth)
        return false;
    out.append('<');
    out.append(element->Name());
    for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
        out.append(' ');
        out.append(a->Name());
        out.append("=\"");
        appendEscaped(out, a->Value());
        out.append('"');
    }
    const tinyxml2::XMLNode* child = element->FirstChild();
    if (!child) {
        out.append("/>");
        return true;
    }
    out.append('>');
    for (; child; child = child->NextSibling()) {
        if (!appendNode(out, child, depth + 1))
            return false;
    }
    out.append("</");
    out.append(element->Name());
    out.append('>');
    return true;
}

// Makes a new element current for the values written inside it.
class Descent {
public:
    // Holds references to the archiver's own position, so leaving the scope by any path restores
    // it. The destructor steps the depth back by one instead of restoring a saved number, so code
    // inside the scope that calls setElement must put the previous node back before the scope
    // ends.
    Descent(tinyxml2::XMLNode*& current, int& depth, tinyxml2::XMLNode* element)
        : m_current(current), m_depth(depth), m_previous(current)
    {
        m_current = element;
        ++m_depth;
    }
    ~Descent()
    {
        m_current = m_previous;
        --m_depth;
    }

private:
    tinyxml2::XMLNode*& m_current;
    int& m_depth;
    tinyxml2::XMLNode* m_previous;
};

QByteArray utf8(const QString& s)
{
    return s.toUtf8();
}

QString processName()
{
    // Qt can tell the program's path only while an application object exists. Without one, the C
    // library's short program name is used.
    if (QCoreApplication::instance())
        return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return QString::fromLocal8Bit(program_invocation_short_name);
}

}  // namespace

// --- Class operations

ZVXMLArchiver::ZVXMLArchiver(const QString& customNamespacePrefix, const QString& customNamespaceURL)
    : m_customNSPrefix(customNamespacePrefix), m_customNSURL(customNamespaceURL)
{
    // Stays empty without a custom prefix, so it can be put in front of a name without a test. The
    // prefix "ab" gives "ab:".
    if (!m_customNSPrefix.isEmpty())
        m_keyPrefix = utf8(m_customNSPrefix) + ':';
}

ZVXMLArchiver::~ZVXMLArchiver() = default;

void ZVXMLArchiver::setCustomNamespacePrefix(const QString& prefix, const QString& url)
{
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    r.prefix = prefix;
    r.url = url;
}

void ZVXMLArchiver::setClassName(const QString& name, const platform::ClassInfo& cls)
{
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    // An empty name withdraws the registration, and objects of the class are again written under
    // the class's own name.
    if (name.isEmpty())
        r.classNames.remove(cls.name());
    else
        r.classNames.insert(cls.name(), name);
}

QString ZVXMLArchiver::classNameForClass(const platform::ClassInfo& cls)
{
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    return r.classNames.value(cls.name());
}

// The look-up uses the name that classElementName returns, so an object class renamed with
// setClassName needs its encoder registered under the new name.
void ZVXMLArchiver::setValueEncoder(const QString& className, ValueEncoder encoder)
{
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    if (encoder)
        r.encoders.insert(className, std::move(encoder));
    else
        r.encoders.remove(className);
}

void ZVXMLArchiver::setColorProfileWriter(ColorProfileWriter writer)
{
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    r.profileWriter = std::move(writer);
}

bool ZVXMLArchiver::archiveRootObject(const Value& root, const QString& path, const QString& prefix, const QString& url,
                                      platform::Error* error)
{
    ZVXMLArchiver archiver(prefix, url);
    // Reports nothing itself. A nil root or a graph that is too deep shows up as a failure of
    // writeToFile.
    archiver.encodeRootObject(root);
    return archiver.writeToFile(path, true, error);
}

bool ZVXMLArchiver::archiveRootObject(const Value& root, const QString& path, platform::Error* error)
{
    QString prefix, url;
    {
        // Copied in a scope of its own, because archiving takes the same lock again when it looks
        // up class names and encoders.
        Registry& r = registry();
        std::lock_guard guard(r.lock);
        prefix = r.prefix;
        url = r.url;
    }
    return archiveRootObject(root, path, prefix, url, error);
}

void ZVXMLArchiver::encodeNumber(const QByteArray& text, char type, tinyxml2::XMLNode* element)
{
    tinyxml2::XMLElement* number = element->GetDocument()->NewElement(zvxml::NumberElement);
    number->SetAttribute(zvxml::NumberAttribute, text.constData());
    // SetAttribute takes a zero-terminated string, hence the two-character array. tinyxml2 copies
    // names and values, so the local buffers here and in the other encoders need not outlive the
    // call.
    const char code[] = {type, 0};
    number->SetAttribute(zvxml::TypeAttribute, code);
    element->InsertEndChild(number);
}

QByteArray ZVXMLArchiver::percentEscapedString(QStringView string)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = string.toUtf8();
    QByteArray out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (isURLCharacter(c)) {
            out.append(ch);
        } else {
            // A space (0x20) becomes "%20", and "é", the two UTF-8 bytes C3 A9, becomes "%C3%A9".
            const char escape[] = {'%', hex[c >> 4], hex[c & 15]};
            out.append(escape, sizeof escape);
        }
    }
    return out;
}

// --- The tree

tinyxml2::XMLNode* ZVXMLArchiver::setElement(tinyxml2::XMLNode* node)
{
    tinyxml2::XMLNode* previous = m_element;
    m_element = node;
    m_depth = 0;
    // Recounts the depth, since node may lie anywhere in the tree. The count stops at the
    // document, which is not an element: the document gives 0, the root 1, a child of the root 2.
    for (const tinyxml2::XMLNode* n = node; n && n->ToElement(); n = n->Parent())
        ++m_depth;
    return previous;
}

tinyxml2::XMLElement* ZVXMLArchiver::newElement(const char* name)
{
    // The document owns the element from here on, even before it is inserted. It must exist
    // already, so encodeRootObject has to have run.
    return m_document->NewElement(name);
}

tinyxml2::XMLElement* ZVXMLArchiver::appendElement(const char* name)
{
    // The new element does not become current. A caller that wants to write inside it uses Descent
    // or setElement.
    tinyxml2::XMLElement* e = newElement(name);
    m_element->InsertEndChild(e);
    return e;
}

QByteArray ZVXMLArchiver::addCustomNamespacePrefix(QStringView key) const
{
    if (m_keyPrefix.isEmpty() || key.startsWith(u"zv:"))
        return key.toUtf8();
    return m_keyPrefix + key.toUtf8();
}

// The result is both the element name of a generic object and the key into the encoder registry.
// encodeObject deals with most built-in kinds before it asks, so there the name matters for data,
// dates, custom values and objects.
QString ZVXMLArchiver::classElementName(const Value& object) const
{
    switch (object.kind()) {
    case Value::Kind::Nil: return QString();
    case Value::Kind::Null: return QStringLiteral("NSNull");
    case Value::Kind::Number: return QStringLiteral("NSNumber");
    case Value::Kind::String: return QStringLiteral("NSString");
    case Value::Kind::Data: return QStringLiteral("NSData");
    case Value::Kind::Date: return QStringLiteral("NSDate");
    case Value::Kind::Point:
    case Value::Kind::Size:
    case Value::Kind::Rect:
    case Value::Kind::Range: return QStringLiteral("NSValue");
    case Value::Kind::List: return QStringLiteral("NSArray");
    case Value::Kind::Map: return QStringLiteral("NSDictionary");
    case Value::Kind::Custom: return object.custom()->typeName();
    case Value::Kind::Object: {
        const QString& name = object.toObject()->className();
        // A name registered for the class replaces the class's own. The lambda limits the lock to
        // the look-up.
        const QString registered = [&] {
            Registry& r = registry();
            std::lock_guard guard(r.lock);
            return r.classNames.value(name);
        }();
        return registered.isEmpty() ? name : registered;
    }
    }
    return QString();
}

// Consulted for members of lists and maps. A value passed straight to encodeObject does not go
// through this test, so a date under a key still gets an element there.
bool ZVXMLArchiver::canEncodeObject(const Value& object) const
{
    if (object.isNil())
        return false;
    switch (object.kind()) {
    case Value::Kind::Data:
    case Value::Kind::Date:
        return false;   // platform values without an encoder
    case Value::Kind::Object:
    case Value::Kind::Custom: {
        // Fetched before the lock below is taken, because classElementName may take it too.
        const QString name = classElementName(object);
        if (name.isEmpty())
            return false;
        // Names outside the "NS" family are accepted without a look-up, since encodeGenericObject
        // can write them. An "NS" name needs a registered encoder, except the index path, which
        // encodeObject handles itself.
        if (!name.startsWith(QLatin1String("NS")) || name == QLatin1String("NSIndexPath"))
            return true;
        Registry& r = registry();
        std::lock_guard guard(r.lock);
        return r.encoders.contains(name);
    }
    default:
        return true;   // a built-in encoder exists
    }
}

// --- Keyed coding

tinyxml2::XMLElement* ZVXMLArchiver::appendKeyElement(QStringView key)
{
    return appendElement(addCustomNamespacePrefix(key).constData());
}

void ZVXMLArchiver::encodeNumberForKey(const QByteArray& text, char type, QStringView key)
{
    encodeNumber(text, type, appendKeyElement(key));
}

void ZVXMLArchiver::encodeObject(const Value& object, QStringView key)
{
    tinyxml2::XMLElement* keyElement = appendKeyElement(key);
    // The empty key element stays in the document, so a nil value is still visible as a key
    // without content.
    if (object.isNil())
        return;
    Descent descent(m_element, m_depth, keyElement);
    encodeObject(object);
}

void ZVXMLArchiver::encodeConditionalObject(const std::shared_ptr<platform::Object>& object, QStringView key)
{
    tinyxml2::XMLElement* keyElement = appendKeyElement(key);
    if (!object)
        return;
    // Looks at what has been written up to this moment. A child pointing back to its enclosing
    // object gets a reference, because that object is recorded as soon as its element opens. An
    // object first written later leaves this key empty, and nothing fills it in afterwards.
    const auto it = m_encodedGenericObjects.find(object.get());
    if (it == m_encodedGenericObjects.end())
        return;
    Descent descent(m_element, m_depth, keyElement);
    appendObjectRef(it->second.oid);
}

void ZVXMLArchiver::encodeBool(bool value, QStringView key)
{
    encodeNumberForKey(value ? QByteArrayLiteral("1") : QByteArrayLiteral("0"), 'c', key);
}

void ZVXMLArchiver::encodeInt(int value, QStringView key)
{
    encodeNumberForKey(numbertext::formatInt(value), 'i', key);
}

void ZVXMLArchiver::encodeInt32(std::int32_t value, QStringView key)
{
    encodeNumberForKey(numbertext::formatInt(value), 'l', key);
}

void ZVXMLArchiver::encodeInt64(std::int64_t value, QStringView key)
{
    encodeNumberForKey(numbertext::formatInt(value), 'q', key);
}

void ZVXMLArchiver::encodeInteger(std::int64_t value, QStringView key)
{
    // A 64-bit value under the same letter as encodeInt, so the letter alone does not bound the
    // size of the number.
    encodeNumberForKey(numbertext::formatInt(value), 'i', key);
}

void ZVXMLArchiver::encodeFloat(float value, QStringView key)
{
    // Nine significant digits are enough to tell any two floats apart; for doubles, as in
    // encodeDouble, it takes 17.
    encodeNumberForKey(numbertext::formatGeneral(value, 9), 'f', key);
}

void ZVXMLArchiver::encodeDouble(double value, QStringView key)
{
    encodeNumberForKey(numbertext::formatGeneral(value, 17), 'd', key);
}

void ZVXMLArchiver::encodeBytes(const void*, std::size_t, QStringView)
{
}

void ZVXMLArchiver::encodePoint(platform::Point value, QStringView key)
{
    // Filled while still detached, then hung below its key element. Nothing else is written inside
    // it, so the current element does not move.
    tinyxml2::XMLElement* e = newElement(zvxml::PointElement);
    e->SetAttribute(zvxml::XAttribute, numbertext::formatGeneral(value.x).constData());
    e->SetAttribute(zvxml::YAttribute, numbertext::formatGeneral(value.y).constData());
    appendKeyElement(key)->InsertEndChild(e);
}

void ZVXMLArchiver::encodeSize(platform::Size value, QStringView key)
{
    tinyxml2::XMLElement* e = newElement(zvxml::SizeElement);
    e->SetAttribute(zvxml::WAttribute, numbertext::formatGeneral(value.width).constData());
    e->SetAttribute(zvxml::HAttribute, numbertext::formatGeneral(value.height).constData());
    appendKeyElement(key)->InsertEndChild(e);
}

void ZVXMLArchiver::encodeRect(const platform::Rect& value, QStringView key)
{
    tinyxml2::XMLElement* e = newElement(zvxml::RectElement);
    e->SetAttribute(zvxml::XAttribute, numbertext::formatGeneral(value.origin.x).constData());
    e->SetAttribute(zvxml::YAttribute, numbertext::formatGeneral(value.origin.y).constData());
    e->SetAttribute(zvxml::WAttribute, numbertext::formatGeneral(value.size.width).constData());
    e->SetAttribute(zvxml::HAttribute, numbertext::formatGeneral(value.size.height).constData());
    appendKeyElement(key)->InsertEndChild(e);
}

// --- Objects

void ZVXMLArchiver::appendObjectRef(quint64 oid)
{
    appendElement(zvxml::ObjectRefElement)->SetAttribute(zvxml::OidAttribute, numbertext::formatUInt(oid).constData());
}

void ZVXMLArchiver::encodeObjectRef(const std::shared_ptr<platform::Object>& object)
{
    if (!object)
        return;
    const auto it = m_encodedGenericObjects.find(object.get());
    if (it != m_encodedGenericObjects.end())
        appendObjectRef(it->second.oid);
}

void ZVXMLArchiver::encodeObject(const Value& object)
{
    if (object.isNil())
        return;
    if (object.isObject()) {
        // The key is the object's address. That is a valid identity because the table holds a
        // shared_ptr to each recorded object: none can be freed during the write and have its
        // address reused by another.
        const auto it = m_encodedGenericObjects.find(object.toObject().get());
        if (it != m_encodedGenericObjects.end()) {
            appendObjectRef(it->second.oid);
            return;
        }
    }
    // The value's element goes one level below the current element. A graph deeper
    // than a reader accepts is cut here (which also bounds the recursion); the file
    // write then fails instead of producing a document nobody can read.
    if (m_depth + 1 > zvxml::MaximumElementDepth) {
        // Logged for the first cut of a document, not for later ones. The flag stays set until the
        // next encodeRootObject and makes xmlData return a null array.
        if (!m_tooDeep)
            ZV_ERROR(QStringLiteral("object graph nests deeper than %1 elements").arg(zvxml::MaximumElementDepth));
        m_tooDeep = true;
        return;
    }

    // The built-in kinds are settled before the registry is asked, so an encoder registered under
    // a name such as "NSString" is not used for them.
    switch (object.kind()) {
    case Value::Kind::Null: encodeNSNull(); return;
    case Value::Kind::Number: encodeNSNumber(object); return;
    case Value::Kind::String: encodeNSString(object); return;
    case Value::Kind::List: encodeNSArray(object); return;
    case Value::Kind::Map: encodeNSDictionary(object); return;
    case Value::Kind::Point:
    case Value::Kind::Size:
    case Value::Kind::Rect:
    case Value::Kind::Range: encodeNSValue(object); return;
    default: break;
    }

    const QString name = classElementName(object);
    ZV_DEBUG(QStringLiteral("archiving object of class: %1").arg(name));
    if (object.kind() == Value::Kind::Custom && name == QLatin1String("NSIndexPath")) {
        encodeNSIndexPath(object);
        return;
    }
    // Copied out so that the lock is free when the encoder runs. An encoder that calls
    // encodeObject for a nested value would otherwise block on the lock its own thread holds.
    ValueEncoder encoder;
    {
        Registry& r = registry();
        std::lock_guard guard(r.lock);
        encoder = r.encoders.value(name);
    }
    // An object written by an encoder is not entered in m_encodedGenericObjects. When it occurs
    // again the encoder runs again, and encodeObjectRef finds nothing for it.
    if (encoder) {
        encoder(*this, object);
        return;
    }
    encodeGenericObject(object, name);
}

void ZVXMLArchiver::encodeGenericObject(const Value& object, const QString& name)
{
    // The identity is a counter of this write, not the object's address: readers take
    // it as an opaque string, and the output is then the same for the same graph.
    const quint64 oid = ++m_lastOid;
    // With the prefix "ab", the first object of a class named Shape becomes an "ab:Shape" element
    // whose identity is 1.
    tinyxml2::XMLElement* e = newElement((m_keyPrefix + utf8(name)).constData());
    e->SetAttribute(zvxml::OidAttribute, numbertext::formatUInt(oid).constData());
    m_element->InsertEndChild(e);

    // Platform values without an encoder (dates, data) and kit values whose kit is not
    // loaded get an empty element, which readers refuse with a warning.
    const std::shared_ptr<platform::Object>& instance = object.toObject();
    if (!instance)
        return;
    // Written from the moment its element opens, so that references from inside it
    // (to itself or to an enclosing object) are references.
    m_encodedGenericObjects.emplace(instance.get(), Written{instance, oid});
    Descent descent(m_element, m_depth, e);
    // The object answers with keyed calls on this archiver, which land inside its element because
    // of the Descent above. Its members reach encodeObject again, and that is where the recursion
    // happens.
    instance->encodeWithCoder(*this);
}

void ZVXMLArchiver::encodeRootObject(const Value& object)
{
    // Replacing the document frees the previous one with all its nodes, so node pointers kept from
    // an earlier write become invalid. The name swizzlers are not reset: one pushed before this
    // call applies to the new document.
    m_document = std::make_unique<tinyxml2::XMLDocument>();
    m_encodedGenericObjects.clear();
    m_encodedGenericObjects.reserve(100);
    m_lastOid = 0;
    m_tooDeep = false;
    m_encodedColorProfiles.clear();
    m_encodedColorProfiles.reserve(10);
    // The document itself is the first current node at depth 0, so the value written next becomes
    // the root element at depth 1.
    m_element = m_document.get();
    m_depth = 0;
    encodeObject(object);
}

// --- Built-in values

void ZVXMLArchiver::encodeNSNumber(const Value& number)
{
    encodeNumber(number.toString().toLatin1(), number.typeCode(), m_element);
}

void ZVXMLArchiver::encodeNSValue(const Value& value)
{
    tinyxml2::XMLElement* e = appendElement(zvxml::ValueElement);
    auto set = [e](const char* name, double v) { e->SetAttribute(name, numbertext::formatGeneral(v).constData()); };
    switch (value.kind()) {
    case Value::Kind::Point:
        e->SetAttribute(zvxml::TypeAttribute, "point");
        set(zvxml::XAttribute, value.toPoint().x);
        set(zvxml::YAttribute, value.toPoint().y);
        break;
    // The other boxed values carry their type encoding; no reader decodes them.
    case Value::Kind::Size:
        e->SetAttribute(zvxml::TypeAttribute, "{CGSize=dd}");
        set(zvxml::WAttribute, value.toSize().width);
        set(zvxml::HAttribute, value.toSize().height);
        break;
    case Value::Kind::Rect:
        e->SetAttribute(zvxml::TypeAttribute, "{CGRect={CGPoint=dd}{CGSize=dd}}");
        set(zvxml::XAttribute, value.toRect().origin.x);
        set(zvxml::YAttribute, value.toRect().origin.y);
        set(zvxml::WAttribute, value.toRect().size.width);
        set(zvxml::HAttribute, value.toRect().size.height);
        break;
    // A range, the one kind left of the four that encodeObject sends here.
    default:
        e->SetAttribute(zvxml::TypeAttribute, "{_NSRange=QQ}");
        e->SetAttribute("zva:location", numbertext::formatUInt(value.toRange().location).constData());
        e->SetAttribute("zva:length", numbertext::formatUInt(value.toRange().length).constData());
        break;
    }
}

void ZVXMLArchiver::encodeNSIndexPath(const Value& indexPath)
{
    tinyxml2::XMLElement* path = appendElement(zvxml::IndexPathElement);
    // The order of the child elements is the order of the path. An empty path leaves the element
    // without children.
    for (std::uint64_t index : indexPath.customAs<platform::IndexPath>()->indexes()) {
        tinyxml2::XMLElement* e = newElement(zvxml::IndexElement);
        e->SetAttribute(zvxml::ValueAttribute, numbertext::formatInt(static_cast<std::int32_t>(index)).constData());
        path->InsertEndChild(e);
    }
}

void ZVXMLArchiver::encodeNSString(const Value& string)
{
    // The text is escaped twice, here for the URL form and again by appendEscaped for XML. In
    // "a&b" the ampersand may stand in a URL and is kept here, then goes to the file as "a&amp;b";
    // a line break becomes "%0A" here and needs nothing more.
    appendElement(zvxml::StringElement)->SetAttribute(zvxml::StringAttribute, percentEscapedString(string.toString()).constData());
}

void ZVXMLArchiver::encodeNSNull()
{
    appendElement(zvxml::NullElement);
}

void ZVXMLArchiver::encodeNSArray(const Value& list)
{
    // appendElement runs before the Descent changes the current element, so the array lands in the
    // enclosing element and its members inside the array.
    Descent descent(m_element, m_depth, appendElement(zvxml::ArrayElement));
    for (const Value& member : list.toList()) {
        // A refused member leaves no placeholder, and those after it move up: a list of "x", nil
        // and "y" is written with two members.
        if (canEncodeObject(member))
            encodeObject(member);
    }
}

void ZVXMLArchiver::encodeNSDictionary(const Value& map)
{
    tinyxml2::XMLElement* propertyMap = appendElement(zvxml::PropertyMapElement);
    propertyMap->SetAttribute(zvxml::VersionAttribute, numbertext::formatInt(zvxml::PropertyMapVersion).constData());
    Descent descent(m_element, m_depth, propertyMap);
    // Looked up anew for each map, so the swizzler on top of the stack also applies to maps nested
    // inside this one.
    const NameSwizzler* swizzler = currentNameSwizzler();
    const platform::ValueMap& entries = map.toMap();
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        // Tested before the entry is made, so a refused value drops its key as well, unlike the
        // keyed encodeObject, which leaves an empty key element.
        if (!canEncodeObject(it.value()))
            continue;
        QString key = it.key();
        // With a swizzler that maps "NSFont" to "font", the key "NSFont" is written as "font", an
        // unlisted "NSKern" is dropped with a warning, and "title" is kept as it is. Without a
        // swizzler all keys go out unchanged.
        if (swizzler) {
            const auto renamed = swizzler->constFind(key);
            if (renamed != swizzler->cend()) {
                key = renamed.value();
            } else if (key.startsWith(QLatin1String("NS")) || key.startsWith(QLatin1String("_UI")) || key.startsWith(QLatin1String("_NS"))) {
                ZV_WARN(QStringLiteral("not encoding key: '%1'").arg(key));
                continue;
            }
        }
        // The key is an attribute and not the element's name, because a map key may hold
        // characters, such as spaces, that an XML name may not.
        tinyxml2::XMLElement* entry = appendElement(zvxml::PropertyKeyElement);
        entry->SetAttribute(zvxml::ValueAttribute, utf8(key).constData());
        Descent inside(m_element, m_depth, entry);
        encodeObject(it.value());
    }
}

// --- Name swizzlers

void ZVXMLArchiver::pushNameSwizzler(const NameSwizzler& swizzler)
{
    m_propertyMapNameSwizzleStack.append(swizzler);
}

const ZVXMLArchiver::NameSwizzler* ZVXMLArchiver::currentNameSwizzler() const
{
    // The top table alone counts; tables below it are not merged in. The pointer refers into the
    // stack, so do not keep it across a push or pop.
    return m_propertyMapNameSwizzleStack.isEmpty() ? nullptr : &m_propertyMapNameSwizzleStack.constLast();
}

void ZVXMLArchiver::popNameSwizzler()
{
    if (!m_propertyMapNameSwizzleStack.isEmpty())
        m_propertyMapNameSwizzleStack.removeLast();
}

// --- Colour profiles

qsizetype ZVXMLArchiver::addColorProfile(const Value& profile)
{
    // Compares by equality, not identity: adding A, B and A again returns 0, 1 and 0. Positions
    // stay fixed because entries are only appended until encodeRootObject clears the list.
    const qsizetype at = m_encodedColorProfiles.indexOf(profile);
    if (at >= 0)
        return at;
    m_encodedColorProfiles.append(profile);
    return m_encodedColorProfiles.size() - 1;
}

// --- The file

void ZVXMLArchiver::addDocumentAttributes()
{
    // The caller must have made sure that there is a root. SetAttribute replaces the value of an
    // attribute already present, so repeated calls do not add duplicates.
    tinyxml2::XMLElement* root = m_document->RootElement();
    if (!m_customNSPrefix.isEmpty() && !m_customNSURL.isEmpty())
        root->SetAttribute(("xmlns:" + utf8(m_customNSPrefix)).constData(), utf8(m_customNSURL).constData());
    root->SetAttribute("xmlns:zv", zvxml::ElementNamespaceURI);
    root->SetAttribute("xmlns:zva", zvxml::AttributeNamespaceURI);
    // The day this source was compiled, not the day of the write, so it stays the same for all
    // files written by one build.
    root->SetAttribute("zv:app_build_date", __DATE__);
    root->SetAttribute("zv:system-version", numbertext::formatUInt(systemVersion()).constData());
    const platform::Bundle& bundle = platform::Bundle::mainBundle();
    QString version = bundle.objectForInfoDictionaryKey(platform::CFBundleVersionKey).toString();
    if (version.isEmpty())
        version = QStringLiteral("1.0");
    QString generator = bundle.objectForInfoDictionaryKey(platform::CFBundleIdentifierKey).toString();
    if (generator.isEmpty())
        generator = processName();
    root->SetAttribute("zv:version", utf8(version).constData());
    root->SetAttribute("zv:generator", utf8(generator).constData());
    root->SetAttribute("zv:platform", "OS X");
}

QByteArray ZVXMLArchiver::xmlData()
{
    if (!m_document || !m_document->RootElement() || m_tooDeep)
        return QByteArray();
    addDocumentAttributes();
    QByteArray out(zvxml::Declaration);
    if (!appendNode(out, m_document->RootElement(), 1))
        return QByteArray();
    return out;
}

bool ZVXMLArchiver::writeToFile(const QString& path, bool atomically, platform::Error* error)
{
    const QByteArray text = xmlData();
    if (text.isNull()) {
        errno = 0;
        // A null result has two causes. If something was cut or a root exists, the depth was the
        // problem; otherwise nothing was encoded, as with a nil root.
        const bool deep = m_tooDeep || (m_document && m_document->RootElement());
        platform::setError(error, ZVFileIOError::fileIOError(
                                      ZVFileIOErrorWriteData, path,
                                      deep ? QStringLiteral("The object graph nests too deeply to be stored.")
                                           : QStringLiteral("There is no object to store.")));
        return false;
    }
    if (!ZVXMLFile::write(path, text, atomically, error))
        return false;
    // Reached when the document has been stored. The writer is called even when no profiles were
    // recorded, and it returns nothing, so it cannot turn this success into a failure.
    ColorProfileWriter writer;
    {
        Registry& r = registry();
        std::lock_guard guard(r.lock);
        writer = r.profileWriter;
    }
    if (writer)
        writer(m_encodedColorProfiles, path);
    return true;
}
