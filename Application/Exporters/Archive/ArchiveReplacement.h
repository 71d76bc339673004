#pragma once

// An archive written beside its destination and swapped in only when it is complete: the
// zip writer writes into a fresh sibling of the destination; commit closes the archive and
// swaps it in. Anything else (a failure, an early return) removes the sibling and leaves the
// file that was there before.

#include <Application/Exporters/Archive/ZipWriter.h>

#include <Platform/Core/SafeReplacement.h>

#include <memory>
#include <optional>

namespace ToonfoldExporters {

class ArchiveReplacement {
public:
    static std::optional<ArchiveReplacement> begin(const QString& destination, platform::Error* error = nullptr);

    ArchiveReplacement(ArchiveReplacement&&) noexcept = default;
    ArchiveReplacement& operator=(ArchiveReplacement&&) noexcept = default;
    ~ArchiveReplacement();

    ZipWriter& zip() { return *m_zip; }
    // Closes the archive and swaps it in.
    bool commit(platform::Error* error = nullptr);

private:
    ArchiveReplacement(platform::SafeReplacement replacement, std::unique_ptr<ZipWriter> zip);

    std::optional<platform::SafeReplacement> m_replacement;
    std::unique_ptr<ZipWriter> m_zip;
};

}  // namespace ToonfoldExporters
