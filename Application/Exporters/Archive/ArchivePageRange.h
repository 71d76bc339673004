#pragma once

// The pages a book or comic archive holds: zero-based comic indexes first to last.

#include <optional>

class Exporter;

namespace ToonfoldExporters {

struct ArchivePageRange {
    int first = 0;
    int last = 0;
    int count() const { return last - first + 1; }
};

// All pages, or the range of the fields: a first page after the last gives the first page
// alone, a last page beyond the comic stops at its end. Nothing when no page is left (an
// empty comic, or a range that lies beyond it): there is nothing to export.
std::optional<ArchivePageRange> archivePageRange(const Exporter& exporter);

}  // namespace ToonfoldExporters
