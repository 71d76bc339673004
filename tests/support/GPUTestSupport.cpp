/*
 * Makes test pictures, uploads them as GPU textures and reads textures back as RGBA bytes, so that
 * expected and actual results can be compared byte for byte. Software rendering is selected during
 * static initialisation, before any test runs. Both rgbaBytes and uploadBytes use tightly packed
 * rows of four bytes a pixel from the top, so the output of one can feed the other.
 */
#include <tests/support/GPUTestSupport.h>

#include <ZVGraphicsKit/ZVGPUKit/Contexts/GPUScope.h>
#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUImage.h>
#include <ZVGraphicsKit/ZVGPUKit/Textures/ZVGPUTexture2D.h>

#include <QtGlobal>

#include <thread>

namespace {

// Tests render with Mesa's llvmpipe unless the caller asks for something else, so that
// results are the same on every machine; set before the first EGL call of the process.
const bool kSoftwareRendering = [] {
    // An unset and an empty variable both count as empty here, while an explicit value such as "0"
    // is kept.
    if (qEnvironmentVariableIsEmpty("LIBGL_ALWAYS_SOFTWARE"))
        qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
    return true;
}();

}  // namespace

namespace gputest {

QImage patternPicture(int width, int height, bool withAlpha)
{
    QImage picture(width, height, withAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The remainder is at most 199, so alpha stays within 56 to 255 and no pixel loses its
            // colour when premultiplied. Pixel (1, 1) gets alpha 255 - 48 = 207.
            const int alpha = withAlpha ? 255 - (x * 37 + y * 11) % 200 : 255;
            picture.setPixel(x, y, qRgba((x * 29 + y * 3) % 256, (y * 41 + x * 7) % 256, (x * y * 13 + 90) % 256, alpha));
        }
    }
    return picture.convertToFormat(withAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

QByteArray rgbaBytes(const QImage& picture)
{
    const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    QByteArray bytes;
    for (int y = 0; y < rgba.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(rgba.constScanLine(y)), rgba.width() * 4);
    return bytes;
}

QByteArray readContent(ZVGPUTexture2D& texture)
{
    const platform::Size size = texture.contentSize();
    return texture.dataFromRect(platform::Rect(0, 0, size.width, size.height));
}

std::shared_ptr<ZVGPUImage> uploadBytes(const QByteArray& rgba, int width, int height)
{
    // Rounds up to a multiple of 4: 5 becomes 8, and 8 stays 8.
    const int wide = (width + 3) / 4 * 4;
    const int high = (height + 3) / 4 * 4;
    QByteArray padded;
    for (int y = 0; y < high; ++y) {
        for (int x = 0; x < wide; ++x) {
            if (x < width && y < height)
                padded.append(rgba.constData() + (y * width + x) * 4, 4);
            else
                padded.append("\xff\x00\xff\xff", 4);
        }
    }
    zvgpu::GPUScope scope;
    return ZVGPUImage::initWithTexture(
        ZVGPUTexture2D::initWithData(padded.constData(), 1, wide, high, platform::Size(width, height)));
}

QByteArray bytesOf(const std::shared_ptr<ZVGPUImage>& picture)
{
    return picture && picture->texture() ? readContent(*picture->texture()) : QByteArray();
}

QImage photo(const QString& path)
{
    return QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage photo(const QString& path, int x, int y, int width, int height)
{
    // Parts of the rectangle beyond the photo come out as transparent pixels.
    return photo(path).copy(x, y, width, height);
}

void onThread(const std::function<void()>& work)
{
    // An exception that leaves the work ends the process, since nothing on the new thread catches
    // it.
    std::thread thread(work);
    thread.join();
}

FixtureResources::FixtureResources(const QString& folder)
    : m_previous(qgetenv("TF_RESOURCES_DIR"))
{
    qputenv("TF_RESOURCES_DIR", folder.toUtf8());
}

FixtureResources::~FixtureResources()
{
    qputenv("TF_RESOURCES_DIR", m_previous);
}

}  // namespace gputest
