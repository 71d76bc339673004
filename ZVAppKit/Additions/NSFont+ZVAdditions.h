#pragma once

// The font's part of the value-equality test that runs before a changed value is
// stored.

#include <Platform/Core/Value.h>
#include <Platform/Text/Font.h>

namespace ZVAppKit {

// For another font: equal PostScript names and equal point sizes. For anything else
// the general equality of values.
bool isEqualToValueOfObject(const platform::Font& font, const platform::Value& other);

}  // namespace ZVAppKit
