#pragma once

// Colour attributes (foreground, background, underline, strikethrough) hold colour
// values (platform::Color, the "NSColor" value). The text system reads them here; an
// installed reader is asked first (for other colour values a kit may store), and a value
// that is no colour gives the caller's fallback. Safe to call from any thread.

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
