#include <ZVFoundation/XML/ZVXMLArchiver.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Core/IndexPath.h>
#include <Platform/Core/NumberText.h>
#include <Platform/Core/Object.h>
#include <ZVFoundation/Errors/ZVFileIOError.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVFoundation/XML/ZVXMLFile.h>
#include <ZVFoundation/XML/ZVXMLRecordedValue.h>
#include <ZVFoundation/XML/detail/ZVXMLFormat.h>

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <stdexcept>

using platform::Value;
namespace numbertext = platform::numbertext;

// The format's names as views whose lengths the compiler counts (a view made from a
// character array at run time searches the array for its end on every call). The length
// is the array's own: Qt's array constructor looks for the terminator, which the
// sanitizers' pointer checks keep from being a constant expression.
namespace names {
template <std::size_t N>
constexpr QByteArrayView view(const char (&name)[N])
{
    return QByteArrayView(name, qsizetype(N - 1));
}

constexpr QByteArrayView ArrayElement = view(zvxml::ArrayElement);
constexpr QByteArrayView EscapedValueAttribute = view(zvxml::EscapedValueAttribute);
constexpr QByteArrayView HAttribute = view(zvxml::HAttribute);
constexpr QByteArrayView IndexElement = view(zvxml::IndexElement);
constexpr QByteArrayView IndexPathElement = view(zvxml::IndexPathElement);
constexpr QByteArrayView NullElement = view(zvxml::NullElement);
constexpr QByteArrayView NumberAttribute = view(zvxml::NumberAttribute);
constexpr QByteArrayView NumberElement = view(zvxml::NumberElement);
constexpr QByteArrayView ObjectRefElement = view(zvxml::ObjectRefElement);
constexpr QByteArrayView OidAttribute = view(zvxml::OidAttribute);
constexpr QByteArrayView PointElement = view(zvxml::PointElement);
constexpr QByteArrayView PropertyKeyElement = view(zvxml::PropertyKeyElement);
constexpr QByteArrayView PropertyMapElement = view(zvxml::PropertyMapElement);
constexpr QByteArrayView RectElement = view(zvxml::RectElement);
constexpr QByteArrayView SizeElement = view(zvxml::SizeElement);
constexpr QByteArrayView StringElement = view(zvxml::StringElement);
constexpr QByteArrayView TypeAttribute = view(zvxml::TypeAttribute);
constexpr QByteArrayView ValueAttribute = view(zvxml::ValueAttribute);
constexpr QByteArrayView ValueElement = view(zvxml::ValueElement);
constexpr QByteArrayView VersionAttribute = view(zvxml::VersionAttribute);
constexpr QByteArrayView WAttribute = view(zvxml::WAttribute);
constexpr QByteArrayView XAttribute = view(zvxml::XAttribute);
constexpr QByteArrayView YAttribute = view(zvxml::YAttribute);
}  // namespace names

namespace {

// Process-wide settings and registries; each guarded by the one lock.
struct Registry {
    std::mutex lock;
    QString prefix;
    QString url;
    QHash<QString, QString> classNames;                      // class name -> element name
    QHash<QString, ZVXMLArchiver::ValueEncoder> encoders;    // element name -> encoder
    ZVXMLArchiver::ColorProfileWriter profileWriter;
    // Grows with every change of the class names and encoders: a recorded text is
    // taken only under the registries it was written with.
    std::uint64_t generation = 0;
};

Registry& registry()
{
    static Registry r;
    return r;
}

std::uint64_t registryGeneration()
{
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    return r.generation;
}

constexpr char hexDigits[] = "0123456789ABCDEF";

// Bytes that may stand in a URL unescaped (RFC 2396): letters, digits, the marks and
// the reserved characters. Every other byte is written as "%XX".
struct URLCharacters {
    bool allowed[256] = {};
    constexpr URLCharacters()
    {
        for (int c = 'a'; c <= 'z'; ++c)
            allowed[c] = allowed[c - 'a' + 'A'] = true;
        for (int c = '0'; c <= '9'; ++c)
            allowed[c] = true;
        for (const char* m = "-_.!~*'();/?:@&=+$,"; *m; ++m)
            allowed[static_cast<unsigned char>(*m)] = true;
    }
};
constexpr URLCharacters urlCharacters;

// Written into an attribute, the two URL characters that XML reserves take their
// entities.
template <bool InAttribute>
void appendPercentEscaped(ZVXMLTextBuffer& out, unsigned char c)
{
    if (!urlCharacters.allowed[c]) {
        const char escape[] = {'%', hexDigits[c >> 4], hexDigits[c & 15]};
        out.append(escape, sizeof escape);
    } else if (InAttribute && c == '&') {
        out.append("&amp;", 5);
    } else if (InAttribute && c == '\'') {
        out.append("&apos;", 6);
    } else {
        out.append(char(c));
    }
}

// The string's UTF-8 bytes, percent-escaped, without a UTF-8 copy of it.
template <bool InAttribute>
void appendPercentEscaped(ZVXMLTextBuffer& out, QStringView string)
{
    const qsizetype n = string.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t u = string[i].unicode();
        if (u < 0x80) {
            // A run of characters that stand as they are, copied at once.
            if (urlCharacters.allowed[u] && u != '&' && u != '\'') {
                qsizetype end = i + 1;
                while (end < n && string[end].unicode() < 0x80 && urlCharacters.allowed[string[end].unicode()]
                       && string[end] != u'&' && string[end] != u'\'')
                    ++end;
                char* to = out.extend(std::size_t(end - i));
                for (qsizetype k = i; k < end; ++k)
                    *to++ = char(string[k].unicode());
                i = end - 1;
                continue;
            }
            appendPercentEscaped<InAttribute>(out, static_cast<unsigned char>(u));
            continue;
        }
        if (QChar::isHighSurrogate(u) && i + 1 < n && string[i + 1].isLowSurrogate())
            u = QChar::surrogateToUcs4(char16_t(u), string[++i].unicode());
        else if (QChar::isSurrogate(u))
            u = 0xFFFD;   // a lone surrogate has no UTF-8 form
        if (u < 0x800) {
            appendPercentEscaped<InAttribute>(out, static_cast<unsigned char>(0xC0 | (u >> 6)));
        } else if (u < 0x10000) {
            appendPercentEscaped<InAttribute>(out, static_cast<unsigned char>(0xE0 | (u >> 12)));
            appendPercentEscaped<InAttribute>(out, static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F)));
        } else {
            appendPercentEscaped<InAttribute>(out, static_cast<unsigned char>(0xF0 | (u >> 18)));
            appendPercentEscaped<InAttribute>(out, static_cast<unsigned char>(0x80 | ((u >> 12) & 0x3F)));
            appendPercentEscaped<InAttribute>(out, static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F)));
        }
        appendPercentEscaped<InAttribute>(out, static_cast<unsigned char>(0x80 | (u & 0x3F)));
    }
}

