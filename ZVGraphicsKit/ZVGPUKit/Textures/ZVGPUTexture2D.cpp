/*
 * Wraps one GL texture: creates it from bytes, pictures or files, draws it as a quad, reads pixels
 * back and lets callers render into it. Pictures are drawn onto an RGBA canvas, repacked for the
 * pixel format and uploaded; the canvas may be larger than the content, and m_maxS and m_maxT tell
 * which part is content. Writes end in _finishWriting and uses begin with _waitForWriting, so that
 * contexts sharing the texture see finished pixels. lockFocus and unlockFocus must pair up, since
 * a GPU scope stays open between them. The default program is built once per share group and kept
 * in a locked table.
 */
#include <ZVGraphicsKit/ZVGPUKit/Textures/ZVGPUTexture2D.h>

#include <ZVGraphicsKit/ZVGPUKit/Contexts/FramebufferCalls.h>
#include <ZVGraphicsKit/ZVGPUKit/Contexts/GLErrorCheck.h>
#include <ZVGraphicsKit/ZVGPUKit/Contexts/GPULockGuard.h>
#include <ZVGraphicsKit/ZVGPUKit/Contexts/GPUScope.h>
#include <ZVGraphicsKit/ZVGPUKit/Contexts/ZVEAGLContext.h>
#include <ZVGraphicsKit/ZVGPUKit/Contexts/ZVGPUContext.h>
#include <ZVGraphicsKit/ZVGPUKit/Programs/ProgramUseLock.h>
#include <ZVGraphicsKit/ZVGPUKit/Programs/ShaderProgram.h>

#include <Platform/Core/Bundle.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVGraphicsKit/Images/ZVImage.h>

#include <QDir>
#include <QPainter>

#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <stdexcept>

