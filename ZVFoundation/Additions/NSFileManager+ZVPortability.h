#pragma once

// The file manager's removal under the portability name.

#include <Platform/Core/Error.h>

#include <QString>

namespace ZVPortability {

// Removes the file, link or folder (with everything inside; links are removed, never
// followed). False and the error when the item does not exist or cannot be removed.
bool zvRemoveItemAtPath(const QString& path, platform::Error* error = nullptr);

}  // namespace ZVPortability