// The UTF-8 of U+FFFD, which stands in for what XML cannot carry.
constexpr char replacementCharacter[] = "\xEF\xBF\xBD";

// An attribute value with the XML escapes. Tab, line feed and carriage return become
// character references, so that the parser's attribute normalisation keeps them. The
// other control characters and the non-characters U+FFFE and U+FFFF are no XML
// characters, not even as references: they become U+FFFD, so that every parser
// accepts the document.
// The bytes that appendEscaped looks at: most attribute text holds none, and is passed
// over a table look-up at a time.
struct AttributeSpecials {
    bool special[256] = {};
    constexpr AttributeSpecials()
    {
        for (int c = 0; c < 0x20; ++c)
            special[c] = true;
        for (const char* m = "&<>\"'"; *m; ++m)
            special[static_cast<unsigned char>(*m)] = true;
        special[0xEF] = true;
    }
};
constexpr AttributeSpecials attributeSpecials;

void appendEscaped(ZVXMLTextBuffer& out, QByteArrayView text)
{
    const char* run = text.data();
    const char* end = text.data() + text.size();
    for (const char* p = run; p < end; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (!attributeSpecials.special[c])
            continue;
        const char* entity;
        std::size_t skipped = 0;   // bytes after the first that the replacement covers
        switch (c) {
        case '&': entity = "&amp;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        case '"': entity = "&quot;"; break;
        case '\'': entity = "&apos;"; break;
        case '\t': entity = "&#x09;"; break;
        case '\n': entity = "&#x0A;"; break;
        case '\r': entity = "&#x0D;"; break;
        case 0xEF:
            // U+FFFE and U+FFFF are EF BF BE and EF BF BF.
            if (end - p < 3 || static_cast<unsigned char>(p[1]) != 0xBF || static_cast<unsigned char>(p[2]) < 0xBE)
                continue;
            entity = replacementCharacter;
            skipped = 2;
            break;
        default:
            if (c >= 0x20)
                continue;
            entity = replacementCharacter;
        }
        out.append(run, std::size_t(p - run));
        out.append(entity);
        p += skipped;
        run = p + 1;
    }
    out.append(run, size_t(end - run));
}

// Whether the text holds a character that XML cannot carry in any form (see
// appendEscaped).
bool holdsNonXMLCharacters(QStringView text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFE || u == 0xFFFF)
            return true;
    }
    return false;
}

// The UTF-8 of a text that may hold lone surrogates, which have no UTF-8 form: they
// become U+FFFD, as they do in percent-escaped strings.
QByteArray utf8WithoutLoneSurrogates(QStringView text)
{
    bool lone = false;
    for (qsizetype i = 0; i < text.size() && !lone; ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            lone = true;
    }
    if (!lone)
        return text.toUtf8();
    QString repaired = text.toString();
    for (qsizetype i = 0; i < repaired.size(); ++i) {
        if (repaired[i].isHighSurrogate() && i + 1 < repaired.size() && repaired[i + 1].isLowSurrogate())
            ++i;
        else if (repaired[i].isSurrogate())
            repaired[i] = QChar::ReplacementCharacter;
    }
    return repaired.toUtf8();
}

// appendEscaped of the text's UTF-8 (see utf8WithoutLoneSurrogates); a short ASCII
// text, as map keys are, is narrowed on the stack instead of copied.
void appendEscapedUTF8(ZVXMLTextBuffer& out, QStringView text)
{
    char ascii[128];
    if (text.size() <= qsizetype(sizeof ascii)) {
        char16_t all = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            all |= text[i].unicode();
            ascii[i] = char(text[i].unicode());
        }
        if (all < 0x80) {
            appendEscaped(out, QByteArrayView(ascii, text.size()));
            return;
        }
    }
    appendEscaped(out, utf8WithoutLoneSurrogates(text));
}

// A key of the format's own ("zv:..."), which takes no custom prefix. Compared by hand:
// every key of a document passes here.
bool isBuiltInName(QStringView key)
{
    return key.size() >= 3 && key[0] == u'z' && key[1] == u'v' && key[2] == u':';
}