namespace {

// The three values glTexImage2D needs for one pixel format. The layout named by format and type
// must agree with the bytes repack writes for the same number.
struct FormatRow {
    GLint internalFormat;
    GLenum format;
    GLenum type;
};

// The rows of the pixel-format table, by number; false for a number outside it.
bool formatRow(int pixelFormat, FormatRow* row)
{
    switch (pixelFormat) {
    case 1: *row = {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE}; return true;
    case 2: *row = {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4}; return true;
    case 3: *row = {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1}; return true;
    case 4: *row = {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5}; return true;
    case 5: *row = {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE}; return true;
    // Uploaded as four 32-bit floats per pixel, stored by GL as half floats.
    case 6: *row = {GL_RGBA16F, GL_RGBA, GL_FLOAT}; return true;
    case 7: *row = {GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE}; return true;
    case 8: *row = {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE}; return true;
    case 9: *row = {GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE}; return true;
    default: return false;
    }
}

std::uint64_t roundUpToMultipleOf4(std::uint64_t n)
{
    // 101 gives 104 / 4 * 4 = 104; 104 stays 104, and 0 stays 0.
    return (n + 3) / 4 * 4;
}

std::uint64_t roundUpToPowerOfTwo(std::uint64_t n)
{
    // 101 gives 128, 128 stays 128, and 0 gives 1.
    std::uint64_t p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

// -1 means not asked yet; maxTextureSize fills it in and setMaxTextureSize overrides it.
std::atomic<int> gMaxTextureSize{-1};

// Default programs by share group (the address of its root context).
struct ProgramTable {
    // Guards the map, and is held while a missing program is built.
    std::mutex lock;
    std::map<platform::ObjectIdentity, GLuint> programs;
};

ProgramTable& programTable()
{
    // Never freed, so the table still exists for textures or contexts that go during static
    // destruction.
    static ProgramTable* table = new ProgramTable;
    return *table;
}

// "sampler2d" is set once, when the program is built; "matrix" in the vertex shader is set again
// at each draw.
const char* const kDefaultFragmentShader =
    "uniform sampler2D sampler2d; varying vec2 myTexCoord; void main (void) { gl_FragColor = texture2D(sampler2d,myTexCoord); }";
const char* const kDefaultVertexShader =
    "attribute vec4 vertices; attribute vec4 uv; uniform mat4 matrix; varying vec2 myTexCoord; void main(void) { gl_Position = matrix * vertices; myTexCoord = uv.st; }";

// Whether the driver has fence sync objects (OpenGL 3.2 or ARB_sync); asked with a
// context current.
bool hasFences()
{
    // -1 means not asked yet. The first answer is then used for the whole process.
    static std::atomic<int> known{-1};
    int has = known.load();
    if (has < 0) {
        has = (epoxy_gl_version() >= 32 || epoxy_has_gl_extension("GL_ARB_sync")) ? 1 : 0;
        known = has;
    }
    return has != 0;
}

// The repacking of one upload: the picture drawn as premultiplied RGBA bytes, into the
// layout of the format.
QByteArray repack(const QImage& canvas, int pixelFormat)
{
    const int width = canvas.width();
    const int height = canvas.height();
    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    int bytesPerPixel = 4;
    switch (pixelFormat) {
    // These sizes must match what the loop below writes per pixel: the buffer is uninitialised and
    // has no room to spare. Format 6, for instance, is four floats of 4 bytes, so 16.
    case 2: case 3: case 4: case 9: bytesPerPixel = 2; break;
    case 5: bytesPerPixel = 3; break;
    case 6: bytesPerPixel = 16; break;
    case 7: case 8: bytesPerPixel = 1; break;
    default: break;
    }
    QByteArray out(qsizetype(pixels * std::size_t(bytesPerPixel)), Qt::Uninitialized);
    auto* to = reinterpret_cast<std::uint8_t*>(out.data());
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* p = canvas.constScanLine(y);
        for (int x = 0; x < width; ++x, p += 4) {
            const std::uint8_t r = p[0], g = p[1], b = p[2], a = p[3];
            switch (pixelFormat) {
            case 2: {
                // Keeps the top four bits of each channel, red highest: (255, 128, 0, 255) becomes
                // 0xF80F. The value is copied in native byte order, as GL reads packed types.
                const std::uint16_t v = std::uint16_t((r >> 4) << 12 | (g >> 4) << 8 | (b >> 4) << 4 | (a >> 4));
                std::memcpy(to, &v, 2);
                to += 2;
                break;
            }
            case 3: {
                // A 5-5-5 pixel without alpha, shifted up by one, with the alpha bit set.
                const std::uint16_t rgb555 = std::uint16_t((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
                // Pure red is 0x7C00 before the shift and 0xF801 after it. The source alpha is not
                // read, so a fully transparent pixel becomes opaque black, 0x0001.
                const std::uint16_t v = std::uint16_t(rgb555 << 1 | 1);
                std::memcpy(to, &v, 2);
                to += 2;
                break;
            }
            case 4: {
                // Green keeps six bits, red and blue five: pure green becomes 0x07E0. Alpha is
                // dropped.
                const std::uint16_t v = std::uint16_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
                std::memcpy(to, &v, 2);
                to += 2;
                break;
            }
            case 5: *to++ = r; *to++ = g; *to++ = b; break;
            case 6: {
                // The range 0 to 255 becomes 0 to 1; the colours stay premultiplied.
                const float v[4] = {float(r) / 255, float(g) / 255, float(b) / 255, float(a) / 255};
                std::memcpy(to, v, 16);
                to += 16;
                break;
            }
            // qGray weighs the channels 11, 16 and 5 out of 32, so pure red gives 255 * 11 / 32 =
            // 87.
            case 7: *to++ = std::uint8_t(qGray(r, g, b)); break;
            case 8: *to++ = a; break;
            // Red stands for the luminance. That is exact for grey pictures, the ones
            // pixelFormatForImage gives this format; a coloured picture keeps its red channel
            // only.
            case 9: *to++ = r; *to++ = a; break;
            default: *to++ = r; *to++ = g; *to++ = b; *to++ = a; break;
            }
        }
    }
    return out;
}

}  // namespace

ZVGPUTexture2D::ZVGPUTexture2D() = default;

// ---- Creation

std::shared_ptr<ZVGPUTexture2D> ZVGPUTexture2D::initWithData(const void* data, int pixelFormat, std::uint64_t pixelsWide,
                                                             std::uint64_t pixelsHigh, platform::Size contentSize)
{
    // The format is checked before any GL call, so a bad number throws without leaving a texture
    // name behind.
    FormatRow row;
    if (!formatRow(pixelFormat, &row))
        throw std::invalid_argument("");
    auto self = std::make_shared<ZVGPUTexture2D>();
    {
        zvgpu::GPUScope scope;
        glGenTextures(1, &self->m_name);
        // The caller's texture binding is remembered here and put back after the upload.
        GLint previous = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        glBindTexture(GL_TEXTURE_2D, self->m_name);
        // Only level 0 is uploaded. GL's default minifying filter expects mipmaps, and without
        // them the texture would count as incomplete and not sample properly.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // The rows come without padding. At GL's default alignment of 4, a row of three RGB pixels
        // would be read as 12 bytes instead of 9.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, row.internalFormat, GLsizei(pixelsWide), GLsizei(pixelsHigh), 0, row.format,
                     row.type, data);
        ZV_GL_CHECK();
        glBindTexture(GL_TEXTURE_2D, GLuint(previous));
        // Has to follow the upload, as a fence covers only commands issued before it, and has to
        // run while the scope still keeps a context current.
        self->_finishWriting();
    }
    self->m_size = contentSize;
    self->m_width = pixelsWide;
    self->m_height = pixelsHigh;
    self->m_format = pixelFormat;
    // The share of the texture that holds content: 101 content pixels in a width of 104 give about
    // 0.971. An empty side gives 0 instead of a division by zero.
    self->m_maxS = pixelsWide ? float(contentSize.width / double(pixelsWide)) : 0.0f;
    self->m_maxT = pixelsHigh ? float(contentSize.height / double(pixelsHigh)) : 0.0f;
    return self;
}

int ZVGPUTexture2D::pixelFormatForImage(const QImage& image)
{
    // A mask has no colour space; the grey test is Qt's own (grey formats and palettes,
    // and pictures whose every pixel is grey).
    if (image.format() == QImage::Format_Alpha8)
        return 8;
    if (image.isGrayscale())
        return image.hasAlphaChannel() ? 9 : 7;
    if (image.hasAlphaChannel())
        return 1;
    // Opaque colour pictures get a 16-bit format: 5-5-5-1 if their own pixels are 16 bits deep,
    // else 5-6-5. A caller that wants 8 bits per channel has to name the format.
    return image.depth() == 16 ? 3 : 4;
}

std::shared_ptr<ZVGPUTexture2D> ZVGPUTexture2D::initWithCGImage(const QImage& image, bool sizeToFit, int pixelFormat,
                                                                int maxTextureSize)
{
    if (image.isNull()) {
        ZV_ERROR(QStringLiteral("Trying to init a texture with a NULL image"));
        return nullptr;
    }
    // 0 asks for the format that suits the picture.
    if (pixelFormat == 0)
        pixelFormat = pixelFormatForImage(image);
    // -1 stands for the GPU's limit; another value is taken as given.
    const int limit = maxTextureSize == -1 ? ZVGPUTexture2D::maxTextureSize() : maxTextureSize;

    bool multiplesOf4 = true;
    {
        zvgpu::GPUScope scope;
        // The context decides how sides are rounded up: a side of 101 becomes 104 with this
        // extension and 128 without it.
        multiplesOf4 = scope.context()->hasARB_framebuffer_object();
    }
    auto roundUp = [multiplesOf4](std::uint64_t n) { return multiplesOf4 ? roundUpToMultipleOf4(n) : roundUpToPowerOfTwo(n); };

    double contentWidth = image.width();
    double contentHeight = image.height();
    double scale = 1.0;
    // Only pictures over the limit are shrunk, keeping their proportions. With a limit of 4096,
    // 8192 x 5001 gets scale 0.5 and a content size of 4096 x 2501, since 2500.5 is rounded up; in
    // multiples of 4 the texture is then 4096 x 2504.
    if (float(std::max(contentWidth, contentHeight)) > float(limit)) {
        scale = double(limit) / std::max(contentWidth, contentHeight);
        contentWidth = std::ceil(contentWidth * scale);
        contentHeight = std::ceil(contentHeight * scale);
    }
    const std::uint64_t width = roundUp(std::uint64_t(contentWidth));
    const std::uint64_t height = roundUp(std::uint64_t(contentHeight));

    FormatRow row;
    if (!formatRow(pixelFormat, &row))
        throw std::invalid_argument("Invalid pixel format");

    // Every format is drawn as premultiplied RGBA bytes (what the RGBA formats upload as
    // they stand) and repacked from there in one pass.
    QImage canvas(int(width), int(height), QImage::Format_RGBA8888_Premultiplied);
    if (canvas.isNull()) {
        ZV_ERROR(QStringLiteral("Failed creating CGBitmapContext"));
        return nullptr;
    }
    // A new QImage holds arbitrary bytes. Without the fill they would show in the padding and
    // through transparent parts of the picture.
    canvas.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished with the canvas before the
        // pixels are read.
        QPainter painter(&canvas);
        if (sizeToFit)
            painter.scale(double(width) / contentWidth, double(height) / contentHeight);
        // Without sizeToFit the picture sits against the first rows; rows below it stay
        // transparent.
        if (scale != 1.0) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            // Qt applies the later transform to the points first, so the picture is shrunk and
            // then stretched. In the example above, 5001 rows become 2500.5 and, with sizeToFit,
            // about 2503.5 of the 2504.
            painter.scale(scale, scale);
        } else if (sizeToFit) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
        }
        painter.drawImage(QPointF(0, 0), image);
    }
    // Format 1 uploads the canvas as it is: rows of 4-byte pixels have no padding in a QImage.
    // Canvas and data are both locals that outlive the upload, so the pointer stays valid.
    const QByteArray data = pixelFormat == 1 ? QByteArray() : repack(canvas, pixelFormat);
    const void* bytes = pixelFormat == 1 ? static_cast<const void*>(canvas.constBits()) : data.constData();
    return initWithData(bytes, pixelFormat, width, height, platform::Size(contentWidth, contentHeight));
}

