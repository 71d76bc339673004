/*
 * Passes value and key unchanged to the matching coder call and returns what it decodes as is, so
 * the coder alone decides what an absent key yields. A value should be read back with the same key
 * and the same kind of call.
 */
#include <ZVGraphicsKit/Geometry/ZVGeometryKeyedCoding.h>

using namespace ZVGraphicsKit;

namespace ZVGraphicsKit {

void encodeZVPoint(platform::Coder& coder, platform::Point point, QStringView key)
{
    coder.encodePoint(point, key);
}

void encodeZVSize(platform::Coder& coder, platform::Size size, QStringView key)
{
    coder.encodeSize(size, key);
}

void encodeZVRect(platform::Coder& coder, const platform::Rect& rect, QStringView key)
{
    coder.encodeRect(rect, key);
}

platform::Point decodeZVPointForKey(platform::Coder& coder, QStringView key)
{
    return coder.decodePointForKey(key);
}

platform::Size decodeZVSizeForKey(platform::Coder& coder, QStringView key)
{
    return coder.decodeSizeForKey(key);
}

platform::Rect decodeZVRectForKey(platform::Coder& coder, QStringView key)
{
    return coder.decodeRectForKey(key);
}

}  // namespace ZVGraphicsKit