// A name from code (a key or class name): ASCII goes straight in.
void appendName(ZVXMLTextBuffer& out, QStringView name)
{
    const std::size_t n = std::size_t(name.size());
    char* to = out.extend(n);
    const char16_t* from = name.utf16();
    char16_t all = 0;
    for (std::size_t i = 0; i < n; ++i) {
        all |= from[i];
        to[i] = char(from[i]);
    }
    if (all >= 0x80) {
        out.truncate(out.size() - n);
        const QByteArray bytes = name.toUtf8();
        out.append(bytes.constData(), std::size_t(bytes.size()));
    }
}

void append(ZVXMLTextBuffer& out, QByteArrayView bytes)
{
    out.append(bytes.data(), std::size_t(bytes.size()));
}

// The platform class that a value of a built-in kind stands for when it is archived;
// empty for the other kinds.
QLatin1StringView builtInClassName(Value::Kind kind)
{
    switch (kind) {
    case Value::Kind::Null: return QLatin1StringView("NSNull");
    case Value::Kind::Number: return QLatin1StringView("NSNumber");
    case Value::Kind::String: return QLatin1StringView("NSString");
    case Value::Kind::List: return QLatin1StringView("NSArray");
    case Value::Kind::Map: return QLatin1StringView("NSDictionary");
    case Value::Kind::Point:
    case Value::Kind::Size:
    case Value::Kind::Rect:
    case Value::Kind::Range: return QLatin1StringView("NSValue");
    default: return QLatin1StringView();
    }
}

// Value::toString's text of a number (booleans "1" and "0", floats with 7 and doubles
// with 16 significant digits), without a QString and its Latin-1 copy.
int numberText(char* buffer, const Value& number)
{
    using platform::NumberType;
    switch (number.numberType()) {
    case NumberType::Bool: buffer[0] = number.toBool() ? '1' : '0'; return 1;
    case NumberType::Float: return numbertext::formatGeneral(buffer, number.toDouble(), 7);
    case NumberType::Double: return numbertext::formatGeneral(buffer, number.toDouble(), 16);
    case NumberType::Char:
    case NumberType::Short:
    case NumberType::Int:
    case NumberType::Long:
    case NumberType::LongLong: return numbertext::formatInt(buffer, number.toInt64());
    default: return numbertext::formatUInt(buffer, number.toUInt64());
    }
}

QString processName()
{
    if (QCoreApplication::instance())
        return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return QString::fromLocal8Bit(program_invocation_short_name);
}

}  // namespace

// --- Class operations

ZVXMLArchiver::ZVXMLArchiver(const QString& customNamespacePrefix, const QString& customNamespaceURL)
    : m_customNSPrefix(customNamespacePrefix), m_customNSURL(customNamespaceURL)
{
    if (!m_customNSPrefix.isEmpty())
        m_keyPrefix = m_customNSPrefix.toUtf8() + ':';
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
    if (name.isEmpty())
        r.classNames.remove(cls.name());
    else
        r.classNames.insert(cls.name(), name);
    ++r.generation;
}

QString ZVXMLArchiver::classNameForClass(const platform::ClassInfo& cls)
{
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    return r.classNames.value(cls.name());
}

void ZVXMLArchiver::setValueEncoder(const QString& className, ValueEncoder encoder)
{
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    if (encoder)
        r.encoders.insert(className, std::move(encoder));
    else
        r.encoders.remove(className);
    ++r.generation;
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
    archiver.encodeRootObject(root);
    return archiver.writeToFile(path, true, error);
}

bool ZVXMLArchiver::archiveRootObject(const Value& root, const QString& path, platform::Error* error)
{
    QString prefix, url;
    {
        Registry& r = registry();
        std::lock_guard guard(r.lock);
        prefix = r.prefix;
        url = r.url;
    }
    return archiveRootObject(root, path, prefix, url, error);
}

QByteArray ZVXMLArchiver::percentEscapedString(QStringView string)
{
    ZVXMLTextBuffer out;
    appendPercentEscaped<false>(out, string);
    return QByteArray(out.data(), qsizetype(out.size()));
}

// --- Elements

void ZVXMLArchiver::sealStartTag()
{
    if (!m_startTagOpen)
        return;
    if (m_open.size() == 1)
        addDocumentAttributes();
    m_out.append('>');
    m_startTagOpen = false;
}

void ZVXMLArchiver::openElement(QByteArrayView name)
{
    sealStartTag();
    m_out.append('<');
    m_open.push_back(Open{m_out.size(), size_t(name.size())});
    append(m_out, name);
    m_startTagOpen = true;
    m_deepest = std::max(m_deepest, int(m_open.size()));
}

void ZVXMLArchiver::requireOpenStartTag() const
{
    if (!m_startTagOpen)
        throw std::logic_error("an attribute must come before the element's content");
}

// ` name="`: the caller writes the escaped value and the closing quote.
void ZVXMLArchiver::openAttribute(QByteArrayView name)
{
    requireOpenStartTag();
    m_out.append(' ');
    append(m_out, name);
    m_out.append("=\"", 2);
}

void ZVXMLArchiver::addAttribute(QByteArrayView name, QByteArrayView value)
{
    openAttribute(name);
    appendEscaped(m_out, value);
    m_out.append('"');
}

// addAttribute of the text's UTF-8, without making it when the text is short ASCII.
void ZVXMLArchiver::addTextAttribute(QByteArrayView name, QStringView value)
{
    openAttribute(name);
    appendEscapedUTF8(m_out, value);
    m_out.append('"');
}

