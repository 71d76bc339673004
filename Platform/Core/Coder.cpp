/*
 * Gives every encoding and decoding operation a default that throws std::logic_error through one
 * helper. A concrete coder overrides the operations it supports, and a call to any other fails
 * loudly instead of losing data or returning a made-up value.
 */
#include <Platform/Core/Coder.h>

namespace platform {

namespace {
// Being noreturn, it lets the decoding defaults below have a return type but no return statement.
// The message ends with the operation's name, as in "this coder does not support encodeBool".
[[noreturn]] void unsupported(const char* operation)
{
    throw std::logic_error(std::string("this coder does not support ") + operation);
}
}  // namespace

Coder::~Coder() = default;

// No default forwards to another: overriding encodeInt64 does not make encodeInt or encodeInteger
// work, so a coder must override each width it accepts.
void Coder::encodeObject(const Value&, QStringView) { unsupported("encodeObject"); }
void Coder::encodeConditionalObject(const std::shared_ptr<Object>&, QStringView) { unsupported("encodeConditionalObject"); }
void Coder::encodeBool(bool, QStringView) { unsupported("encodeBool"); }
void Coder::encodeInt(int, QStringView) { unsupported("encodeInt"); }
void Coder::encodeInt32(std::int32_t, QStringView) { unsupported("encodeInt32"); }
void Coder::encodeInt64(std::int64_t, QStringView) { unsupported("encodeInt64"); }
void Coder::encodeInteger(std::int64_t, QStringView) { unsupported("encodeInteger"); }
void Coder::encodeFloat(float, QStringView) { unsupported("encodeFloat"); }
void Coder::encodeDouble(double, QStringView) { unsupported("encodeDouble"); }
void Coder::encodeBytes(const void*, std::size_t, QStringView) { unsupported("encodeBytes"); }
void Coder::encodePoint(Point, QStringView) { unsupported("encodePoint"); }
void Coder::encodeSize(Size, QStringView) { unsupported("encodeSize"); }
void Coder::encodeRect(const Rect&, QStringView) { unsupported("encodeRect"); }

// This throws too, rather than answering false, so asking an encoder for a key is not mistaken for
// a missing key.
bool Coder::containsValueForKey(QStringView) { unsupported("containsValueForKey"); }
// Returning nil for a missing key is up to the override. decodeObjectOfClass calls this method, so
// it works once this one is overridden.
Value Coder::decodeObjectForKey(QStringView) { unsupported("decodeObjectForKey"); }
bool Coder::decodeBoolForKey(QStringView) { unsupported("decodeBoolForKey"); }
int Coder::decodeIntForKey(QStringView) { unsupported("decodeIntForKey"); }
std::int32_t Coder::decodeInt32ForKey(QStringView) { unsupported("decodeInt32ForKey"); }
std::int64_t Coder::decodeInt64ForKey(QStringView) { unsupported("decodeInt64ForKey"); }
std::int64_t Coder::decodeIntegerForKey(QStringView) { unsupported("decodeIntegerForKey"); }
float Coder::decodeFloatForKey(QStringView) { unsupported("decodeFloatForKey"); }
double Coder::decodeDoubleForKey(QStringView) { unsupported("decodeDoubleForKey"); }
QByteArray Coder::decodeBytesForKey(QStringView) { unsupported("decodeBytesForKey"); }
Point Coder::decodePointForKey(QStringView) { unsupported("decodePointForKey"); }
Size Coder::decodeSizeForKey(QStringView) { unsupported("decodeSizeForKey"); }
Rect Coder::decodeRectForKey(QStringView) { unsupported("decodeRectForKey"); }

}  // namespace platform
