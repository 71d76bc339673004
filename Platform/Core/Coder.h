#pragma once

// The keyed coder interface that stored classes write themselves to and read themselves
// from (encodeWithCoder / initWithCoder). Concrete coders (the XML object-graph coder,
// the pasteboard coder) derive from it. An operation a coder does not support raises
// std::logic_error, as calling it is a programming error; an encoder never decodes and
// a decoder never encodes.

#include <Platform/Core/Geometry.h>
#include <Platform/Core/Value.h>

#include <QByteArray>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <stdexcept>

namespace platform {

class Object;

// What a stored class throws from initWithCoder when the data is unusable; decoders
// catch every std::exception raised while one object is decoded, drop that object and
// go on with the rest of the document.
class DecodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Coder {
public:
    virtual ~Coder();

    virtual bool allowsKeyedCoding() const { return true; }
    // The version of the coding scheme written into files (no reader relies on it).
    virtual unsigned systemVersion() const { return 1000; }

    // Encoding. encodeObject takes any value: nil, objects and the built-in values.
    virtual void encodeObject(const Value& object, QStringView key);
    // Writes a reference to the object only when it is written in full elsewhere.
    virtual void encodeConditionalObject(const std::shared_ptr<Object>& object, QStringView key);
    virtual void encodeBool(bool value, QStringView key);
    virtual void encodeInt(int value, QStringView key);
    virtual void encodeInt32(std::int32_t value, QStringView key);
    virtual void encodeInt64(std::int64_t value, QStringView key);
    virtual void encodeInteger(std::int64_t value, QStringView key);
    virtual void encodeFloat(float value, QStringView key);
    virtual void encodeDouble(double value, QStringView key);
    virtual void encodeBytes(const void* bytes, std::size_t length, QStringView key);
    virtual void encodePoint(Point value, QStringView key);
    virtual void encodeSize(Size value, QStringView key);
    virtual void encodeRect(const Rect& value, QStringView key);

    // Decoding. A missing key gives nil, 0, false or a zero geometry value.
    virtual bool containsValueForKey(QStringView key);
    virtual Value decodeObjectForKey(QStringView key);
    virtual bool decodeBoolForKey(QStringView key);
    virtual int decodeIntForKey(QStringView key);
    virtual std::int32_t decodeInt32ForKey(QStringView key);
    virtual std::int64_t decodeInt64ForKey(QStringView key);
    virtual std::int64_t decodeIntegerForKey(QStringView key);
    virtual float decodeFloatForKey(QStringView key);
    virtual double decodeDoubleForKey(QStringView key);
    // The bytes stored under the key; a null QByteArray when there are none.
    virtual QByteArray decodeBytesForKey(QStringView key);
    virtual Point decodePointForKey(QStringView key);
    virtual Size decodeSizeForKey(QStringView key);
    virtual Rect decodeRectForKey(QStringView key);

    // decodeObjectForKey as an object of class T; null when absent or of another class.
    template <class T>
    std::shared_ptr<T> decodeObjectOfClass(QStringView key)
    {
        return decodeObjectForKey(key).objectAs<T>();
    }
};

}  // namespace platform