void ZVXMLArchiver::addRealAttribute(QByteArrayView name, double value)
{
    requireOpenStartTag();
    appendRealAttribute(name, value);
}

void ZVXMLArchiver::addIntegerAttribute(QByteArrayView name, std::int64_t value)
{
    requireOpenStartTag();
    char text[numbertext::FormatBufferSize];
    appendPlainAttribute(name, QByteArrayView(text, numbertext::formatInt(text, value)));
}

// A number's text holds nothing that needs an escape.
void ZVXMLArchiver::appendPlainAttribute(QByteArrayView name, QByteArrayView value)
{
    char* p = m_out.extend(std::size_t(name.size() + value.size()) + 4);
    *p++ = ' ';
    ZVXMLTextBuffer::copy(p, name.data(), std::size_t(name.size()));
    p += name.size();
    *p++ = '=';
    *p++ = '"';
    ZVXMLTextBuffer::copy(p, value.data(), std::size_t(value.size()));
    p[value.size()] = '"';
}

void ZVXMLArchiver::appendRealAttribute(QByteArrayView name, double value)
{
    // Formatted in place, after the name: the text's length is known only then.
    const std::size_t start = m_out.size();
    char* p = m_out.extend(std::size_t(name.size()) + 4 + numbertext::FormatBufferSize);
    *p++ = ' ';
    ZVXMLTextBuffer::copy(p, name.data(), std::size_t(name.size()));
    p += name.size();
    *p++ = '=';
    *p++ = '"';
    const int length = numbertext::formatGeneral(p, value);
    p[length] = '"';
    m_out.truncate(start + std::size_t(name.size()) + 4 + std::size_t(length));
}

void ZVXMLArchiver::addCData(QByteArrayView text)
{
    sealStartTag();
    // "]]>" cannot stand inside a section: the text is cut after its "]]" and goes on in
    // a new section, which a reader joins to the first as adjacent text.
    m_out.append("<![CDATA[");
    qsizetype from = 0;
    for (qsizetype at; (at = text.indexOf("]]>", from)) >= 0; from = at + 2) {
        append(m_out, text.sliced(from, at + 2 - from));
        m_out.append("]]><![CDATA[");
    }
    append(m_out, text.sliced(from));
    m_out.append("]]>");
}

void ZVXMLArchiver::closeElement()
{
    if (m_open.empty())
        throw std::logic_error("no element is open");
    const Open open = m_open.back();
    if (m_startTagOpen) {
        if (m_open.size() == 1)
            addDocumentAttributes();
        m_out.append("/>", 2);
        m_startTagOpen = false;
    } else {
        m_out.append("</", 2);
        m_out.appendCopyOf(open.nameAt, open.nameLength);
        m_out.append('>');
    }
    m_open.pop_back();
}

void ZVXMLArchiver::encodeNumber(QByteArrayView text, char type)
{
    openElement(names::NumberElement);
    addAttribute(names::NumberAttribute, text);
    const char code[] = {type};
    addAttribute(names::TypeAttribute, QByteArrayView(code, 1));
    closeElement();
}

// The number element of a keyed number, whose text (formatInt's, formatGeneral's) and
// one-letter type need no escapes: what encodeNumber writes inside an element.
void ZVXMLArchiver::appendNumberElement(QByteArrayView text, char type)
{
    m_out.append('<');
    append(m_out, names::NumberElement);
    appendPlainAttribute(names::NumberAttribute, text);
    const char code[] = {type};
    appendPlainAttribute(names::TypeAttribute, QByteArrayView(code, 1));
    m_out.append("/>", 2);
}

// The key element of a value written whole inside it, start tag sealed; nothing of it
// stays open. Only below the root element, whose start tag takes the document's
// attributes when sealed.
ZVXMLArchiver::Open ZVXMLArchiver::openSealedKeyElement(QStringView key)
{
    sealStartTag();
    m_out.append('<');
    const std::size_t at = m_out.size();
    appendKeyName(key);
    const Open open{at, m_out.size() - at};
    m_out.append('>');
    return open;
}

void ZVXMLArchiver::closeSealedKeyElement(Open open, int depth)
{
    m_out.append("</", 2);
    m_out.appendCopyOf(open.nameAt, open.nameLength);
    m_out.append('>');
    m_deepest = std::max(m_deepest, int(m_open.size()) + depth);
}

// --- Names

QByteArray ZVXMLArchiver::addCustomNamespacePrefix(QStringView key) const
{
    if (m_keyPrefix.isEmpty() || isBuiltInName(key))
        return key.toUtf8();
    return m_keyPrefix + key.toUtf8();
}

void ZVXMLArchiver::appendKeyName(QStringView key)
{
    if (!m_keyPrefix.isEmpty() && !isBuiltInName(key))
        append(m_out, m_keyPrefix);
    appendName(m_out, key);
}

