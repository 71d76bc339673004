/*
 * Reads a property list through the shared resource reader, so a file that cannot be read or
 * deciphered gives nil before any parsing.
 */
#include <ZVFoundation/Resources/NSDictionary+ZVCategory.h>

#include <ZVFoundation/Resources/NSData+ZVCategory.h>

#include <Platform/Core/PropertyListSerialization.h>

namespace ZVCategory {

platform::Value ZVMetaData(const QString& path)
{
    const std::optional<QByteArray> content = ZVMetaDataContentsOfFile(path);
    if (!content)
        return {};
    return platform::PropertyListSerialization::propertyListWithData(*content);
}

}  // namespace ZVCategory
