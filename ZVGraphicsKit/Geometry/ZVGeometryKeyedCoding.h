#pragma once

// Keyed coding of points, sizes and rects under the names the models use. Each sends
// the coder's own point, size or rect operation, so what is stored is whatever that
// coder writes for such a value.

#include <Platform/Core/Coder.h>
#include <Platform/Core/Geometry.h>

#include <QStringView>

namespace ZVGraphicsKit {

void encodeZVPoint(platform::Coder& coder, platform::Point point, QStringView key);
void encodeZVSize(platform::Coder& coder, platform::Size size, QStringView key);
void encodeZVRect(platform::Coder& coder, const platform::Rect& rect, QStringView key);
platform::Point decodeZVPointForKey(platform::Coder& coder, QStringView key);
platform::Size decodeZVSizeForKey(platform::Coder& coder, QStringView key);
platform::Rect decodeZVRectForKey(platform::Coder& coder, QStringView key);

}  // namespace ZVGraphicsKit
