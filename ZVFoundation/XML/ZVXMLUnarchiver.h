#pragma once

// The reader of the XML object-graph format: a keyed coder over a parsed document. The
// root element and every class element become objects of registered classes whose
// initWithCoder pulls their fields; built-in elements become values. A damaged or
// foreign part of a document never aborts the read: that object is left out (nil) and
// a warning is recorded, each distinct warning once. Other kits add value kinds through
// the value-decoder registry (keyed by class name), map their "zv:" element names to
// those classes through the graphics-kit class lookup, and load the colour-profile
// side files through the profile-loader hook.

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Coder.h>
#include <Platform/Core/Error.h>
#include <Platform/Core/Value.h>

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// The parser's types appear only in the private parts; the kits' decoders work through
// Element and never include the parser.
namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}  // namespace tinyxml2

class ZVXMLUnarchiver : public platform::Coder {
public:
    // Renames dictionary keys while a map is read (attributed text uses one).
    using NameSwizzler = QHash<QString, QString>;
    // A map with the two strings "type" and "description".
    using Warning = platform::ValueMap;
    // Decodes the current element; nil when it cannot (the reader then records the
    // "Invalid object" warning).
    using ValueDecoder = std::function<platform::Value(ZVXMLUnarchiver& unarchiver)>;
    // The class name that a "zv:" element stands for, or a null string.
    using ClassLookup = std::function<QString(const QString& elementName)>;
    // The colour profiles of the side files beside the document file, by file name.
    using ColorProfileLoader = std::function<QHash<QString, platform::Value>(const QString& path)>;

    ~ZVXMLUnarchiver() override;
    ZVXMLUnarchiver(const ZVXMLUnarchiver&) = delete;
    ZVXMLUnarchiver& operator=(const ZVXMLUnarchiver&) = delete;

    // --- Class operations

    // The prefix and URL of the class operations without explicit ones.
    static void setCustomNamespacePrefix(const QString& prefix, const QString& url);
    // The class that decodes elements of that name; null removes the entry.
    static void setClass(const platform::ClassInfo* cls, const QString& name);
    static const platform::ClassInfo* classForClassName(const QString& name);

    // Reads the file (gzip when the path ends in "gz") and decodes its root object.
    // When the file cannot be read or parsed: nil, the list untouched, `error` filled.
    // Otherwise the distinct warnings are appended to the list and the root object is
    // returned (nil when it failed to decode).
    static platform::Value unarchiveObjectWithFile(const QString& path, const QString& prefix, const QString& url,
                                                   QList<Warning>* warnings, platform::Error* error = nullptr);
    static platform::Value unarchiveObjectWithData(const QByteArray& data, const QString& prefix, const QString& url,
                                                   QList<Warning>* warnings, platform::Error* error = nullptr);
    static platform::Value unarchiveObjectWithFile(const QString& path, QList<Warning>* warnings,
                                                   platform::Error* error = nullptr);
    static platform::Value unarchiveObjectWithData(const QByteArray& data, QList<Warning>* warnings,
                                                   platform::Error* error = nullptr);

    // Registers the decoder of elements whose class is `className`; an empty function
    // removes it. Kits register theirs at start-up.
    static void setValueDecoder(const QString& className, ValueDecoder decoder);
    static void setGraphicsKitClassLookup(ClassLookup lookup);
    static void setColorProfileLoader(ColorProfileLoader loader);

    // The text with every "%XX" escape undone, read as UTF-8.
    static QString percentUnescapedString(const char* text);

    // --- Opening

    // A reader over the parsed text, or null when it cannot be read or parsed (a text
    // that ends early or holds a syntax error, or one longer than a reader accepts).
    static std::unique_ptr<ZVXMLUnarchiver> initWithFile(const QString& path, platform::Error* error = nullptr);
    static std::unique_ptr<ZVXMLUnarchiver> initWithData(const QByteArray& data, platform::Error* error = nullptr);

    // --- For value decoders

