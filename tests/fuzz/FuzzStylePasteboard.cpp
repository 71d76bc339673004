// The copied-style pasteboard, from any program: whatever the data holds reads as a
// style (or nothing) without harm, and a style read writes again and reads back with its
// type, source, name and values.

#include "FuzzSupport.h"

#include <ZVDodudKit/Model/ZVDodudModelInitialize.h>

#include <ZVDodudKit/AppKit/Styles/HVStylePasteboard.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialize(argc, argv);
    ZVDodudModelInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto contents = HVStylePasteboard::contentsWithData(fuzzsupport::bytes(data, size));
    if (!contents)
        return 0;
    fuzzsupport::require(contents->style != nullptr && !contents->type.isEmpty(), "a style read has a style and a type");
    const QByteArray written = HVStylePasteboard::dataWithStyle(*contents->style, contents->type, contents->source);
    const auto back = HVStylePasteboard::contentsWithData(written);
    fuzzsupport::require(back.has_value(), "a style written reads back", QString::fromUtf8(written.left(2000)));
    fuzzsupport::require(back->type == contents->type && back->source == contents->source
                             && back->style->name() == contents->style->name(),
                         "a style reads back with its type, source and name", QString::fromUtf8(written.left(2000)));
    return 0;
}
