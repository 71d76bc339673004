#pragma once

// The bytes of an XML object-graph file on disk: a path ending in "gz" holds gzip
// members (reading also takes plain text there), any other path plain text. Writing
// atomically keeps the previous file beside the new one under its name with "~"; such a
// backup of a compressed file ("index.xml.gz~") is compressed as well.

#include <Platform/Core/Error.h>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class ZVGzipMemberCache;

class ZVXMLFile {
public:
    ZVXMLFile() = delete;

    // The most text a reader accepts, after decompression.
    static constexpr qint64 MaximumDocumentSize = qint64(256) << 20;

    static bool isCompressedPath(const QString& path);

    // The whole text of the file, inflated when the path says gzip. Fails for a file
    // that cannot be read, a truncated or damaged gzip stream, and a text longer than
    // `maximumSize`.
    static bool read(const QString& path, QByteArray* text, platform::Error* error = nullptr,
                     qint64 maximumSize = MaximumDocumentSize);

    // Writes `text` (deflated when the path says gzip: one member, or with `members` one
    // per stretch of the text, reusing the last write's members of unchanged stretches).
    // Atomically: into a new file in the destination's folder, which then replaces the
    // destination; the previous destination stays as "<name>~". A failed atomic write
    // leaves the destination and its backup as they were.
    static bool write(const QString& path, QByteArrayView text, bool atomically,
                      platform::Error* error = nullptr, ZVGzipMemberCache* members = nullptr);
};