    // An element of the document being read: its name, its attributes read the way the
    // format writes them, and the elements around it. A null element (the default, or
    // what a search that finds nothing answers) has no name, no attributes and no
    // neighbours, so a decoder may ask it anything.
    class Element {
    public:
        Element() = default;
        explicit operator bool() const { return m_element != nullptr; }
        friend bool operator==(const Element&, const Element&) = default;

        // The name as written, prefix included; empty for a null element.
        QByteArrayView name() const;
        bool hasName(const char* name) const;
        // The first child element and the next element after this one, of that name or
        // of any name; a null element when there is none.
        Element firstChild(const char* name = nullptr) const;
        Element nextSibling(const char* name = nullptr) const;
        // The nodes after this one among its parent's children, in order: each text (a
        // CDATA section or character data) as `text` with a null `element`, each element
        // as `element` with a null `text`. Comments and the like are skipped.
        void forEachFollowingNode(const std::function<void(QByteArrayView text, Element element)>& visit) const;

        // The attribute's text as written (entities resolved); null when it is missing.
        QByteArrayView attributeText(const char* name) const;
        bool hasAttribute(const char* name) const;
        // The text read as UTF-8; a null string when missing.
        QString stringAttribute(const char* name) const;
        // The same with every "%XX" escape undone (percentUnescapedString).
        QString unescapedStringAttribute(const char* name) const;
        // The number the text begins with, read without the locale; 0 when it begins
        // with none or is missing.
        double realAttribute(const char* name) const;
        std::int64_t integerAttribute(const char* name) const;
        // The number when the attribute is there and begins with one.
        std::optional<double> optionalRealAttribute(const char* name) const;
        // True when the attribute is there with exactly that text.
        bool attributeIs(const char* name, const char* value) const;

    private:
        friend class ZVXMLUnarchiver;
        explicit Element(const tinyxml2::XMLElement* element) : m_element(element) {}
        const tinyxml2::XMLElement* m_element = nullptr;
    };

    // The element that keyed reads and value decoders work on.
    Element element() const { return Element(m_element); }
    // Logs the warning and records it unless an equal one is recorded already.
    void addWarningType(const QString& type, const QString& description);
    const QList<Warning>& warnings() const { return m_unarchivingWarnings; }
    const QHash<QString, platform::Value>& archivedColorProfiles() const { return m_archivedColorProfiles; }

    QByteArray addCustomNamespacePrefix(QStringView key) const;
    // The name without the custom prefix and the character after it.
    QString removeCustomNamespacePrefix(const QString& name) const;

    QString graphicsKitClassWithName(const QString& name) const;
    QString appKitClassWithName(const QString& name) const;
    // The name of the class the element stands for, or a null string.
    QString classFromXmlElement(Element element);

    // --- Keyed coding

    bool containsValueForKey(QStringView key) override;
    // The first child element of the key element, or a null element.
    Element xmlElementForKey(QStringView key);
    platform::Value decodeObjectForKey(QStringView key) override;
    bool decodeBoolForKey(QStringView key) override;
    int decodeIntForKey(QStringView key) override;
    std::int32_t decodeInt32ForKey(QStringView key) override;
    std::int64_t decodeInt64ForKey(QStringView key) override;
    std::int64_t decodeIntegerForKey(QStringView key) override;
    float decodeFloatForKey(QStringView key) override;
    double decodeDoubleForKey(QStringView key) override;
    // Always a null array: the format stores no bytes.
    QByteArray decodeBytesForKey(QStringView key) override;
    platform::Point decodePointForKey(QStringView key) override;
    platform::Size decodeSizeForKey(QStringView key) override;
    platform::Rect decodeRectForKey(QStringView key) override;

    // Decodes the current element.
    platform::Value decodeObject();
    // Makes `element` current, decodes it and makes the previous element current again.
    platform::Value decodeObject(Element element);
    // Starts a new identity map and decodes the root element.
    platform::Value decodeRootObject();
    // Sets the prefix, decodes the root object and appends the distinct warnings.
    platform::Value unarchiveObjectWithCustomNamespacePrefix(const QString& prefix, const QString& url,
                                                             QList<Warning>* warnings);

