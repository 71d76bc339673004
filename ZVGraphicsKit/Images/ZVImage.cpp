/*
 * Pairs one replaceable representation with a fallback size and a flip flag, all three guarded by
 * m_lock, and hands the real work to the representation. Queries and drawing take their own shared
 * pointer from imageRep() and call through it after the lock is released, so slow decoding does
 * not hold up other threads. Drawing into the current context runs through drawWithOptions().
 * Tinting, sampling, colour conversion and straightening build on that: they make a second picture
 * or a bitmap context current and let this picture draw itself there.
 */
#include <ZVGraphicsKit/Images/ZVImage.h>

#include <ZVGraphicsKit/Images/ZVColorSpaceCreateRGB.h>
#include <ZVGraphicsKit/Images/ZVFileBitmapImageRep.h>
#include <ZVGraphicsKit/Geometry/ZVGeometryKeyedCoding.h>
#include <ZVGraphicsKit/Colour/ZVGradient.h>
#include <ZVGraphicsKit/Images/detail/ZVImageRepFactory.h>
#include <ZVGraphicsKit/Layered/ZVLayeredBitmapImageRep.h>
#include <ZVGraphicsKit/Images/ZVMemoryBitmapImageRep.h>
#include <ZVGraphicsKit/PDF/ZVPDFImageRep.h>

#include <ZVFoundation/Errors/ZVFileIOError.h>
#include <ZVFoundation/Logging/ZVLog.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Coder.h>
#include <Platform/Graphics/BitmapContext.h>
#include <Platform/Graphics/GraphicsContext.h>
#include <Platform/Graphics/ImageDestination.h>

#include <QFileInfo>

#include <cmath>
#include <map>
#include <vector>

using namespace ZVGraphicsKit;

namespace {

constexpr double kDefaultDPI = 72;
// Blend modes are plain integers here because they travel as values in the drawing options, from
// which drawWithOptions() reads them with toInt().
constexpr int kBlendModeCopy = 17;
constexpr int kBlendModeDestinationIn = 22;
constexpr int kBlendModePlusDarker = 26;

// The representation kinds in the order they are asked.
const std::vector<ZVImageRepFactory>& gImageRepFactories()
{
    // The order decides which kind gets a URL that several would accept, since
    // initByReferencingURL() stops at the first. The list is built on first use, not at program
    // start.
    static const std::vector<ZVImageRepFactory> factories{
        ZVImageRepFactory::of<ZVFileBitmapImageRep>(),
        ZVImageRepFactory::of<ZVMemoryBitmapImageRep>(),
        ZVImageRepFactory::of<ZVLayeredBitmapImageRep>(),
        ZVImageRepFactory::of<ZVPDFImageRep>(),
    };
    return factories;
}

// The PDF page representation of data; it keeps the bytes, so that its document can be
// parsed again after the cache let go of it.
std::shared_ptr<ZVImageRep> pdfImageRepWithData(const QByteArray& data)
{
    return ZVPDFImageRep::initWithData(data);
}

// Matches lower-case extensions only; the caller lowers them first. Null tells writeToFile() that
// the format cannot be written.
QString typeForExtension(const QString& extension)
{
    if (extension == u"jpeg" || extension == u"jpg")
        return ZVUTTypeJPEG;
    if (extension == u"png")
        return ZVUTTypePNG;
    if (extension == u"tiff" || extension == u"tif")
        return ZVUTTypeTIFF;
    return {};
}

// Holds no alpha value, so drawWithOptions() draws fully opaque unless the caller inserts one.
platform::ValueMap highQualityOptions()
{
    return {{ZVImageDrawingHighQualityKey, platform::Value(true)}, {ZVImageDrawingAutoFlipKey, platform::Value(false)}};
}

}  // namespace

ZVImage::~ZVImage() = default;

const platform::ClassInfo& ZVImage::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<ZVImage, platform::Object>("ZVImage").build();
    return info;
}

// ---- Creation

