/*
 * Turns the XML text of an object graph back into values and objects. Opening a file or a byte
 * array parses the whole document first; an unarchive call then sets the namespace prefix and
 * decodes from the root element downwards. An element's name is resolved to a built-in kind, a
 * registered decoder or a class, and a new instance reads its own fields back through the keyed
 * methods. Those methods look among the children of the current element, which is state of the
 * reader that is swapped while a nested object is decoded. Objects are remembered by identity, so
 * that a reference element yields the instance already made.
 */
#include <ZVFoundation/XML/ZVXMLUnarchiver.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Core/ClassRegistry.h>
#include <Platform/Core/IndexPath.h>
#include <Platform/Core/NumberText.h>
#include <Platform/Core/Object.h>
#include <ZVFoundation/Errors/ZVFileIOError.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVFoundation/XML/ZVXMLFile.h>
#include <ZVFoundation/XML/detail/ZVXMLFormat.h>
#include <ZVFoundation/XML/detail/XMLTextStream.h>

#include <tinyxml2.h>

#include <array>
#include <cstring>
#include <exception>
#include <limits>
#include <mutex>
#include <utility>

using platform::Value;
namespace numbertext = platform::numbertext;

namespace {

// Process-wide settings and registries; each guarded by the one lock.
struct Registry {
    // Not recursive: code that holds it must not call a method that takes it again. The lookup and
    // loader callbacks are therefore copied out under the lock and called after it is released.
    std::mutex lock;
    QString prefix;
    QString url;
    // The names are kept without a namespace prefix, as resolveClassName strips it before looking
    // here. The pointers are not owned, so a registered ClassInfo has to outlive its entry.
    QHash<QString, const platform::ClassInfo*> classes;          // element name -> class
    QHash<QString, ZVXMLUnarchiver::ValueDecoder> decoders;      // class name -> decoder
    ZVXMLUnarchiver::ClassLookup graphicsKitLookup;
    ZVXMLUnarchiver::ColorProfileLoader profileLoader;
};

// The static is built on the first call, and the language makes that construction thread-safe.
// Registrations made while other static objects are being initialised therefore find it ready.
Registry& registry()
{
    static Registry r;
    return r;
}

// The prefix and URL of the class operations without explicit ones.
std::pair<QString, QString> processWideNamespace()
{
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    // Both strings are copied while the lock is held, so the pair comes from one
    // setCustomNamespacePrefix call and never mixes two.
    return {r.prefix, r.url};
}

// The platform classes that the runtime's values stand for. An element named after one
// of them names a class that exists but is never decoded from a document.
bool isPlatformClassName(const QString& name)
{
    static const char* const names[] = {
        "NSObject", "NSNull", "NSNumber", "NSValue", "NSString", "NSMutableString", "NSData",
        "NSMutableData", "NSDate", "NSURL", "NSArray", "NSMutableArray", "NSDictionary",
        "NSMutableDictionary", "NSSet", "NSMutableSet", "NSIndexPath", "NSIndexSet",
        "NSAttributedString", "NSMutableAttributedString", "NSTextStorage",
    };
    for (const char* n : names) {
        if (name == QLatin1String(n))
            return true;
    }
    return false;
}

// A text shorter than the prefix is simply no match, since strncmp stops at its terminating zero.
bool startsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// A missing attribute, or no element, gives a null view, while an attribute that is present but
// empty gives a view that is empty and not null. Element::stringAttribute depends on that
// difference. The view points into the document and is valid as long as the document is.
QByteArrayView attributeText(const tinyxml2::XMLElement* element, const char* name)
{
    const char* text = element ? element->Attribute(name) : nullptr;
    return text ? QByteArrayView(text, qsizetype(std::strlen(text))) : QByteArrayView();
}

std::int64_t integerAttribute(const tinyxml2::XMLElement* element, const char* name)
{
    return numbertext::scanInt(attributeText(element, name));
}

double realAttribute(const tinyxml2::XMLElement* element, const char* name)
{
    return numbertext::scanDouble(attributeText(element, name), nullptr);
}

// The texts of the named attributes (null where missing) in one pass over the element's
// attributes: a name occurs at most once in an element (the parser refuses a second),
// and the writer writes them in the order asked for, which is tried first.
template <std::size_t N>
std::array<QByteArrayView, N> attributeTexts(const tinyxml2::XMLElement* element, const char* const (&names)[N])
{
    std::array<QByteArrayView, N> texts{};
    if (!element)
        return texts;
    // Index of the name to try first. With x, y, w, h asked for and written in that order, each
    // attribute matches at the first comparison. If h comes first, k runs to 3 before it matches,
    // expected becomes 4, and the modulo brings the next search back to x. An attribute nobody
    // asked for costs N comparisons and leaves expected as it was.
    std::size_t expected = 0;
    for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
        const char* name = a->Name();
        for (std::size_t k = 0; k < N; ++k) {
            const std::size_t i = (expected + k) % N;
            if (std::strcmp(name, names[i]) == 0) {
                const char* text = a->Value();
                texts[i] = QByteArrayView(text, qsizetype(std::strlen(text)));
                expected = i + 1;
                break;
            }
        }
    }
    return texts;
}

double realValue(QByteArrayView text)
{
    return numbertext::scanDouble(text, nullptr);
}

// A bit for a key element name, out of 128.
unsigned keyBit(const std::string& name)
{
    quint32 hash = 2166136261u;
    for (const char c : name)
        hash = (hash ^ quint8(c)) * 16777619u;
    // The upper half is folded in before the low seven bits are kept, giving 0 to 127. Two names
    // may share a bit. That costs keyElement a search from the first child but never gives a wrong
    // element, because names are compared before an element is returned.
    return (hash ^ (hash >> 16)) & 127u;
}

QString localized(const char* text)
{
    return platform::Bundle::mainBundle().localizedString(QString::fromUtf8(text));
}

// A localized description with its one "%@" filled in.
QString localized(const char* format, const QString& argument)
{
    QString text = localized(format);
    text.replace(QLatin1String("%@"), argument);
    return text;
}

// The terminating zero of a string is no digit either and gives -1, on which the look-ahead in
// percentUnescapedString relies.
constexpr int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

// --- Class operations

