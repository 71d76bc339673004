// Property lists in both formats (settings, chains, filter descriptions, font groups).
// What was read writes again in the format it came in and reads back equal.

#include "FuzzSupport.h"

#include <Platform/Core/PropertyListSerialization.h>

using platform::PropertyListFormat;
using platform::PropertyListSerialization;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PropertyListFormat format = PropertyListFormat::XML;
    const platform::Value plist = PropertyListSerialization::propertyListWithData(fuzzsupport::bytes(data, size), &format);
    if (plist.isNil())
        return 0;
    // A date beyond the range the formats store can be read but not written.
    const QByteArray written = PropertyListSerialization::dataWithPropertyList(plist, format);
    if (written.isNull())
        return 0;
    PropertyListFormat again = format;
    const platform::Value back = PropertyListSerialization::propertyListWithData(written, &again);
    fuzzsupport::require(back == plist && again == format, "a property list reads back as it was written",
                         plist.description().left(2000) + QStringLiteral("\n---\n") + back.description().left(2000));
    return 0;
}
