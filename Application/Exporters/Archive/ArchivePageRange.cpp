/*
 * Turns the exporter's one-based page fields into a checked zero-based range.
 */
#include <Application/Exporters/Archive/ArchivePageRange.h>

#include <Application/Exporters/Base/Exporter.h>

namespace ToonfoldExporters {

std::optional<ArchivePageRange> archivePageRange(const Exporter& exporter)
{
    const int pageCount = exporter.pageCount();
    ArchivePageRange range{0, pageCount - 1};
    if (exporter.pageMode() == Exporter::PageMode::Range) {
        const int from = exporter.fieldValue(Exporter::PageField::From);
        const int to = exporter.fieldValue(Exporter::PageField::To);
        // With 10 pages, 3 to 5 gives indexes 2 to 4, 5 to 2 gives index 4 alone, and 8 to 20
        // gives 7 to 9.
        range.first = from - 1;
        range.last = to < from ? range.first : to - 1;
        if (range.last > pageCount - 1)
            range.last = pageCount - 1;
    }
    // An empty comic arrives as 0 to -1, and 12 to 15 of 10 pages as 11 to 9; both end here, as
    // does a From field of 0.
    if (range.first < 0 || range.last < range.first)
        return std::nullopt;
    return range;
}

}  // namespace ToonfoldExporters
