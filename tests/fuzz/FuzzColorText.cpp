// The text form of colours ("r g b a"), as user defaults, documents and gradient presets
// store them: written, read and written again, the text stays the same.

#include "FuzzSupport.h"

#include <ZVGraphicsKit/Colour/NSColor+ZVAdditions.h>

#include <Platform/Graphics/Color.h>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const platform::Color color = NSColorFromString(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QString text = NSStringFromColor(color);
    const QString again = NSStringFromColor(NSColorFromString(text));
    fuzzsupport::require(again == text, "a colour's text reads back to the same text", text + QStringLiteral(" / ") + again);
    return 0;
}
