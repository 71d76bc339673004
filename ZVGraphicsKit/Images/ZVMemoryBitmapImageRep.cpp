/*
 * Holds one bitmap and lends its pixels to a drawing context between lockFocus and unlockFocus.
 * During that time m_CGImage is null, so CGImage() gives nothing and isEmpty() answers true,
 * unless _updateImageFromFocusContext has stored the pixels drawn so far. The object's lock guards
 * m_CGImage; m_focusContext and m_focusedWithoutContext are used without it and belong to the
 * drawing thread. The context takes its size from pixelSize(), not from the bitmap.
 */
#include <ZVGraphicsKit/Images/ZVMemoryBitmapImageRep.h>

#include <ZVFoundation/Logging/ZVLog.h>

#include <Platform/Core/ClassInfo.h>
#include <Platform/Graphics/ImageSource.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr float kMaxContextSide = 32767;   // the drawing context's limit

}  // namespace

ZVMemoryBitmapImageRep::~ZVMemoryBitmapImageRep() = default;

const platform::ClassInfo& ZVMemoryBitmapImageRep::staticClassInfo()
{
    static const platform::ClassInfo info =
        platform::ClassBuilder<ZVMemoryBitmapImageRep, ZVBitmapImageRep>("ZVMemoryBitmapImageRep").build();
    return info;
}

std::shared_ptr<ZVMemoryBitmapImageRep> ZVMemoryBitmapImageRep::initWithCGImage(const QImage& image)
{
    auto rep = std::make_shared<ZVMemoryBitmapImageRep>();
    rep->setDefaultResolution();
    rep->m_CGImage = image;
    rep->setPixelSize(platform::Size(image.width(), image.height()));
    return rep;
}

std::shared_ptr<ZVMemoryBitmapImageRep> ZVMemoryBitmapImageRep::initWithCGSize(platform::Size size)
{
    auto rep = std::make_shared<ZVMemoryBitmapImageRep>();
    rep->setDefaultResolution();
    rep->setPixelSize(size);
    return rep;
}

std::shared_ptr<ZVMemoryBitmapImageRep> ZVMemoryBitmapImageRep::initWithData(const QByteArray& data)
{
    const std::shared_ptr<platform::ImageSource> source = platform::ImageSource::createWithData(data);
    const QImage image = source ? source->createImage() : QImage();
    // Covers both failures: no decoder for the data, and a decoder that yields no picture.
    if (image.isNull()) {
        ZV_ERROR(QStringLiteral("unable to create image from data"));
        return nullptr;
    }
    return initWithCGImage(image);
}

QImage ZVMemoryBitmapImageRep::CGImage()
{
    std::lock_guard guard(lock());
    return m_CGImage;
}

void ZVMemoryBitmapImageRep::setCGImage(const QImage& image)
{
    std::lock_guard guard(lock());
    // The stored pixel size stays as it was, so a bitmap of another size is fitted to that size at
    // the next lockFocus.
    m_CGImage = image;
}

bool ZVMemoryBitmapImageRep::isEmpty()
{
    return CGImage().isNull();
}

void ZVMemoryBitmapImageRep::lockFocus()
{
    const platform::Size size = pixelSize();
    // The bitmap moves into the context: with no other holder its pixels are drawn into
    // in place.
    QImage image = CGImage();
    setCGImage(QImage());
    m_focusContext = newFocusContext(size, std::move(image));
    if (m_focusContext) {
        // The mark only: the context's own transformation stays y up.
        m_focusContext->setFlipped(isFlipped());
        switchToFocusContext();
        return;
    }
    ZV_WARN(QStringLiteral("Couldn't create bitmap context of size: %1").arg(ZVStringFromSize(size)));
    // Pushing null keeps the stack of current contexts balanced: unlockFocus pops once on this
    // path too.
    platform::GraphicsContext::pushCurrent(nullptr);
    m_focusedWithoutContext = true;
}

void ZVMemoryBitmapImageRep::unlockFocus()
{
    if (m_focusedWithoutContext) {
        platform::GraphicsContext::popCurrent();
        m_focusedWithoutContext = false;
        return;
    }
    if (!m_focusContext)
        return;
    // The order matters: the pixels are taken while the context exists, and it is popped before
    // reset() because the stack was given a bare pointer to it.
    _updateImageFromFocusContext();
    switchBackFromFocusContext();
    m_focusContext.reset();
}

void ZVMemoryBitmapImageRep::switchToFocusContext()
{
    if (m_focusContext)
        platform::GraphicsContext::pushCurrent(m_focusContext.get());
}

void ZVMemoryBitmapImageRep::switchBackFromFocusContext()
{
    // Between lockFocus and unlockFocus, pair this with switchToFocusContext, since unlockFocus
    // pops once more itself.
    if (m_focusContext)
        platform::GraphicsContext::popCurrent();
}

std::unique_ptr<platform::BitmapContext> ZVMemoryBitmapImageRep::_newFocusContextWithSize(platform::Size size)
{
    return newFocusContext(size, CGImage());
}

std::unique_ptr<platform::BitmapContext> ZVMemoryBitmapImageRep::newFocusContext(platform::Size size, QImage image)
{
    // Rounds up after raising to 1: 100.25 × 0 becomes 101 × 1. With 1.0f as the first argument,
    // std::max also turns NaN into 1.
    const float w = std::ceil(std::max(1.0f, float(size.width)));
    const float h = std::ceil(std::max(1.0f, float(size.height)));
    // Tested before the conversion to int, which is undefined for infinity or values out of range.
    // 32767 passes; 32767.5 has become 32768 and is refused.
    if (!(w <= kMaxContextSide && h <= kMaxContextSide))
        return nullptr;
    const int pixelsWide = int(w), pixelsHigh = int(h);
    // A bitmap that a context made has the context's layout: drawn into as it is (copied
    // first only when someone else still shares it).
    if (image.width() == pixelsWide && image.height() == pixelsHigh &&
        image.format() == QImage::Format_ARGB32_Premultiplied && image.bytesPerLine() % 16 == 0)
        return platform::BitmapContext::createWithImage(std::move(image));
    std::unique_ptr<platform::BitmapContext> context = platform::BitmapContext::create(pixelsWide, pixelsHigh);
    // A bitmap of another size or layout is drawn over the whole context; without a bitmap the new
    // context is left as created.
    if (context && !image.isNull())
        context->drawImage(platform::Rect(0, 0, pixelsWide, pixelsHigh), image);
    return context;
}

void ZVMemoryBitmapImageRep::_updateImageFromFocusContext()
{
    if (!m_focusContext)
        return;
    const QImage image = m_focusContext->image();
    if (image.isNull())
        ZV_WARN(QStringLiteral("CGBitmapContextCreateImage returned nil"));
    // A null result is stored as well, which leaves the representation empty.
    setCGImage(image);
}

QImage ZVMemoryBitmapImageRep::heldCGImage() const
{
    std::lock_guard guard(lock());
    return m_CGImage;
}

std::shared_ptr<platform::Object> ZVMemoryBitmapImageRep::copy() const
{
    auto rep = initWithCGImage(heldCGImage());
    // The new representation starts at orientation 0 with the bitmap's own size, so this call also
    // exchanges the sides where needed: a 40 × 30 bitmap with orientation 6 gets the pixel size 30
    // × 40.
    rep->updateOrientation(orientation());
    return rep;
}

QStringList ZVMemoryBitmapImageRep::supportedExtensions()
{
    return {};
}
