/*
 * Encodes one picture into memory or a file through a function looked up in a table by type
 * identifier. The two create functions do the lookup, and the file variant also opens a QSaveFile;
 * addImage then keeps the picture and its properties, and finalize runs the encoder once, either
 * on that file or on a buffer over m_data. The encoders built on Qt all pass through writeWithQt,
 * while the others are called by the same signature. An encoder reports failure as a string, which
 * finalize turns into an Error for the caller.
 */
#include <Platform/Graphics/ImageDestination.h>

#include <Platform/Graphics/ImageHeader.h>
#include <Platform/Graphics/ImageTypes.h>
#include <Platform/Graphics/detail/ImageWriters.h>

#include <QBuffer>
#include <QColorSpace>
#include <QImageWriter>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <cmath>

namespace platform {

namespace {

constexpr double kDefaultDPI = 72;

// A picture over the same pixels (read-only, not copied) that carries the resolution
// to write: Qt's writers take it from the picture's dots per metre.
QImage withResolution(const QImage& image, const ImageDestination::Properties& properties)
{
    // The carrier does not own the pixels, so the picture passed in must outlive it. The raw-pixel
    // constructor knows nothing of palette or colour space; without the two calls below, an
    // indexed picture would lose its colours and a tagged one its profile.
    QImage carrier(image.constBits(), image.width(), image.height(), image.bytesPerLine(), image.format());
    carrier.setColorTable(image.colorTable());
    carrier.setColorSpace(image.colorSpace());
    // Each axis falls back on its own: with a width of 300 and no height, the writer gets 11811
    // and 2835 dots per metre, the latter for 72 dpi.
    carrier.setDotsPerMeterX(dotsPerMetreFromDPI(detail::writtenDPI(properties.dpiWidth)));
    carrier.setDotsPerMeterY(dotsPerMetreFromDPI(detail::writtenDPI(properties.dpiHeight)));
    return carrier;
}

bool writeWithQt(const char* format, const QImage& image, const ImageDestination::Properties& properties,
                 QIODevice& device, int quality, QString* failure, int compression = -1)
{
    QImageWriter writer(&device, format);
    // A negative quality or compression means that the format's default in Qt stays in force.
    if (quality >= 0)
        writer.setQuality(quality);
    if (compression >= 0)
        writer.setCompression(compression);
    if (writer.write(withResolution(image, properties)))
        return true;
    *failure = writer.errorString();
    return false;
}

bool writeJPEG(const QImage& image, const ImageDestination::Properties& properties, QIODevice& device,
               QString* failure)
{
    const double q = std::clamp(properties.lossyCompressionQuality.value_or(0.75), 0.0, 1.0);
    // Qt takes 0 to 100, so the default 0.75 becomes 75 and an excessive 1.7 is clamped to 100.
    // Rounding matters because 0.29 * 100 lies just below 29 in floating point, and a plain cast
    // would give 28.
    return writeWithQt("jpeg", image, properties, device, int(std::lround(q * 100)), failure);
}

bool writePNG(const QImage& image, const ImageDestination::Properties& properties, QIODevice& device,
              QString* failure)
{
    return writeWithQt("png", image, properties, device, -1, failure);
}

bool writeTIFF(const QImage& image, const ImageDestination::Properties& properties, QIODevice& device,
               QString* failure)
{
    // Qt's TIFF writer takes 1 for LZW, 0 for none.
    const int compression = properties.tiffCompression == ImageDestination::TIFFCompression::LZW ? 1 : 0;
    return writeWithQt("tiff", image, properties, device, -1, failure, compression);
}

struct Encoder {
    // A reference, so a row must name a string that lives as long as the table; a temporary would
    // dangle.
    const QString& type;
    ImageDestination::WriteFunction write;
};

// Qt's writers here; BMP, GIF and JPEG 2000 are ours (detail/ImageWriters.h).
const std::array kEncoders{
    Encoder{ImageTypeJPEG, writeJPEG},
    Encoder{ImageTypePNG, writePNG},
    Encoder{ImageTypeTIFF, writeTIFF},
    Encoder{ImageTypeBMP, detail::writeBMP},
    Encoder{ImageTypeGIF, detail::writeGIF},
    Encoder{ImageTypeJPEG2000, detail::writeJPEG2000},
};

// The match is exact, including case. Null means an unknown type, and both create functions test
// for it before they build anything.
ImageDestination::WriteFunction encoderForType(const QString& type)
{
    for (const Encoder& e : kEncoders)
        if (e.type == type)
            return e.write;
    return nullptr;
}

Error destinationError(int code, const QString& reason)
{
    return Error(ImageDestinationErrorDomain, code, {{NSLocalizedFailureReasonErrorKey, reason}});
}

}  // namespace

// Absent, NaN, infinite, zero and negative resolutions all become 72, so the conversion to dots
// per metre starts from a positive finite number.
double detail::writtenDPI(const std::optional<double>& dpi)
{
    return dpi && std::isfinite(*dpi) && *dpi > 0 ? *dpi : kDefaultDPI;
}

QStringList ImageDestination::typeIdentifiers()
{
    // Built from the table that encoderForType searches, so the listed and the accepted types
    // cannot drift apart.
    QStringList types;
    for (const Encoder& e : kEncoders)
        types.append(e.type);
    return types;
}

ImageDestination::ImageDestination(WriteFunction write, std::unique_ptr<QSaveFile> file)
    : m_write(write), m_file(std::move(file))
{
}

// Defined here because the header only forward-declares QSaveFile, and unique_ptr needs the
// complete type to delete it. A file that was never committed is discarded at that point.
ImageDestination::~ImageDestination() = default;

std::unique_ptr<ImageDestination> ImageDestination::createWithData(const QString& type, Error* error)
{
    const WriteFunction write = encoderForType(type);
    if (!write) {
        setError(error, destinationError(ImageDestinationErrorUnsupportedType, QStringLiteral("cannot write %1").arg(type)));
        return nullptr;
    }
    return std::unique_ptr<ImageDestination>(new ImageDestination(write, nullptr));
}

std::unique_ptr<ImageDestination> ImageDestination::createWithFile(const QString& path, const QString& type,
                                                                   Error* error)
{
    // The type is checked before the file is opened, so an unsupported type leaves nothing on
    // disk.
    const WriteFunction write = encoderForType(type);
    if (!write) {
        setError(error, destinationError(ImageDestinationErrorUnsupportedType, QStringLiteral("cannot write %1").arg(type)));
        return nullptr;
    }
    auto file = std::make_unique<QSaveFile>(path);
    if (!file->open(QIODevice::WriteOnly)) {
        setError(error, destinationError(ImageDestinationErrorCannotWrite, file->errorString()));
        return nullptr;
    }
    return std::unique_ptr<ImageDestination>(new ImageDestination(write, std::move(file)));
}

void ImageDestination::addImage(const QImage& image, const Properties& properties)
{
    m_image = image;
    m_properties = properties;
}

bool ImageDestination::finalize(Error* error)
{
    // A call without a picture returns before m_finalized is set, so the caller may still add one
    // and try again. Once encoding has been attempted, further calls are refused, whether it
    // succeeded or not.
    if (m_finalized || m_image.isNull()) {
        setError(error, destinationError(ImageDestinationErrorCannotWrite,
                                         m_finalized ? QStringLiteral("already finalized") : QStringLiteral("no picture")));
        return false;
    }
    m_finalized = true;
    QString failure;
    if (m_file) {
        const bool written = m_write(m_image, m_properties, *m_file, &failure);
        if (written && m_file->flush() && m_file->commit())   // commit alone misses a failed flush
            return true;
        // The encoder succeeded here and left no reason, so the file supplies it. It must be read
        // before cancelWriting, which puts an error of its own on the file.
        if (written)
            failure = m_file->errorString();
        m_file->cancelWriting();
        setError(error, destinationError(ImageDestinationErrorCannotWrite, failure));
        return false;
    }
    QBuffer buffer(&m_data);
    buffer.open(QIODevice::WriteOnly);
    if (m_write(m_image, m_properties, buffer, &failure))
        return true;
    // An encoder that fails midway may have written some bytes already; clearing them keeps data()
    // from handing out a truncated picture.
    m_data.clear();
    setError(error, destinationError(ImageDestinationErrorCannotWrite, failure));
    return false;
}

}  // namespace platform