std::shared_ptr<ZVImage> ZVImage::initByReferencingURL(const QUrl& url)
{
    for (const ZVImageRepFactory& factory : gImageRepFactories()) {
        if (!factory.canInitWithURL(url))
            continue;
        // The first kind that accepts is the only one tried.
        std::shared_ptr<ZVImageRep> rep = factory.initByReferencingURL ? factory.initByReferencingURL(url) : nullptr;
        if (!rep)
            return nullptr;
        // No size is set here: finding it would mean reading the file, which a mere reference puts
        // off.
        auto image = std::make_shared<ZVImage>();
        image->setImageRep(std::move(rep));
        return image;
    }
    return nullptr;
}

std::shared_ptr<ZVImage> ZVImage::initByReferencingFile(const QString& path)
{
    return initByReferencingURL(QUrl::fromLocalFile(path));
}

std::shared_ptr<ZVImage> ZVImage::initWithContentsOfURL(const QUrl& url)
{
    // Asking for the pixel size makes a bitmap file's representation read its header, though not
    // its pixels. A file that cannot be read still gives a picture, with size (0, 0), as long as
    // its extension was accepted.
    std::shared_ptr<ZVImage> image = initByReferencingURL(url);
    if (image)
        image->setSize(image->imageRep()->pixelSize());
    return image;
}

std::shared_ptr<ZVImage> ZVImage::initWithContentsOfFile(const QString& path)
{
    return initWithContentsOfURL(QUrl::fromLocalFile(path));
}

std::shared_ptr<ZVImage> ZVImage::initWithCGSize(platform::Size size)
{
    // There is no representation yet; lockFocus() creates a bitmap of this size when drawing into
    // the picture begins.
    auto image = std::make_shared<ZVImage>();
    image->setSize(size);
    return image;
}

std::shared_ptr<ZVImage> ZVImage::initWithCGImage(const QImage& cgImage)
{
    if (cgImage.isNull())
        return nullptr;
    auto image = std::make_shared<ZVImage>();
    std::shared_ptr<ZVMemoryBitmapImageRep> rep = ZVMemoryBitmapImageRep::initWithCGImage(cgImage);
    // Has to precede the move below, which leaves `rep` empty.
    image->setSize(rep->pixelSize());
    image->setImageRep(std::move(rep));
    return image;
}

std::shared_ptr<ZVImage> ZVImage::imageWithCGImage(const QImage& image)
{
    return initWithCGImage(image);
}

std::shared_ptr<ZVImage> ZVImage::initWithData(const QByteArray& data)
{
    // PDF data is handed to the representation as it is: no temporary file, and the
    // bytes stay with the picture.
    std::shared_ptr<ZVImageRep> rep =
        isPDFData(data) ? pdfImageRepWithData(data) : std::shared_ptr<ZVImageRep>(ZVMemoryBitmapImageRep::initWithData(data));
    if (!rep) {
        ZV_ERROR(QStringLiteral("unable to create image from data"));
        return nullptr;
    }
    auto image = std::make_shared<ZVImage>();
    image->setSize(rep->pixelSize());
    image->setImageRep(std::move(rep));
    return image;
}

std::shared_ptr<ZVImage> ZVImage::imageNamed(const QString& name)
{
    static std::mutex classLock;
    static auto* namedImages = new std::map<QString, std::shared_ptr<ZVImage>>();   // never emptied
    // Held during loading too, so two threads asking for one name get the same object and the file
    // is loaded once. The mutex is not recursive: nothing called from here may ask for a named
    // image.
    std::lock_guard guard(classLock);
    // Callers share this one object, so drawing into it or setting its size changes it for all who
    // asked for the name.
    if (const auto found = namedImages->find(name); found != namedImages->end())
        return found->second;
    const QString file = QFileInfo(name).fileName();
    // Searched in the file name alone, so a dot in a folder name does not count.
    // "icons/tree.big.png" gives the extension "png" and the base "icons/tree.big"; ".hidden" has
    // its only dot at position 0 and so no extension.
    const qsizetype dot = file.lastIndexOf(u'.');
    const QString extension = dot > 0 ? file.mid(dot + 1) : QString();
    const QString base = extension.isEmpty() ? name : name.left(name.size() - extension.size() - 1);
    std::shared_ptr<ZVImage> image;
    for (const ZVImageRepFactory& factory : gImageRepFactories()) {
        // The path is the same for every kind; the loop only looks for one that accepts it.
        const QString path = platform::Bundle::mainBundle().pathForResource(base, extension);
        if (path.isEmpty() || !factory.canInitWithURL(QUrl::fromLocalFile(path)))
            continue;
        // Goes through the list of kinds again by itself. A failure is not remembered, so the next
        // call for the name searches the bundle anew.
        image = initWithContentsOfFile(path);
        if (image)
            namedImages->emplace(name, image);
        // Reached after the first accepted path whether or not it loaded: later kinds are not
        // tried.
        break;
    }
    if (!image)
        ZV_ERROR(QStringLiteral("Failed to find image named: %1 in mainBundle").arg(name));
    return image;
}

