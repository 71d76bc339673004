/*
 * Provides a cairo drawing context over a QImage's memory. Both factories check their input and
 * end in wrap(), which makes the cairo surface on the image's pixels and hands both to the
 * constructor. From then on m_image and the surface share one buffer, so code that touches the
 * bytes directly must flush cairo before and mark the surface dirty after writing.
 */
#include <Platform/Graphics/BitmapContext.h>
#include <Platform/Graphics/GraphicsError.h>

#include <cairo.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace platform {

namespace {

constexpr int kMaxPixels = 32767;   // cairo's limit for each side

// cairo identifies user data by the address of the key; its content plays no part.
const cairo_user_data_key_t kPixelsKey{};

std::unique_ptr<BitmapContext> fail(Error* error, int code, const QString& reason)
{
    setError(error, Error(GraphicsErrorDomain, code, {{NSLocalizedFailureReasonErrorKey, reason}}));
    return nullptr;
}

bool validScale(double scale) { return std::isfinite(scale) && scale > 0; }

// The flipped form gives y' = pixelsHigh - scale * y. With 200 pixels at scale 2, y = 0 lands on
// 200, the top edge of the y-up base space, and y = 100 lands on 0.
AffineTransform initialCTM(int pixelsHigh, double scale, bool flipped)
{
    return flipped ? AffineTransform(scale, 0, 0, -scale, 0, pixelsHigh) : AffineTransform::scale(scale, scale);
}

}  // namespace

// The second matrix turns the y-up pixel grid into rows counted from the top, y' = height - y. The
// base class is initialised before the members, so image.height() is read before the image is
// moved into m_image.
BitmapContext::BitmapContext(cairo_surface_t* surface, QImage image, double scale, bool flipped)
    : GraphicsContext(surface, initialCTM(image.height(), scale, flipped),
                      AffineTransform(1, 0, 0, -1, 0, image.height()), flipped),
      m_image(std::move(image)), m_scale(scale)
{
}

BitmapContext::~BitmapContext()
{
    // Called in the destructor body because m_image is destroyed right after it, before the base
    // class destructor runs.
    releaseCairo();
}

std::unique_ptr<BitmapContext> BitmapContext::create(int pixelsWide, int pixelsHigh, double scale, bool flipped,
                                                     Error* error)
{
    if (pixelsWide < 1 || pixelsHigh < 1 || pixelsWide > kMaxPixels || pixelsHigh > kMaxPixels || !validScale(scale))
        return fail(error, GraphicsErrorInvalidSize,
                    QStringLiteral("invalid bitmap size %1 x %2 at scale %3").arg(pixelsWide).arg(pixelsHigh).arg(scale));
    // Rounds the row up to a multiple of 16 bytes: 5 pixels take 20 bytes, and (20 + 15) & ~15
    // gives 32.
    const qsizetype bytesPerRow = (qsizetype(pixelsWide) * 4 + 15) & ~qsizetype(15);
    // The side limits alone do not bound the total: 32767 x 32767 pixels pass them but need 131072
    // * 32767 bytes, which is refused here.
    if (bytesPerRow * pixelsHigh > std::numeric_limits<int>::max())
        return fail(error, GraphicsErrorInvalidSize,
                    QStringLiteral("bitmap of %1 x %2 pixels is too large").arg(pixelsWide).arg(pixelsHigh));
    // calloc: transparent pixels, and pages the system zeroes lazily.
    auto* memory = static_cast<uchar*>(std::calloc(std::size_t(bytesPerRow) * std::size_t(pixelsHigh), 1));
    if (!memory)
        return fail(error, GraphicsErrorOutOfMemory,
                    QStringLiteral("no memory for %1 x %2 pixels").arg(pixelsWide).arg(pixelsHigh));
    // QImage uses this memory without copying it and calls the cleanup function when the last
    // image sharing it goes away.
    QImage image(memory, pixelsWide, pixelsHigh, bytesPerRow, QImage::Format_ARGB32_Premultiplied,
                 [](void* p) { std::free(p); }, memory);
    return wrap(std::move(image), scale, flipped, error);
}

