/*
 * Builds the error that names the page whose picture failed. Indexes count from zero and the
 * message from one, so index 0 reads "page 1".
 */
#include <Application/Exporters/Archive/ArchivePagePictureError.h>

#include <Application/Exporters/Archive/ZipWriter.h>

namespace ToonfoldExporters {

platform::Error pagePictureError(int pageIndex)
{
    // Shares the zip writer's domain, so callers meet one domain for archive failures.
    return platform::Error(ZipWriterErrorDomain, -1,
                           {{platform::NSLocalizedDescriptionKey,
                             QStringLiteral("The picture of page %1 could not be made.").arg(pageIndex + 1)}});
}

}  // namespace ToonfoldExporters