void ZVImage::encodeWithCoder(platform::Coder& coder) const
{
    std::lock_guard guard(m_lock);
    coder.encodeBool(m_flipped, u"_flipped");
    coder.encodeObject(platform::Value(m_imageRep), u"_imageRep");
    // Stores the fallback size, not size(), so encoding does not ask the representation for its
    // pixel size here.
    encodeZVSize(coder, m_size, u"_size");
}

bool ZVImage::initWithCoder(platform::Coder& coder)
{
    std::lock_guard guard(m_lock);
    m_flipped = coder.decodeBoolForKey(u"_flipped");
    // A representation that is absent leaves a picture without one, and decoding still succeeds.
    m_imageRep = coder.decodeObjectOfClass<ZVImageRep>(u"_imageRep");
    m_size = decodeZVSizeForKey(coder, u"_size");
    return true;
}

// ---- Queries

bool ZVImage::isJPEG() const
{
    // The local shared pointer keeps the representation alive if another thread replaces it during
    // the call. The queries below work the same way and give false, 0 or an empty value when there
    // is none.
    const auto rep = imageRep();
    return rep && rep->isJPEG();
}

bool ZVImage::isValid() const
{
    const auto rep = imageRep();
    return rep && rep->isValid();
}

bool ZVImage::isVector() const
{
    const auto rep = imageRep();
    return rep && rep->isVector();
}

std::int64_t ZVImage::orientation() const
{
    const auto rep = imageRep();
    return rep ? rep->orientation() : 0;
}

platform::Size ZVImage::pointSize() const
{
    const auto rep = imageRep();
    return rep ? rep->pointSize() : platform::Size();
}

QUrl ZVImage::URL() const
{
    const auto rep = imageRep();
    return rep ? rep->URL() : QUrl();
}

QByteArray ZVImage::JPEGRepresentation() const
{
    const auto rep = imageRep();
    return rep ? rep->JPEGRepresentation() : QByteArray();
}

QByteArray ZVImage::PNGRepresentation() const
{
    const auto rep = imageRep();
    return rep ? rep->PNGRepresentation() : QByteArray();
}

QByteArray ZVImage::TIFFRepresentation() const
{
    const auto rep = imageRep();
    return rep ? rep->TIFFRepresentation() : QByteArray();
}

// The representation's pixel size wins, and m_size answers only when both of its sides are 0:
// after setSize() with 10 × 10, a picture holding a 400 × 300 bitmap still reports 400 × 300. The
// representation is asked before the lock is taken, as it may have to read a file.
platform::Size ZVImage::size() const
{
    const auto rep = imageRep();
    const platform::Size pixels = rep ? rep->pixelSize() : platform::Size();
    if (pixels.width != 0 || pixels.height != 0)
        return pixels;
    std::lock_guard guard(m_lock);
    return m_size;
}

void ZVImage::setSize(platform::Size size)
{
    std::lock_guard guard(m_lock);
    m_size = size;
}

bool ZVImage::isFlipped() const
{
    std::lock_guard guard(m_lock);
    return m_flipped;
}

void ZVImage::setFlipped(bool flipped)
{
    std::lock_guard guard(m_lock);
    m_flipped = flipped;
}

// Hands out a shared pointer, so the caller can work with the representation without holding
// m_lock.
std::shared_ptr<ZVImageRep> ZVImage::imageRep() const
{
    std::lock_guard guard(m_lock);
    return m_imageRep;
}

