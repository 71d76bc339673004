#pragma once

// One gzip member inflated in a single call (libdeflate), for files whose trailer gives
// the length of their text: several times faster than streaming through zlib.

#include <QByteArray>

namespace ZVFoundation {

// True with the text when `raw` is exactly one gzip member whose text is `length` bytes
// with a right checksum. False for anything else (several members, bytes after the
// member, a length no deflate stream of that size could reach, damage), which the
// caller's streaming reader then takes with its reasons.
bool inflateGzipMember(const QByteArray& raw, qint64 length, QByteArray* text);

}  // namespace ZVFoundation
