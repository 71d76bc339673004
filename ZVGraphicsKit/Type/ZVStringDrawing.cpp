/*
 * Measures through platform::drawingSize with the string alone, so no width limit reaches the
 * measurement.
 */
#include <ZVGraphicsKit/Type/ZVStringDrawing.h>

#include <Platform/Text/StringDrawing.h>

using namespace ZVGraphicsKit;

namespace ZVGraphicsKit {

platform::Size sizeForRect(const platform::AttributedString& string, platform::Rect)
{
    return platform::drawingSize(string);
}

}  // namespace ZVGraphicsKit
