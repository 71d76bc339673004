#include <ZVFoundation/XML/detail/GzipMember.h>

#include <libdeflate.h>

#include <algorithm>

namespace ZVFoundation {

namespace {

// The whole text at once is what libdeflate does best, in about a quarter of the time
// zlib's default level takes, at its fastest level; the file is about 40 % larger. Saving
// a comic compresses its index every time, so the time matters more than the size.
constexpr int CompressionLevel = 1;

}  // namespace

bool inflateGzipMembers(const QByteArray& raw, qint64 maximumSize, QByteArray* text)
{
    if (raw.size() < 18 || maximumSize < 0)
        return false;
    struct Decompressor {
        libdeflate_decompressor* p = libdeflate_alloc_decompressor();
        ~Decompressor() { libdeflate_free_decompressor(p); }
    };
    thread_local Decompressor decompressor;
    if (!decompressor.p)
        return false;
    // Deflate expands at most about 1032 to 1. The last member's trailer gives the whole
    // length of a file of one member; a file of several grows its buffer as it goes.
    const qint64 limit = std::min(maximumSize, 1032 * qint64(raw.size()));
    const auto byte = [&raw](qsizetype i) { return qint64(quint8(raw[i])); };
    const qsizetype end = raw.size();
    const qint64 last = byte(end - 4) | byte(end - 3) << 8 | byte(end - 2) << 16 | byte(end - 1) << 24;
    qint64 capacity = std::min(limit, std::max(last, 8 * qint64(raw.size())));
    QByteArray out(qsizetype(capacity), Qt::Uninitialized);
    qint64 in = 0, length = 0;
    while (in < qint64(raw.size())) {
        size_t consumed = 0, produced = 0;
        const libdeflate_result result =
            libdeflate_gzip_decompress_ex(decompressor.p, raw.constData() + in, size_t(raw.size() - in), out.data() + length,
                                          size_t(capacity - length), &consumed, &produced);
        if (result == LIBDEFLATE_INSUFFICIENT_SPACE && capacity < limit) {
            capacity = std::min(limit, 2 * capacity + 65536);
            out.resize(qsizetype(capacity));
            continue;
        }
        if (result != LIBDEFLATE_SUCCESS || consumed == 0)
            return false;
        in += qint64(consumed);
        length += qint64(produced);
    }
    out.resize(qsizetype(length));
    *text = std::move(out);
    return true;
}

QByteArray deflateGzipMember(QByteArrayView data)
{
    struct Compressor {
        libdeflate_compressor* p = libdeflate_alloc_compressor(CompressionLevel);
        ~Compressor() { libdeflate_free_compressor(p); }
    };
    thread_local Compressor compressor;
    if (!compressor.p)
        return QByteArray();
    QByteArray out;
    out.resize(qsizetype(libdeflate_gzip_compress_bound(compressor.p, size_t(data.size()))));
    const size_t written = libdeflate_gzip_compress(compressor.p, data.constData(), size_t(data.size()), out.data(), size_t(out.size()));
    if (written == 0)
        return QByteArray();
    out.resize(qsizetype(written));
    return out;
}

}  // namespace ZVFoundation
