/*
 * Draws, tiles and encodes the bitmap that a subclass supplies through CGImage(). Drawing fetches
 * that bitmap first and the orientation second, then turns the coordinate system and draws into a
 * rect turned the other way. Sizes and tiles convert pixels to points through ZVEffectiveDPI(), so
 * the two stored resolutions may hold unusable values without harm to a division. The encoders
 * meet in _representationWithType(), most of them by way of the virtual representationWithType().
 * The resolutions are read and written under the lock that lock() returns.
 */
#include <ZVGraphicsKit/Images/ZVBitmapImageRep.h>

#include <ZVGraphicsKit/Geometry/ZVGeometry.h>
#include <ZVGraphicsKit/Images/ZVImage.h>
#include <ZVGraphicsKit/Images/ZVMemoryBitmapImageRep.h>

#include <ZVFoundation/Logging/ZVLog.h>

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Coder.h>
#include <Platform/Graphics/GraphicsContext.h>
#include <Platform/Graphics/ImageDestination.h>

#include <cmath>
#include <numbers>
#include <utility>

namespace {

constexpr double kDefaultDPI = 72;

platform::AffineTransform platformTransform(const ZVAffineTransform& t)
{
    const ZVAffineTransformStruct& m = t.transformStruct();
    return platform::AffineTransform(m.a, m.b, m.c, m.d, m.tx, m.ty);
}

// Points go through `first`, then through `second`.
ZVAffineTransform then(ZVAffineTransform first, const ZVAffineTransform& second)
{
    // `first` came in by value, so appending changes only this function's copy.
    first.appendTransform(second);
    return first;
}

ZVAffineTransform rotation(double radians)
{
    ZVAffineTransform t;
    t.rotateByRadians(radians);
    return t;
}

ZVAffineTransform scale(double sx, double sy)
{
    ZVAffineTransform t;
    t.scaleXBy(sx, sy);
    return t;
}

}  // namespace

// The result is a finite number above 0, which lets pointSize() and tileWithRect() divide by it
// unchecked: 0, -5 and NaN all become 72.
double ZVEffectiveDPI(double dpi)
{
    return std::isfinite(dpi) && dpi > 0 ? dpi : kDefaultDPI;
}

// Only the source is locked, as no other thread can know the new object yet. One hold covers both
// resolutions, so a pair written by setResolution() is not read half old, half new.
ZVBitmapImageRep::ZVBitmapImageRep(const ZVBitmapImageRep& other) : ZVImageRep(other)
{
    std::lock_guard guard(other.lock());
    m_dpiX = other.m_dpiX;
    m_dpiY = other.m_dpiY;
}

const platform::ClassInfo& ZVBitmapImageRep::staticClassInfo()
{
    static const platform::ClassInfo info =
        platform::ClassBuilder<ZVBitmapImageRep, ZVImageRep>("ZVBitmapImageRep").build();
    return info;
}

// The stored value as it is, possibly 0; computations pass it through ZVEffectiveDPI() first.
double ZVBitmapImageRep::dpiX() const
{
    std::lock_guard guard(lock());
    return m_dpiX;
}

double ZVBitmapImageRep::dpiY() const
{
    std::lock_guard guard(lock());
    return m_dpiY;
}

void ZVBitmapImageRep::setDpiX(double dpi)
{
    std::lock_guard guard(lock());
    m_dpiX = dpi;
}

void ZVBitmapImageRep::setDpiY(double dpi)
{
    std::lock_guard guard(lock());
    m_dpiY = dpi;
}

void ZVBitmapImageRep::setDefaultResolution()
{
    setResolution(kDefaultDPI, kDefaultDPI);
}

void ZVBitmapImageRep::setResolution(double dpiX, double dpiY)
{
    std::lock_guard guard(lock());
    m_dpiX = dpiX;
    m_dpiY = dpiY;
}