void ZVImage::setImageRep(std::shared_ptr<ZVImageRep> imageRep)
{
    std::lock_guard guard(m_lock);
    m_imageRep = std::move(imageRep);
}

QString ZVImage::description() const
{
    const auto rep = imageRep();
    platform::Size size;
    {
        // Copies the stored size in a short hold. size() is avoided because it could read the file
        // just for a description.
        std::lock_guard guard(m_lock);
        size = m_size;
    }
    return QStringLiteral("%1 - size: %2 imageRep: %3")
        .arg(platform::Object::description(), ZVStringFromSize(size), rep ? rep->description() : QStringLiteral("(null)"));
}

// ---- A bitmap of any picture

QImage ZVImage::CGImage()
{
    // The representation's own bitmap, else one decoded from its PNG data.
    auto bitmapOf = [](const ZVImage& image) -> QImage {
        // Used for three pictures in turn: this one, a drawn copy and the placeholder.
        const auto rep = image.imageRep();
        if (!rep)
            return {};
        QImage bitmap = rep->CGImage();
        if (!bitmap.isNull())
            return bitmap;
        // For representations that have no bitmap of their own but can supply PNG data.
        const QByteArray png = rep->PNGRepresentation();
        if (png.isNull())
            return {};
        const auto decoded = ZVMemoryBitmapImageRep::initWithData(png);
        return decoded ? decoded->CGImage() : QImage();
    };
    QImage bitmap = bitmapOf(*this);
    if (!bitmap.isNull())
        return bitmap;
    // Second attempt: the picture draws itself at its size into a new memory bitmap, and that
    // bitmap is taken.
    const platform::Size s = size();
    const std::shared_ptr<ZVImage> drawn = initWithCGSize(s);
    drawn->lockFocus();
    drawInRect(platform::Rect(0, 0, s.width, s.height), highQualityOptions());
    drawn->unlockFocus();
    bitmap = bitmapOf(*drawn);
    if (!bitmap.isNull())
        return bitmap;
    // Last resort. The helper is called here instead of CGImage(), because a placeholder without a
    // bitmap would otherwise look for the placeholder again, without end. If that fails too, the
    // result is null.
    const std::shared_ptr<ZVImage> placeholder = imageNamed(QStringLiteral("placeholder.png"));
    return placeholder ? bitmapOf(*placeholder) : QImage();
}

// ---- Drawing

bool ZVImage::autoFlip(const platform::ValueMap&)
{
    return false;
}

template <class Draw>
void ZVImage::drawWithOptions(const platform::ValueMap& options, Draw&& draw)
{
    // Without a current context or a representation nothing is drawn, and the caller is not told.
    platform::GraphicsContext* context = platform::GraphicsContext::current();
    const std::shared_ptr<ZVImageRep> rep = imageRep();
    if (!context || !rep)
        return;
    // The settings below belong to this one drawing; restoring the state keeps blend mode, alpha
    // and interpolation from reaching whatever is drawn next.
    context->saveGState();
    if (options.value(ZVImageDrawingHighQualityKey).toBool()) {
        context->setAllowsAntialiasing(true);
        context->setShouldAntialias(true);
        context->setInterpolationQuality(platform::InterpolationQuality::High);
    } else {
        // Only the interpolation is set here; antialiasing stays as the context had it.
        context->setInterpolationQuality(platform::InterpolationQuality::Low);
    }
    context->setBlendMode(options.value(ZVImageDrawingBlendModeKey).toInt());
    // Looked up with find() so that a missing alpha, which means 1.0, can be told from an alpha of
    // 0, which is passed on.
    const auto alpha = options.find(ZVImageDrawingAlphaKey);
    context->setAlpha(alpha == options.end() ? 1.0f : alpha->toFloat());
    draw(*rep);
    context->restoreGState();
}

void ZVImage::drawInRect(const platform::Rect& rect, const platform::ValueMap& options)
{
    drawWithOptions(options, [&](ZVImageRep& rep) { rep.drawInRect(rect, options); });
}