std::unique_ptr<BitmapContext> BitmapContext::createWithImage(QImage image, double scale, bool flipped, Error* error)
{
    if (image.isNull() || image.width() > kMaxPixels || image.height() > kMaxPixels)
        return fail(error, GraphicsErrorInvalidImage, QStringLiteral("picture cannot be drawn into"));
    if (!validScale(scale))
        return fail(error, GraphicsErrorInvalidSize, QStringLiteral("invalid scale %1").arg(scale));
    // A conversion that runs out of memory yields a null image, which wrap() reports because
    // bits() is then null.
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return wrap(std::move(image), scale, flipped, error);
}

std::unique_ptr<BitmapContext> BitmapContext::wrap(QImage image, double scale, bool flipped, Error* error)
{
    // Set before the pixel pointer is taken, since changing the ratio can itself detach the image
    // and move its pixels.
    image.setDevicePixelRatio(scale);
    uchar* bits = image.bits();   // the only write access: detaches a shared picture once
    if (!bits)
        return fail(error, GraphicsErrorOutOfMemory, QStringLiteral("no memory for the picture's pixels"));
    cairo_surface_t* surface = cairo_image_surface_create_for_data(bits, CAIRO_FORMAT_ARGB32, image.width(),
                                                                   image.height(), int(image.bytesPerLine()));
    // cairo reports failure through the status of the returned surface, not with a null pointer.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return fail(error, GraphicsErrorInvalidSize, QStringLiteral("cairo refused the bitmap"));
    }
    // cairo may hold the surface beyond the context (as a source elsewhere): the
    // surface keeps its own reference to the pixels.
    cairo_surface_set_user_data(surface, &kPixelsKey, new QImage(image), [](void* p) { delete static_cast<QImage*>(p); });
    // The surface's QImage and m_image now share their data. A non-const bits() call on m_image
    // would detach it from the memory cairo draws into.
    return std::unique_ptr<BitmapContext>(new BitmapContext(surface, std::move(image), scale, flipped));
}

QImage BitmapContext::image()
{
    // Drawing that cairo still holds back must reach the memory before others read it.
    if (surface())
        cairo_surface_flush(surface());
    return m_image;
}

void BitmapContext::scrollPixels(int dx, int dy)
{
    const int wide = m_image.width();
    const int high = m_image.height();
    // A shift by the full width or height leaves no pixel inside, so nothing is moved.
    if ((dx == 0 && dy == 0) || std::abs(dx) >= wide || std::abs(dy) >= high)
        return;
    if (surface())
        cairo_surface_flush(surface());
    // The surface's own pixels (the image's memory, never detached here).
    uchar* bits = const_cast<uchar*>(m_image.constBits());
    const qsizetype stride = m_image.bytesPerLine();
    const std::size_t rowBytes = std::size_t(wide - std::abs(dx)) * 4;
    // With 10 columns, dx = 3 copies columns 0 to 6 onto 3 to 9, and dx = -3 copies 3 to 9 onto 0
    // to 6.
    const int fromX = dx < 0 ? -dx : 0;
    const int toX = dx > 0 ? dx : 0;
    const auto move = [&](int row) {
        const int source = row - dy;
        std::memmove(bits + row * stride + toX * 4, bits + source * stride + fromX * 4, rowBytes);
    };
    // Moving down goes from the last row up, and moving up from the first row down, so each source
    // row is read before it is overwritten. When dy is 0 a row overlaps itself, which memmove
    // allows.
    if (dy > 0) {
        for (int row = high - 1; row >= dy; --row)
            move(row);
    } else {
        for (int row = 0; row < high + dy; ++row)
            move(row);
    }
    // Tells cairo that the pixels changed behind its back, so that it drops anything it cached
    // from them.
    if (surface())
        cairo_surface_mark_dirty(surface());
}

std::optional<Rect> BitmapContext::deviceBounds() const
{
    // In pixels, not points: the scale is not applied.
    return Rect(0, 0, m_image.width(), m_image.height());
}

}  // namespace platform
