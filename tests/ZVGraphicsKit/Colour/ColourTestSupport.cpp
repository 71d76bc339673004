/*
 * Captures a drawing as PDF bytes, and flattens an object graph into numbered records and rebuilds
 * it. The encoder numbers an object when it first reaches it and lets the object write its values
 * into its own record; a link to another object becomes a one-entry map from "$ref" to that
 * object's number. Conditional links wait in a list until the walk is over, so
 * resolveConditionals() has to run after add(). The decoder starts from record 0, the root, and
 * creates instances by class name as references lead to them.
 */
#include <gtest/gtest.h>

#include "ColourTestSupport.h"

#include <tests/support/ToolRun.h>

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/ClassRegistry.h>
#include <Platform/Graphics/GraphicsContext.h>

#include <Platform/Graphics/PDFContext.h>

#include <QColor>

using platform::Value;

QByteArray pdfOfDrawing(const std::function<void()>& draw)
{
    auto pdf = platform::PDFContext::createForData(platform::Rect(0, 0, 100, 100));
    pdf->beginPage();
    {
        // The scope ends before endPage(), so the PDF context is current just for the drawing. The
        // bytes are read after close().
        platform::GraphicsContext::CurrentScope scope(pdf.get());
        draw();
    }
    pdf->endPage();
    EXPECT_TRUE(pdf->close());
    return tftest::uncompressedPDF(pdf->data());
}

namespace {

const QString kRef = QStringLiteral("$ref");

class Encoder : public platform::Coder {
public:
    std::vector<MemoryArchive::Record> records;

    int add(const std::shared_ptr<platform::Object>& object)
    {
        if (auto found = m_index.find(object.get()); found != m_index.end())
            return found->second;
        const int id = int(records.size());
        // Registered before the object encodes itself: a cycle leading back here then finds the
        // number instead of recursing without end.
        m_index[object.get()] = id;
        records.push_back({object->classInfo().name(), {}});
        // Encoding a child re-enters add(), so the parent's record number is put back afterwards
        // for the values the parent still has to write.
        const int saved = m_current;
        m_current = id;
        object->encodeWithCoder(*this);
        m_current = saved;
        return id;
    }

    void resolveConditionals()
    {
        // A target that was never numbered leaves no key at all in the record, rather than a nil
        // value.
        for (const auto& [id, key, object] : m_conditionals)
            if (auto found = m_index.find(object); found != m_index.end())
                records[std::size_t(id)].values[key] = Value(platform::ValueMap{{kRef, Value(found->second)}});
    }

    // archived() finishes before put() looks up the record, so a nested add() may grow the vector
    // and move m_current without misplacing this value.
    void encodeObject(const Value& object, QStringView key) override { put(key, archived(object)); }
    void encodeConditionalObject(const std::shared_ptr<platform::Object>& object, QStringView key) override
    {
        if (object)
            m_conditionals.push_back({m_current, key.toString(), object.get()});
    }
    void encodeBool(bool v, QStringView key) override { put(key, Value(v)); }
    void encodeInt(int v, QStringView key) override { put(key, Value(v)); }
    void encodeInt32(std::int32_t v, QStringView key) override { put(key, Value(v)); }
    void encodeInt64(std::int64_t v, QStringView key) override { put(key, Value(v)); }
    void encodeInteger(std::int64_t v, QStringView key) override { put(key, Value(v)); }
    void encodeFloat(float v, QStringView key) override { put(key, Value(v)); }
    void encodeDouble(double v, QStringView key) override { put(key, Value(v)); }
    void encodePoint(platform::Point v, QStringView key) override { put(key, Value(v)); }

private:
    struct Conditional {
        int record;
        QString key;
        // Used just as a lookup key into m_index, never dereferenced.
        const platform::Object* object;
    };

    void put(QStringView key, Value v) { records[std::size_t(m_current)].values[key.toString()] = std::move(v); }

