// JPEG 2000 through OpenJPEG. The picture goes in as four 8-bit components, red, green,
// blue and opacity (not premultiplied), with the opacity flagged so that OpenJPEG's JP2
// writer adds the channel definition (cdef) box. OpenJPEG writes no resolution, so the
// file is encoded into memory and a resolution superbox ('res ') holding a capture
// resolution box ('resc') is appended to the JP2 header box ('jp2h') before the bytes go
// out.
//
// Quality: 1 (or none given) is the reversible 5/3 wavelet, lossless; below 1 the
// irreversible 9/7 wavelet at a compression ratio of 1 + 63 × (1 − quality) to the raw
// 32 bits per pixel, much as JPEG's qualities go: 0.75 gives about 2 bits per pixel
// (17:1), 0.5 about 1 (32:1), 0 half a bit (64:1).

#include <Platform/Graphics/detail/ImageWriters.h>

#include <QIODevice>
#include <QThread>
#include <QtEndian>

#include <openjpeg.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

namespace platform::detail {

namespace {

constexpr int kMaxResolutionLevels = 6;

// OpenJPEG's output stream over a growing buffer; the JP2 writer seeks back to fill in
// the length of the codestream box.
struct MemoryStream {
    QByteArray bytes;
    qint64 position = 0;

    void reach(qint64 end)
    {
        if (end > bytes.size())
            bytes.resize(end, '\0');
    }
};

OPJ_SIZE_T streamWrite(void* buffer, OPJ_SIZE_T length, void* data)
{
    auto* s = static_cast<MemoryStream*>(data);
    s->reach(s->position + qint64(length));
    std::copy_n(static_cast<const char*>(buffer), length, s->bytes.data() + s->position);
    s->position += qint64(length);
    return length;
}

OPJ_OFF_T streamSkip(OPJ_OFF_T count, void* data)
{
    auto* s = static_cast<MemoryStream*>(data);
    if (s->position + count < 0)
        return -1;
    s->position += count;
    s->reach(s->position);
    return count;
}

OPJ_BOOL streamSeek(OPJ_OFF_T position, void* data)
{
    auto* s = static_cast<MemoryStream*>(data);
    if (position < 0)
        return OPJ_FALSE;
    s->position = position;
    s->reach(position);
    return OPJ_TRUE;
}

void keepMessage(const char* message, void* data)
{
    auto* failure = static_cast<QString*>(data);
    if (failure->isEmpty())
        *failure = QString::fromUtf8(message).trimmed();
}

struct ImageDeleter {
    void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};
struct CodecDeleter {
    void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct StreamDeleter {
    void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};

void appendU16(QByteArray& out, std::uint16_t v)
{
    const auto be = qToBigEndian(v);
    out.append(reinterpret_cast<const char*>(&be), sizeof be);
}
void appendU32(QByteArray& out, std::uint32_t v)
{
    const auto be = qToBigEndian(v);
    out.append(reinterpret_cast<const char*>(&be), sizeof be);
}

// A resolution in pixels per metre as the box stores it: (numerator ÷ denominator) ×
// 10^exponent. Dots per inch d are d × 10000 ÷ 254 pixels per metre, so with the
// denominator 254 the numerator is d × 100 (scaled down by tens while it exceeds 16 bits):
// 300 dpi is 30000 ÷ 254 × 10², exactly.
struct GridResolution {
    std::uint16_t numerator;
    std::uint16_t denominator;
    std::int8_t exponent;
};

GridResolution gridResolution(double dpi)
{
    double numerator = std::round(dpi * 100);
    int exponent = 2;
    while (numerator > 65535) {
        numerator = std::round(numerator / 10);
        ++exponent;
    }
    return {std::uint16_t(std::max(1.0, numerator)), 254, std::int8_t(exponent)};
}

QByteArray resolutionBox(double dpiWidth, double dpiHeight)
{
    const GridResolution v = gridResolution(dpiHeight);
    const GridResolution h = gridResolution(dpiWidth);
    QByteArray resc;
    appendU32(resc, 8 + 10);
    resc.append("resc", 4);
    appendU16(resc, v.numerator);
    appendU16(resc, v.denominator);
    appendU16(resc, h.numerator);
    appendU16(resc, h.denominator);
    resc.append(char(v.exponent));
    resc.append(char(h.exponent));
    QByteArray res;
    appendU32(res, std::uint32_t(8 + resc.size()));
    res.append("res ", 4);
    res.append(resc);
    return res;
}

// Appends the box to the contents of the top-level JP2 header box; false when the file
// has none (or its boxes do not parse).
bool addToHeaderBox(QByteArray& file, const QByteArray& box)
{
    qint64 at = 0;
    while (at + 8 <= file.size()) {
        const auto* p = reinterpret_cast<const uchar*>(file.constData()) + at;
        const std::uint32_t length = qFromBigEndian<std::uint32_t>(p);
        if (length < 8 || at + length > file.size())
            return false;   // 0 and 1 (to the end, 64-bit length) are never OpenJPEG's header box
        if (file.mid(at + 4, 4) == "jp2h") {
            file.insert(at + length, box);
            const auto grown = qToBigEndian(std::uint32_t(length + std::uint32_t(box.size())));
            std::copy_n(reinterpret_cast<const char*>(&grown), 4, file.data() + at);
            return true;
        }
        at += length;
    }
    return false;
}

}  // namespace

bool writeJPEG2000(const QImage& image, const ImageDestination::Properties& properties, QIODevice& device,
                   QString* failure)
{
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    if (pixels.isNull()) {
        *failure = QStringLiteral("the picture cannot be converted for JPEG 2000");
        return false;
    }
    const auto width = OPJ_UINT32(pixels.width());
    const auto height = OPJ_UINT32(pixels.height());

    opj_image_cmptparm_t components[4]{};
    for (opj_image_cmptparm_t& c : components) {
        c.dx = c.dy = 1;
        c.w = width;
        c.h = height;
        c.prec = 8;
        c.sgnd = 0;
    }
    const std::unique_ptr<opj_image_t, ImageDeleter> picture(opj_image_create(4, components, OPJ_CLRSPC_SRGB));
    if (!picture) {
        *failure = QStringLiteral("no memory for a JPEG 2000 picture of %1 × %2 pixels").arg(width).arg(height);
        return false;
    }
    picture->x1 = width;
    picture->y1 = height;
    picture->comps[3].alpha = 1;   // opacity, not premultiplied
    for (OPJ_UINT32 y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(int(y)));
        const std::size_t start = std::size_t(y) * width;
        for (OPJ_UINT32 x = 0; x < width; ++x) {
            const QRgb p = line[x];
            picture->comps[0].data[start + x] = qRed(p);
            picture->comps[1].data[start + x] = qGreen(p);
            picture->comps[2].data[start + x] = qBlue(p);
            picture->comps[3].data[start + x] = qAlpha(p);
        }
    }

    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    const double quality = std::clamp(properties.lossyCompressionQuality.value_or(1.0), 0.0, 1.0);
    parameters.tcp_numlayers = 1;
    parameters.cp_disto_alloc = 1;
    if (quality >= 1) {
        parameters.irreversible = 0;
        parameters.tcp_rates[0] = 0;   // all the bits: lossless
    } else {
        parameters.irreversible = 1;
        parameters.tcp_rates[0] = float(1 + 63 * (1 - quality));
    }
    parameters.tcp_mct = 1;   // decorrelate red, green and blue
    // Every wavelet level halves the sides; a small picture takes fewer levels.
    int levels = 1;
    while (levels < kMaxResolutionLevels && (std::min(width, height) >> levels) > 0)
        ++levels;
    parameters.numresolution = levels;

