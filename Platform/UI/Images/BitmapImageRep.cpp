/*
 * Turns encoded pictures into pixels with a size in points, draws them and encodes them again.
 * Reading derives the size from the resolution in the source, and writing derives the resolution
 * back from the size, so the two conversions must stay inverse to each other.
 */
#include <Platform/UI/Images/BitmapImageRep.h>

#include <Platform/Graphics/GraphicsContext.h>
#include <Platform/Graphics/ImageSource.h>

#include <QBuffer>
#include <QImageWriter>

#include <cmath>

namespace platform {

namespace {

// Each axis is converted alone: 300 pixels at 144 dpi give 150 points. A zero or negative
// resolution falls back to one point per pixel, which also avoids dividing by zero.
Size sizeAtResolution(QSize pixels, const ImageSource::Properties& properties)
{
    const double dpiX = properties.dpiWidth.value_or(72), dpiY = properties.dpiHeight.value_or(72);
    return Size(dpiX > 0 ? pixels.width() * 72.0 / dpiX : pixels.width(),
                dpiY > 0 ? pixels.height() * 72.0 / dpiY : pixels.height());
}

std::shared_ptr<BitmapImageRep> repOfSource(const std::shared_ptr<ImageSource>& source)
{
    if (!source)
        return nullptr;
    QImage pixels = source->createImage();
    if (pixels.isNull())
        return nullptr;
    // Worked out before the call below, which moves the pixels away.
    const Size size = sizeAtResolution(pixels.size(), source->properties());
    return std::make_shared<BitmapImageRep>(std::move(pixels), size);
}

}  // namespace

BitmapImageRep::BitmapImageRep(QImage image) : BitmapImageRep(image, Size(image.width(), image.height())) {}

BitmapImageRep::BitmapImageRep(QImage image, Size size) : ImageRep(size), m_image(std::move(image)) {}

std::shared_ptr<BitmapImageRep> BitmapImageRep::imageRepWithData(const QByteArray& data)
{
    return repOfSource(ImageSource::createWithData(data));
}

std::shared_ptr<BitmapImageRep> BitmapImageRep::imageRepWithContentsOfFile(const QString& path)
{
    return repOfSource(ImageSource::createWithFile(path));
}

bool BitmapImageRep::drawInRect(const Rect& rect) const
{
    GraphicsContext* context = GraphicsContext::current();
    if (!context || m_image.isNull())
        return false;
    context->drawImage(rect, m_image);
    return true;
}

QByteArray BitmapImageRep::representationUsingType(const char* format) const
{
    if (m_image.isNull())
        return QByteArray();
    QImage image = m_image;
    // The resolution travels in the file: pixels per metre from the size in points.
    if (size().width > 0 && size().height > 0) {
        // 200 pixels over 100 points are 144 dots per inch; divided by 0.0254 metres per inch that
        // rounds to 5669 per metre. Only the local image is changed, so m_image keeps its own
        // resolution.
        image.setDotsPerMeterX(int(std::lround(m_image.width() * 72.0 / size().width / 0.0254)));
        image.setDotsPerMeterY(int(std::lround(m_image.height() * 72.0 / size().height / 0.0254)));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image))
        return QByteArray();
    return bytes;
}

QByteArray BitmapImageRep::TIFFRepresentation() const
{
    return representationUsingType("tiff");
}

}  // namespace platform
