#pragma once

// Property-list resources that may be stored enciphered (see NSData+ZVCategory.h).

#include <Platform/Core/Value.h>

#include <QString>

namespace ZVCategory {

// The property list (of any top-level type, either format) in the file at `path`,
// deciphered first when it is a container; nil when the file cannot be read, is a
// container that does not decipher, or is no property list.
platform::Value ZVMetaData(const QString& path);

}  // namespace ZVCategory
