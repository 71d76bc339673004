/*
 * Ties a zip writer to the replacement file it writes into. begin() makes the replacement and then
 * the writer on its path; commit() and the destructor end them in the reverse order, so the file
 * is closed before it is swapped in or removed.
 */
#include <Application/Exporters/Archive/ArchiveReplacement.h>

namespace ToonfoldExporters {

ArchiveReplacement::ArchiveReplacement(platform::SafeReplacement replacement, std::unique_ptr<ZipWriter> zip)
    : m_replacement(std::move(replacement)), m_zip(std::move(zip))
{
}

ArchiveReplacement::~ArchiveReplacement()
{
    // The writer lets go of the file before the sibling is removed.
    m_zip.reset();
    m_replacement.reset();
}

std::optional<ArchiveReplacement> ArchiveReplacement::begin(const QString& destination, platform::Error* error)
{
    auto replacement = platform::SafeReplacement::begin(destination, platform::SafeReplacement::Kind::File, error);
    if (!replacement)
        return std::nullopt;
    auto zip = ZipWriter::create(replacement->path(), error);
    if (!zip)
        return std::nullopt;   // the replacement removes its sibling
    return ArchiveReplacement(std::move(*replacement), std::move(zip));
}

bool ArchiveReplacement::commit(platform::Error* error)
{
    // False without setting an error: commit was called before, or the object was moved from.
    if (!m_zip || !m_replacement)
        return false;
    const bool closed = m_zip->close(error);
    // Released even when closing failed, so a second commit stops at the check above.
    m_zip.reset();
    // The replacement is still held here, and the destructor removes its sibling.
    if (!closed)
        return false;
    const bool committed = m_replacement->commit(error);
    m_replacement.reset();
    return committed;
}

}  // namespace ToonfoldExporters
