#pragma once

// One OpenGL 2-D texture in the common share group: the storage of every GPU picture and
// of every filter result. It knows its pixel format, its pixel dimensions (which may
// exceed the picture) and its content size (the picture inside it, against the start of
// the texture's rows: row 0 is the picture's top row, so texture and read-back keep the
// picture's own row order).
//
// Pixel formats (the numbers filter descriptions and parameters use):
//   1 RGBA 8 bits each          2 RGBA 4 bits each          3 RGB 5 bits + 1-bit alpha
//   4 RGB 5-6-5                 5 RGB 8 bits each           6 RGBA half float (uploads
//   7 luminance 8 bits          8 alpha 8 bits                four 32-bit floats a pixel)
//   9 luminance + alpha 8 bits each
// Any other number is a programming error (std::invalid_argument).
//
// Written textures carry a fence: a context that reads a texture another context wrote
// waits on the GPU for that writing to be complete, as sharing between contexts needs.

#include <Platform/Core/Geometry.h>
#include <Platform/Core/Object.h>
#include <Platform/GL/GL.h>
#include <Platform/Graphics/Color.h>

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class ZVEAGLContext;
class ZVImage;

namespace zvgpu {
class GPUScope;
}

class ZVGPUTexture2D : public platform::Object {
public:
    ZVGPUTexture2D();
    ~ZVGPUTexture2D() override;

    // ---- Creation
    // A texture of the format and pixel dimensions with the data (rows from the first,
    // unpack alignment 1; null allocates without contents); `contentSize` is the part of
    // it the picture fills.
    static std::shared_ptr<ZVGPUTexture2D> initWithData(const void* data, int pixelFormat, std::uint64_t pixelsWide,
                                                        std::uint64_t pixelsHigh, platform::Size contentSize);
    // The picture uploaded in the format (0: chosen from the picture), its dimensions
    // rounded up to multiples of 4 (powers of two without framebuffer objects) and,
    // above the limit (-1: maxTextureSize), scaled down to fit. With sizeToFit the picture
    // is stretched over the whole texture; else it sits against its first rows. Null for
    // a null picture.
    static std::shared_ptr<ZVGPUTexture2D> initWithCGImage(const QImage& image, bool sizeToFit, int pixelFormat,
                                                           int maxTextureSize);
    static std::shared_ptr<ZVGPUTexture2D> initWithCGImage(const QImage& image, bool sizeToFit, int pixelFormat);
    // The picture file (a relative path names a resource), upright, uploaded as above;
    // null after an ERROR line when it cannot be read.
    static std::shared_ptr<ZVGPUTexture2D> initWithImagePath(const QString& path, bool sizeToFit, int pixelFormat);
    static std::shared_ptr<ZVGPUTexture2D> initWithImagePath(const QString& path, bool sizeToFit);
    static std::shared_ptr<ZVGPUTexture2D> initWithImagePath(const QString& path);

    // The format chosen for a picture when none is given: 8 for a mask (alpha only), 9 or
    // 7 for grey pictures with or without alpha, 1 for other pictures with alpha, 3 for
    // 16-bit pictures without, else 4.
    static int pixelFormatForImage(const QImage& image);

    GLuint name() const { return m_name; }
    platform::Size contentSize() const { return m_size; }
    std::uint64_t pixelsWide() const { return m_width; }
    std::uint64_t pixelsHigh() const { return m_height; }
    int pixelFormat() const { return m_format; }
    float maxS() const { return m_maxS; }
    float maxT() const { return m_maxT; }

    // ---- Drawing, inside the caller's bracket
    // Draws the texture as a quad over the whole viewport with the program (0: the
    // default pass-through program) and its "matrix" uniform (16 floats, null: the
    // identity); texture coordinates run to maxS and maxT (to 1 with fullTexture), each
    // divided by the scale.
    void renderWithMatrix(const float* matrix, GLuint program, float scale, bool fullTexture);
    void renderWithMatrix(const float* matrix, GLuint program, float scale);
    void renderWithMatrix(const float* matrix, GLuint program);
    void preload() {}

    // ---- Read-back (each call brings its own bracket and framebuffer)
    // The RGBA bytes of the rect (made integral) of the content, rows from the rect's
    // first; the byte count through `size`. Null when empty, and after an ERROR line when
    // the buffer cannot be had.
    std::unique_ptr<std::uint8_t[]> copyRGBA8FromRect(const platform::Rect& rect, std::size_t* size);
    QByteArray dataFromRect(const platform::Rect& rect);
    // A picture of the rect's bytes (premultiplied RGBA); null after an ERROR line when it
    // cannot be made.
    std::shared_ptr<ZVImage> contentFromRect(const platform::Rect& rect);
    std::shared_ptr<ZVImage> content();
    // The first pixel of the integral rect (x, y, 1, 1) as a calibrated RGB colour of its
    // bytes ÷ 255.
    platform::Color colorAtX(float x, float y);

    // ---- Rendering into the texture
    // Between lockFocus and unlockFocus GL drawing on this thread lands in the texture,
    // with the viewport set to its content; the GPU lock is held throughout. A framebuffer
    // bound with a texture attached is reused (and given its texture back at the end).
    void lockFocus();
    void unlockFocus();
    void drawBlock(const std::function<void()>& block);

    void saveViewport();
    void invalidateSavedViewport();
    bool savedViewportIsValid() const;
    // Saves the viewport; a request equal to it invalidates the saved one and changes
    // nothing, any other becomes the viewport.
    void changeViewportX(GLint x, GLint y, GLsizei width, GLsizei height);
    void restoreViewport();

    // ---- Class operations
    // GL's maximum texture size, asked once (2048 when it cannot be read).
    static int maxTextureSize();
    static void setMaxTextureSize(int size);
    // The pass-through program of the share group of the thread's current context
    // (built at first use; 0 when it cannot be built, and tried again next time).
    static GLuint defaultProgram();
    static GLuint defaultProgramForContext(const std::shared_ptr<ZVEAGLContext>& context);
    static GLuint programForContext(const std::shared_ptr<ZVEAGLContext>& context);
    static platform::ObjectIdentity programKeyForContext(const std::shared_ptr<ZVEAGLContext>& context);
    static void unregisterCurrentContext();

    QString description() const override;

    // ---- Sharing between contexts
    // Marks the texture as written by the current context (after uploads and rendering).
    void _finishWriting();
    // Makes the current context wait for the last writing before it reads the texture.
    void _waitForWriting();

private:
    GLuint m_name = 0;
    platform::Size m_size;
    std::uint64_t m_width = 0;
    std::uint64_t m_height = 0;
    int m_format = 0;
    float m_maxS = 0;
    float m_maxT = 0;
    GLint m_savedViewport[4] = {0, 0, 0, 0};
    GLint m_scissor = 0;
    GLuint m_previousFrameBuffer = 0;
    GLuint m_textureFrameBuffer = 0;
    GLint m_previousColorAttachment = 0;
    GLsync m_fence = nullptr;
    std::unique_ptr<zvgpu::GPUScope> m_focusScope;   // held from lockFocus to unlockFocus
};
