#pragma once

// The platform's first character of a key event. Qt gives no text for the arrow and
// delete keys, so those come from the key code, as the platform's function-key
// characters (up 0xF700, down 0xF701, left 0xF702, right 0xF703, forward delete 0xF728),
// Return 13, Enter 3 and backspace 8. 0 when the event has no character.

#include <Platform/UI/Events/Event.h>

#include <cstdint>

namespace ZVAppKit::detail {

inline constexpr char16_t UpArrowFunctionKey = 0xF700;
inline constexpr char16_t DownArrowFunctionKey = 0xF701;
inline constexpr char16_t LeftArrowFunctionKey = 0xF702;
inline constexpr char16_t RightArrowFunctionKey = 0xF703;
inline constexpr char16_t DeleteFunctionKey = 0xF728;

char16_t firstKeyCharacter(const platform::Event& event);

}  // namespace ZVAppKit::detail
