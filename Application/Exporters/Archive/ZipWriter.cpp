/*
 * Writes a zip archive through minizip, one entry at a time: create(), then addEntry(), write()
 * and closeEntry() for each entry or addFile() for all three, then close(). The handle and the
 * open-entry flag decide which calls are valid; a call out of turn fails with ZIP_PARAMERROR.
 * Failures pass through fail(), except those of create(), which has no writer yet. Tests can plan
 * a failure for any step.
 */
#include <Application/Exporters/Archive/ZipWriter.h>

#include <zip.h>

#include <QFile>

#include <cerrno>
#include <cstring>
#include <optional>

namespace ToonfoldExporters {

namespace {

// The failure a test has asked for: the step and how many more calls of it succeed.
struct PlannedFailure {
    ZipWriter::Step step;
    int callsBefore;
};
// One plan for the whole process: writers share it, and a new plan replaces the one before.
std::optional<PlannedFailure> plannedFailure;

bool failureInjected(ZipWriter::Step step)
{
    if (!plannedFailure || plannedFailure->step != step)
        return false;
    // Planned for the third call, the count starts at 2: two calls pass and bring it to 0, and the
    // third fails.
    if (plannedFailure->callsBefore > 0) {
        --plannedFailure->callsBefore;
        return false;
    }
    // The plan stays in place, so later calls of the step fail too until the InjectedFailure is
    // destroyed.
    return true;
}

QString stepText(ZipWriter::Step step)
{
    switch (step) {
    case ZipWriter::Step::Create: return QStringLiteral("The archive could not be created.");
    case ZipWriter::Step::AddEntry: return QStringLiteral("An entry could not be added to the archive.");
    case ZipWriter::Step::Write: return QStringLiteral("An entry of the archive could not be written.");
    case ZipWriter::Step::CloseEntry: return QStringLiteral("An entry of the archive could not be closed.");
    case ZipWriter::Step::Close: return QStringLiteral("The archive could not be closed.");
    }
    return {};
}

// `code` is minizip's result. A `systemError` of 0 means the system gave no reason, and the error
// then carries none.
platform::Error makeError(ZipWriter::Step step, int code, const QString& path, int systemError)
{
    QVariantMap info{{platform::NSFilePathErrorKey, path}, {platform::NSLocalizedDescriptionKey, stepText(step)}};
    if (systemError != 0)
        info.insert(platform::NSLocalizedFailureReasonErrorKey, QString::fromLocal8Bit(std::strerror(systemError)));
    return platform::Error(ZipWriterErrorDomain, code, info);
}

tm_zip localDate(const QDateTime& date)
{
    // Zip entry dates have no time zone and are read as local time.
    const QDateTime local = date.toLocalTime();
    tm_zip t{};
    t.tm_sec = uInt(local.time().second());
    t.tm_min = uInt(local.time().minute());
    t.tm_hour = uInt(local.time().hour());
    t.tm_mday = uInt(local.date().day());
    // QDate counts months from 1 and tm_zip from 0: December is 12 there and 11 here.
    t.tm_mon = uInt(local.date().month() - 1);
    t.tm_year = uInt(local.date().year());   // minizip takes the full year
    return t;
}

}  // namespace

ZipWriter::InjectedFailure::InjectedFailure(Step step, int occurrence)
{
    // `occurrence` counts from 1; 1 or less fails the very next call of the step.
    plannedFailure = PlannedFailure{step, occurrence > 1 ? occurrence - 1 : 0};
}

ZipWriter::InjectedFailure::~InjectedFailure()
{
    plannedFailure.reset();
}

ZipWriter::ZipWriter(void* handle, QString path) : m_handle(handle), m_path(std::move(path)) {}

std::unique_ptr<ZipWriter> ZipWriter::create(const QString& path, platform::Error* error)
{
    if (failureInjected(Step::Create)) {
        // No system call was made, so EIO stands in for errno.
        platform::setError(error, makeError(Step::Create, ZIP_ERRNO, path, EIO));
        return nullptr;
    }
    // Cleared so that a value left by an earlier call is not reported as the reason.
    errno = 0;
    zipFile handle = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!handle) {
        platform::setError(error, makeError(Step::Create, ZIP_ERRNO, path, errno));
        return nullptr;
    }
    return std::unique_ptr<ZipWriter>(new ZipWriter(handle, path));
}

// Reached with a handle only when close() was not called. The result is dropped, as a destructor
// has nobody to report it to.
ZipWriter::~ZipWriter()
{
    if (m_handle)
        zipClose(static_cast<zipFile>(m_handle), nullptr);
}

