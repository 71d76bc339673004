// Resources that may come enciphered: the container, then the property list or the text
// inside it.

#include "FuzzSupport.h"

#include <ZVFoundation/Resources/NSData+ZVCategory.h>
#include <ZVFoundation/Resources/NSDictionary+ZVCategory.h>
#include <ZVFoundation/Resources/NSString+ZVCategory.h>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input = fuzzsupport::bytes(data, size);
    const QString path = fuzzsupport::writeFile(fuzzsupport::freshFolder(), QStringLiteral("resource.plist"), input);
    (void)ZVCategory::ZVMetaData(path);
    (void)ZVCategory::ZVMetaData(path, QStringConverter::Utf8);
    // A container that does not decipher is never handed on as content.
    const std::optional<QByteArray> content = ZVCategory::ZVMetaDataContentsOfFile(path);
    if (content && ZVCategory::ZVHasMetaData(input))
        fuzzsupport::require(*content != input, "cipher text is not content");
    return 0;
}
