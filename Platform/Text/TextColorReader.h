#pragma once

// Colour attributes (foreground, background, underline, strikethrough) hold the colour
// kit's values, which this layer does not know. The text system reads them through one
// reader that the colour kit installs at start-up; a value the reader does not answer
// (or any value while no reader is installed) gives the caller's fallback.
// Safe to call from any thread.

#include <Platform/Core/Value.h>
#include <Platform/Graphics/RGBAColor.h>

#include <functional>
#include <optional>

namespace platform {

using TextColorReader = std::function<std::optional<RGBAColor>(const Value& value)>;

// Replaces the reader; an empty function removes it.
void setTextColorReader(TextColorReader reader);
// The colour a value stands for, or `fallback`.
RGBAColor textColorFromValue(const Value& value, const RGBAColor& fallback);
// Whether the value is a colour the reader knows.
bool isTextColor(const Value& value);

}  // namespace platform
