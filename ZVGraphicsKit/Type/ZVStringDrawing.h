#pragma once

// The drawing size of an attributed string.

#include <Platform/Core/Geometry.h>
#include <Platform/Text/AttributedString.h>

namespace ZVGraphicsKit {

// The size the string takes when drawn; the rect is not used.
platform::Size sizeForRect(const platform::AttributedString& string, platform::Rect rect);

}  // namespace ZVGraphicsKit
