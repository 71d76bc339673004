// GIF through giflib's sequential writer: a logical screen of the picture's size with
// the palette as its global colour table, a graphic control extension naming the
// transparent index when there is one, and the picture as one interlace-free frame.
// The palette is our own quantiser's: giflib's GifQuantizeBuffer keeps five bits per
// channel and so turns white paper into 248, 248, 248.

#include <Platform/Graphics/detail/ImageWriters.h>

#include <Platform/Graphics/detail/PaletteQuantizer.h>

#include <QIODevice>

#include <gif_lib.h>

#include <cstdint>
#include <limits>
#include <memory>

namespace platform::detail {

namespace {

constexpr int kHalfAlpha = 128;

int writeToDevice(GifFileType* gif, const GifByteType* bytes, int length)
{
    auto* device = static_cast<QIODevice*>(gif->UserData);
    return int(device->write(reinterpret_cast<const char*>(bytes), length));
}

struct MapDeleter {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

// Closes the file, which writes its trailer; the first error of writing or closing wins.
class GifFile {
public:
    explicit GifFile(GifFileType* gif) : m_gif(gif) {}
    ~GifFile()
    {
        if (m_gif) {
            int ignored = 0;
            EGifCloseFile(m_gif, &ignored);
        }
    }
    GifFileType* get() const { return m_gif; }
    bool close(QString* failure)
    {
        int code = 0;
        const bool closed = EGifCloseFile(m_gif, &code) == GIF_OK;
        m_gif = nullptr;   // freed by EGifCloseFile whatever it answers
        if (!closed)
            *failure = QString::fromUtf8(GifErrorString(code));
        return closed;
    }

private:
    GifFileType* m_gif;
};

QString gifError(GifFileType* gif)
{
    return QString::fromUtf8(GifErrorString(gif->Error));
}

}  // namespace

bool writeGIF(const QImage& image, const ImageDestination::Properties& /*properties: GIF has no resolution*/,
              QIODevice& device, QString* failure)
{
    constexpr int maxSide = std::numeric_limits<std::uint16_t>::max();
    if (image.width() > maxSide || image.height() > maxSide) {
        *failure = QStringLiteral("a picture of %1 × %2 pixels is too large for GIF (at most %3 a side)")
                       .arg(image.width())
                       .arg(image.height())
                       .arg(maxSide);
        return false;
    }
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    if (pixels.isNull()) {
        *failure = QStringLiteral("the picture cannot be converted for GIF");
        return false;
    }
    PaletteQuantizer::Result quantized = PaletteQuantizer::quantize(pixels, 256, kHalfAlpha);

    // The colour table holds a power of two of entries, at least two.
    const int used = int(quantized.palette.size()) + (quantized.transparentIndex >= 0 ? 1 : 0);
    int tableSize = 2;
    while (tableSize < used)
        tableSize *= 2;
    const std::unique_ptr<ColorMapObject, MapDeleter> map(GifMakeMapObject(tableSize, nullptr));
    if (!map) {
        *failure = QStringLiteral("no memory for the GIF colour table");
        return false;
    }
    for (int i = 0; i < tableSize; ++i) {
        const QRgb c = i < int(quantized.palette.size()) ? quantized.palette[std::size_t(i)] : qRgb(0, 0, 0);
        map->Colors[i] = GifColorType{GifByteType(qRed(c)), GifByteType(qGreen(c)), GifByteType(qBlue(c))};
    }

    int openError = 0;
    GifFile gif(EGifOpen(&device, writeToDevice, &openError));
    if (!gif.get()) {
        *failure = QString::fromUtf8(GifErrorString(openError));
        return false;
    }
    EGifSetGifVersion(gif.get(), true);
    const int background = quantized.transparentIndex >= 0 ? quantized.transparentIndex : 0;
    if (EGifPutScreenDesc(gif.get(), pixels.width(), pixels.height(), 8, background, map.get()) != GIF_OK) {
        *failure = gifError(gif.get());
        return false;
    }
    if (quantized.transparentIndex >= 0) {
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSAL_UNSPECIFIED;
        control.UserInputFlag = false;
        control.DelayTime = 0;
        control.TransparentColor = quantized.transparentIndex;
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&control, extension);
        if (EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, int(length), extension) != GIF_OK) {
            *failure = gifError(gif.get());
            return false;
        }
    }
    if (EGifPutImageDesc(gif.get(), 0, 0, pixels.width(), pixels.height(), false, nullptr) != GIF_OK) {
        *failure = gifError(gif.get());
        return false;
    }
    for (int y = 0; y < pixels.height(); ++y) {
        GifPixelType* line = quantized.indices.data() + std::size_t(y) * std::size_t(pixels.width());
        if (EGifPutLine(gif.get(), line, pixels.width()) != GIF_OK) {
            *failure = gifError(gif.get());
            return false;
        }
    }
    return gif.close(failure);
}

}  // namespace platform::detail
