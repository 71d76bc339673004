// Translation tables of templates ("Localizable.strings"). What was read writes and
// reads back as the same table.

#include "FuzzSupport.h"

#include <Platform/Core/StringsFile.h>

using platform::StringsFile;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::optional<StringsFile::Table> table = StringsFile::tableWithData(fuzzsupport::bytes(data, size));
    if (!table)
        return 0;
    const std::optional<StringsFile::Table> back = StringsFile::tableWithData(StringsFile::dataWithTable(*table));
    fuzzsupport::require(back && *back == *table, "a strings file reads back as it was written",
                         QString::fromUtf8(StringsFile::dataWithTable(*table).left(400)));
    return 0;
}