platform::Size ZVBitmapImageRep::pointSize()
{
    // The pixel size is asked for before the resolutions: a file representation reads its header
    // in pixelSize(), and that sets the resolutions read next.
    const platform::Size pixels = pixelSize();
    const double x = dpiX(), y = dpiY();
    if (x == kDefaultDPI && y == kDefaultDPI) {
        ZV_INFO(QStringLiteral("dpi set to default"));
        return pixels;
    }
    // Each axis has its own resolution: 300 pixels at 150 dpi are 300 × 72 / 150 = 144 points.
    return platform::Size(pixels.width * kDefaultDPI / ZVEffectiveDPI(x), pixels.height * kDefaultDPI / ZVEffectiveDPI(y));
}

// The turns are about the origin and carry no offset; draw() makes up for that with the inverted
// target rect. In case 4, for example, (x, y) goes to (-x, -y) and then to (x, -y), a mirror image
// from top to bottom.
std::optional<ZVAffineTransform> ZVBitmapImageRep::transform() const
{
    constexpr double pi = std::numbers::pi;
    switch (orientation()) {
    case 2: return scale(-1, 1);
    case 3: return rotation(pi);
    case 4: return then(rotation(pi), scale(-1, 1));
    case 5: return then(rotation(pi / 2), scale(1, -1));
    case 6: return rotation(-pi / 2);
    case 7: return then(rotation(-pi / 2), scale(1, -1));
    case 8: return rotation(pi / 2);
    default: return std::nullopt;
    }
}

void ZVBitmapImageRep::updateOrientation(std::int64_t orientation)
{
    std::lock_guard guard(lock());
    // Compares with the orientation still in force, so this has to come before the base class is
    // given the new one.
    if (crossesAxisGroups(this->orientation(), orientation))
        std::swap(m_dpiX, m_dpiY);
    ZVImageRep::updateOrientation(orientation);
}

void ZVBitmapImageRep::drawInRect(const platform::Rect& rect, const platform::ValueMap& options)
{
    draw(rect, std::nullopt, options);
}

void ZVBitmapImageRep::drawInRect(const platform::Rect& rect, const platform::Rect& fromRect,
                                  const platform::ValueMap& options)
{
    draw(rect, fromRect, options);
}

void ZVBitmapImageRep::draw(const platform::Rect& rect, const std::optional<platform::Rect>& fromRect,
                            const platform::ValueMap& options)
{
    // Checked before CGImage(), so a call with no drawing target costs no decoding.
    platform::GraphicsContext* context = platform::GraphicsContext::current();
    if (!context)
        return;
    if (ZVImage::autoFlip(options)) {
        // Mirrors about the rect's horizontal middle, which maps the rect onto itself: with midY
        // at 50, y = 20 goes to 80.
        context->translateCTM(rect.midX(), rect.midY());
        context->scaleCTM(1, -1);
        context->translateCTM(-rect.midX(), -rect.midY());
    }
    // The bitmap first: making the decoder is what tells a file its orientation.
    const QImage image = CGImage();
    const std::optional<ZVAffineTransform> t = transform();
    platform::Rect target = rect;
    if (t) {
        // Drawn into the inverted rect in turned coordinates, the bitmap lands upright in
        // the rect that was passed in.
        context->saveGState();
        context->concatCTM(platformTransform(*t));
        ZVAffineTransform inverse = *t;
        inverse.invert();
        // For orientation 3 and the rect (10, 20, 100, 50) the target is (-110, -70, 100, 50),
        // which the half turn carries back onto the rect. A quarter turn also exchanges the sides,
        // so the target has the proportions of the stored bitmap.
        target = inverse.transformRect(rect);
    }
    // A null bitmap skips only the drawing: the state saved for a turned bitmap still has to be
    // restored below.
    if (!image.isNull()) {
        // `fromRect` is passed on as it came; only the target rect goes through the inverse
        // transform.
        if (fromRect)
            context->drawImage(target, image, *fromRect);
        else
            context->drawImage(target, image);
    }
    if (t)
        context->restoreGState();
}