    const std::unique_ptr<opj_codec_t, CodecDeleter> codec(opj_create_compress(OPJ_CODEC_JP2));
    QString message;
    opj_set_error_handler(codec.get(), keepMessage, &message);
    if (!opj_setup_encoder(codec.get(), &parameters, picture.get())) {
        *failure = message.isEmpty() ? QStringLiteral("JPEG 2000 encoder set-up failed") : message;
        return false;
    }
    opj_codec_set_threads(codec.get(), std::max(1, QThread::idealThreadCount()));

    MemoryStream output;
    const std::unique_ptr<opj_stream_t, StreamDeleter> stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE));
    opj_stream_set_user_data(stream.get(), &output, nullptr);
    opj_stream_set_write_function(stream.get(), streamWrite);
    opj_stream_set_skip_function(stream.get(), streamSkip);
    opj_stream_set_seek_function(stream.get(), streamSeek);
    if (!opj_start_compress(codec.get(), picture.get(), stream.get()) || !opj_encode(codec.get(), stream.get())
        || !opj_end_compress(codec.get(), stream.get())) {
        *failure = message.isEmpty() ? QStringLiteral("JPEG 2000 encoding failed") : message;
        return false;
    }

    if (!addToHeaderBox(output.bytes,
                        resolutionBox(writtenDPI(properties.dpiWidth), writtenDPI(properties.dpiHeight)))) {
        *failure = QStringLiteral("the JPEG 2000 encoder wrote no JP2 header box");
        return false;
    }
    if (device.write(output.bytes) != output.bytes.size()) {
        *failure = device.errorString();
        return false;
    }
    return true;
}

}  // namespace platform::detail