std::shared_ptr<ZVGPUTexture2D> ZVGPUTexture2D::initWithCGImage(const QImage& image, bool sizeToFit, int pixelFormat)
{
    return initWithCGImage(image, sizeToFit, pixelFormat, -1);
}

std::shared_ptr<ZVGPUTexture2D> ZVGPUTexture2D::initWithImagePath(const QString& path, bool sizeToFit, int pixelFormat)
{
    QString file = path;
    // A relative path is looked up among the main bundle's resources. If nothing is found the path
    // is empty, and this ends in the same error as a file that does not load.
    if (!QDir::isAbsolutePath(file))
        file = platform::Bundle::mainBundle().pathForResource(path);
    std::shared_ptr<ZVImage> image = file.isEmpty() ? nullptr : ZVImage::initWithContentsOfFile(file);
    if (image && image->isValid())
        image = image->normalizedImage();
    if (!image || !image->isValid()) {
        ZV_ERROR(QStringLiteral("Failed loading image at path \"%1\"").arg(path));
        return nullptr;
    }
    return initWithCGImage(image->CGImage(), sizeToFit, pixelFormat);
}

std::shared_ptr<ZVGPUTexture2D> ZVGPUTexture2D::initWithImagePath(const QString& path, bool sizeToFit)
{
    // Format 0 leaves the choice to pixelFormatForImage.
    return initWithImagePath(path, sizeToFit, 0);
}