const ZVXMLArchiver::ClassEntry& ZVXMLArchiver::classEntry(const Value& object)
{
    // Each class is looked up in the registries once per write.
    auto entryFor = [this](const QString& className, bool renamable) {
        auto entry = std::make_unique<ClassEntry>();
        Registry& r = registry();
        std::lock_guard guard(r.lock);
        const QString registered = renamable ? r.classNames.value(className) : QString();
        entry->name = registered.isEmpty() ? className : registered;
        entry->elementName = m_keyPrefix + entry->name.toUtf8();
        entry->encoder = r.encoders.value(entry->name);
        entry->isIndexPath = entry->name == QLatin1String("NSIndexPath");
        entry->writable = !entry->name.isEmpty()
                          && (entry->encoder || !entry->name.startsWith(QLatin1String("NS")) || entry->isIndexPath);
        return entry;
    };
    if (object.isObject()) {
        const platform::ClassInfo* cls = &object.toObject()->classInfo();
        auto it = m_objectClasses.find(cls);
        if (it == m_objectClasses.end())
            it = m_objectClasses.emplace(cls, entryFor(cls->name(), true)).first;
        return *it->second;
    }
    QString name;
    switch (object.kind()) {
    case Value::Kind::Custom: name = object.custom()->typeName(); break;
    case Value::Kind::Data: name = QStringLiteral("NSData"); break;
    case Value::Kind::Date: name = QStringLiteral("NSDate"); break;
    default: name = QStringLiteral("NSObject"); break;   // built-in kinds are written before this
    }
    auto it = m_valueClasses.constFind(name);
    if (it == m_valueClasses.cend())
        it = m_valueClasses.insert(name, std::shared_ptr<ClassEntry>(entryFor(name, false)));
    return *it.value();
}

bool ZVXMLArchiver::canEncodeObject(const Value& object)
{
    switch (object.kind()) {
    case Value::Kind::Nil:
    case Value::Kind::Data:
    case Value::Kind::Date:
        return false;   // platform values without an encoder
    case Value::Kind::Object:
    case Value::Kind::Custom: {
        return classEntry(object).writable;
    }
    default:
        return true;   // a built-in encoder exists
    }
}

// --- Keyed coding

void ZVXMLArchiver::openKeyElement(QStringView key)
{
    sealStartTag();
    m_out.append('<');
    const size_t at = m_out.size();
    appendKeyName(key);
    m_open.push_back(Open{at, m_out.size() - at});
    m_startTagOpen = true;
    m_deepest = std::max(m_deepest, int(m_open.size()));
}

void ZVXMLArchiver::encodeNumberForKey(QByteArrayView text, char type, QStringView key)
{
    if (m_open.empty()) {
        openKeyElement(key);
        encodeNumber(text, type);
        closeElement();
        return;
    }
    const Open open = openSealedKeyElement(key);
    appendNumberElement(text, type);
    closeSealedKeyElement(open, 2);
}

void ZVXMLArchiver::encodeObject(const Value& object, QStringView key)
{
    if (m_recording && !m_recordingMet && m_open.size() == 1 && key == m_recording->key()) {
        m_recordingMet = true;
        if (m_mayTakeRecording && takeRecording(*m_recording)) {
            m_tookRecording = true;
            return;
        }
        encodeRecording(object, key, *m_recording);
        return;
    }
    openKeyElement(key);
    encodeObject(object);
    closeElement();
}

void ZVXMLArchiver::encodeConditionalObject(const std::shared_ptr<platform::Object>& object, QStringView key)
{
    openKeyElement(key);
    if (object) {
        const auto it = m_encodedGenericObjects.constFind(object.get());
        if (it != m_encodedGenericObjects.cend())
            appendObjectRef(it->oid);
    }
    closeElement();
}

void ZVXMLArchiver::encodeBool(bool value, QStringView key)
{
    encodeNumberForKey(value ? "1" : "0", 'c', key);
}

void ZVXMLArchiver::encodeInt(int value, QStringView key)
{
    char text[numbertext::FormatBufferSize];
    encodeNumberForKey(QByteArrayView(text, numbertext::formatInt(text, value)), 'i', key);
}

void ZVXMLArchiver::encodeInt32(std::int32_t value, QStringView key)
{
    char text[numbertext::FormatBufferSize];
    encodeNumberForKey(QByteArrayView(text, numbertext::formatInt(text, value)), 'l', key);
}

void ZVXMLArchiver::encodeInt64(std::int64_t value, QStringView key)
{
    char text[numbertext::FormatBufferSize];
    encodeNumberForKey(QByteArrayView(text, numbertext::formatInt(text, value)), 'q', key);
}

void ZVXMLArchiver::encodeInteger(std::int64_t value, QStringView key)
{
    char text[numbertext::FormatBufferSize];
    encodeNumberForKey(QByteArrayView(text, numbertext::formatInt(text, value)), 'i', key);
}

void ZVXMLArchiver::encodeFloat(float value, QStringView key)
{
    char text[numbertext::FormatBufferSize];
    encodeNumberForKey(QByteArrayView(text, numbertext::formatGeneral(text, value, 9)), 'f', key);
}

void ZVXMLArchiver::encodeDouble(double value, QStringView key)
{
    char text[numbertext::FormatBufferSize];
    encodeNumberForKey(QByteArrayView(text, numbertext::formatGeneral(text, value, 17)), 'd', key);
}

void ZVXMLArchiver::encodeBytes(const void*, std::size_t, QStringView)
{
}

// A point, size or rectangle under a key: the key element holding one element whose
// attributes are the numbers.
void ZVXMLArchiver::encodeGeometry(QStringView key, QByteArrayView element,
                                   std::initializer_list<std::pair<QByteArrayView, double>> numbers)
{
    if (!m_open.empty()) {
        const Open open = openSealedKeyElement(key);
        m_out.append('<');
        append(m_out, element);
        for (const auto& [name, value] : numbers)
            appendRealAttribute(name, value);
        m_out.append("/>", 2);
        closeSealedKeyElement(open, 2);
        return;
    }
    openKeyElement(key);
    openElement(element);
    for (const auto& [name, value] : numbers)
        addRealAttribute(name, value);
    closeElement();
    closeElement();
}

