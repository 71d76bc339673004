/*
 * Walks a zip archive front to back with one running offset: local headers and their data first,
 * then the central directory, then the end records. Each entry is unpacked and checked against its
 * checksum, and the directory must list the same entries in the same order. The first mismatch
 * stops the walk and is reported in `problem`, with the entries gathered so far left in place.
 */
#include <tests/support/ZipEntries.h>

#include <zlib.h>

namespace tftest {

namespace {

quint16 u16(const QByteArray& b, qint64 at)
{
    // Little-endian: the bytes 50 4B give 0x4B50. The caller checks the bounds.
    return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
}

quint32 u32(const QByteArray& b, qint64 at)
{
    return quint32(u16(b, at)) | quint32(u16(b, at + 2)) << 16;
}

std::optional<QByteArray> inflateRaw(const QByteArray& in, quint32 size)
{
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    z_stream z{};
    // Negative window bits select raw deflate, since zip data carries no zlib header or trailer.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return std::nullopt;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int r = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    // The buffer is exactly the declared size, so longer data never reaches the stream end and
    // shorter data fails the total.
    if (r != Z_STREAM_END || z.total_out != size)
        return std::nullopt;
    return out;
}

}  // namespace

ZipContents readZipEntries(const QByteArray& b)
{
    ZipContents zip;
    qint64 at = 0;
    // 30 bytes is the fixed part of a local header; the first other signature ends the entries.
    while (at + 30 <= b.size() && u32(b, at) == 0x04034b50) {
        ZipEntry e;
        e.headerOffset = at;
        e.flags = u16(b, at + 6);
        e.method = u16(b, at + 8);
        e.dosTime = u16(b, at + 10);
        e.dosDate = u16(b, at + 12);
        e.crc = u32(b, at + 14);
        e.compressedSize = u32(b, at + 18);
        e.size = u32(b, at + 22);
        const quint16 nameLength = u16(b, at + 26);
        e.localExtraLength = u16(b, at + 28);
        e.name = QString::fromUtf8(b.mid(at + 30, nameLength));
        e.dataOffset = at + 30 + nameLength + e.localExtraLength;
        const QByteArray raw = b.mid(e.dataOffset, e.compressedSize);
        if (e.method == 0) {
            e.data = raw;
        } else if (e.method == 8) {
            const auto inflated = inflateRaw(raw, e.size);
            if (!inflated) {
                zip.problem = QStringLiteral("cannot inflate ") + e.name;
                return zip;
            }
            e.data = *inflated;
        }
        // Methods other than 0 and 8 leave the data empty, which passes only with a checksum of 0.
        if (crc32(0, reinterpret_cast<const Bytef*>(e.data.constData()), uInt(e.data.size())) != e.crc) {
            zip.problem = QStringLiteral("checksum of ") + e.name;
            return zip;
        }
        at = e.dataOffset + e.compressedSize;
        // The descriptor is a checksum and two sizes, 12 bytes, or 16 with its optional signature.
        if (e.flags & 8)
            at += u32(b, at) == 0x08074b50 ? 16 : 12;
        zip.entries.append(e);
    }
    // The central directory follows the last entry and names the same entries.
    for (ZipEntry& e : zip.entries) {
        if (at + 46 > b.size() || u32(b, at) != 0x02014b50 || qint64(u32(b, at + 42)) != e.headerOffset) {
            zip.problem = QStringLiteral("central directory does not match at ") + e.name;
            return zip;
        }
        const quint16 nameLength = u16(b, at + 28);
        e.centralExtraLength = u16(b, at + 30);
        e.commentLength = u16(b, at + 32);
        if (QString::fromUtf8(b.mid(at + 46, nameLength)) != e.name) {
            zip.problem = QStringLiteral("central directory names another entry than ") + e.name;
            return zip;
        }
        at += 46 + nameLength + e.centralExtraLength + e.commentLength;
    }
    // With zip64 records here, the plain end record is not looked for.
    zip.hasZip64Records = at + 4 <= b.size() && (u32(b, at) == 0x06064b50 || u32(b, at) == 0x07064b50);
    if (!zip.hasZip64Records && (at + 22 > b.size() || u32(b, at) != 0x06054b50))
        zip.problem = QStringLiteral("no end of central directory after the entries");
    return zip;
}

}  // namespace tftest