void ZVImage::drawInRect(const platform::Rect& rect, const platform::Rect& fromRect, const platform::ValueMap& options)
{
    drawWithOptions(options, [&](ZVImageRep& rep) { rep.drawInRect(rect, fromRect, options); });
}

void ZVImage::tileWithRect(const platform::Rect& rect, const platform::ValueMap& options)
{
    drawWithOptions(options, [&](ZVImageRep& rep) { rep.tileWithRect(rect, options); });
}

void ZVImage::drawAtPoint(platform::Point point, const platform::ValueMap& options)
{
    // The size is in pixels, so one pixel covers one unit of the context whatever the resolution.
    // pointSize() would give the size scaled by it.
    drawInRect(platform::Rect(point, size()), options);
}

void ZVImage::drawInRect(const platform::Rect& rect, int operation, double fraction)
{
    // Packs the arguments into options, so this form takes the same path as the others;
    // `operation` is a blend mode number and `fraction` the alpha.
    drawInRect(rect, platform::ValueMap{{ZVImageDrawingBlendModeKey, platform::Value(operation)},
                                        {ZVImageDrawingAlphaKey, platform::Value(float(fraction))},
                                        {ZVImageDrawingHighQualityKey, platform::Value(true)}});
}

// ---- Drawing into the picture

void ZVImage::lockFocus()
{
    // An existing memory bitmap is drawn on further, and another kind of bitmap is replaced by a
    // memory copy of its pixels. A vector picture, or one with no representation, gets a new
    // bitmap of size() instead, without its earlier content drawn in.
    const std::shared_ptr<ZVImageRep> rep = imageRep();
    std::shared_ptr<ZVMemoryBitmapImageRep> memory = std::dynamic_pointer_cast<ZVMemoryBitmapImageRep>(rep);
    if (!memory) {
        if (auto bitmap = std::dynamic_pointer_cast<ZVBitmapImageRep>(rep))
            memory = ZVMemoryBitmapImageRep::initWithCGImage(bitmap->CGImage());
        else
            memory = ZVMemoryBitmapImageRep::initWithCGSize(size());
    }
    memory->setFlipped(isFlipped());
    // Installed before the drawing starts, so that unlockFocus() finds the same bitmap again. The
    // representation held before is let go for good.
    setImageRep(memory);
    memory->lockFocus();
}

void ZVImage::unlockFocus()
{
    // Looks the bitmap up again instead of remembering it, so the representation must not be
    // replaced between lockFocus() and this call.
    if (auto memory = std::dynamic_pointer_cast<ZVMemoryBitmapImageRep>(imageRep()))
        memory->unlockFocus();
}

// ---- Colouring and sampling

std::shared_ptr<ZVImage> ZVImage::colorizeWithColor(const platform::RGBAColor& color)
{
    // Tints in three layers: the colour at half its alpha, the picture over it in plus-darker
    // mode, then the picture once more as a mask. This picture itself stays unchanged, since only
    // the new one has the focus.
    const auto rep = imageRep();
    const platform::Size s = rep ? rep->pixelSize() : platform::Size();
    const platform::Rect r(0, 0, s.width, s.height);
    const std::shared_ptr<ZVImage> tinted = initWithCGSize(s);
    tinted->lockFocus();
    if (platform::GraphicsContext* context = platform::GraphicsContext::current()) {
        context->setFillColor(color.withAlpha(color.a * 0.5));
        // Covers the whole rect, also where the picture is transparent; the last pass takes the
        // colour away there.
        context->fillRect(r);
    }
    platform::ValueMap options = highQualityOptions();
    options.insert(ZVImageDrawingAlphaKey, platform::Value(1.0f));
    options.insert(ZVImageDrawingBlendModeKey, platform::Value(kBlendModePlusDarker));
    drawInRect(r, options);
    // Destination-in keeps only what lies inside the picture's own coverage.
    options.insert(ZVImageDrawingBlendModeKey, platform::Value(kBlendModeDestinationIn));
    drawInRect(r, options);
    tinted->unlockFocus();
    return tinted;
}

