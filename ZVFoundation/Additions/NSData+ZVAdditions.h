#pragma once

// Additions to data: gzip compression and its inverse, and hexadecimal text.

#include <QByteArray>
#include <QString>

namespace ZVAdditions {

// The data deflated into the gzip format (level 1); empty data unchanged; a null
// QByteArray when the compressor cannot start.
QByteArray compress(const QByteArray& data);

// The data inflated from the zlib or gzip format (told apart by its header); empty data
// unchanged. A null QByteArray when the stream is damaged or ends early, or when the
// result would exceed `maxLength` bytes (a small input must not exhaust memory).
QByteArray decompress(const QByteArray& data, qsizetype maxLength = 256 * 1024 * 1024);

// Two lower-case hexadecimal digits per byte, no separators.
QString hexadecimalString(const QByteArray& data);

}  // namespace ZVAdditions
