/*
 * Opens an encoded picture from a file or from bytes, and decodes it on request. Both factories
 * end in create, which detects the format, checks that Qt can read it and records size, resolution
 * and orientation without decoding. createImage then reads the bytes again, decodes them with the
 * recorded format, converts the result for drawing and registers it with PictureIdentity under a
 * hash of those bytes. Throughout, an empty path marks a source in memory.
 */
#include <Platform/Graphics/ImageSource.h>

#include <Platform/Graphics/ImageHeader.h>
#include <Platform/Graphics/ImageTypes.h>
#include <Platform/Graphics/PictureIdentity.h>

#include <QBuffer>
#include <QColorSpace>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <mutex>

namespace platform {

namespace {

void raiseAllocationLimit()
{
    // Qt refuses pictures above 128 MB by default; scans and camera pictures are larger.
    static std::once_flag once;
    // The limit applies to the whole process, so it also affects image readers elsewhere in the
    // program. call_once keeps concurrent first calls from racing.
    std::call_once(once, [] { QImageReader::setAllocationLimit(ImageSource::maxDecodedMegabytes); });
}

// Returns null when the device cannot be opened; otherwise the caller owns an open, read-only
// device.
std::unique_ptr<QIODevice> openDevice(const QString& path, const QByteArray& data)
{
    std::unique_ptr<QIODevice> device;
    if (path.isEmpty()) {
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(data);   // shared, not copied
        device = std::move(buffer);
    } else {
        device = std::make_unique<QFile>(path);
    }
    if (!device->open(QIODevice::ReadOnly))
        return nullptr;
    return device;
}

// What the drawing context draws from its own memory, in sRGB.
QImage readyForDrawing(QImage image)
{
    if (image.format() == QImage::Format_Grayscale8)
        return image;
    if (image.format() == QImage::Format_Grayscale16)
        return image.convertToFormat(QImage::Format_Grayscale8);
    // An alpha channel is kept, premultiplied, when the decoded format has one; otherwise the
    // opaque format is used. A picture already in the right format is not converted.
    const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (image.format() != format)
        image = image.convertToFormat(format);
    const QColorSpace space = image.colorSpace();
    // Pictures without a valid colour space are left as they are, since there is nothing to
    // convert from.
    if (space.isValid() && space != QColorSpace(QColorSpace::SRgb))
        image.convertToColorSpace(QColorSpace::SRgb);
    return image;
}

Error sourceError(int code, const QString& reason)
{
    return Error(ImageSourceErrorDomain, code, {{NSLocalizedFailureReasonErrorKey, reason}});
}

}  // namespace

// m_type is computed from the member m_format because the parameter of nearly the same name has
// been moved from by then. Members initialise in declaration order, so m_format must stay declared
// before m_type.
ImageSource::ImageSource(QString path, QByteArray data, QByteArray format)
    : m_path(std::move(path)), m_data(std::move(data)), m_format(std::move(format)), m_type(imageTypeForFormat(m_format))
{
}

std::shared_ptr<ImageSource> ImageSource::createWithFile(const QString& path, Error* error)
{
    // create would take an empty path for a source in memory, so it has to be refused here.
    if (path.isEmpty()) {
        setError(error, sourceError(ImageSourceErrorUnreadable, QStringLiteral("no file")));
        return nullptr;
    }
    return create(path, {}, error);
}

std::shared_ptr<ImageSource> ImageSource::createWithData(const QByteArray& data, Error* error)
{
    return create({}, data, error);
}

std::shared_ptr<ImageSource> ImageSource::create(QString path, QByteArray data, Error* error)
{
    // Must come before the picture is read, or large ones would meet Qt's default limit.
    raiseAllocationLimit();
    const std::unique_ptr<QIODevice> device = openDevice(path, data);
    if (!device) {
        setError(error, sourceError(ImageSourceErrorUnreadable, QStringLiteral("cannot open %1").arg(path)));
        return nullptr;
    }
    // The content decides; formats without a signature fall back on the file's extension.
    QByteArray format = QImageReader::imageFormat(device.get());
    if (format.isEmpty() && !path.isEmpty())
        format = QImageReader::imageFormat(path);
    device->seek(0);
    QImageReader reader(device.get(), format);
    // Size and readability are asked before ImageHeader::read below, which moves the device that
    // this reader shares.
    const QSize size = format.isEmpty() ? QSize() : reader.size();
    if (format.isEmpty() || !reader.canRead()) {
        setError(error, sourceError(ImageSourceErrorUnreadable, QStringLiteral("no picture Qt can read")));
        return nullptr;
    }
    const ImageHeader header = ImageHeader::read(*device, format);
    std::shared_ptr<ImageSource> source(new ImageSource(std::move(path), std::move(data), format));
    source->m_properties.pixelSize = size.isValid() ? size : QSize();
    source->m_properties.dpiWidth = header.dpiWidth;
    source->m_properties.dpiHeight = header.dpiHeight;
    source->m_properties.orientation = header.orientation;
    return source;
}

QImage ImageSource::createImage(Error* error) const
{
    // The bytes are read whole: the picture is named after the very bytes decoded, so
    // that every decoding of them draws as one picture (see PictureIdentity).
    QByteArray bytes = m_data;
    // The file is opened anew on each call, so one that has since vanished fails here, and one
    // that has changed is decoded with its new content but the format found at creation.
    if (!m_path.isEmpty()) {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly)) {
            setError(error, sourceError(ImageSourceErrorUndecodable, QStringLiteral("cannot open %1").arg(m_path)));
            return {};
        }
        bytes = file.readAll();
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, m_format);
    // Pixels stay as stored; the caller learns the orientation from the properties and has to
    // apply it. Rotating here as well would turn the picture twice.
    reader.setAutoTransform(false);
    QImage image = reader.read();
    if (image.isNull()) {
        setError(error, sourceError(ImageSourceErrorUndecodable, reader.errorString()));
        return {};
    }
    image = readyForDrawing(std::move(image));
    // Done last, so that the name belongs to the converted picture that is returned. The format is
    // part of the key, which keeps equal bytes decoded by different readers apart.
    PictureIdentity::rememberContent(
        image, m_format + '.' + QCryptographicHash::hash(bytes, QCryptographicHash::Blake2b_256).toHex());
    return image;
}

QStringList ImageSource::fileExtensions()
{
    // Built once, on the first call, and shared by later ones.
    static const QStringList extensions = [] {
        QStringList lower;
        for (const QByteArray& format : QImageReader::supportedImageFormats()) {
            // Vector formats Qt can rasterise are not bitmap files.
            if (format == "svg" || format == "svgz" || format == "pdf")
                continue;
            lower.append(QString::fromLatin1(format).toLower());
        }
        // Each extension appears in lower and upper case, such as png and PNG, but mixed case such
        // as Png is not listed. Appending to a second list leaves the one being iterated
        // unchanged.
        QStringList all = lower;
        for (const QString& e : lower)
            all.append(e.toUpper());
        return all;
    }();
    return extensions;
}

}  // namespace platform