std::shared_ptr<ZVImage> ZVImage::colorizeWithGradient(const ZVGradient& gradient)
{
    const auto rep = imageRep();
    const platform::Size s = rep ? rep->pixelSize() : platform::Size();
    const platform::Rect r(0, 0, s.width, s.height);
    const std::shared_ptr<ZVImage> tinted = initWithCGSize(s);
    tinted->lockFocus();
    // The same three steps as in colorizeWithColor(), with the gradient at half opacity in place
    // of the flat colour.
    gradient.gradientWithAlphaComponent(0.5f)->fillRect(r, gradient.angle());
    drawInRect(r, kBlendModePlusDarker, 1.0);
    drawInRect(r, kBlendModeDestinationIn, 1.0);
    tinted->unlockFocus();
    return tinted;
}

// Draws the picture so that the wanted pixel falls on a 1 × 1 context. For a picture 100 × 50 and
// the point (10, 0), the rect starts at (-10, -49): column 10 then covers x from 0 to 1, and the
// top row covers y from 0 to 1.
platform::RGBAColor ZVImage::colorAtX(double x, double y)
{
    const auto rep = imageRep();
    const platform::Size s = rep ? rep->pixelSize() : platform::Size();
    const double w = s.width, h = s.height;
    // Written as a negated test so that NaN also ends here: comparisons with NaN are false. Points
    // outside the picture give clear.
    if (!(x >= 0 && x < w && y >= 0 && y < h))
        return platform::RGBAColor::clear();
    static std::mutex gColorSamplingLock;
    std::uint32_t pixel = 0;
    {
        // The context is shared by all pictures, so clearing, drawing and reading have to happen
        // in one hold; otherwise another thread could replace the pixel before it is read.
        std::lock_guard guard(gColorSamplingLock);
        // One 1 × 1 context for the life of the process, in the generic RGB space.
        // (Bitmap contexts are sRGB, the generic RGB space.)
        static platform::BitmapContext* sampling = [] {
            platform::BitmapContext* context = platform::BitmapContext::create(1, 1).release();
            context->setBlendMode(platform::BlendMode::Copy);
            return context;
        }();
        // Nothing of an earlier sample may show through a picture that draws nothing.
        sampling->clearRect(platform::Rect(0, 0, 1, 1));
        {
            // drawInRect() draws into whichever context is current, so the sampling context has to
            // be made current first.
            platform::GraphicsContext::CurrentScope scope(sampling);
            // Row y counted from the top lands on the context's only pixel.
            drawInRect(platform::Rect(-x, y + 1 - h, w, h), kBlendModeCopy, 1.0);
        }
        pixel = sampling->image().pixel(0, 0);
    }
    const float alpha = float(qAlpha(pixel)) / 255;
    // Returns before the divisions below, which would be by 0.
    if (alpha == 0)
        return platform::RGBAColor::clear();
    return platform::RGBAColor((float(qRed(pixel)) / 255) / alpha, (float(qGreen(pixel)) / 255) / alpha,
                               (float(qBlue(pixel)) / 255) / alpha, alpha);
}

std::shared_ptr<ZVImage> ZVImage::imageWithColorSpace(const platform::ColorSpace& colorSpace)
{
    const platform::Size s = size();
    // Monochrome and RGB are the two models handled. For others, or when no context can be made,
    // the result is a picture built on a null bitmap, not a null pointer.
    const bool grey = colorSpace.model() == platform::ColorSpaceModel::Monochrome;
    std::unique_ptr<platform::BitmapContext> context;
    if (grey || colorSpace.model() == platform::ColorSpaceModel::RGB)
        context = platform::BitmapContext::create(int(s.width), int(s.height));
    if (!context) {
        auto empty = std::make_shared<ZVImage>();
        empty->setImageRep(ZVMemoryBitmapImageRep::initWithCGImage(QImage()));
        return empty;
    }
    // No alpha channel: what is transparent shows the black the context starts with.
    context->setFillColor(platform::RGBAColor::black());
    context->fillRect(platform::Rect(0, 0, context->pixelsWide(), context->pixelsHigh()));
    {
        // The picture as it draws (upright), not its stored bitmap stretched to its size.
        platform::GraphicsContext::CurrentScope scope(context.get());
        drawInRect(platform::Rect(0, 0, s.width, s.height), highQualityOptions());
    }
    // The drawing was done in colour; this conversion is what turns it grey. Neither target format
    // has an alpha channel, hence the black background above.
    const QImage converted = context->image().convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    return initWithCGImage(converted);
}