// Returns false so that callers can return its result directly. errno is read only for ZIP_ERRNO,
// since minizip's other codes do not come from the system; nothing may change errno between the
// failed call and this one.
bool ZipWriter::fail(Step step, int code, platform::Error* error) const
{
    platform::setError(error, makeError(step, code, m_path, code == ZIP_ERRNO ? errno : 0));
    return false;
}

bool ZipWriter::addEntry(const QString& name, Compression compression, const QDateTime& date, platform::Error* error)
{
    if (!m_handle)
        return fail(Step::AddEntry, ZIP_PARAMERROR, error);
    // An archive takes one entry at a time, so the previous one is finished first, and its failure
    // keeps the new one from starting.
    if (m_entryOpen && !closeEntry(error))
        return false;
    if (failureInjected(Step::AddEntry))
        return fail(Step::AddEntry, ZIP_ERRNO, error);

    zip_fileinfo info{};
    info.tmz_date = localDate(date);
    const bool stored = compression == Compression::Stored;
    // Method 0 for stored entries: a deflate stream at level 0 would still be a deflate
    // stream, and readers of EPUB insist on an uncompressed "mimetype".
    errno = 0;
    // The negative window bits ask for a raw deflate stream without the zlib header, as the zip
    // format requires.
    const int result = zipOpenNewFileInZip3_64(static_cast<zipFile>(m_handle), name.toUtf8().constData(), &info,
                                               nullptr, 0, nullptr, 0, nullptr, stored ? 0 : Z_DEFLATED,
                                               stored ? 0 : Z_BEST_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                               Z_DEFAULT_STRATEGY, nullptr, 0, /*zip64*/ 0);
    if (result != ZIP_OK)
        return fail(Step::AddEntry, result, error);
    // Set only after success, so that closeEntry() does not try to close an entry that never
    // opened.
    m_entryOpen = true;
    return true;
}

// Can be called repeatedly for one entry; each call appends its bytes.
bool ZipWriter::write(const QByteArray& bytes, platform::Error* error)
{
    if (!m_entryOpen)
        return fail(Step::Write, ZIP_PARAMERROR, error);
    if (failureInjected(Step::Write))
        return fail(Step::Write, ZIP_ERRNO, error);
    errno = 0;
    const int result = zipWriteInFileInZip(static_cast<zipFile>(m_handle), bytes.constData(), unsigned(bytes.size()));
    if (result != ZIP_OK)
        return fail(Step::Write, result, error);
    return true;
}

bool ZipWriter::closeEntry(platform::Error* error)
{
    // Having nothing to close counts as success, which lets close() call this unconditionally.
    if (!m_entryOpen)
        return true;
    // Cleared before the attempt, so a failed close is not tried again by addEntry() or close().
    m_entryOpen = false;
    if (failureInjected(Step::CloseEntry))
        return fail(Step::CloseEntry, ZIP_ERRNO, error);
    errno = 0;
    const int result = zipCloseFileInZip(static_cast<zipFile>(m_handle));
    if (result != ZIP_OK)
        return fail(Step::CloseEntry, result, error);
    return true;
}

bool ZipWriter::addFile(const QString& name, Compression compression, const QByteArray& bytes, platform::Error* error)
{
    // Stops at the first failure. If write() fails the entry stays open, and the next addEntry()
    // or close() closes it.
    return addEntry(name, compression, QDateTime::currentDateTime(), error) && write(bytes, error) && closeEntry(error);
}

bool ZipWriter::close(platform::Error* error)
{
    if (!m_handle)
        return fail(Step::Close, ZIP_PARAMERROR, error);
    // A failure here does not return yet: the handle must still be closed to release the file.
    const bool entryClosed = closeEntry(error);
    zipFile handle = static_cast<zipFile>(m_handle);
    // Cleared before zipClose, which frees the handle whatever its result, so neither the
    // destructor nor a second close() uses it again.
    m_handle = nullptr;
    if (failureInjected(Step::Close)) {
        // The real handle is closed even for a planned failure, or the file would stay open.
        zipClose(handle, nullptr);
        return fail(Step::Close, ZIP_ERRNO, error);
    }
    errno = 0;
    const int result = zipClose(handle, nullptr);
    // closeEntry() has already set the error, and that first cause is kept over the result of
    // zipClose.
    if (!entryClosed)
        return false;
    if (result != ZIP_OK)
        return fail(Step::Close, result, error);
    return true;
}

}  // namespace ToonfoldExporters
