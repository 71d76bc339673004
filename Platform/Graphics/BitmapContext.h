#pragma once

// A drawing context over pixels in memory: ARGB32 premultiplied, rows 16-byte aligned,
// the same layout as QImage::Format_ARGB32_Premultiplied. `image()` wraps the same
// memory, so a widget can show the pixels and a picture can keep them without a copy.
// User space starts in points: `scale` pixels per point, y up (or y down when made
// flipped). The base space is the pixel grid with y up.

#include <Platform/Core/Error.h>
#include <Platform/Graphics/GraphicsContext.h>

#include <QImage>

#include <memory>
#include <optional>

namespace platform {

class BitmapContext final : public GraphicsContext {
public:
    // Pixel sizes from 1 to 32767 each; null with GraphicsErrorInvalidSize or
    // GraphicsErrorOutOfMemory otherwise. The pixels start transparent.
    static std::unique_ptr<BitmapContext> create(int pixelsWide, int pixelsHigh, double scale = 1,
                                                 bool flipped = false, Error* error = nullptr);
    // Draws into the picture's own pixels, which keep their content. A picture in
    // another format is converted first, and a picture whose pixels are shared with
    // another QImage is detached (copied) first: pass it with std::move to avoid that.
    static std::unique_ptr<BitmapContext> createWithImage(QImage image, double scale = 1, bool flipped = false,
                                                          Error* error = nullptr);
    ~BitmapContext() override;

    int pixelsWide() const { return m_image.width(); }
    int pixelsHigh() const { return m_image.height(); }
    double scale() const { return m_scale; }
    qsizetype bytesPerRow() const { return m_image.bytesPerLine(); }

    // The pixels as a picture, sharing the context's memory: what is drawn later shows
    // in it too. Take image().copy() for a picture that stays as it is.
    QImage image();
    const uchar* pixels() const { return m_image.constBits(); }
    // Moves the pixels by whole pixels (right and down for positive values); what comes
    // in from outside is left as it was, for the caller to draw.
    void scrollPixels(int dx, int dy);

    bool isDrawingToScreen() const override { return true; }

protected:
    std::optional<Rect> deviceBounds() const override;

private:
    BitmapContext(cairo_surface_t* surface, QImage image, double scale, bool flipped);
    static std::unique_ptr<BitmapContext> wrap(QImage image, double scale, bool flipped, Error* error);

    QImage m_image;
    double m_scale;
};

}  // namespace platform
