#pragma once

// Stored classes and helpers shared by the tests of the XML object-graph coder.

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Coder.h>
#include <Platform/Core/Object.h>
#include <Platform/Core/Value.h>
#include <ZVFoundation/XML/ZVXMLUnarchiver.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace xmltest {

inline const QString Prefix = QStringLiteral("tf");
inline const QString URL = QStringLiteral("http://www.zorvane.com/toonfold/2014");

// The example of the format: a sheet with a title, an origin and items.
class Sheet : public platform::Object {
public:
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    void encodeWithCoder(platform::Coder& coder) const override;
    bool initWithCoder(platform::Coder& coder) override;

    QString title;
    platform::Point origin;
    platform::ValueList items;
    bool decoded = false;   // set when initWithCoder has finished
};

// An item of a sheet: a name, its owner stored conditionally, and a strong link to
// anything (for shared objects and cycles).
class Item : public platform::Object {
public:
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    void encodeWithCoder(platform::Coder& coder) const override;
    bool initWithCoder(platform::Coder& coder) override;

    QString name;
    std::weak_ptr<platform::Object> owner;
    platform::Value next;
    bool ownerWasDecodedFirst = false;   // the owner had finished decoding when this item read it
};

// Writes the fields a test gives it and reads back through the test's own function.
class Record : public platform::Object {
public:
    enum class Op { Object, Conditional, Bool, Int, Int32, Int64, Integer, Float, Double, Point, Size, Rect };
    struct Field {
        Op op;
        QString key;
        platform::Value value;
    };

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    void encodeWithCoder(platform::Coder& coder) const override;
    bool initWithCoder(platform::Coder& coder) override;

    QList<Field> fields;
    // Runs inside initWithCoder of every Record the reader makes.
    static inline std::function<bool(Record&, platform::Coder&)> onDecode;
    platform::ValueMap decodedValues;
};

// Fails to decode: "mode" 0 returns false, 1 throws a decoding error, 2 a logic error.
// Whatever it holds under "inside" is decoded first.
class Failing : public platform::Object {
public:
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    void encodeWithCoder(platform::Coder& coder) const override;
    bool initWithCoder(platform::Coder& coder) override;

    int mode = 0;
    platform::Value inside;
};

// A class that is never registered for decoding.
class Secret : public platform::Object {
public:
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    void encodeWithCoder(platform::Coder& coder) const override;
    bool initWithCoder(platform::Coder& coder) override;
    static inline int instancesDecoded = 0;
};

void registerTestClasses();

// The bytes the archiver writes for `root`.
QByteArray archive(const platform::Value& root, const QString& prefix = Prefix, const QString& url = URL);
// The root read back from `data`, with the warnings as "type: description" lines.
platform::Value unarchive(const QByteArray& data, QStringList* warnings = nullptr, const QString& prefix = Prefix);
// A document of the declaration and `body`.
QByteArray document(const char* body);
// The text between the root element's start tag and its end tag.
QByteArray rootContent(const QByteArray& data);

}  // namespace xmltest