    // Limits the stored classes this reader makes to those named (for data from outside,
    // such as a pasteboard): an element of any other registered class reads as nil with
    // the "Invalid object" warning. Built-in values and the kits' values are always
    // read. An empty list (the default) allows every registered class. Set it before
    // decoding.
    void setAllowedClasses(const QStringList& classNames);

    void pushNameSwizzler(const NameSwizzler& swizzler);
    const NameSwizzler* currentNameSwizzler() const;
    void popNameSwizzler();

private:
    enum class BuiltIn : quint8 { None, Array, Dictionary, Number, String, Null, Value, IndexPath };
    struct ResolvedClass {
        QString name;                              // null: the element names no class
        const platform::ClassInfo* info = nullptr; // a stored class
        BuiltIn builtIn = BuiltIn::None;
        ValueDecoder decoder;                      // a kit's value decoder
    };

    // Objects by identity. Identities are opaque strings; the decimal numbers that the
    // writer makes are kept as numbers, which is much cheaper.
    class IdentityMap {
    public:
        std::shared_ptr<platform::Object> find(const char* oid) const;
        void insert(const char* oid, std::shared_ptr<platform::Object> object);
        // Forgets the identity when it still stands for `object`.
        void remove(const char* oid, const platform::Object* object);
        void clear();

    private:
        static std::optional<quint64> number(const char* oid);
        // The writer counts from 1, so most numbers index a vector; numbers far beyond
        // those seen so far go into the map.
        bool fitsDense(quint64 n);
        std::vector<std::shared_ptr<platform::Object>> m_dense;
        quint64 m_denseCount = 0;   // objects in the vector
        std::unordered_map<quint64, std::shared_ptr<platform::Object>> m_numbers;
        std::unordered_map<std::string, std::shared_ptr<platform::Object>> m_others;
    };

    explicit ZVXMLUnarchiver(std::unique_ptr<tinyxml2::XMLDocument> document);
    static std::unique_ptr<tinyxml2::XMLDocument> newDocument();
    static std::unique_ptr<tinyxml2::XMLDocument> parse(const QByteArray& text, QString* problem);
    // The parsed file when its text can be read straight into the parser and parses,
    // else null.
    static std::unique_ptr<tinyxml2::XMLDocument> parseFile(const QString& path);
    void setPrefix(const QString& prefix);
    const ResolvedClass& resolveClass(const tinyxml2::XMLElement* element);
    ResolvedClass resolveClassName(const char* elementName) const;
    // Where the keyed reads of the current element look first: stored classes mostly
    // read their keys in the order they wrote them.
    struct KeyCursor {
        const tinyxml2::XMLElement* next = nullptr;   // the child after the last key found there
        const tinyxml2::XMLElement* last = nullptr;   // that key element
        quint64 keyBits[2] = {0, 0};                  // a bit for each key found there
        bool started = false;
    };

    const tinyxml2::XMLElement* keyElement(QStringView key);
    const tinyxml2::XMLElement* valueElement(QStringView key);
    platform::Value decodeWithClass(const ResolvedClass& cls);
    platform::Value decodeBuiltIn(BuiltIn kind);

    platform::Value decodeNSString();
    platform::Value decodeNSValue();
    platform::Value decodeNSIndexPath();
    platform::Value decodeNSDictionary();
    platform::Value decodeNSNumber();
    platform::Value decodeNSArray();

    std::unique_ptr<tinyxml2::XMLDocument> m_document;
    const tinyxml2::XMLElement* m_element = nullptr;
    IdentityMap m_decodedGenericObjects;
    QHash<QString, platform::Value> m_archivedColorProfiles;
    QList<Warning> m_unarchivingWarnings;
    QString m_customNSPrefix;
    QByteArray m_keyPrefix;    // the prefix and colon, as UTF-8
    std::string m_keyBuffer;   // the last key element name
    KeyCursor m_keyCursor;     // of m_element
    QList<NameSwizzler> m_propertyMapNameSwizzleStack;
    QHash<QByteArray, std::shared_ptr<const ResolvedClass>> m_classCache;   // by element name, for this read
    QStringList m_allowedClasses;
};