void ZVXMLArchiver::encodePoint(platform::Point value, QStringView key)
{
    encodeGeometry(key, names::PointElement, {{names::XAttribute, value.x}, {names::YAttribute, value.y}});
}

void ZVXMLArchiver::encodeSize(platform::Size value, QStringView key)
{
    encodeGeometry(key, names::SizeElement, {{names::WAttribute, value.width}, {names::HAttribute, value.height}});
}

void ZVXMLArchiver::encodeRect(const platform::Rect& value, QStringView key)
{
    encodeGeometry(key, names::RectElement,
                   {{names::XAttribute, value.origin.x},
                    {names::YAttribute, value.origin.y},
                    {names::WAttribute, value.size.width},
                    {names::HAttribute, value.size.height}});
}

// --- Objects

void ZVXMLArchiver::appendObjectRef(quint64 oid)
{
    char text[numbertext::FormatBufferSize];
    openElement(names::ObjectRefElement);
    addAttribute(names::OidAttribute, QByteArrayView(text, numbertext::formatUInt(text, oid)));
    closeElement();
}

void ZVXMLArchiver::encodeObjectRef(const std::shared_ptr<platform::Object>& object)
{
    if (!object)
        return;
    const auto it = m_encodedGenericObjects.constFind(object.get());
    if (it != m_encodedGenericObjects.cend())
        appendObjectRef(it->oid);
}

void ZVXMLArchiver::encodeObject(const Value& object)
{
    if (object.isNil())
        return;
    if (object.isObject()) {
        const auto it = m_encodedGenericObjects.constFind(object.toObject().get());
        if (it != m_encodedGenericObjects.cend()) {
            appendObjectRef(it->oid);
            return;
        }
    }
    // The value's element goes one level below the current element. A graph deeper
    // than a reader accepts is cut here (which also bounds the recursion); writing the
    // file then fails instead of producing a document that cannot be read back.
    if (int(m_open.size()) >= zvxml::MaximumElementDepth) {
        if (!m_tooDeep)
            ZV_ERROR(QStringLiteral("object graph nests deeper than %1 elements").arg(zvxml::MaximumElementDepth));
        m_tooDeep = true;
        return;
    }

    // Every value written is logged under the class it stands for, built-in ones too.
    const QLatin1StringView builtIn = builtInClassName(object.kind());
    if (!builtIn.isEmpty()) {
        ZV_DEBUG(QStringLiteral("archiving object of class: %1").arg(builtIn));
        switch (object.kind()) {
        case Value::Kind::Null: encodeNSNull(); return;
        case Value::Kind::Number: encodeNSNumber(object); return;
        case Value::Kind::String: encodeNSString(object); return;
        case Value::Kind::List: encodeNSArray(object); return;
        case Value::Kind::Map: encodeNSDictionary(object); return;
        default: encodeNSValue(object); return;
        }
    }

    const ClassEntry& cls = classEntry(object);
    ZV_DEBUG(QStringLiteral("archiving object of class: %1").arg(cls.name));
    if (object.kind() == Value::Kind::Custom && cls.isIndexPath && object.customAs<platform::IndexPath>())
        encodeNSIndexPath(object);
    else if (cls.encoder)
        cls.encoder(*this, object);
    else
        encodeGenericObject(object, cls);
}

void ZVXMLArchiver::encodeGenericObject(const Value& object, const ClassEntry& cls)
{
    // The identity is a counter of this write, not the object's address: readers take
    // it as an opaque string, and the output is then the same for the same graph.
    const quint64 oid = ++m_lastOid;
    char text[numbertext::FormatBufferSize];
    openElement(cls.elementName);
    addAttribute(names::OidAttribute, QByteArrayView(text, numbertext::formatUInt(text, oid)));
    // Platform values without an encoder (dates, data) and kit values whose kit is not
    // loaded get an empty element, which readers refuse with a warning.
    if (const std::shared_ptr<platform::Object>& instance = object.toObject()) {
        // Written from the moment its element opens, so that references from inside it
        // (to itself or to an enclosing object) are references.
        m_encodedGenericObjects.emplace(instance.get(), Written{instance, oid});
        instance->encodeWithCoder(*this);
    }
    closeElement();
}

void ZVXMLArchiver::encodeRootObject(const Value& object)
{
    m_out.clear();
    m_out.append(zvxml::Declaration);
    m_open.clear();
    m_startTagOpen = false;
    m_deepest = 0;
    m_tooDeep = false;
    m_encodedGenericObjects.clear();
    m_encodedGenericObjects.reserve(100);
    m_lastOid = 0;
    m_encodedColorProfiles.clear();
    m_encodedColorProfiles.reserve(10);
    m_recordingMet = false;
    m_tookRecording = false;
    encodeObject(object);
    if (!m_open.empty())
        throw std::logic_error("a value encoder left an element open");
}

// --- Built-in values

void ZVXMLArchiver::encodeNSNumber(const Value& number)
{
    char text[numbertext::FormatBufferSize];
    const QByteArrayView digits(text, numberText(text, number));
    if (m_open.empty()) {
        encodeNumber(digits, number.typeCode());
        return;
    }
    sealStartTag();
    appendNumberElement(digits, number.typeCode());
    m_deepest = std::max(m_deepest, int(m_open.size()) + 1);
}