    // Lists are rewritten element by element, so a list of two new objects becomes a list of two
    // "$ref" maps.
    Value archived(const Value& v)
    {
        if (v.isObject())
            return Value(platform::ValueMap{{kRef, Value(add(v.toObject()))}});
        if (v.isList()) {
            platform::ValueList list;
            for (const Value& e : v.toList())
                list.append(archived(e));
            return Value(list);
        }
        return v;   // kit values are immutable and kept as they are
    }

    std::map<const platform::Object*, int> m_index;
    std::vector<Conditional> m_conditionals;
    int m_current = -1;
};

class Decoder : public platform::Coder {
public:
    explicit Decoder(const std::vector<MemoryArchive::Record>& records) : m_records(records) {}

    Value object(int id)
    {
        if (auto found = m_objects.find(id); found != m_objects.end())
            return Value(found->second);
        const MemoryArchive::Record& r = m_records.at(std::size_t(id));
        std::shared_ptr<platform::Object> o = platform::ClassRegistry::shared().createInstance(r.className);
        if (!o)
            return Value();
        // Cached before initWithCoder() so that a child's back-reference gets this same, still
        // unfinished, instance.
        m_objects[id] = o;
        const int saved = m_current;
        m_current = id;
        bool ok = false;
        try {
            ok = o->initWithCoder(*this);
        } catch (const std::exception&) {
            // An exception counts as a failed init, which also covers a nested reference to a
            // number beyond the records.
            ok = false;
        }
        m_current = saved;
        if (!ok) {
            // Forgetting the failed instance means that a later reference to this number tries
            // again instead of getting a broken object.
            m_objects.erase(id);
            return Value();
        }
        return Value(o);
    }

    bool containsValueForKey(QStringView key) override { return values().count(key.toString()) > 0; }
    Value decodeObjectForKey(QStringView key) override { return unarchived(get(key)); }
    bool decodeBoolForKey(QStringView key) override { return get(key).toBool(); }
    int decodeIntForKey(QStringView key) override { return get(key).toInt(); }
    std::int32_t decodeInt32ForKey(QStringView key) override { return get(key).toInt(); }
    std::int64_t decodeInt64ForKey(QStringView key) override { return get(key).toInt64(); }
    std::int64_t decodeIntegerForKey(QStringView key) override { return get(key).toInt64(); }
    float decodeFloatForKey(QStringView key) override { return get(key).toFloat(); }
    double decodeDoubleForKey(QStringView key) override { return get(key).toDouble(); }
    platform::Point decodePointForKey(QStringView key) override { return get(key).toPoint(); }

private:
    const std::map<QString, Value>& values() const { return m_records.at(std::size_t(m_current)).values; }
    Value get(QStringView key) const
    {
        auto found = values().find(key.toString());
        return found == values().end() ? Value() : found->second;
    }
    Value unarchived(const Value& v)
    {
        if (v.isMap() && v.toMap().contains(kRef))
            return object(v.toMap().value(kRef).toInt());
        if (v.isList()) {
            platform::ValueList list;
            for (const Value& e : v.toList()) {
                Value u = unarchived(e);
                // Elements that could not be rebuilt are dropped, so the list gets shorter and
                // later elements move up.
                if (!u.isNil())
                    list.append(u);
            }
            return Value(list);
        }
        return v;
    }

    // Held by reference: the records must outlive the decoder.
    const std::vector<MemoryArchive::Record>& m_records;
    std::map<int, std::shared_ptr<platform::Object>> m_objects;
    int m_current = -1;
};

}  // namespace

std::vector<MemoryArchive::Record> MemoryArchive::archive(const std::shared_ptr<platform::Object>& root)
{
    Encoder encoder;
    encoder.add(root);
    encoder.resolveConditionals();
    return encoder.records;
}

// Throws std::out_of_range for an empty list, as there is no record 0.
std::shared_ptr<platform::Object> MemoryArchive::unarchive(const std::vector<Record>& records)
{
    Decoder decoder(records);
    return decoder.object(0).toObject();
}