std::shared_ptr<ZVGPUTexture2D> ZVGPUTexture2D::initWithImagePath(const QString& path)
{
    return initWithImagePath(path, false, 0);
}

ZVGPUTexture2D::~ZVGPUTexture2D()
{
    // An unbalanced lockFocus: give back its framebuffer binding and the lock first.
    if (m_focusScope)
        unlockFocus();
    // Tested after unlockFocus, which may just have made a new fence. With nothing to delete, no
    // context is needed.
    if (!m_name && !m_fence)
        return;
    zvgpu::GPUScope scope;
    if (m_name)
        glDeleteTextures(1, &m_name);
    if (m_fence)
        glDeleteSync(m_fence);
}

// ---- Sharing between contexts

void ZVGPUTexture2D::_finishWriting()
{
    // Without fences the CPU waits here until the GPU is done. m_fence then stays null, and
    // _waitForWriting has nothing to do.
    if (!hasFences()) {
        glFinish();
        return;
    }
    // A texture keeps only the fence of its latest write. GL puts off deleting a fence that a wait
    // still uses.
    if (m_fence)
        glDeleteSync(m_fence);
    m_fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // Another context can only wait for a fence that has reached the GPU.
    glFlush();
}

void ZVGPUTexture2D::_waitForWriting()
{
    // This holds up the GPU's command queue, not the calling thread. The fence is kept, because
    // other contexts may have to wait for it too.
    if (m_fence)
        glWaitSync(m_fence, 0, GL_TIMEOUT_IGNORED);
}

// ---- Drawing

