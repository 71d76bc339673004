#pragma once

// The picture type GPU filters take and give: a texture and an extent (the picture's
// rectangle in pixels, origin (0, 0), the texture's content size after creation).
// Pictures are uploaded, filtered and read back on whichever thread does GPU work.

#include <Platform/Core/Geometry.h>
#include <Platform/Core/Object.h>
#include <Platform/GL/GL.h>
#include <Platform/Graphics/Color.h>

#include <QImage>

#include <memory>
#include <mutex>

class ZVGPUTexture2D;
class ZVImage;

class ZVGPUImage : public platform::Object {
public:
    ZVGPUImage() = default;
    ~ZVGPUImage() override;

    // A picture of the texture, extent (0, 0, content size); none gives the empty extent.
    static std::shared_ptr<ZVGPUImage> initWithTexture(std::shared_ptr<ZVGPUTexture2D> texture);
    // The bitmap uploaded (against the texture's first rows) in the format (0: chosen
    // from the picture), scaled down above the limit (-1: the maximum texture size). A
    // null bitmap gives a picture without texture.
    static std::shared_ptr<ZVGPUImage> initWithCGImage(const QImage& image, int pixelFormat, int maxTextureSize);
    static std::shared_ptr<ZVGPUImage> initWithCGImage(const QImage& image, int pixelFormat);
    static std::shared_ptr<ZVGPUImage> initWithCGImage(const QImage& image);
    // The upright bitmap of the picture, uploaded as above.
    static std::shared_ptr<ZVGPUImage> initWithZVImage(::ZVImage& image, int pixelFormat);
    static std::shared_ptr<ZVGPUImage> initWithZVImage(::ZVImage& image);

    const std::shared_ptr<ZVGPUTexture2D>& texture() const { return m_texture; }
    GLuint textureName() const;
    int pixelFormat() const;
    // The texture's pixel dimensions (zero without texture).
    platform::Size textureSize() const;
    platform::Rect extent() const;
    void setExtent(const platform::Rect& extent);

    // Inside the caller's bracket (see ZVGPUTexture2D).
    void renderWithMatrix(const float* matrix, GLuint program, float scale);
    // Read-back, each bringing its own bracket; transparent black, null and a null
    // bitmap without texture.
    platform::Color colorAtX(float x, float y);
    std::shared_ptr<::ZVImage> ZVImage();
    QImage CGImage();

    QString description() const override;

private:
    std::shared_ptr<ZVGPUTexture2D> m_texture;
    mutable std::mutex m_extentLock;
    platform::Rect m_extent;
};
