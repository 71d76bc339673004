#pragma once

// Gzip members made and inflated in a single call each (libdeflate): several times faster
// than streaming through zlib.

#include <QByteArray>
#include <QByteArrayView>

namespace ZVFoundation {

// True with the text when `raw` is a sequence of whole gzip members and nothing else
// (gzip appends members; a file written in stretches holds one per stretch), each with
// its right length and checksum, their texts together at most `maximumSize` bytes. False
// for anything else (bytes after the last member, damage, a text too long), which the
// caller's streaming reader then takes with its reasons.
bool inflateGzipMembers(const QByteArray& raw, qint64 maximumSize, QByteArray* text);

// One gzip member of `data` (header without name or time) at libdeflate's fastest level;
// null when the compressor cannot start.
QByteArray deflateGzipMember(QByteArrayView data);

}  // namespace ZVFoundation