void ZVGPUTexture2D::renderWithMatrix(const float* matrix, GLuint program, float scale, bool fullTexture)
{
    static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The texture coordinate at the far edge of the quad. A scale of 2 halves it, so the first
    // half of the content fills the whole quad; fullTexture takes in the padding as well.
    const float s = (fullTexture ? 1.0f : m_maxS) / scale;
    const float t = (fullTexture ? 1.0f : m_maxT) / scale;
    // Corners in strip order. The t of 0, the first uploaded row, lies at y = -1, which is row 0
    // of a framebuffer, so readBack gets the rows in upload order without a flip.
    const GLfloat vertices[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    const GLfloat uv[8] = {0, 0, s, 0, 0, t, s, t};

    glActiveTexture(GL_TEXTURE0);
    // The wait comes before the bind: GL shows another context's changes to a shared texture once
    // they are complete and the texture is bound again.
    _waitForWriting();
    glBindTexture(GL_TEXTURE_2D, m_name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (program == 0)
        program = defaultProgram();
    // Uniform values belong to the program, which a share group's contexts have in common. The
    // lock is held from setting the matrix past the draw, so no other holder can change it in
    // between.
    std::lock_guard use(zvgpu::ProgramUseLock::forProgram(program));
    glUseProgram(program);
    // The program is still 0 if the default one could not be built. A program without a "matrix"
    // uniform yields location -1, which GL ignores.
    if (program)
        glUniformMatrix4fv(glGetUniformLocation(program, "matrix"), 1, GL_FALSE, matrix ? matrix : identity);
    // With a buffer bound, the two pointers below would be taken as offsets into it. The arrays
    // are on the stack, which is enough because glDrawArrays reads them before it returns.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, uv);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    // The colours are premultiplied, so the source is not multiplied by its alpha again. Whether
    // blending is on at all is up to the caller.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // Program and texture binding are left at 0, not at what the caller had.
    glUseProgram(0);
    glDisableVertexAttribArray(0);
    glDisableVertexAttribArray(1);
    glBindTexture(GL_TEXTURE_2D, 0);
    ZV_GL_CHECK();
}

void ZVGPUTexture2D::renderWithMatrix(const float* matrix, GLuint program, float scale)
{
    renderWithMatrix(matrix, program, scale, false);
}

void ZVGPUTexture2D::renderWithMatrix(const float* matrix, GLuint program)
{
    renderWithMatrix(matrix, program, 1.0f, false);
}

// ---- Read-back

namespace {

struct IntegralRect {
    int x = 0, y = 0, width = 0, height = 0;
};

IntegralRect integral(const platform::Rect& rect)
{
    // Written as a negation so that NaN sizes also count as empty.
    if (!(rect.size.width > 0) || !(rect.size.height > 0))
        return {};
    // Rounds outwards to whole pixels: x 1.5 with width 2 covers 1 to 4, so the width becomes 3.
    const double x0 = std::floor(rect.origin.x);
    const double y0 = std::floor(rect.origin.y);
    const double x1 = std::ceil(rect.origin.x + rect.size.width);
    const double y1 = std::ceil(rect.origin.y + rect.size.height);
    return {int(x0), int(y0), int(x1 - x0), int(y1 - y0)};
}

}  // namespace

namespace zvgpu {

// Draws the texture's content into a new RGBA8 renderbuffer of the rect's size and reads
// it into `into` (width × height × 4 bytes), inside the caller's bracket.
static void readBack(ZVGPUTexture2D& texture, const IntegralRect& r, std::uint8_t* into, ZVGPUContext* context)
{
    const FramebufferCalls fb = FramebufferCalls::forContext(context);
    GLint previousFramebuffer = 0;
    GLint previousRenderbuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &previousRenderbuffer);
    GLuint renderbuffer = 0;
    GLuint framebuffer = 0;
    fb.genRenderbuffers(1, &renderbuffer);
    fb.bindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    fb.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, r.width, r.height);
    fb.genFramebuffers(1, &framebuffer);
    fb.bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    fb.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);

    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Draws the content at one texel per pixel, shifted so that the rect's origin lands on (0, 0).
    // For a rect at (10, 20) the viewport starts at (-10, -20). Parts of the rect beyond the
    // content keep the clear colour.
    glViewport(-r.x, -r.y, GLsizei(texture.contentSize().width), GLsizei(texture.contentSize().height));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // Over transparent black the blend function gives the source pixel unchanged, so the result is
    // the same with blending on or off.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    texture.renderWithMatrix(nullptr, 0);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);

    // The caller's buffer has no room for row padding; at an alignment of 8, a row of five pixels
    // would take 24 bytes instead of 20.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glFlush();
    glReadPixels(0, 0, r.width, r.height, GL_RGBA, GL_UNSIGNED_BYTE, into);
    ZV_GL_CHECK();

    // The pixels are read before this, while the temporary framebuffer is still bound.
    fb.bindFramebuffer(GL_FRAMEBUFFER, GLuint(previousFramebuffer));
    fb.bindRenderbuffer(GL_RENDERBUFFER, GLuint(previousRenderbuffer));
    fb.deleteRenderbuffers(1, &renderbuffer);
    fb.deleteFramebuffers(1, &framebuffer);
}

}  // namespace zvgpu

