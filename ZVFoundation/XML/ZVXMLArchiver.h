#pragma once

// The writer of the XML object-graph format: a keyed coder that turns every keyed
// encode call into elements. Built-in values (numbers, strings, lists, maps, geometry,
// index paths, null) become fixed "zv:" elements written in full wherever they occur;
// every object becomes an element named after its class with an identity, written once
// and referred to afterwards. Other kits add value kinds through the value-encoder
// registry (keyed by class name) and write the colour-profile side files through the
// profile-writer hook.
//
// The document is written as it is encoded, in the format's byte form (no indentation,
// empty elements in the short form, attributes in the order they are added): every
// value goes into the current element, which is the innermost element still open.

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Coder.h>
#include <Platform/Core/Error.h>
#include <Platform/Core/Value.h>
#include <ZVFoundation/XML/ZVXMLTextBuffer.h>

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class ZVGzipMemberCache;
class ZVXMLRecordedValue;

class ZVXMLArchiver : public platform::Coder {
public:
    // Renames dictionary keys while a map is written (attributed text uses one).
    using NameSwizzler = QHash<QString, QString>;
    // Writes a value into the current element (one element of its own, usually).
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
    // The element name under which objects of the class are written; an empty name
    // removes the entry.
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

    // The UTF-8 text with every byte that may not stand in a URL written as "%XX".
    static QByteArray percentEscapedString(QStringView string);

    // --- Elements, for value encoders

    // Opens a new element inside the current element; it is current until closed.
    void openElement(QByteArrayView name);
    // Adds an attribute (value in UTF-8, escaped here) to the element just opened;
    // attributes come before anything written inside the element.
    void addAttribute(QByteArrayView name, QByteArrayView value);
    void addRealAttribute(QByteArrayView name, double value);         // "%g"
    void addIntegerAttribute(QByteArrayView name, std::int64_t value); // "%d"
    // The text as a CDATA section inside the current element; a "]]>" in it splits it
    // into adjacent sections, which readers join.
    void addCData(QByteArrayView text);
    void closeElement();
    // Appends a "zv:number" with its text and one-letter type to the current element.
    void encodeNumber(QByteArrayView text, char type);

    bool allowsKeyedCoding() const override { return true; }

    // The key element name: custom prefix, colon and key; a key that begins with
    // "zv:" unchanged; the key itself when there is no custom prefix.
    QByteArray addCustomNamespacePrefix(QStringView key) const;
    // Whether a member of a list or map is written.
    bool canEncodeObject(const platform::Value& object);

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

    // Writes the element of `object` into the current element: a value element, the
    // object's class element the first time, a reference every later time.
    void encodeObject(const platform::Value& object);
    // Writes a "zv:object-ref" when the object has been written; nothing otherwise.
    void encodeObjectRef(const std::shared_ptr<platform::Object>& object);
    // Starts a new document and writes `object` as its root element.
    void encodeRootObject(const platform::Value& object);

    // --- A recorded value

    // For the next root object: the value of its key `recording->key()` is recorded into
    // `recording` as it is written. With `mayTake`, the caller answers that the value is
    // the one the recording was made of: when the archiver then stands in the state the
    // recording began in, the recorded text is written instead of encoding the value, and
    // the state is left as the recording left it. Null stops recording. The recording
    // must outlive the encode.
    void setRecordedValue(ZVXMLRecordedValue* recording, bool mayTake);
    // Whether the last root object took the recorded text.
    bool tookRecordedValue() const { return m_tookRecording; }

    void pushNameSwizzler(const NameSwizzler& swizzler);
    const NameSwizzler* currentNameSwizzler() const;
    void popNameSwizzler();

    // Records a colour profile that the document refers to, unless an equal one is
    // recorded already; returns its position (from 0).
    qsizetype addColorProfile(const platform::Value& profile);
    const platform::ValueList& encodedColorProfiles() const { return m_encodedColorProfiles; }

