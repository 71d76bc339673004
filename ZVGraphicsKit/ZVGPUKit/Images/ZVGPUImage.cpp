/*
 * Pairs a texture with an extent and forwards drawing and read-back to the texture. The bitmap and
 * picture forms narrow down to one upload, whose result goes through initWithTexture, the one
 * place that sets the texture. The texture is therefore fixed after creation and read without a
 * lock, while the extent may change later and has its own mutex. Without a texture, calls give
 * zero, empty or null results.
 */
#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUImage.h>

#include <ZVGraphicsKit/ZVGPUKit/Contexts/GPUScope.h>
#include <ZVGraphicsKit/ZVGPUKit/Textures/ZVGPUTexture2D.h>

#include <ZVGraphicsKit/Images/ZVImage.h>

namespace {

// The platform's text of a size and a rect, for log lines.
QString sizeText(platform::Size size)
{
    return QStringLiteral("{%1, %2}").arg(QString::number(size.width), QString::number(size.height));
}

QString rectText(const platform::Rect& rect)
{
    // The nested size text brings its own braces: a 640 by 480 picture at the origin reads {{0,
    // 0}, {640, 480}}.
    return QStringLiteral("{{%1, %2}, %3}")
        .arg(QString::number(rect.origin.x), QString::number(rect.origin.y), sizeText(rect.size));
}

}  // namespace

std::shared_ptr<ZVGPUImage> ZVGPUImage::initWithTexture(std::shared_ptr<ZVGPUTexture2D> texture)
{
    auto self = std::make_shared<ZVGPUImage>();
    // The content size must be read before the move below empties the pointer. The extent is
    // written without its lock because no other thread can hold the new object yet.
    if (texture)
        self->m_extent = platform::Rect(platform::Point(0, 0), texture->contentSize());
    self->m_texture = std::move(texture);
    return self;
}

std::shared_ptr<ZVGPUImage> ZVGPUImage::initWithCGImage(const QImage& image, int pixelFormat, int maxTextureSize)
{
    std::shared_ptr<ZVGPUTexture2D> texture;
    {
        // The scope lasts for the upload alone; the inner block closes it before the texture is
        // wrapped.
        zvgpu::GPUScope scope;
        texture = ZVGPUTexture2D::initWithCGImage(image, false, pixelFormat, maxTextureSize);
    }
    return initWithTexture(std::move(texture));
}

std::shared_ptr<ZVGPUImage> ZVGPUImage::initWithCGImage(const QImage& image, int pixelFormat)
{
    return initWithCGImage(image, pixelFormat, -1);
}

std::shared_ptr<ZVGPUImage> ZVGPUImage::initWithCGImage(const QImage& image)
{
    return initWithCGImage(image, 0, -1);
}

std::shared_ptr<ZVGPUImage> ZVGPUImage::initWithZVImage(::ZVImage& image, int pixelFormat)
{
    return initWithCGImage(image.normalizedImage()->CGImage(), pixelFormat);
}

std::shared_ptr<ZVGPUImage> ZVGPUImage::initWithZVImage(::ZVImage& image)
{
    return initWithZVImage(image, 0);
}

ZVGPUImage::~ZVGPUImage() = default;

GLuint ZVGPUImage::textureName() const
{
    return m_texture ? m_texture->name() : 0;
}

int ZVGPUImage::pixelFormat() const
{
    return m_texture ? m_texture->pixelFormat() : 0;
}

platform::Size ZVGPUImage::textureSize() const
{
    if (!m_texture)
        return platform::Size(0, 0);
    // This is the texture's own size, which setExtent does not alter.
    return platform::Size(double(m_texture->pixelsWide()), double(m_texture->pixelsHigh()));
}

platform::Rect ZVGPUImage::extent() const
{
    // The copy is made under the lock, so a caller cannot get a rectangle that another thread has
    // half written.
    std::lock_guard guard(m_extentLock);
    return m_extent;
}

void ZVGPUImage::setExtent(const platform::Rect& extent)
{
    std::lock_guard guard(m_extentLock);
    m_extent = extent;
}

void ZVGPUImage::renderWithMatrix(const float* matrix, GLuint program, float scale)
{
    if (m_texture)
        m_texture->renderWithMatrix(matrix, program, scale);
}

platform::Color ZVGPUImage::colorAtX(float x, float y)
{
    if (!m_texture)
        return platform::Color::colorWithCalibratedRed(0, 0, 0, 0);
    return m_texture->colorAtX(x, y);
}

std::shared_ptr<::ZVImage> ZVGPUImage::ZVImage()
{
    return m_texture ? m_texture->content() : nullptr;
}

QImage ZVGPUImage::CGImage()
{
    const std::shared_ptr<::ZVImage> image = ZVImage();
    // The read-back may give null with a texture too, so the picture is tested rather than the
    // texture.
    return image ? image->CGImage() : QImage();
}

QString ZVGPUImage::description() const
{
    return QStringLiteral("%1 extent: %2 name: %3 textureSize: %4")
        .arg(Object::description(), rectText(extent()))
        .arg(textureName())
        .arg(sizeText(textureSize()));
}