// QImage::isGrayscale() goes by the colours, so a bitmap in a colour format whose pixels are all
// grey counts as grey. The picture then returns itself, not a copy, and changes made to the result
// show in the original.
std::shared_ptr<ZVImage> ZVImage::grayscaleImage()
{
    const QImage bitmap = CGImage();
    if (bitmap.isNull() || bitmap.isGrayscale())
        return std::static_pointer_cast<ZVImage>(shared_from_this());
    return imageWithColorSpace(*platform::ColorSpace::createDeviceGray());
}

// The counterpart of grayscaleImage(): only a grey bitmap is converted, and otherwise the picture
// itself comes back.
std::shared_ptr<ZVImage> ZVImage::rgbImage()
{
    const QImage bitmap = CGImage();
    if (bitmap.isNull() || !bitmap.isGrayscale())
        return std::static_pointer_cast<ZVImage>(shared_from_this());
    return imageWithColorSpace(*ZVColorSpaceCreateRGB());
}

std::shared_ptr<ZVImage> ZVImage::normalizedImage()
{
    if (orientation() <= 1)
        return std::static_pointer_cast<ZVImage>(shared_from_this());
    // The representation applies its orientation while drawing, so the pixels that land in the new
    // bitmap are already turned.
    const std::shared_ptr<ZVImage> upright = initWithCGSize(size());
    upright->lockFocus();
    drawAtPoint(platform::Point(0, 0), platform::ValueMap());
    upright->unlockFocus();
    return upright;
}

// ---- Copies and representations

std::shared_ptr<platform::Object> ZVImage::copy() const
{
    // size() goes into the copy's fallback size, so it holds the pixel size where there is one.
    // How much is duplicated depends on the representation: one for a file only makes a new
    // reference to the same URL.
    const std::shared_ptr<ZVImage> image = initWithCGSize(size());
    if (const auto rep = imageRep())
        image->setImageRep(std::static_pointer_cast<ZVImageRep>(rep->copy()));
    return image;
}

std::shared_ptr<ZVImage> ZVImage::compressedCopy() const
{
    // A bitmap comes back as JPEG data at quality 0.9, a format that has no transparency.
    const std::shared_ptr<ZVImage> image = initWithCGSize(size());
    if (const auto rep = imageRep())
        image->setImageRep(rep->compressedCopy());
    return image;
}

// Vector pictures are given as PDF, which keeps them scalable; the rest go out as PNG, which loses
// no pixel values. Without a representation the data is empty.
QByteArray ZVImage::bestRepresentation() const
{
    const auto rep = imageRep();
    if (rep && rep->isVector())
        return rep->PDFRepresentation();
    return PNGRepresentation();
}

std::shared_ptr<ZVImageRep> ZVImage::vectorImageRep() const
{
    const auto rep = imageRep();
    return rep && rep->isVector() ? rep : nullptr;
}

void ZVImage::updateOrientation(std::int64_t orientation)
{
    const auto rep = imageRep();
    if (!rep)
        return;
    // The size is taken again afterwards, because a turn can exchange the sides: 400 × 300 going
    // from orientation 1 to 6 becomes 300 × 400.
    rep->updateOrientation(orientation);
    setSize(rep->pixelSize());
}

void ZVImage::purge()
{
    ZV_DEBUG(QStringLiteral("purge"));
    if (const auto rep = imageRep())
        rep->purge();
}

// ---- Writing