std::unique_ptr<std::uint8_t[]> ZVGPUTexture2D::copyRGBA8FromRect(const platform::Rect& rect, std::size_t* size)
{
    const IntegralRect r = integral(rect);
    const std::size_t count = std::size_t(r.width) * std::size_t(r.height) * 4;
    // The size is stored even when the allocation below fails, so success is told by the pointer
    // alone.
    if (size)
        *size = count;
    if (count == 0)
        return nullptr;
    zvgpu::GPUScope scope;
    // A rect too large for memory gives null and a log entry instead of an exception.
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[count]);
    if (!buffer) {
        ZV_ERROR(QStringLiteral("unable to allocate pixel buffer of size: (%1, %2)").arg(r.width).arg(r.height));
        return nullptr;
    }
    zvgpu::readBack(*this, r, buffer.get(), scope.context().get());
    return buffer;
}

QByteArray ZVGPUTexture2D::dataFromRect(const platform::Rect& rect)
{
    std::size_t size = 0;
    std::unique_ptr<std::uint8_t[]> buffer = copyRGBA8FromRect(rect, &size);
    if (!buffer)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(buffer.get()), qsizetype(size));
}

std::shared_ptr<ZVImage> ZVGPUTexture2D::contentFromRect(const platform::Rect& rect)
{
    // The same rounding as in copyRGBA8FromRect, so the image's dimensions match the buffer.
    const IntegralRect r = integral(rect);
    std::unique_ptr<std::uint8_t[]> buffer = copyRGBA8FromRect(rect, nullptr);
    QImage image;
    if (buffer) {
        std::uint8_t* bytes = buffer.release();
        // The image uses the buffer without copying it and frees it through the cleanup function
        // once the last copy goes. A null image has not taken it over, hence the delete below.
        image = QImage(bytes, r.width, r.height, qsizetype(r.width) * 4, QImage::Format_RGBA8888_Premultiplied,
                       [](void* data) { delete[] static_cast<std::uint8_t*>(data); }, bytes);
        if (image.isNull())
            delete[] bytes;
    }
    if (image.isNull()) {
        ZV_ERROR(QStringLiteral("Error creating image %1x%2 from texture %3").arg(r.width).arg(r.height).arg(description()));
        return nullptr;
    }
    return ZVImage::initWithCGImage(image);
}

std::shared_ptr<ZVImage> ZVGPUTexture2D::content()
{
    return contentFromRect(platform::Rect(0, 0, m_size.width, m_size.height));
}

platform::Color ZVGPUTexture2D::colorAtX(float x, float y)
{
    // A fractional position makes the rect two pixels wide or high; the first pixel read is the
    // one that contains the point, column 2 for x = 2.5.
    std::unique_ptr<std::uint8_t[]> pixel = copyRGBA8FromRect(platform::Rect(x, y, 1, 1), nullptr);
    if (!pixel)
        return platform::Color::colorWithCalibratedRed(0, 0, 0, 0);
    // The components stay premultiplied: half-transparent white comes back as about 0.5 in all
    // four.
    return platform::Color::colorWithCalibratedRed(pixel[0] / 255.0, pixel[1] / 255.0, pixel[2] / 255.0, pixel[3] / 255.0);
}

// ---- Rendering into the texture

