#pragma once

// A small zip writer over minizip: create an archive, add entries one after the other
// (stored, or deflated at level 9), write their bytes, close each entry, close the archive.
//
// The output is always a seekable file, so every entry's sizes and checksum go into its
// local header: no data descriptors, no extra fields, no zip64 records. Entries are dated
// in local time, as zip readers show them.
//
// Every step answers false and fills the error when minizip refuses it; the archive is then
// unusable and is only to be closed (or dropped) and its file removed by whoever made it.

#include <Platform/Core/Error.h>

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>

namespace ToonfoldExporters {

inline const QString ZipWriterErrorDomain = QStringLiteral("com.zorvane.toonfold.zip");

class ZipWriter {
public:
    enum class Compression {
        Stored,     // method 0: the bytes as they are (the EPUB "mimetype" entry must be so)
        Deflated,   // method 8 at level 9
    };

    // The steps that can fail; also the places where tests make them fail.
    enum class Step { Create, AddEntry, Write, CloseEntry, Close };

    // Opens a new archive at `path` (an existing file there is truncated). Null and the
    // error when the file cannot be made.
    static std::unique_ptr<ZipWriter> create(const QString& path, platform::Error* error = nullptr);
    // Closes the archive if it is still open; its file is then complete only if no step
    // failed.
    ~ZipWriter();

    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Starts an entry; a still-open entry is closed first. `date` is written as local time.
    bool addEntry(const QString& name, Compression compression, const QDateTime& date = QDateTime::currentDateTime(),
                  platform::Error* error = nullptr);
    bool write(const QByteArray& bytes, platform::Error* error = nullptr);
    bool closeEntry(platform::Error* error = nullptr);
    // Adds, writes and closes one entry.
    bool addFile(const QString& name, Compression compression, const QByteArray& bytes, platform::Error* error = nullptr);
    // Closes the open entry, writes the central directory and closes the file.
    bool close(platform::Error* error = nullptr);

    const QString& path() const { return m_path; }

    // Makes the `occurrence`-th call of `step` in this process fail (counted from the
    // guard's creation) as minizip's own failure would, for as long as the guard lives.
    class InjectedFailure {
    public:
        explicit InjectedFailure(Step step, int occurrence = 1);
        ~InjectedFailure();
        InjectedFailure(const InjectedFailure&) = delete;
        InjectedFailure& operator=(const InjectedFailure&) = delete;
    };

private:
    ZipWriter(void* handle, QString path);
    bool fail(Step step, int code, platform::Error* error) const;

    void* m_handle = nullptr;   // minizip's zipFile
    QString m_path;
    bool m_entryOpen = false;
};

}  // namespace ToonfoldExporters
