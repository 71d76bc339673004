#include <ZVFoundation/XML/detail/GzipMember.h>

#include <libdeflate.h>

namespace ZVFoundation {

bool inflateGzipMember(const QByteArray& raw, qint64 length, QByteArray* text)
{
    // Deflate expands at most about 1032 to 1: a larger length is a lie or a wrap.
    if (raw.size() < 18 || length < 0 || length > 1032 * qint64(raw.size()))
        return false;
    struct Decompressor {
        libdeflate_decompressor* p = libdeflate_alloc_decompressor();
        ~Decompressor() { libdeflate_free_decompressor(p); }
    };
    thread_local Decompressor decompressor;
    if (!decompressor.p)
        return false;
    QByteArray out(qsizetype(length), Qt::Uninitialized);
    size_t consumed = 0, produced = 0;
    if (libdeflate_gzip_decompress_ex(decompressor.p, raw.constData(), size_t(raw.size()), out.data(), size_t(out.size()),
                                      &consumed, &produced)
            != LIBDEFLATE_SUCCESS
        || consumed != size_t(raw.size()) || produced != size_t(length))
        return false;
    *text = std::move(out);
    return true;
}

}  // namespace ZVFoundation
