#include <ZVFoundation/Additions/NSData+ZVAdditions.h>

#include <zlib.h>

#include <algorithm>

namespace ZVAdditions {

QByteArray compress(const QByteArray& data)
{
    if (data.isEmpty())
        return data;
    z_stream stream{};
    // Window bits 31: the gzip format.
    if (deflateInit2(&stream, 1, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return QByteArray();
    constexpr qsizetype kChunk = 16384;
    QByteArray out(kChunk, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    int status = Z_OK;
    do {
        if (qsizetype(stream.total_out) >= out.size())
            out.resize(out.size() + kChunk);
        stream.next_out = reinterpret_cast<Bytef*>(out.data()) + stream.total_out;
        stream.avail_out = uInt(out.size() - qsizetype(stream.total_out));
        status = deflate(&stream, Z_FINISH);
    } while (status == Z_OK);
    const qsizetype produced = qsizetype(stream.total_out);
    deflateEnd(&stream);
    if (status != Z_STREAM_END)
        return QByteArray();
    out.truncate(produced);
    return out;
}

QByteArray decompress(const QByteArray& data, qsizetype maxLength)
{
    if (data.isEmpty())
        return data;
    z_stream stream{};
    // Window bits 47: zlib or gzip, detected from the header.
    if (inflateInit2(&stream, 47) != Z_OK)
        return QByteArray();
    // Start at one and a half times the input and grow by half of it, but by at least a
    // kilobyte: for inputs of one byte half the length would be no growth at all.
    const qsizetype growth = std::max<qsizetype>(data.size() / 2, 1024);
    QByteArray out(std::min(data.size() + data.size() / 2, maxLength), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    int status = Z_OK;
    bool tooLarge = false;
    while (status == Z_OK) {
        if (qsizetype(stream.total_out) >= out.size()) {
            if (out.size() >= maxLength) {
                tooLarge = true;
                break;
            }
            out.resize(std::min(out.size() + growth, maxLength));
        }
        stream.next_out = reinterpret_cast<Bytef*>(out.data()) + stream.total_out;
        stream.avail_out = uInt(out.size() - qsizetype(stream.total_out));
        status = inflate(&stream, Z_SYNC_FLUSH);
    }
    const qsizetype produced = qsizetype(stream.total_out);
    const bool closed = inflateEnd(&stream) == Z_OK;
    if (tooLarge || status != Z_STREAM_END || !closed)
        return QByteArray();
    out.truncate(produced);
    return out;
}

QString hexadecimalString(const QByteArray& data)
{
    return QString::fromLatin1(data.toHex());
}

}  // namespace ZVAdditions
