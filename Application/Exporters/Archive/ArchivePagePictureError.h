#pragma once

// The error of a book or comic archive whose page picture could not be made: the archive
// would hold an empty picture, so the export stops instead.

#include <Platform/Core/Error.h>

namespace ToonfoldExporters {

platform::Error pagePictureError(int pageIndex);

}  // namespace ToonfoldExporters
