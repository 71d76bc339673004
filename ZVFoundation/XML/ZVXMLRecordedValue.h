#pragma once

// The text that the value of one key of a root object wrote, kept so that a later write
// of the same, unchanged value can take it instead of encoding the value again (the
// pages of a long comic saved again with nothing changed).
//
// The text depends on more than the value: on the objects written before the key (a
// shared object written earlier is only referred to) and their identities, on the colour
// profiles recorded so far, and on the registries of class names and value encoders. A
// recording keeps that state as it stood where the key began, and what writing the key
// left (the objects it wrote first and their identities, the last identity, the profiles
// it added). The archiver takes the text only where it stands in that same state, and
// then leaves the state the text left; whether the value itself is unchanged is the
// caller's to answer (see ZVXMLArchiver::setRecordedValue).

#include <Platform/Core/Object.h>
#include <Platform/Core/Value.h>

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class ZVXMLRecordedValue {
public:
    explicit ZVXMLRecordedValue(QString key) : m_key(std::move(key)) {}

    // The key of the root object whose value is recorded.
    const QString& key() const { return m_key; }
    // Whether a whole text is held: false before the first write, after a write that
    // failed or was cut for depth, and after clear.
    bool isComplete() const { return m_complete; }
    const QByteArray& text() const { return m_text; }
    void clear();

    // Whether both hold the same text and leave the same state (the same objects with
    // the same identities, the same profiles): what a fresh write checks a taken one by.
    bool leavesTheSameAs(const ZVXMLRecordedValue& other) const;

private:
    friend class ZVXMLArchiver;

    // An object the writer had written, and its identity in the document. The address
    // finds it in the writer's table; the weak reference tells the same object from a
    // later one at that address.
    struct WrittenObject {
        const platform::Object* address = nullptr;
        std::weak_ptr<const platform::Object> object;
        std::uint64_t oid = 0;
    };

    QString m_key;
    bool m_complete = false;
    QByteArray m_text;

    // Where the key began.
    std::vector<WrittenObject> m_writtenBefore;   // every object written before it
    std::uint64_t m_lastOidBefore = 0;
    platform::ValueList m_profilesBefore;
    std::uint64_t m_registryGeneration = 0;
    QByteArray m_keyPrefix;
    std::size_t m_openDepth = 0;

    // What it left.
    std::vector<WrittenObject> m_writtenInside;   // objects written first inside it
    std::uint64_t m_lastOidAfter = 0;
    platform::ValueList m_profilesAdded;
    int m_deepest = 0;                            // the deepest nesting inside it
};