void ZVGPUTexture2D::lockFocus()
{
    // The bracket stays open until unlockFocus: the lock is held, and drawing goes to the
    // thread's own context when it had none.
    m_focusScope = std::make_unique<zvgpu::GPUScope>();
    const zvgpu::FramebufferCalls fb = zvgpu::FramebufferCalls::forContext(m_focusScope->context().get());

    // The caller's scissor box would clip the drawing into this texture; unlockFocus turns the
    // test on again.
    m_scissor = glIsEnabled(GL_SCISSOR_TEST);
    if (m_scissor)
        glDisable(GL_SCISSOR_TEST);
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    m_previousFrameBuffer = GLuint(bound);
    m_previousColorAttachment = 0;
    GLint attachedType = GL_NONE;
    // Framebuffer 0 belongs to the window system and has no GL_COLOR_ATTACHMENT0 to ask about.
    if (bound != 0)
        fb.getFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                               GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &attachedType);
    // If the caller is already drawing into a texture, its framebuffer is kept and only the
    // attachment is swapped. Otherwise a temporary framebuffer is made. unlockFocus tells the two
    // cases apart by comparing the two framebuffer names.
    if (bound != 0 && attachedType == GL_TEXTURE) {
        fb.getFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                               GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &m_previousColorAttachment);
        m_textureFrameBuffer = GLuint(bound);
    } else {
        fb.genFramebuffers(1, &m_textureFrameBuffer);
    }
    if (m_textureFrameBuffer != GLuint(bound))
        fb.bindFramebuffer(GL_FRAMEBUFFER, m_textureFrameBuffer);
    _waitForWriting();
    fb.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_name, 0);
    const GLenum status = fb.checkFramebufferStatus(GL_FRAMEBUFFER);
    // An incomplete framebuffer is only logged. The focus stays open, so unlockFocus is still due.
    if (status != GL_FRAMEBUFFER_COMPLETE)
        ZV_ERROR(QStringLiteral("Framebuffer error : status = 0x%1").arg(status, 0, 16));
    // The viewport covers the content, not the padding.
    changeViewportX(0, 0, GLsizei(m_size.width), GLsizei(m_size.height));
    ZV_GL_CHECK();
}

void ZVGPUTexture2D::unlockFocus()
{
    if (!m_focusScope)
        return;
    const zvgpu::FramebufferCalls fb = zvgpu::FramebufferCalls::forContext(m_focusScope->context().get());
    if (m_textureFrameBuffer == m_previousFrameBuffer) {
        fb.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, GLuint(m_previousColorAttachment), 0);
    } else {
        fb.bindFramebuffer(GL_FRAMEBUFFER, m_previousFrameBuffer);
        fb.deleteFramebuffers(1, &m_textureFrameBuffer);
    }
    m_textureFrameBuffer = 0;
    restoreViewport();
    if (m_scissor)
        glEnable(GL_SCISSOR_TEST);
    // The fence has to follow the last drawing command and needs the context, so the scope is
    // closed only at the very end.
    _finishWriting();
    ZV_GL_CHECK();
    m_focusScope.reset();
}

void ZVGPUTexture2D::drawBlock(const std::function<void()>& block)
{
    lockFocus();
    try {
        block();
    } catch (...) {
        // Without this, an exception from the block would leave the lock held and the framebuffer
        // redirected until the texture is destroyed.
        unlockFocus();
        throw;
    }
    unlockFocus();
}

void ZVGPUTexture2D::saveViewport()
{
    glGetIntegerv(GL_VIEWPORT, m_savedViewport);
}

void ZVGPUTexture2D::invalidateSavedViewport()
{
    // A zero width or height marks that there is nothing to restore.
    m_savedViewport[2] = 0;
    m_savedViewport[3] = 0;
}

bool ZVGPUTexture2D::savedViewportIsValid() const
{
    return m_savedViewport[2] != 0 && m_savedViewport[3] != 0;
}

void ZVGPUTexture2D::changeViewportX(GLint x, GLint y, GLsizei width, GLsizei height)
{
    saveViewport();
    // The viewport is already as wanted, so neither this call nor restoreViewport touches it.
    if (m_savedViewport[0] == x && m_savedViewport[1] == y && m_savedViewport[2] == width && m_savedViewport[3] == height) {
        invalidateSavedViewport();
        return;
    }
    glViewport(x, y, width, height);
}

void ZVGPUTexture2D::restoreViewport()
{
    if (savedViewportIsValid())
        glViewport(m_savedViewport[0], m_savedViewport[1], m_savedViewport[2], m_savedViewport[3]);
}

// ---- Class operations