void ZVBitmapImageRep::tileWithRect(const platform::Rect& rect, const platform::ValueMap&)
{
    platform::GraphicsContext* context = platform::GraphicsContext::current();
    const QImage image = CGImage();
    if (!context || image.isNull())
        return;
    const platform::Rect r = ZVRoundRect(rect);
    // Read after CGImage() above, since making the decoder may be what sets the resolution. 144
    // pixels at 144 dpi give a tile 72 points wide.
    const double tileWidth = image.width() * kDefaultDPI / ZVEffectiveDPI(dpiX());
    const double tileHeight = image.height() * kDefaultDPI / ZVEffectiveDPI(dpiY());
    context->saveGState();
    context->clipToRect(r);
    // With y pointing up, the first tile hangs from the top edge: in a rect from y = 0 to 100, a
    // tile 30 high starts at 70.
    context->drawTiledImage(platform::Rect(r.minX(), r.maxY() - tileHeight, tileWidth, tileHeight), image);
    context->restoreGState();
}

std::shared_ptr<ZVBitmapImageRep> ZVBitmapImageRep::normalizedImageRep()
{
    if (orientation() <= 1)
        return std::static_pointer_cast<ZVBitmapImageRep>(shared_from_this());
    const platform::Size size = pixelSize();
    const std::shared_ptr<ZVMemoryBitmapImageRep> upright = ZVMemoryBitmapImageRep::initWithCGSize(size);
    // drawInRect() draws into the current context, so it has to stand between lockFocus() and
    // unlockFocus() of the new bitmap.
    upright->lockFocus();
    drawInRect(platform::Rect(0, 0, size.width, size.height), platform::ValueMap());
    upright->unlockFocus();
    return upright;
}

QByteArray ZVBitmapImageRep::representationWithType(const QString& type)
{
    return _representationWithType(type, 1.0);
}

QByteArray ZVBitmapImageRep::_representationWithType(const QString& type, double compressionQuality)
{
    // Made before the bitmap is fetched, so a type that cannot be written fails without decoding.
    const std::unique_ptr<platform::ImageDestination> destination = platform::ImageDestination::createWithData(type);
    if (!destination) {
        ZV_ERROR(QStringLiteral("unable to create image destination"));
        return {};
    }
    const QImage image = CGImage();
    if (image.isNull())
        return {};
    platform::ImageDestination::Properties properties;
    properties.lossyCompressionQuality = float(compressionQuality);
    destination->addImage(image, properties);
    if (!destination->finalize())
        return {};
    return destination->data();
}

QByteArray ZVBitmapImageRep::JPEGRepresentation()
{
    return representationWithType(ZVUTTypeJPEG);
}

QByteArray ZVBitmapImageRep::PNGRepresentation()
{
    return representationWithType(ZVUTTypePNG);
}

QByteArray ZVBitmapImageRep::TIFFRepresentation()
{
    return representationWithType(ZVUTTypeTIFF);
}

std::shared_ptr<ZVImageRep> ZVBitmapImageRep::compressedCopy()
{
    // Calls the encoder directly, not the virtual representationWithType(): a JPEG file's
    // representation would answer that with the file's own bytes, and nothing would be compressed
    // again.
    return ZVMemoryBitmapImageRep::initWithData(_representationWithType(ZVUTTypeJPEG, 0.9));
}

void ZVBitmapImageRep::encodeWithCoder(platform::Coder& coder) const
{
    ZVImageRep::encodeWithCoder(coder);
    // The key strings are part of the stored form. Under a renamed key, existing data would decode
    // to 0 and its sizes would be computed at 72 dpi.
    coder.encodeFloat(float(dpiX()), u"_dpiX");
    coder.encodeFloat(float(dpiY()), u"_dpiY");
}

bool ZVBitmapImageRep::initWithCoder(platform::Coder& coder)
{
    if (!ZVImageRep::initWithCoder(coder))
        return false;
    setResolution(coder.decodeFloatForKey(u"_dpiX"), coder.decodeFloatForKey(u"_dpiY"));
    return true;
}

QString ZVBitmapImageRep::description() const
{
    // heldCGImage() instead of CGImage() keeps a log message from decoding a file. With no bitmap
    // at hand the address printed is 0.
    const QImage image = heldCGImage();
    return QStringLiteral("%1 - CGImage: 0x%2 dpi: %3, %4")
        .arg(ZVImageRep::description())
        .arg(quintptr(image.constBits()), 0, 16)
        .arg(dpiX(), 0, 'f', 6)
        .arg(dpiY(), 0, 'f', 6);
}
