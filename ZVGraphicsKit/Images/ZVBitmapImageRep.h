#pragma once

// The common base of the bitmap representations: draws, tiles and encodes a bitmap
// (CGImage()) with a resolution and an EXIF orientation. The orientation is applied
// when drawing: a bitmap stored on its side draws upright into the rect it is given.
//
// A resolution that is not positive (a coded form without one decodes to 0) counts as
// 72 dpi wherever sizes are computed from it; the stored value stays as it is.

#include <ZVGraphicsKit/Geometry/ZVAffineTransform.h>
#include <ZVGraphicsKit/Images/ZVImageRep.h>

#include <optional>

class ZVBitmapImageRep : public ZVImageRep {
public:
    ZVBitmapImageRep() = default;   // resolution 0, as decoding starts

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    double dpiX() const;
    double dpiY() const;
    void setDpiX(double dpi);
    void setDpiY(double dpi);

    // Pixel size × 72 / resolution on each axis.
    platform::Size pointSize() override;
    // The turn of the EXIF orientation; none for the identity (orientation 0, 1 or
    // anything outside 1 to 8). A new value on every call.
    std::optional<ZVAffineTransform> transform() const;
    // Also exchanges the two resolutions when width and height are exchanged.
    void updateOrientation(std::int64_t orientation) override;

    void drawInRect(const platform::Rect& rect, const platform::ValueMap& options) override;
    void drawInRect(const platform::Rect& rect, const platform::Rect& fromRect, const platform::ValueMap& options) override;
    // Fills the rect with copies of the bitmap at its resolution, the first copy's
    // top-left corner on the (rounded) rect's top-left corner.
    void tileWithRect(const platform::Rect& rect, const platform::ValueMap& options) override;

    // Itself when upright (orientation 1 or less); else a new memory bitmap of the pixel
    // size into which this one has drawn itself upright.
    std::shared_ptr<ZVBitmapImageRep> normalizedImageRep();

    // Encoded data of a type identifier (ZVUTTypeJPEG...); null when the type cannot be
    // written or there is no bitmap.
    virtual QByteArray representationWithType(const QString& type);
    QByteArray _representationWithType(const QString& type, double compressionQuality);
    QByteArray JPEGRepresentation() override;
    QByteArray PNGRepresentation() override;
    QByteArray TIFFRepresentation() override;
    // A memory bitmap from the JPEG encoding at quality 0.9.
    std::shared_ptr<ZVImageRep> compressedCopy() override;

    // The base keys, then "_dpiX" and "_dpiY" in single precision.
    void encodeWithCoder(platform::Coder& coder) const override;
    bool initWithCoder(platform::Coder& coder) override;

    QString description() const override;

protected:
    ZVBitmapImageRep(const ZVBitmapImageRep& other);
    // The bitmap as far as it is at hand, decoding nothing (for descriptions).
    virtual QImage heldCGImage() const { return {}; }
    // The resolution of a new bitmap, 72 × 72.
    void setDefaultResolution();
    void setResolution(double dpiX, double dpiY);

private:
    void draw(const platform::Rect& rect, const std::optional<platform::Rect>& fromRect, const platform::ValueMap& options);

    double m_dpiX = 0;
    double m_dpiY = 0;
};

// The resolution used for sizes: 72 for one that is not positive or not finite.
double ZVEffectiveDPI(double dpi);
