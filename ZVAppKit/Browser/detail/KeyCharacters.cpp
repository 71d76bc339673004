/*
 * Reduces a key event to one character, using the event's text only for keys that the switch does
 * not name.
 */
#include <ZVAppKit/Browser/detail/KeyCharacters.h>

namespace ZVAppKit::detail {

char16_t firstKeyCharacter(const platform::Event& event)
{
    switch (event.keyCode()) {
    case Qt::Key_Up: return UpArrowFunctionKey;
    case Qt::Key_Down: return DownArrowFunctionKey;
    case Qt::Key_Left: return LeftArrowFunctionKey;
    case Qt::Key_Right: return RightArrowFunctionKey;
    case Qt::Key_Delete: return DeleteFunctionKey;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Return: return 13;
    case Qt::Key_Enter: return 3;
    default: break;
    }
    const QString& text = event.characters();
    // Only the first UTF-16 unit is returned: a character beyond U+FFFF gives its high surrogate.
    return text.isEmpty() ? char16_t(0) : text.front().unicode();
}

}  // namespace ZVAppKit::detail