void ZVXMLArchiver::encodeNSValue(const Value& value)
{
    openElement(names::ValueElement);
    switch (value.kind()) {
    case Value::Kind::Point:
        addAttribute(names::TypeAttribute, "point");
        addRealAttribute(names::XAttribute, value.toPoint().x);
        addRealAttribute(names::YAttribute, value.toPoint().y);
        break;
    // The other boxed values carry their type encoding; no reader decodes them.
    case Value::Kind::Size:
        addAttribute(names::TypeAttribute, "{CGSize=dd}");
        addRealAttribute(names::WAttribute, value.toSize().width);
        addRealAttribute(names::HAttribute, value.toSize().height);
        break;
    case Value::Kind::Rect:
        addAttribute(names::TypeAttribute, "{CGRect={CGPoint=dd}{CGSize=dd}}");
        addRealAttribute(names::XAttribute, value.toRect().origin.x);
        addRealAttribute(names::YAttribute, value.toRect().origin.y);
        addRealAttribute(names::WAttribute, value.toRect().size.width);
        addRealAttribute(names::HAttribute, value.toRect().size.height);
        break;
    default:
        addAttribute(names::TypeAttribute, "{_NSRange=QQ}");
        addAttribute("zva:location", numbertext::formatUInt(value.toRange().location));
        addAttribute("zva:length", numbertext::formatUInt(value.toRange().length));
        break;
    }
    closeElement();
}

void ZVXMLArchiver::encodeNSIndexPath(const Value& indexPath)
{
    openElement(names::IndexPathElement);
    for (std::uint64_t index : indexPath.customAs<platform::IndexPath>()->indexes()) {
        openElement(names::IndexElement);
        addIntegerAttribute(names::ValueAttribute, static_cast<std::int32_t>(index));
        closeElement();
    }
    closeElement();
}

void ZVXMLArchiver::encodeNSString(const Value& string)
{
    openElement(names::StringElement);
    // Percent-escaped and XML-escaped in one pass.
    m_out.append(" zva:string=\"");
    appendPercentEscaped<true>(m_out, string.toString());
    m_out.append('"');
    closeElement();
}

void ZVXMLArchiver::encodeNSNull()
{
    openElement(names::NullElement);
    closeElement();
}

void ZVXMLArchiver::encodeNSArray(const Value& list)
{
    openElement(names::ArrayElement);
    for (const Value& member : list.toList()) {
        if (canEncodeObject(member))
            encodeObject(member);
    }
    closeElement();
}

void ZVXMLArchiver::encodeNSDictionary(const Value& map)
{
    openElement(names::PropertyMapElement);
    addIntegerAttribute(names::VersionAttribute, zvxml::PropertyMapVersion);
    const NameSwizzler* swizzler = currentNameSwizzler();
    const platform::ValueMap& entries = map.toMap();
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        if (!canEncodeObject(it.value()))
            continue;
        QString key = it.key();
        if (swizzler) {
            const auto renamed = swizzler->constFind(key);
            if (renamed != swizzler->cend()) {
                key = renamed.value();
            } else if (key.startsWith(QLatin1String("NS")) || key.startsWith(QLatin1String("_UI")) || key.startsWith(QLatin1String("_NS"))) {
                ZV_WARN(QStringLiteral("not encoding key: '%1'").arg(key));
                continue;
            }
        }
        openElement(names::PropertyKeyElement);
        addTextAttribute(names::ValueAttribute, key);
        // A key that XML cannot carry as it is also travels percent-escaped, as
        // strings do; readers that know the attribute take the key from there.
        if (holdsNonXMLCharacters(key)) {
            openAttribute(names::EscapedValueAttribute);
            appendPercentEscaped<true>(m_out, key);
            m_out.append('"');
        }
        encodeObject(it.value());
        closeElement();
    }
    closeElement();
}

// --- Name swizzlers

void ZVXMLArchiver::pushNameSwizzler(const NameSwizzler& swizzler)
{
    m_propertyMapNameSwizzleStack.append(swizzler);
}

const ZVXMLArchiver::NameSwizzler* ZVXMLArchiver::currentNameSwizzler() const
{
    return m_propertyMapNameSwizzleStack.isEmpty() ? nullptr : &m_propertyMapNameSwizzleStack.constLast();
}

void ZVXMLArchiver::popNameSwizzler()
{
    if (!m_propertyMapNameSwizzleStack.isEmpty())
        m_propertyMapNameSwizzleStack.removeLast();
}

// --- A recorded value

void ZVXMLArchiver::setRecordedValue(ZVXMLRecordedValue* recording, bool mayTake)
{
    m_recording = recording;
    m_mayTakeRecording = recording && mayTake;
}

bool ZVXMLArchiver::standsWhereRecordingBegan(const ZVXMLRecordedValue& r) const
{
    if (!r.m_complete || r.m_openDepth != m_open.size() || !m_propertyMapNameSwizzleStack.isEmpty()
        || r.m_lastOidBefore != m_lastOid || r.m_keyPrefix != m_keyPrefix || r.m_profilesBefore != m_encodedColorProfiles
        || r.m_writtenBefore.size() != std::size_t(m_encodedGenericObjects.size()) || r.m_registryGeneration != registryGeneration())
        return false;
    // The same objects under the same identities: as many, and each recorded one is
    // written, alive and the very object it was.
    return std::all_of(r.m_writtenBefore.begin(), r.m_writtenBefore.end(), [&](const ZVXMLRecordedValue::WrittenObject& w) {
        const auto it = m_encodedGenericObjects.constFind(w.address);
        return it != m_encodedGenericObjects.cend() && it->oid == w.oid && w.object.lock().get() == w.address;
    });
}

