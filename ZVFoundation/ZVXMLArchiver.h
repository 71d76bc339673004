#pragma once

// The writer of the XML object-graph format: a keyed coder that turns every keyed
// encode call into elements. Built-in values (numbers, strings, lists, maps, geometry,
// index paths, null) become fixed "zv:" elements written in full wherever they occur;
// every object becomes an element named after its class with an identity, written once
// and referred to afterwards. Other kits add value kinds through the value-encoder
// registry (keyed by class name) and write the colour-profile side files through the
// profile-writer hook.

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Coder.h>
#include <Platform/Core/Error.h>
#include <Platform/Core/Value.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <unordered_map>

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
class XMLNode;
}  // namespace tinyxml2

class ZVXMLArchiver : public platform::Coder {
public:
    // Renames dictionary keys while a map is written (attributed text uses one).
    using NameSwizzler = QHash<QString, QString>;
    // Writes a value as an element appended to the archiver's current element.
    using ValueEncoder = std::function<void(ZVXMLArchiver& archiver, const platform::Value& value)>;
    // Runs after every successful file write with the archiver's colour profiles (in
    // order of first use) and the path of the document file.
    using ColorProfileWriter = std::function<void(const platform::ValueList& profiles, const QString& path)>;

    // An archiver with its own prefix and URL (either may be empty).
    explicit ZVXMLArchiver(const QString& customNamespacePrefix = QString(), const QString& customNamespaceURL = QString());
    ~ZVXMLArchiver() override;
    ZVXMLArchiver(const ZVXMLArchiver&) = delete;
    ZVXMLArchiver& operator=(const ZVXMLArchiver&) = delete;

    // --- Class operations

    // The prefix and URL of the class operation archiveRootObject(root, path).
    static void setCustomNamespacePrefix(const QString& prefix, const QString& url);
    // The element name under which objects of the class are written.
    static void setClassName(const QString& name, const platform::ClassInfo& cls);
    // The registered element name of the class, or a null string.
    static QString classNameForClass(const platform::ClassInfo& cls);
    // Writes the graph of `root` to the file atomically (gzip when the path ends in
    // "gz"); false when nothing was written.
    static bool archiveRootObject(const platform::Value& root, const QString& path, const QString& prefix,
                                  const QString& url, platform::Error* error = nullptr);
    static bool archiveRootObject(const platform::Value& root, const QString& path, platform::Error* error = nullptr);

    // Registers the encoder of values whose class element name is `className`; an
    // empty function removes it. Kits register theirs at start-up.
    static void setValueEncoder(const QString& className, ValueEncoder encoder);
    static void setColorProfileWriter(ColorProfileWriter writer);

    // Appends a "zv:number" with its text and one-letter type to `element`.
    static void encodeNumber(const QByteArray& text, char type, tinyxml2::XMLNode* element);
    // The UTF-8 text with every byte that may not stand in a URL written as "%XX".
    static QByteArray percentEscapedString(QStringView string);

    // --- The tree, for value encoders

    tinyxml2::XMLDocument* document() const { return m_document.get(); }
    // The node into which the next value is written (the document before the root).
    tinyxml2::XMLNode* element() const { return m_element; }
    // Makes `node` (a node of the document) current; returns the previous one.
    tinyxml2::XMLNode* setElement(tinyxml2::XMLNode* node);
    // A new element appended to the current element.
    tinyxml2::XMLElement* appendElement(const char* name);

    bool allowsKeyedCoding() const override { return true; }

    // The key element name: custom prefix, colon and key; a key that begins with
    // "zv:" unchanged; the key itself when there is no custom prefix.
    QByteArray addCustomNamespacePrefix(QStringView key) const;
    // Whether a member of a list or map is written.
    bool canEncodeObject(const platform::Value& object) const;

    // --- Keyed coding

    void encodeObject(const platform::Value& object, QStringView key) override;
    void encodeConditionalObject(const std::shared_ptr<platform::Object>& object, QStringView key) override;
    void encodeBool(bool value, QStringView key) override;
    void encodeInt(int value, QStringView key) override;
    void encodeInt32(std::int32_t value, QStringView key) override;
    void encodeInt64(std::int64_t value, QStringView key) override;
    void encodeInteger(std::int64_t value, QStringView key) override;
    void encodeFloat(float value, QStringView key) override;
    void encodeDouble(double value, QStringView key) override;
    // Writes nothing: the format has no place for raw bytes.
    void encodeBytes(const void* bytes, std::size_t length, QStringView key) override;
    void encodePoint(platform::Point value, QStringView key) override;
    void encodeSize(platform::Size value, QStringView key) override;
    void encodeRect(const platform::Rect& value, QStringView key) override;

    // Appends the element of `object` to the current element: a value element, the
    // object's class element the first time, a reference every later time.
    void encodeObject(const platform::Value& object);
    // Appends a "zv:object-ref" when the object has been written; nothing otherwise.
    void encodeObjectRef(const std::shared_ptr<platform::Object>& object);
    // Starts a new document and writes `object` as its root element.
    void encodeRootObject(const platform::Value& object);

    void pushNameSwizzler(const NameSwizzler& swizzler);
    const NameSwizzler* currentNameSwizzler() const;
    void popNameSwizzler();

    // Records a colour profile that the document refers to, unless an equal one is
    // recorded already; returns its position (from 0).
    qsizetype addColorProfile(const platform::Value& profile);
    const platform::ValueList& encodedColorProfiles() const { return m_encodedColorProfiles; }

    // Adds the root attributes and writes the document (see archiveRootObject); false
    // when the file was not written, which then leaves an existing file untouched.
    bool writeToFile(const QString& path, bool atomically, platform::Error* error = nullptr);

    // The document as the bytes of the file (declaration, then the root element), or a
    // null array when there is no root or it nests deeper than a reader accepts.
    QByteArray xmlData();

private:
    struct Written {
        std::shared_ptr<const platform::Object> object;   // kept alive for the whole write
        quint64 oid;
    };

    QString classElementName(const platform::Value& object) const;
    tinyxml2::XMLElement* newElement(const char* name);
    tinyxml2::XMLElement* appendKeyElement(QStringView key);
    void encodeNumberForKey(const QByteArray& text, char type, QStringView key);
    void encodeGenericObject(const platform::Value& object, const QString& name);
    void appendObjectRef(quint64 oid);
    void addDocumentAttributes();

    void encodeNSNumber(const platform::Value& number);
    void encodeNSValue(const platform::Value& value);
    void encodeNSIndexPath(const platform::Value& indexPath);
    void encodeNSString(const platform::Value& string);
    void encodeNSNull();
    void encodeNSArray(const platform::Value& list);
    void encodeNSDictionary(const platform::Value& map);

    std::unique_ptr<tinyxml2::XMLDocument> m_document;
    tinyxml2::XMLNode* m_element = nullptr;
    int m_depth = 0;              // elements from the root down to the current one
    bool m_tooDeep = false;       // something was left out to keep within the depth
    std::unordered_map<const platform::Object*, Written> m_encodedGenericObjects;
    quint64 m_lastOid = 0;
    platform::ValueList m_encodedColorProfiles;
    QString m_customNSPrefix;
    QString m_customNSURL;
    QByteArray m_keyPrefix;       // the prefix and colon, as UTF-8
    QList<NameSwizzler> m_propertyMapNameSwizzleStack;
};
