#include <ZVGraphicsKit/Type/ZVStringDrawing.h>

#include <Platform/Text/StringDrawing.h>

platform::Size sizeForRect(const platform::AttributedString& string, platform::Rect)
{
    return platform::drawingSize(string);
}
