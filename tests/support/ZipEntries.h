#pragma once

// The entries of a zip archive as its bytes hold them, read without a zip library, so that
// tests can check what a writer put into the local headers and the central directory.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace tftest {

struct ZipEntry {
    QString name;
    quint16 flags = 0;              // general purpose bits: 1-2 deflate level, 3 data descriptor
    quint16 method = 0;             // 0 stored, 8 deflated
    quint16 dosTime = 0, dosDate = 0;
    quint32 crc = 0;
    quint32 compressedSize = 0, size = 0;
    quint16 localExtraLength = 0, centralExtraLength = 0, commentLength = 0;
    qint64 headerOffset = 0;        // of the local header
    qint64 dataOffset = 0;          // of the entry's (compressed) bytes
    QByteArray data;                // the entry's bytes, inflated
};

struct ZipContents {
    QList<ZipEntry> entries;        // in local-header order, checked against the central directory
    bool hasZip64Records = false;   // a zip64 end-of-central-directory record or locator
    QString problem;                // why the archive could not be read; empty when it could
};

ZipContents readZipEntries(const QByteArray& archive);

}  // namespace tftest