bool ZVImage::writeToFile(const QString& path, bool /*atomically*/, double dpi, double compressionQuality,
                          platform::Error* error)
{
    // A `dpi` of 0 asks for the picture's own resolution.
    if (dpi == 0) {
        // The picture's own resolution; one without a point size counts as 72 dpi.
        const double pointWidth = pointSize().width;
        // pointSize() is pixels × 72 / dpi, and this reverses it: 600 pixels over 144 points give
        // 300 dpi. Only the width is used, and the result is written for both axes.
        dpi = std::isfinite(pointWidth) && pointWidth > 0 ? size().width / pointWidth * kDefaultDPI : kDefaultDPI;
    }
    // The extension alone selects the format, whatever the picture was read from. Its case does
    // not matter, and an unsupported one returns false without setting `error`.
    const QString extension = QFileInfo(path).suffix();
    const QString type = typeForExtension(extension.toLower());
    if (type.isEmpty()) {
        ZV_ERROR(QStringLiteral("unsupported extension %1 for path %2").arg(extension, path));
        return false;
    }
    // Only a warning: CGImage() below still turns such a picture into pixels.
    if (!std::dynamic_pointer_cast<ZVBitmapImageRep>(imageRep()))
        ZV_WARN(QStringLiteral("ineffecient conversion of non-ZVBitmapImageRep"));
    // No stale decoded copy of the old file may survive.
    ZVImageRep::uncacheImageWithKey(QUrl::fromLocalFile(path));
    // Written beside the target and swapped in, whether or not the caller asked for an
    // atomic write: a failed write never damages the file that was there.
    const std::unique_ptr<platform::ImageDestination> destination = platform::ImageDestination::createWithFile(path, type);
    if (!destination) {
        platform::setError(error, ZVFileIOError::fileIOError(ZVFileIOErrorWriteData, path));
        ZV_ERROR(QStringLiteral("unable to create image destination at %1").arg(path));
        return false;
    }
    platform::ImageDestination::Properties properties;
    // With a quality of 0 or less the property is left unset, and the destination goes by its own
    // default.
    if (compressionQuality > 0)
        properties.lossyCompressionQuality = float(compressionQuality);
    if (dpi != 0) {
        properties.dpiWidth = float(dpi);
        properties.dpiHeight = float(dpi);
    }
    // May decode afresh, as the cache entry for this path was just dropped. A picture can be saved
    // over its own file because that file stays in place until finalize() swaps in the new one.
    destination->addImage(CGImage(), properties);
    if (!destination->finalize()) {
        ZV_ERROR(QStringLiteral("unable to finalize image destination at %1").arg(path));
        platform::setError(error, ZVFileIOError::fileIOError(ZVFileIOErrorWriteData, path));
        return false;
    }
    // Again: another thread may have decoded the old file meanwhile.
    ZVImageRep::uncacheImageWithKey(QUrl::fromLocalFile(path));
    return true;
}

// The shorter forms each fill in what is missing and call the next longer one: a path alone means
// atomic with no error wanted, then a dpi of 0 for the picture's own resolution, and here a
// quality of 1.0.
bool ZVImage::writeToFile(const QString& path, bool atomically, double dpi, platform::Error* error)
{
    return writeToFile(path, atomically, dpi, 1.0, error);
}

bool ZVImage::writeToFile(const QString& path, bool atomically, platform::Error* error)
{
    return writeToFile(path, atomically, 0, error);
}

bool ZVImage::writeToFile(const QString& path)
{
    return writeToFile(path, true, nullptr);
}

// ---- Class operations

QStringList ZVImage::supportedExtensions()
{
    // Collected once, on the first call, in the order of the kinds; an extension that two kinds
    // name appears twice.
    static const QStringList extensions = [] {
        QStringList all;
        for (const ZVImageRepFactory& factory : gImageRepFactories())
            all.append(factory.supportedExtensions());
        return all;
    }();
    return extensions;
}

bool ZVImage::isImageURL(const QUrl& url)
{
    // Goes by the name alone and opens nothing, so a missing file can pass and an image without an
    // extension does not. The extension is compared as written, not lowered first.
    const QString extension = QFileInfo(url.path()).suffix();
    return !extension.isEmpty() && supportedExtensions().contains(extension);
}

bool ZVImage::isImageFile(const QString& path)
{
    return isImageURL(QUrl::fromLocalFile(path));
}

bool ZVImage::isPDFData(const QByteArray& data)
{
    // The marker has to be at the very start: data with other bytes before it is treated as a
    // bitmap by initWithData().
    return data.size() >= 5 && data.startsWith("%PDF-");
}