ZVXMLUnarchiver::ZVXMLUnarchiver(std::unique_ptr<tinyxml2::XMLDocument> document) : m_document(std::move(document))
{
}

// Defined here, where tinyxml2::XMLDocument is a complete type, because the owning pointer needs
// that to delete the document.
ZVXMLUnarchiver::~ZVXMLUnarchiver() = default;

// These are the defaults for the unarchive calls that take no prefix; a call with an explicit one
// does not look at them.
void ZVXMLUnarchiver::setCustomNamespacePrefix(const QString& prefix, const QString& url)
{
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    r.prefix = prefix;
    r.url = url;
}

// A null class removes the registration. An entry here wins over the class that
// platform::ClassRegistry knows by the same name. A reader that has already resolved the name
// keeps its cached answer.
void ZVXMLUnarchiver::setClass(const platform::ClassInfo* cls, const QString& name)
{
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    if (cls)
        r.classes.insert(name, cls);
    else
        r.classes.remove(name);
}

const platform::ClassInfo* ZVXMLUnarchiver::classForClassName(const QString& name)
{
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    return r.classes.value(name, nullptr);
}

// The decoder is found by the resolved class name, not by the element name: one registered for
// "NSMutableAttributedString" serves the text element of the "zv:" table. Elements that resolve to
// a built-in kind do not consult it. An empty decoder removes the registration.
void ZVXMLUnarchiver::setValueDecoder(const QString& className, ValueDecoder decoder)
{
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    if (decoder)
        r.decoders.insert(className, std::move(decoder));
    else
        r.decoders.remove(className);
}

void ZVXMLUnarchiver::setGraphicsKitClassLookup(ClassLookup lookup)
{
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    r.graphicsKitLookup = std::move(lookup);
}

void ZVXMLUnarchiver::setColorProfileLoader(ColorProfileLoader loader)
{
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    r.profileLoader = std::move(loader);
}

Value ZVXMLUnarchiver::unarchiveObjectWithFile(const QString& path, const QString& prefix, const QString& url,
                                               QList<Warning>* warnings, platform::Error* error)
{
    // If opening fails, the error is set and the warnings list is left untouched. Trouble found
    // later, while decoding, goes the other way: it adds warnings and leaves the error alone, so a
    // caller has to look at both.
    const std::unique_ptr<ZVXMLUnarchiver> reader = initWithFile(path, error);
    return reader ? reader->unarchiveObjectWithCustomNamespacePrefix(prefix, url, warnings) : Value();
}

Value ZVXMLUnarchiver::unarchiveObjectWithData(const QByteArray& data, const QString& prefix, const QString& url,
                                               QList<Warning>* warnings, platform::Error* error)
{
    const std::unique_ptr<ZVXMLUnarchiver> reader = initWithData(data, error);
    return reader ? reader->unarchiveObjectWithCustomNamespacePrefix(prefix, url, warnings) : Value();
}

Value ZVXMLUnarchiver::unarchiveObjectWithFile(const QString& path, QList<Warning>* warnings, platform::Error* error)
{
    const auto [prefix, url] = processWideNamespace();
    return unarchiveObjectWithFile(path, prefix, url, warnings, error);
}

Value ZVXMLUnarchiver::unarchiveObjectWithData(const QByteArray& data, QList<Warning>* warnings, platform::Error* error)
{
    const auto [prefix, url] = processWideNamespace();
    return unarchiveObjectWithData(data, prefix, url, warnings, error);
}