bool ZVXMLArchiver::takeRecording(const ZVXMLRecordedValue& r)
{
    // The key's element would seal the enclosing start tag first (its attributes are
    // not part of the recorded text).
    sealStartTag();
    if (!standsWhereRecordingBegan(r))
        return false;
    std::vector<std::shared_ptr<const platform::Object>> inside;
    inside.reserve(r.m_writtenInside.size());
    for (const auto& w : r.m_writtenInside) {
        std::shared_ptr<const platform::Object> object = w.object.lock();
        if (!object || object.get() != w.address)
            return false;
        inside.push_back(std::move(object));
    }
    m_out.append(r.m_text.constData(), std::size_t(r.m_text.size()));
    for (std::size_t i = 0; i < inside.size(); ++i)
        m_encodedGenericObjects.emplace(r.m_writtenInside[i].address, Written{std::move(inside[i]), r.m_writtenInside[i].oid});
    m_lastOid = r.m_lastOidAfter;
    m_encodedColorProfiles.append(r.m_profilesAdded);
    m_deepest = std::max(m_deepest, r.m_deepest);
    return true;
}

void ZVXMLArchiver::encodeRecording(const Value& object, QStringView key, ZVXMLRecordedValue& r)
{
    r.clear();
    sealStartTag();
    const bool recordable = m_propertyMapNameSwizzleStack.isEmpty();
    const std::size_t from = m_out.size();
    if (recordable) {
        r.m_writtenBefore.reserve(std::size_t(m_encodedGenericObjects.size()));
        for (auto it = m_encodedGenericObjects.cbegin(); it != m_encodedGenericObjects.cend(); ++it)
            r.m_writtenBefore.push_back({it.key(), it->object, it->oid});
        r.m_lastOidBefore = m_lastOid;
        r.m_profilesBefore = m_encodedColorProfiles;
        r.m_registryGeneration = registryGeneration();
        r.m_keyPrefix = m_keyPrefix;
        r.m_openDepth = m_open.size();
    }
    // The deepest nesting inside the key alone, then the document's again.
    const int deepestBefore = std::exchange(m_deepest, 0);
    openKeyElement(key);
    encodeObject(object);
    closeElement();
    r.m_deepest = m_deepest;
    m_deepest = std::max(deepestBefore, m_deepest);
    // A text cut for depth is never taken: the write fails and so must the next.
    if (!recordable || m_tooDeep)
        return;
    r.m_text = QByteArray(m_out.data() + from, qsizetype(m_out.size() - from));
    for (auto it = m_encodedGenericObjects.cbegin(); it != m_encodedGenericObjects.cend(); ++it)
        if (it->oid > r.m_lastOidBefore)
            r.m_writtenInside.push_back({it.key(), it->object, it->oid});
    std::sort(r.m_writtenInside.begin(), r.m_writtenInside.end(),
              [](const auto& a, const auto& b) { return a.oid < b.oid; });
    r.m_lastOidAfter = m_lastOid;
    r.m_profilesAdded = m_encodedColorProfiles.mid(r.m_profilesBefore.size());
    r.m_complete = true;
}

// --- Colour profiles

qsizetype ZVXMLArchiver::addColorProfile(const Value& profile)
{
    const qsizetype at = m_encodedColorProfiles.indexOf(profile);
    if (at >= 0)
        return at;
    m_encodedColorProfiles.append(profile);
    return m_encodedColorProfiles.size() - 1;
}

// --- The file

// The root element's attributes after its own: they go into its start tag when it is
// sealed.
void ZVXMLArchiver::addDocumentAttributes()
{
    if (!m_customNSPrefix.isEmpty() && !m_customNSURL.isEmpty())
        addAttribute("xmlns:" + m_customNSPrefix.toUtf8(), m_customNSURL.toUtf8());
    addAttribute("xmlns:zv", zvxml::ElementNamespaceURI);
    addAttribute("xmlns:zva", zvxml::AttributeNamespaceURI);
    addAttribute("zv:app_build_date", __DATE__);
    addIntegerAttribute("zv:system-version", systemVersion());
    const platform::Bundle& bundle = platform::Bundle::mainBundle();
    QString version = bundle.objectForInfoDictionaryKey(platform::CFBundleVersionKey).toString();
    if (version.isEmpty())
        version = QStringLiteral("1.0");
    QString generator = bundle.objectForInfoDictionaryKey(platform::CFBundleIdentifierKey).toString();
    if (generator.isEmpty())
        generator = processName();
    addAttribute("zv:version", version.toUtf8());
    addAttribute("zv:generator", generator.toUtf8());
    addAttribute("zv:platform", "OS X");
}

QByteArrayView ZVXMLArchiver::xmlText() const
{
    if (m_deepest == 0 || m_tooDeep || m_deepest > zvxml::MaximumElementDepth || !m_open.empty())
        return QByteArrayView();
    return QByteArrayView(m_out.data(), qsizetype(m_out.size()));
}

QByteArray ZVXMLArchiver::xmlData() const
{
    return xmlText().toByteArray();
}

bool ZVXMLArchiver::writeToFile(const QString& path, bool atomically, platform::Error* error, ZVGzipMemberCache* members)
{
    if (xmlText().isNull()) {
        errno = 0;
        platform::setError(error, ZVFileIOError::fileIOError(
                                      ZVFileIOErrorWriteData, path,
                                      m_deepest == 0 ? QStringLiteral("There is no object to store.")
                                                     : QStringLiteral("The object graph nests too deeply to be stored.")));
        return false;
    }
    if (!ZVXMLFile::write(path, xmlText(), atomically, error, members))
        return false;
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