    // The document as the bytes of the file (declaration, then the root element with
    // the root attributes), or a null array when there is no root element or it nests
    // deeper than a reader accepts.
    QByteArray xmlData() const;
    // The same text without a copy, valid until the archiver changes.
    QByteArrayView xmlText() const;
    // Writes xmlData (see archiveRootObject; a gzip file with `members` through that
    // cache, see ZVXMLFile::write); false when the file was not written, which then leaves
    // an existing file untouched.
    bool writeToFile(const QString& path, bool atomically, platform::Error* error = nullptr,
                     ZVGzipMemberCache* members = nullptr);

private:
    struct Written {
        std::shared_ptr<const platform::Object> object;   // kept alive for the whole write
        quint64 oid;
    };
    // An element still open: where its name stands in the output.
    struct Open {
        std::size_t nameAt;
        std::size_t nameLength;
    };
    // What is known of a class for this write.
    struct ClassEntry {
        QString name;              // the class element name, without prefix
        QByteArray elementName;    // with the prefix
        ValueEncoder encoder;
        bool isIndexPath = false;  // "NSIndexPath"
        bool writable = false;     // written as a member of a list or map (canEncodeObject)
    };

    const ClassEntry& classEntry(const platform::Value& object);
    void sealStartTag();
    void appendKeyName(QStringView key);
    void openKeyElement(QStringView key);
    void encodeNumberForKey(QByteArrayView text, char type, QStringView key);
    void requireOpenStartTag() const;
    void openAttribute(QByteArrayView name);
    void addTextAttribute(QByteArrayView name, QStringView value);
    void appendPlainAttribute(QByteArrayView name, QByteArrayView value);
    void appendRealAttribute(QByteArrayView name, double value);
    void appendNumberElement(QByteArrayView text, char type);
    Open openSealedKeyElement(QStringView key);
    // Closes it; `depth` is how many levels the key element and its value took.
    void closeSealedKeyElement(Open open, int depth);
    void encodeGeometry(QStringView key, QByteArrayView element,
                        std::initializer_list<std::pair<QByteArrayView, double>> numbers);
    void encodeGenericObject(const platform::Value& object, const ClassEntry& cls);
    void appendObjectRef(quint64 oid);
    void addDocumentAttributes();
    bool takeRecording(const ZVXMLRecordedValue& recording);
    void encodeRecording(const platform::Value& object, QStringView key, ZVXMLRecordedValue& recording);
    bool standsWhereRecordingBegan(const ZVXMLRecordedValue& recording) const;

    void encodeNSNumber(const platform::Value& number);
    void encodeNSValue(const platform::Value& value);
    void encodeNSIndexPath(const platform::Value& indexPath);
    void encodeNSString(const platform::Value& string);
    void encodeNSNull();
    void encodeNSArray(const platform::Value& list);
    void encodeNSDictionary(const platform::Value& map);

    ZVXMLTextBuffer m_out;            // the text written so far
    std::vector<Open> m_open;         // from the root element down to the current one
    bool m_startTagOpen = false;      // the current element's start tag lacks its ">"
    int m_deepest = 0;                // the deepest nesting written
    bool m_tooDeep = false;           // something was left out to stay within the depth
    QHash<const platform::Object*, Written> m_encodedGenericObjects;
    quint64 m_lastOid = 0;
    platform::ValueList m_encodedColorProfiles;
    QString m_customNSPrefix;
    QString m_customNSURL;
    QByteArray m_keyPrefix;           // the prefix and colon, as UTF-8
    QList<NameSwizzler> m_propertyMapNameSwizzleStack;
    std::unordered_map<const platform::ClassInfo*, std::unique_ptr<ClassEntry>> m_objectClasses;
    QHash<QString, std::shared_ptr<ClassEntry>> m_valueClasses;
    ZVXMLRecordedValue* m_recording = nullptr;
    bool m_mayTakeRecording = false;
    bool m_recordingMet = false;       // the recorded key came in this root object
    bool m_tookRecording = false;
};