// Works on bytes and not on characters, because an escape stands for one byte of UTF-8 and a
// character may be spread over several escapes. Null text gives a null string.
QString ZVXMLUnarchiver::percentUnescapedString(const char* text)
{
    if (!text)
        return QString();
    // A "%" that starts no escape stands for itself.
    auto byteAt = [text](qsizetype& i) {
        // The tests run from left to right, so nothing behind the terminating zero is read: if the
        // "%" is the last character, text[i + 1] is that zero, it is no digit, and text[i + 2] is
        // not looked at.
        if (text[i] == '%' && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
            // "%41" gives 4 * 16 + 1 = 65, the letter A, and moves three characters on.
            const char c = char(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            i += 3;
            return c;
        }
        return text[i++];
    };
    // Most stored text is ASCII: decode it straight into UTF-16.
    const qsizetype n = qsizetype(std::strlen(text));
    // One decoded byte uses up at least one character of the text, so n units are always enough.
    // The truncate at the end gives back what the escapes saved.
    QString ascii(n, Qt::Uninitialized);
    QChar* out = ascii.data();
    qsizetype length = 0;
    for (qsizetype i = 0; i < n;) {
        const char c = byteAt(i);
        // The first byte outside ASCII ends the short way. The characters decoded so far go back
        // into a byte array, the rest is decoded behind them, and the whole is converted at once.
        // For "a%C3%A9" the array holds 61 C3 A9, which becomes two characters; converting byte by
        // byte would split the second.
        if (static_cast<unsigned char>(c) >= 0x80) {
            QByteArray bytes;
            bytes.reserve(n);
            for (qsizetype j = 0; j < length; ++j)
                bytes.append(char(out[j].unicode()));
            bytes.append(c);
            while (i < n)
                bytes.append(byteAt(i));
            return QString::fromUtf8(bytes);
        }
        out[length++] = QLatin1Char(c);
    }
    ascii.truncate(length);
    return ascii;
}

// --- Opening

std::unique_ptr<tinyxml2::XMLDocument> ZVXMLUnarchiver::newDocument()
{
    // No entity of a document type is ever expanded (the parser knows only the five
    // predefined ones and character references). White space between elements is
    // condensed, which nothing of the format depends on.
    return std::make_unique<tinyxml2::XMLDocument>(true, tinyxml2::COLLAPSE_WHITESPACE);
}

std::unique_ptr<tinyxml2::XMLDocument> ZVXMLUnarchiver::parse(const QByteArray& text, QString* problem)
{
    // Checked before the parser builds its tree, which takes memory on top of the text. Data
    // handed to initWithData has not passed through ZVXMLFile::read and meets the limit here for
    // the first time.
    if (text.size() > ZVXMLFile::MaximumDocumentSize) {
        *problem = QStringLiteral("the text is longer than %1 bytes").arg(ZVXMLFile::MaximumDocumentSize);
        return nullptr;
    }
    std::unique_ptr<tinyxml2::XMLDocument> document = newDocument();
    // A syntax error anywhere, even in a text whose root element is complete, fails
    // the load: a damaged file never reads as a partial graph.
    const tinyxml2::XMLError status = document->Parse(text.constData(), size_t(text.size()));
    if (status != tinyxml2::XML_SUCCESS) {
        *problem = QString::fromUtf8(document->ErrorStr());
        return nullptr;
    }
    // A text with nothing but a declaration or a comment parses without an error. Refusing it here
    // means that the readers made from this document have a root for decodeRootObject to start at.
    if (!document->RootElement()) {
        *problem = QStringLiteral("the text has no root element");
        return nullptr;
    }
    return document;
}

std::unique_ptr<ZVXMLUnarchiver> ZVXMLUnarchiver::initWithData(const QByteArray& data, platform::Error* error)
{
    QString problem;
    std::unique_ptr<tinyxml2::XMLDocument> document = parse(data, &problem);
    if (!document) {
        ZV_ERROR(QStringLiteral("XML text cannot be read: %1").arg(problem));
        // No system call failed, so errno is cleared before the error object is made, as fail() in
        // ZVXMLFile.cpp also sets it just before that call. A value left from earlier work could
        // otherwise be taken for the cause.
        errno = 0;
        platform::setError(error, ZVFileIOError::fileIOError(ZVFileIODamagedData, QString(), problem));
        return nullptr;
    }
    return std::unique_ptr<ZVXMLUnarchiver>(new ZVXMLUnarchiver(std::move(document)));
}

// Returns null for whatever goes wrong and reports nothing, since it has no way to hand out a
// reason; initWithFile treats null as "try the other way" and not as a failure.
std::unique_ptr<tinyxml2::XMLDocument> ZVXMLUnarchiver::parseFile(const QString& path)
{
    // Only a sound file whose whole text was read and parsed is taken from the stream;
    // any other file (damaged, several gzip members, changed while read) is read again
    // the ordinary way, which says what is wrong with it.
    ZVFoundation::XMLTextStream stream;
    if (!stream.open(path))
        return nullptr;
    std::unique_ptr<tinyxml2::XMLDocument> document = newDocument();
    // The order matters: whether the whole text was read can be answered only after LoadFile has
    // consumed the stream. A document that parsed well but came from an incomplete read is dropped
    // here.
    if (document->LoadFile(stream.file()) != tinyxml2::XML_SUCCESS || !stream.readWholeText() || !document->RootElement())
        return nullptr;
    return document;
}

std::unique_ptr<ZVXMLUnarchiver> ZVXMLUnarchiver::initWithFile(const QString& path, platform::Error* error)
{
    // The streamed attempt comes first because it needs no copy of the whole text in memory. The
    // error argument is not passed to it, so a file that fails here and loads below leaves the
    // caller's error untouched.
    std::unique_ptr<tinyxml2::XMLDocument> document = parseFile(path);
    if (!document) {
        QByteArray text;
        // ZVXMLFile::read fills in the error itself, with the system's reason where there is one,
        // so this branch just logs.
        if (!ZVXMLFile::read(path, &text, error)) {
            ZV_ERROR(QStringLiteral("Failed to load %1").arg(path));
            return nullptr;
        }
        QString problem;
        document = parse(text, &problem);
        if (!document) {
            ZV_ERROR(QStringLiteral("%1: %2").arg(path, problem));
            ZV_ERROR(QStringLiteral("Failed to load %1").arg(path));
            errno = 0;
            platform::setError(error, ZVFileIOError::fileIOError(ZVFileIODamagedData, path, problem));
            return nullptr;
        }
    }
    std::unique_ptr<ZVXMLUnarchiver> reader(new ZVXMLUnarchiver(std::move(document)));
    // Copied out and called without the lock, so that a loader which does slow work holds nobody
    // up and one which calls the class operations does not deadlock. It needs the path, which is
    // why a reader made from data gets no profiles here.
    ColorProfileLoader loader;
    {
        Registry& r = registry();
        std::lock_guard guard(r.lock);
        loader = r.profileLoader;
    }
    if (loader)
        reader->m_archivedColorProfiles = loader(path);
    return reader;
}

// --- Warnings and names

void ZVXMLUnarchiver::addWarningType(const QString& type, const QString& description)
{
    // Logged at each occurrence but listed once: a hundred objects of the same unknown class give
    // a hundred log lines and one entry for the caller.
    ZV_WARN(QStringLiteral("%1: %2").arg(type, description));
    for (const Warning& w : std::as_const(m_unarchivingWarnings)) {
        if (w.value(QStringLiteral("type")).toString() == type && w.value(QStringLiteral("description")).toString() == description)
            return;
    }
    m_unarchivingWarnings.append(Warning{{QStringLiteral("type"), type}, {QStringLiteral("description"), description}});
}

// The key prefix is stored with its colon, so keyElement can append it as it stands; "app" becomes
// "app:". Cached classes were resolved by stripping the former prefix and have to go with it.
void ZVXMLUnarchiver::setPrefix(const QString& prefix)
{
    m_customNSPrefix = prefix;
    m_keyPrefix = prefix.isEmpty() ? QByteArray() : prefix.toUtf8() + ':';
    m_classCache.clear();
}

// Keys that already carry "zv:" belong to the format's own namespace and stay as they are,
// whatever the custom prefix is.
QByteArray ZVXMLUnarchiver::addCustomNamespacePrefix(QStringView key) const
{
    if (m_keyPrefix.isEmpty() || key.startsWith(u"zv:"))
        return key.toUtf8();
    return m_keyPrefix + key.toUtf8();
}

QString ZVXMLUnarchiver::removeCustomNamespacePrefix(const QString& name) const
{
    // One more than the prefix length is cut, for the colon: with the prefix "app", "app:Page"
    // loses four characters and leaves "Page".
    if (!m_customNSPrefix.isEmpty() && name.startsWith(m_customNSPrefix))
        return name.mid(m_customNSPrefix.size() + 1);
    return name;
}

// A null string means that the kit does not know the element, and resolveClassName then goes on to
// the built-in table. The lookup is called after the lock is released.
QString ZVXMLUnarchiver::graphicsKitClassWithName(const QString& name) const
{
    ClassLookup lookup;
    {
        Registry& r = registry();
        std::lock_guard guard(r.lock);
        lookup = r.graphicsKitLookup;
    }
    return lookup ? lookup(name) : QString();
}

QString ZVXMLUnarchiver::appKitClassWithName(const QString&) const
{
    return QString();   // no kit maps user-interface elements
}

// Names with "zv:" go to the kit lookup and then to the built-in table; other names go to the
// registered classes, the shared registry, and last to names that merely have a decoder or belong
// to the platform. The result may have a name but nothing to decode it with, which decodeObject
// uses to word its warning. A null name means that nothing matched.
ZVXMLUnarchiver::ResolvedClass ZVXMLUnarchiver::resolveClassName(const char* elementName) const
{
    ResolvedClass cls;
    const QString name = QString::fromUtf8(elementName);
    if (startsWith(elementName, "zv:")) {
        cls.name = graphicsKitClassWithName(name);
        if (cls.name.isNull())
            cls.name = appKitClassWithName(name);
        // A class name from a kit wins over the table. No ClassInfo is set in this branch, so a
        // kit's class, like the text element with BuiltIn::None, can be decoded only through a
        // decoder registered under its class name.
        if (cls.name.isNull()) {
            static const struct {
                const char* element;
                const char* className;
                BuiltIn builtIn;
            } builtIns[] = {
                {zvxml::ArrayElement, "NSArray", BuiltIn::Array},
                {zvxml::PropertyMapElement, "NSDictionary", BuiltIn::Dictionary},
                {zvxml::NumberElement, "NSNumber", BuiltIn::Number},
                {zvxml::StringElement, "NSString", BuiltIn::String},
                {zvxml::TextElement, "NSMutableAttributedString", BuiltIn::None},
                {zvxml::NullElement, "NSNull", BuiltIn::Null},
                {zvxml::ValueElement, "NSValue", BuiltIn::Value},
                {zvxml::IndexPathElement, "NSIndexPath", BuiltIn::IndexPath},
            };
            for (const auto& b : builtIns) {
                if (std::strcmp(elementName, b.element) == 0) {
                    cls.name = QString::fromLatin1(b.className);
                    cls.builtIn = b.builtIn;
                    break;
                }
            }
        }
    } else {
        const QString bare = removeCustomNamespacePrefix(name);
        Registry& r = registry();
        std::lock_guard guard(r.lock);
        cls.info = r.classes.value(bare, nullptr);
        if (!cls.info)
            cls.info = platform::ClassRegistry::shared().classNamed(bare);
        if (cls.info) {
            cls.name = cls.info->name();
            // An empty list sets no restriction. The comparison uses the class's own name, not the
            // element's, so a class registered under another element name is listed by what its
            // ClassInfo calls it.
            if (!m_allowedClasses.isEmpty() && !m_allowedClasses.contains(cls.name))
                cls.info = nullptr;   // named in the warning, never made
        } else if (r.decoders.contains(bare) || isPlatformClassName(bare))
            cls.name = bare;
    }
    // The lock is taken a second time. The guard of the branch above has ended with its block;
    // widening its scope to here would lock the same mutex twice in one thread.
    if (!cls.name.isNull() && cls.builtIn == BuiltIn::None) {
        Registry& r = registry();
        std::lock_guard guard(r.lock);
        cls.decoder = r.decoders.value(cls.name);
    }
    return cls;
}

const ZVXMLUnarchiver::ResolvedClass& ZVXMLUnarchiver::resolveClass(const tinyxml2::XMLElement* element)
{
    // Documents name few classes many times; resolve each name once per read.
    const char* name = element->Name();
    // Borrows the characters from the document, so a hit in the cache allocates nothing. The
    // insertion below makes a QByteArray of its own, and the stored key does not depend on the
    // borrowed memory.
    const QByteArray key = QByteArray::fromRawData(name, qsizetype(std::strlen(name)));
    auto it = m_classCache.constFind(key);
    if (it == m_classCache.cend())
        it = m_classCache.insert(QByteArray(name), std::make_shared<const ResolvedClass>(resolveClassName(name)));
    return *it.value();
}

// Call this before decoding starts. Clearing the cache frees the entries, and a decodeObject in
// progress still uses a reference to one of them after its decoder returns.
void ZVXMLUnarchiver::setAllowedClasses(const QStringList& classNames)
{
    m_allowedClasses = classNames;
    m_classCache.clear();
}

QString ZVXMLUnarchiver::classFromXmlElement(Element element)
{
    return element ? resolveClass(element.m_element).name : QString();
}

// --- Elements, for value decoders

QByteArrayView ZVXMLUnarchiver::Element::name() const
{
    return m_element ? QByteArrayView(m_element->Name()) : QByteArrayView();
}

bool ZVXMLUnarchiver::Element::hasName(const char* name) const
{
    return m_element && std::strcmp(m_element->Name(), name) == 0;
}

// An empty Element gives an empty Element, so a decoder can chain these calls and test the last
// result alone.
ZVXMLUnarchiver::Element ZVXMLUnarchiver::Element::firstChild(const char* name) const
{
    return Element(m_element ? m_element->FirstChildElement(name) : nullptr);
}

ZVXMLUnarchiver::Element ZVXMLUnarchiver::Element::nextSibling(const char* name) const
{
    return Element(m_element ? m_element->NextSiblingElement(name) : nullptr);
}

void ZVXMLUnarchiver::Element::forEachFollowingNode(
    const std::function<void(QByteArrayView text, Element element)>& visit) const
{
    if (!m_element)
        return;
    // Starts behind the element itself. A text node is passed with an empty Element and an element
    // with an empty text, so the visitor can tell which it got; nodes of other kinds, such as
    // comments, are passed over. Document order is kept, which matters where text and elements are
    // mixed.
    for (const tinyxml2::XMLNode* node = m_element->NextSibling(); node; node = node->NextSibling()) {
        if (const tinyxml2::XMLText* text = node->ToText())
            visit(QByteArrayView(text->Value()), Element());
        else if (const tinyxml2::XMLElement* element = node->ToElement())
            visit(QByteArrayView(), Element(element));
    }
}

QByteArrayView ZVXMLUnarchiver::Element::attributeText(const char* name) const
{
    // The leading colons are needed: without them the lookup stops at this member, which takes a
    // single argument, and the function at the top is not found. The same holds for realAttribute
    // and integerAttribute below.
    return ::attributeText(m_element, name);
}

bool ZVXMLUnarchiver::Element::hasAttribute(const char* name) const
{
    return m_element && m_element->Attribute(name);
}

QString ZVXMLUnarchiver::Element::stringAttribute(const char* name) const
{
    const QByteArrayView text = attributeText(name);
    // Keeps a missing attribute (null string) apart from one that is present but empty.
    return text.isNull() ? QString() : QString::fromUtf8(text);
}

QString ZVXMLUnarchiver::Element::unescapedStringAttribute(const char* name) const
{
    return percentUnescapedString(m_element ? m_element->Attribute(name) : nullptr);
}

double ZVXMLUnarchiver::Element::realAttribute(const char* name) const
{
    return ::realAttribute(m_element, name);
}

std::int64_t ZVXMLUnarchiver::Element::integerAttribute(const char* name) const
{
    return ::integerAttribute(m_element, name);
}

std::optional<double> ZVXMLUnarchiver::Element::optionalRealAttribute(const char* name) const
{
    qsizetype consumed = 0;
    const double value = numbertext::scanDouble(attributeText(name), &consumed);
    // Tells "no number there" from a stored zero: when the scan consumed no character the answer
    // is empty, while realAttribute would give just a double.
    return consumed > 0 ? std::optional<double>(value) : std::nullopt;
}

bool ZVXMLUnarchiver::Element::attributeIs(const char* name, const char* value) const
{
    const char* text = m_element ? m_element->Attribute(name) : nullptr;
    return text && std::strcmp(text, value) == 0;
}

// --- Keyed coding

const tinyxml2::XMLElement* ZVXMLUnarchiver::keyElement(QStringView key)
{
    if (!m_element)
        return nullptr;
    // Keys are nearly always ASCII: build the name in place, without a temporary.
    m_keyBuffer.clear();
    if (!m_keyPrefix.isEmpty() && !key.startsWith(u"zv:"))
        m_keyBuffer.append(m_keyPrefix.constData(), size_t(m_keyPrefix.size()));
    for (QChar c : key) {
        if (c.unicode() >= 0x80) {
            // Starts over with the full UTF-8 name, prefix included, and replaces what the loop
            // has put into the buffer so far.
            m_keyBuffer = addCustomNamespacePrefix(key).toStdString();
            break;
        }
        m_keyBuffer.push_back(char(c.unicode()));
    }
    const char* name = m_keyBuffer.c_str();
    // The child after the last key found is looked at first. It is the key element when
    // it has the name and no child before it does: those children are the keys found
    // there, each of which has set its bit. A set bit, a missing key and a key read out
    // of order take the long way, from the first child.
    const unsigned bit = keyBit(m_keyBuffer);
    quint64& bits = m_keyCursor.keyBits[bit / 64];
    const quint64 mask = quint64(1) << (bit % 64);
    // For children a, b, c read in that order, each call compares one name and moves next one
    // further. If c is asked for right after a, next is still b, so the search below finds c and
    // leaves the cursor alone; a later request for b is then quick again.
    if (!(bits & mask)) {
        const tinyxml2::XMLElement* next = m_keyCursor.started ? m_keyCursor.next : m_element->FirstChildElement();
        if (next && std::strcmp(next->Name(), name) == 0) {
            bits |= mask;
            m_keyCursor.last = next;
            m_keyCursor.next = next->NextSiblingElement();
            m_keyCursor.started = true;
            return next;
        }
    } else if (m_keyCursor.last && std::strcmp(m_keyCursor.last->Name(), name) == 0) {
        return m_keyCursor.last;   // the same key again (asked whether it is there, then read)
    }
    // Neither the bits nor the cursor change here. The claim that the children before next have
    // set their bits would fail if a key found out of order moved the cursor.
    return m_element->FirstChildElement(name);
}

// A field is stored in two levels: the key element, and inside it the element of the value. Null
// covers both a missing key and a key element with nothing in it, and the number and geometry
// readers below pass that null straight on to the attribute helpers.
const tinyxml2::XMLElement* ZVXMLUnarchiver::valueElement(QStringView key)
{
    const tinyxml2::XMLElement* keyChild = keyElement(key);
    if (!keyChild)
        ZV_DEBUG(QStringLiteral("no keyChild for key: %1").arg(QString::fromStdString(m_keyBuffer)));
    const tinyxml2::XMLElement* value = keyChild ? keyChild->FirstChildElement() : nullptr;
    if (!value)
        ZV_DEBUG(QStringLiteral("no element for key: %1").arg(QString::fromStdString(m_keyBuffer)));
    return value;
}

// True for a key element that is empty as well, for which decodeObjectForKey still returns nil.
// Asking first and reading afterwards is cheap, since keyElement remembers the last key it found.
bool ZVXMLUnarchiver::containsValueForKey(QStringView key)
{
    return keyElement(key) != nullptr;
}

ZVXMLUnarchiver::Element ZVXMLUnarchiver::xmlElementForKey(QStringView key)
{
    const tinyxml2::XMLElement* keyChild = keyElement(key);
    return Element(keyChild ? keyChild->FirstChildElement() : nullptr);
}

Value ZVXMLUnarchiver::decodeObjectForKey(QStringView key)
{
    const tinyxml2::XMLElement* value = valueElement(key);
    // A missing value is nil without a warning; a value that is present but cannot be decoded is
    // nil with one.
    return value ? decodeObject(Element(value)) : Value();
}

bool ZVXMLUnarchiver::decodeBoolForKey(QStringView key)
{
    // Exactly 1 counts as true; another non-zero number reads as false.
    return integerAttribute(valueElement(key), zvxml::NumberAttribute) == 1;
}

int ZVXMLUnarchiver::decodeIntForKey(QStringView key)
{
    // Keeps the low 32 bits of the stored integer: 4294967297, which is 2 to the power of 32 plus
    // 1, reads as 1. Use decodeInt64ForKey where a number may be larger.
    return static_cast<std::int32_t>(integerAttribute(valueElement(key), zvxml::NumberAttribute));
}

std::int32_t ZVXMLUnarchiver::decodeInt32ForKey(QStringView key)
{
    return static_cast<std::int32_t>(integerAttribute(valueElement(key), zvxml::NumberAttribute));
}

std::int64_t ZVXMLUnarchiver::decodeInt64ForKey(QStringView key)
{
    return integerAttribute(valueElement(key), zvxml::NumberAttribute);
}

std::int64_t ZVXMLUnarchiver::decodeIntegerForKey(QStringView key)
{
    // The writer stores the whole 64-bit integer; read it whole.
    return integerAttribute(valueElement(key), zvxml::NumberAttribute);
}

float ZVXMLUnarchiver::decodeFloatForKey(QStringView key)
{
    return float(realAttribute(valueElement(key), zvxml::NumberAttribute));
}

double ZVXMLUnarchiver::decodeDoubleForKey(QStringView key)
{
    return realAttribute(valueElement(key), zvxml::NumberAttribute);
}

QByteArray ZVXMLUnarchiver::decodeBytesForKey(QStringView)
{
    return QByteArray();
}

platform::Point ZVXMLUnarchiver::decodePointForKey(QStringView key)
{
    static const char* const names[] = {zvxml::XAttribute, zvxml::YAttribute};
    const auto [x, y] = attributeTexts(valueElement(key), names);
    return platform::Point(realValue(x), realValue(y));
}

platform::Size ZVXMLUnarchiver::decodeSizeForKey(QStringView key)
{
    static const char* const names[] = {zvxml::WAttribute, zvxml::HAttribute};
    const auto [w, h] = attributeTexts(valueElement(key), names);
    return platform::Size(realValue(w), realValue(h));
}

platform::Rect ZVXMLUnarchiver::decodeRectForKey(QStringView key)
{
    // The bindings take their texts by position in this array, so the two lists have to be changed
    // together.
    static const char* const names[] = {zvxml::XAttribute, zvxml::YAttribute, zvxml::WAttribute, zvxml::HAttribute};
    const auto [x, y, w, h] = attributeTexts(valueElement(key), names);
    return platform::Rect(realValue(x), realValue(y), realValue(w), realValue(h));
}

// --- Objects

Value ZVXMLUnarchiver::decodeObject(Element element)
{
    // The bits and positions in a cursor describe the children of one element, so a nested object
    // gets a fresh one. Putting the old one back lets the enclosing object go on with the key
    // behind the value just decoded.
    const tinyxml2::XMLElement* previous = m_element;
    const KeyCursor previousCursor = m_keyCursor;
    m_element = element.m_element;
    m_keyCursor = KeyCursor();
    Value result = decodeObject();
    m_element = previous;
    m_keyCursor = previousCursor;
    return result;
}

Value ZVXMLUnarchiver::decodeObject()
{
    if (!m_element) {
        addWarningType(localized("Invalid archive"), localized("No current element"));
        return Value();
    }
    // A reference holds nothing but an identity and returns before classes are looked at. One with
    // no identity, or with an identity not met so far, is nil without a warning; the object has to
    // come earlier in the document than its references.
    if (std::strcmp(m_element->Name(), zvxml::ObjectRefElement) == 0) {
        const char* oid = m_element->Attribute(zvxml::OidAttribute);
        if (!oid)
            return Value();
        return Value(m_decodedGenericObjects.find(oid));
    }
    // The cache holds each entry by pointer, so the reference survives the names that
    // the decoders below resolve.
    const ResolvedClass& cls = resolveClass(m_element);
    // An exception from a decoder or an initWithCoder costs the one object being decoded. It is
    // logged, treated below like a nil result, and the enclosing object carries on.
    try {
        Value result = decodeWithClass(cls);
        if (!result.isNil())
            return result;
    } catch (const std::exception& e) {
        ZV_WARN(QStringLiteral("Exception when decoding %1 : %2").arg(cls.name, QString::fromUtf8(e.what())));
    }
    // Separates a platform class that nothing here can decode from an object whose decoding was
    // tried and failed. The second warning also covers names that resolved to no class at all,
    // shown as "(null)".
    if (!cls.name.isNull() && cls.name.startsWith(QLatin1String("NS")) && cls.builtIn == BuiltIn::None && !cls.decoder) {
        addWarningType(localized("Undecodable class"), localized("Unknown object class found:%@.", cls.name));
        return Value();
    }
    addWarningType(localized("Invalid object"), localized("Invalid object of class %@ ignored.", cls.name.isNull() ? QStringLiteral("(null)") : cls.name));
    return Value();
}

Value ZVXMLUnarchiver::decodeWithClass(const ResolvedClass& cls)
{
    // The order is fixed: built-in kinds first, then a decoder, and a ClassInfo last. A decoder
    // registered for a class therefore replaces that class's own initWithCoder.
    if (cls.builtIn != BuiltIn::None)
        return decodeBuiltIn(cls.builtIn);
    if (cls.decoder)
        return cls.decoder(*this);
    // Names beginning with "NS" are never instantiated, even if a ClassInfo is registered for
    // them; they need a decoder.
    if (cls.name.isNull() || cls.name.startsWith(QLatin1String("NS")) || !cls.info)
        return Value();
    std::shared_ptr<platform::Object> instance = cls.info->createInstance();
    if (!instance) {
        ZV_WARN(QStringLiteral("Unexpected system class : %1").arg(cls.name));
        return Value();
    }
    // Registered before its fields are read, so that references from inside it (to
    // itself or to an enclosing object) resolve to this instance.
    const char* oid = m_element->Attribute(zvxml::OidAttribute);
    if (oid)
        m_decodedGenericObjects.insert(oid, instance);
    // A later reference to an object that failed to decode reads as nil rather than as
    // the half-made instance.
    bool ok = false;
    try {
        // The instance reads its fields through this same reader, with m_element still at its own
        // element. A nested value comes back through decodeObject(Element), which puts that
        // position back before the next field is read.
        ok = instance->initWithCoder(*this);
    } catch (...) {
        // The instance is passed along because a nested object with the same identity may have
        // taken the entry in the meantime; that one has to stay. The exception then goes on to
        // decodeObject, which logs it.
        if (oid)
            m_decodedGenericObjects.remove(oid, instance.get());
        throw;
    }
    if (!ok) {
        if (oid)
            m_decodedGenericObjects.remove(oid, instance.get());
        return Value();
    }
    return Value(std::move(instance));
}

Value ZVXMLUnarchiver::decodeRootObject()
{
    // Without this, a second decoding with the same reader could resolve references to objects of
    // the first graph.
    m_decodedGenericObjects.clear();
    m_element = m_document->RootElement();
    m_keyCursor = KeyCursor();
    return decodeObject();
}

// The prefix alone decides how names are matched; the URL plays no part. Warnings are appended to
// the caller's list, and the reader keeps its own, so another call on the same reader hands the
// earlier ones over again.
Value ZVXMLUnarchiver::unarchiveObjectWithCustomNamespacePrefix(const QString& prefix, const QString&, QList<Warning>* warnings)
{
    setPrefix(prefix);
    Value root = decodeRootObject();
    if (warnings)
        warnings->append(m_unarchivingWarnings);
    return root;
}

// --- Identities

std::optional<quint64> ZVXMLUnarchiver::IdentityMap::number(const char* oid)
{
    // Only the canonical decimal form, so that distinct strings stay distinct.
    if (oid[0] < '0' || oid[0] > '9' || (oid[0] == '0' && oid[1] != 0))
        return std::nullopt;
    quint64 n = 0;
    for (const char* p = oid; *p; ++p) {
        // The bound makes sure that n * 10 + 9 still fits: the largest n let through is
        // 1844674407370955160, which gives at most 18446744073709551609. Longer numbers, like
        // "007" or an empty string, are no canonical number and are kept as text by the callers,
        // so no two identities collapse into one.
        if (*p < '0' || *p > '9' || n > (std::numeric_limits<quint64>::max() - 9) / 10)
            return std::nullopt;
        n = n * 10 + quint64(*p - '0');
    }
    return n;
}

// Not a mere question: when the number is accepted, the vector is grown to hold it, so insert can
// index it right away. With 10 objects kept the limit is 2 * 10 + 1024 = 1044; number 1044 makes
// the vector 1045 long, and 1045 goes to the map.
bool ZVXMLUnarchiver::IdentityMap::fitsDense(quint64 n)
{
    if (n < m_dense.size())
        return true;
    // The writer's numbers arrive nearly in order. A number far beyond twice the
    // objects kept so far goes to the map, so the vector never outgrows the document.
    if (n > 2 * m_denseCount + 1024)
        return false;
    m_dense.resize(std::size_t(n) + 1);
    return true;
}

std::shared_ptr<platform::Object> ZVXMLUnarchiver::IdentityMap::find(const char* oid) const
{
    if (const auto n = number(oid)) {
        // An empty slot does not settle it. The object may have gone into the map while the vector
        // was short, and the vector may have grown past its number since, so the map is asked too.
        if (*n < m_dense.size() && m_dense[std::size_t(*n)])
            return m_dense[std::size_t(*n)];
        const auto it = m_numbers.find(*n);
        return it == m_numbers.end() ? nullptr : it->second;
    }
    const auto it = m_others.find(oid);
    return it == m_others.end() ? nullptr : it->second;
}

void ZVXMLUnarchiver::IdentityMap::insert(const char* oid, std::shared_ptr<platform::Object> object)
{
    if (const auto n = number(oid)) {
        if (fitsDense(*n)) {
            // Counts filled slots, so it has to be worked out before the assignment. A second
            // object with the same number replaces the first and leaves the count alone; counting
            // it twice would loosen the limit in fitsDense.
            m_denseCount += m_dense[std::size_t(*n)] ? 0 : 1;
            m_dense[std::size_t(*n)] = std::move(object);
            m_numbers.erase(*n);   // an earlier object of the number, kept before the vector reached it
        } else {
            m_numbers[*n] = std::move(object);
        }
    } else {
        m_others[oid] = std::move(object);
    }
}

// Removes the entry only while it still holds this very object, and looks in both the vector and
// the map because a number can be in either. The object must not be null: a null would match an
// empty slot and lower the count.
void ZVXMLUnarchiver::IdentityMap::remove(const char* oid, const platform::Object* object)
{
    if (const auto n = number(oid)) {
        if (*n < m_dense.size() && m_dense[std::size_t(*n)].get() == object) {
            m_dense[std::size_t(*n)].reset();
            --m_denseCount;
        }
        const auto it = m_numbers.find(*n);
        if (it != m_numbers.end() && it->second.get() == object)
            m_numbers.erase(it);
    } else {
        const auto it = m_others.find(oid);
        if (it != m_others.end() && it->second.get() == object)
            m_others.erase(it);
    }
}

// Gives up the map's shares of the objects; those that belong to a graph already handed out live
// on through its own.
void ZVXMLUnarchiver::IdentityMap::clear()
{
    m_dense.clear();
    m_dense.reserve(100);
    m_denseCount = 0;
    m_numbers.clear();
    m_others.clear();
}

// --- Built-in values

Value ZVXMLUnarchiver::decodeBuiltIn(BuiltIn kind)
{
    switch (kind) {
    case BuiltIn::Array: return decodeNSArray();
    case BuiltIn::Dictionary: return decodeNSDictionary();
    case BuiltIn::Number: return decodeNSNumber();
    case BuiltIn::String: return decodeNSString();
    case BuiltIn::Null: return Value::null();
    case BuiltIn::Value: return decodeNSValue();
    case BuiltIn::IndexPath: return decodeNSIndexPath();
    // decodeWithClass does not call with this kind; the case keeps the switch complete.
    case BuiltIn::None: break;
    }
    return Value();
}

Value ZVXMLUnarchiver::decodeNSString()
{
    const char* text = m_element->Attribute(zvxml::StringAttribute);
    // A missing attribute gives nil, which decodeObject reports as an invalid object.
    return text ? Value(percentUnescapedString(text)) : Value();
}

Value ZVXMLUnarchiver::decodeNSValue()
{
    static const char* const names[] = {zvxml::TypeAttribute, zvxml::XAttribute, zvxml::YAttribute};
    const auto [type, x, y] = attributeTexts(m_element, names);
    // Points are the one type read here. Another type, or none, gives nil and so a warning.
    if (type != "point")
        return Value();
    return Value(platform::Point(realValue(x), realValue(y)));
}

Value ZVXMLUnarchiver::decodeNSIndexPath()
{
    QList<std::uint64_t> indexes;
    for (const tinyxml2::XMLElement* e = m_element->FirstChildElement(); e; e = e->NextSiblingElement()) {
        // Child elements are taken whatever their name; one without the value attribute is left
        // out, which makes the path shorter instead of putting a zero in its place.
        if (e->Attribute(zvxml::ValueAttribute))
            indexes.append(std::uint64_t(integerAttribute(e, zvxml::ValueAttribute)));
    }
    return platform::IndexPath::value(std::move(indexes));
}

Value ZVXMLUnarchiver::decodeNSNumber()
{
    static const char* const names[] = {zvxml::NumberAttribute, zvxml::TypeAttribute};
    const auto [text, type] = attributeTexts(m_element, names);
    // The first character of the type decides. A missing or empty type becomes 0 and ends in the
    // default case, which warns and reads a signed 64-bit integer.
    const char code = type.isEmpty() ? 0 : type[0];
    switch (code) {
    case 'I': return Value(static_cast<unsigned int>(numbertext::scanUInt(text)));
    case 'L': return Value(static_cast<unsigned long>(numbertext::scanUInt(text)));
    case 'Q': return Value(static_cast<unsigned long long>(numbertext::scanUInt(text)));
    // Read as a truth value from the low byte: "-1" is true, and "256" is false because 256 & 0xff
    // is 0.
    case 'c': return Value((numbertext::scanInt(text) & 0xff) != 0);
    case 'd': return Value(numbertext::scanDouble(text, nullptr));
    case 'f': return Value(float(numbertext::scanDouble(text, nullptr)));
    case 'i': return Value(static_cast<int>(static_cast<std::int32_t>(numbertext::scanInt(text))));
    case 'l': return Value(static_cast<long>(numbertext::scanInt(text)));
    // The signed 64-bit type needs no warning and shares the return below with the unknown types.
    case 'q': break;
    default:
        ZV_WARN(QStringLiteral("unarchiving number of unknown type '%1' as a long long").arg(code ? QString(QChar::fromLatin1(code)) : QString()));
        break;
    }
    return Value(static_cast<long long>(numbertext::scanInt(text)));
}

Value ZVXMLUnarchiver::decodeNSArray()
{
    platform::ValueList list;
    const tinyxml2::XMLElement* array = m_element;
    for (const tinyxml2::XMLElement* e = array->FirstChildElement(); e; e = e->NextSiblingElement()) {
        Value member = decodeObject(Element(e));
        // Members that fail to decode are dropped without a gap, so later ones move up: three
        // children of which the second fails give a list of two. An index is therefore not a
        // position in the document.
        if (!member.isNil())
            list.append(std::move(member));
    }
    return Value(std::move(list));
}

Value ZVXMLUnarchiver::decodeNSDictionary()
{
    platform::ValueMap map;
    const tinyxml2::XMLElement* propertyMap = m_element;
    // There are two layouts. In the one marked with this version the key is an attribute of the
    // entry; otherwise the entry's element name, without the custom prefix, is the key.
    const bool keysInValues = integerAttribute(propertyMap, zvxml::VersionAttribute) == zvxml::PropertyMapVersion;
    const NameSwizzler* swizzler = currentNameSwizzler();
    for (const tinyxml2::XMLElement* entry = propertyMap->FirstChildElement(); entry; entry = entry->NextSiblingElement()) {
        QString key;
        if (keysInValues) {
            const char* value = entry->Attribute(zvxml::ValueAttribute);
            if (!value)
                continue;   // an entry without its key cannot be placed
            // A key that XML could not carry as it is comes percent-escaped beside it.
            const char* escaped = entry->Attribute(zvxml::EscapedValueAttribute);
            key = escaped ? percentUnescapedString(escaped) : QString::fromUtf8(value);
        } else {
            key = removeCustomNamespacePrefix(QString::fromUtf8(entry->Name()));
        }
        // With no swizzler this is a placeholder iterator, which the short-circuit below keeps
        // from being compared.
        const auto renamed = swizzler ? swizzler->constFind(key) : NameSwizzler::const_iterator();
        // Renaming comes before the test for "NS", so a swizzler can let such a key through by
        // mapping it, and a new name that itself begins with "NS" is accepted as well.
        if (swizzler && renamed != swizzler->cend()) {
            key = renamed.value();
        } else if (key.startsWith(QLatin1String("NS"))) {
            ZV_WARN(QStringLiteral("skipping decoding key: '%1'").arg(key));
            continue;
        }
        const tinyxml2::XMLElement* valueElement = entry->FirstChildElement();
        if (!valueElement)
            continue;
        Value value = decodeObject(Element(valueElement));
        // An entry whose value does not decode is left out of the map, so readers see a missing
        // key and not a nil value.
        if (!value.isNil())
            map.insert(key, std::move(value));
    }
    return Value(std::move(map));
}

// --- Name swizzlers

void ZVXMLUnarchiver::pushNameSwizzler(const NameSwizzler& swizzler)
{
    // The swizzler on top applies alone: names it does not list are not looked up in those
    // beneath. Maps nested inside a map use it too, until popNameSwizzler takes it off, so a
    // decoder should pair the two calls.
    m_propertyMapNameSwizzleStack.append(swizzler);
}

// Null when no swizzler is pushed, and keys then keep their names. The pointer leads into the
// stack and does not outlast a push or a pop.
const ZVXMLUnarchiver::NameSwizzler* ZVXMLUnarchiver::currentNameSwizzler() const
{
    return m_propertyMapNameSwizzleStack.isEmpty() ? nullptr : &m_propertyMapNameSwizzleStack.constLast();
}

void ZVXMLUnarchiver::popNameSwizzler()
{
    // A pop without a matching push does nothing.
    if (!m_propertyMapNameSwizzleStack.isEmpty())
        m_propertyMapNameSwizzleStack.removeLast();
}