int ZVGPUTexture2D::maxTextureSize()
{
    int size = gMaxTextureSize.load();
    if (size != -1)
        return size;
    {
        zvgpu::GPUScope scope;
        // glGetIntegerv leaves the variable alone when it fails, so -1 still means no answer
        // below.
        GLint value = -1;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
        size = value;
    }
    ZV_DEBUG(QStringLiteral("OpenGL max texture size : %1").arg(size));
    if (size == -1) {
        size = 2048;
        ZV_WARN(QStringLiteral("Could not get OpenGL max texture size - using %1").arg(size));
    }
    // The fallback is stored as well, so the GPU is not asked again unless setMaxTextureSize puts
    // back -1.
    gMaxTextureSize = size;
    return size;
}

void ZVGPUTexture2D::setMaxTextureSize(int size)
{
    gMaxTextureSize = size;
}

platform::ObjectIdentity ZVGPUTexture2D::programKeyForContext(const std::shared_ptr<ZVEAGLContext>& context)
{
    if (!context)
        return 0;
    // Contexts of one share group see the same program objects, so they share one key; a context
    // without a group uses its own identity.
    const std::shared_ptr<ZVEAGLContext> group = context->sharegroup();
    return group ? group->identity() : context->identity();
}

GLuint ZVGPUTexture2D::programForContext(const std::shared_ptr<ZVEAGLContext>& context)
{
    ProgramTable& table = programTable();
    std::lock_guard guard(table.lock);
    auto found = table.programs.find(programKeyForContext(context));
    return found == table.programs.end() ? 0 : found->second;
}

GLuint ZVGPUTexture2D::defaultProgram()
{
    return defaultProgramForContext(ZVEAGLContext::currentContext());
}

GLuint ZVGPUTexture2D::defaultProgramForContext(const std::shared_ptr<ZVEAGLContext>& context)
{
    if (!context)
        return 0;
    // The GL calls below act on the current context, so the one passed in must be current or share
    // objects with it.
    ProgramTable& table = programTable();
    // Built under the table's lock, so that two threads never build it twice.
    std::lock_guard guard(table.lock);
    const platform::ObjectIdentity key = programKeyForContext(context);
    auto found = table.programs.find(key);
    if (found != table.programs.end())
        return found->second;

    QString log;
    const GLuint fragment = zvgpu::ShaderProgram::compile(GL_FRAGMENT_SHADER, kDefaultFragmentShader, &log);
    if (!fragment) {
        ZV_ERROR(QStringLiteral("[ZVGPUTexture2D] Failed to compile fragment shader: %1").arg(log));
        // Failures are not stored, so the next draw tries to build the program again.
        return 0;
    }
    const GLuint vertex = zvgpu::ShaderProgram::compile(GL_VERTEX_SHADER, kDefaultVertexShader, &log);
    if (!vertex) {
        // link, which disposes of both shaders, is not reached here.
        glDeleteShader(fragment);
        ZV_ERROR(QStringLiteral("[ZVGPUTexture2D] Failed to compile vertex shader: %1").arg(log));
        return 0;
    }
    const GLuint program = zvgpu::ShaderProgram::link(fragment, vertex, &log);
    if (!program) {
        ZV_ERROR(QStringLiteral("Failed to link program: %1").arg(log));
        return 0;
    }
    // Texture unit 0 is the one renderWithMatrix binds to. The value stays with the program, so
    // setting it once is enough.
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "sampler2d"), 0);
    glUseProgram(0);
    table.programs[key] = program;
    return program;
}

void ZVGPUTexture2D::unregisterCurrentContext()
{
    // To be called while the context is still current. The key is an object's identity, and an
    // entry left behind could be found by a later context at the same address. The program goes
    // for the whole share group; the next default draw builds a new one.
    ProgramTable& table = programTable();
    std::lock_guard guard(table.lock);
    auto found = table.programs.find(programKeyForContext(ZVEAGLContext::currentContext()));
    if (found == table.programs.end())
        return;
    glDeleteProgram(found->second);
    table.programs.erase(found);
}

QString ZVGPUTexture2D::description() const
{
    // Dimensions are the texture's pixels with padding, Coordinates the content's share of them,
    // and Size the content itself.
    return QStringLiteral("<ZVGPUTexture2D = 0x%1 | Name = %2 | Dimensions = %3x%4 | Coordinates = (%5, %6) | Size = %7,%8>")
        .arg(quintptr(this), 0, 16)
        .arg(m_name)
        .arg(m_width)
        .arg(m_height)
        .arg(double(m_maxS), 0, 'f', 2)
        .arg(double(m_maxT), 0, 'f', 2)
        .arg(m_size.width, 0, 'f', 6)
        .arg(m_size.height, 0, 'f', 6);
}
