/*
 * Finds, loads, draws and encodes pictures made of several representations. The loading functions
 * gather representations into one picture, whose size comes from the first. Drawing goes through
 * drawInRect, which picks a representation for the current context's scale; rendering to pixels
 * and focusing reuse it by making a bitmap context current first. Between lockFocus and
 * unlockFocus the picture owns that context, and its representations are replaced only at
 * unlockFocus.
 */
#include <Platform/UI/Images/Image.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Graphics/BitmapContext.h>
#include <Platform/Graphics/GraphicsContext.h>
#include <Platform/UI/Images/BitmapImageRep.h>
#include <Platform/UI/Images/PDFImageRep.h>

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <map>
#include <mutex>

namespace platform {

namespace {

const QStringList kNamedExtensions = {QStringLiteral("png"), QStringLiteral("tiff"), QStringLiteral("tif"),
                                      QStringLiteral("jpg"), QStringLiteral("pdf")};

// The file of a named picture: the resources folder first, then its direct subfolders.
QString fileForName(const QString& base, const QString& extension)
{
    const QString resources = Bundle::mainBundle().resourcePath();
    QStringList folders{resources};
    for (const QString& sub : QDir(resources).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        folders.push_back(QDir(resources).filePath(sub));
    const QStringList extensions = extension.isEmpty() ? kNamedExtensions : QStringList{extension};
    // Folders are the outer loop, so place outranks format: a "logo.jpg" in the resources folder
    // is found before a "logo.png" in a subfolder.
    for (const QString& folder : folders)
        for (const QString& ext : extensions) {
            const QString path = QDir(folder).filePath(base + u'.' + ext);
            if (QFileInfo(path).isFile())
                return path;
        }
    return QString();
}

std::shared_ptr<Image> loadNamed(const QString& name)
{
    const QFileInfo info(name);
    const QString suffix = info.suffix().toLower();
    // Only a known extension is split off. "logo.PNG" is looked up as "logo" with "PNG" as
    // spelled, while "icon.v2" stays whole and gets each known extension in turn.
    const bool hasExtension = kNamedExtensions.contains(suffix);
    const QString base = hasExtension ? name.left(name.size() - suffix.size() - 1) : name;
    const QString path = fileForName(base, hasExtension ? info.suffix() : QString());
    if (path.isEmpty())
        return nullptr;
    std::shared_ptr<Image> image = Image::imageWithContentsOfFile(path);
    if (!image)
        return nullptr;
    // A double-resolution file beside a bitmap adds its pixels at the same size.
    const QFileInfo found(path);
    const QString twice = found.dir().filePath(found.completeBaseName() + QStringLiteral("@2x.") + found.suffix());
    if (QFileInfo(twice).isFile())
        for (const auto& rep : ImageRep::imageRepsWithContentsOfFile(twice)) {
            if (auto bitmap = std::dynamic_pointer_cast<BitmapImageRep>(rep)) {
                // Giving the larger bitmap the picture's size is what raises its density: 64
                // pixels over 32 points count as 2 pixels per point when a representation is
                // chosen.
                bitmap->setSize(image->size());
                image->addRepresentation(bitmap);
            }
        }
    return image;
}

// The first representation sets the picture's size, so the order of the list matters; it is read
// before the loop moves the pointers out. The others keep their own sizes.
std::shared_ptr<Image> imageOfReps(std::vector<std::shared_ptr<ImageRep>> reps)
{
    if (reps.empty())
        return nullptr;
    auto image = std::make_shared<Image>(reps.front()->size());
    for (auto& rep : reps)
        image->addRepresentation(std::move(rep));
    return image;
}

// Density is judged by width alone. A representation without width counts as 0, the poorest fit,
// rather than dividing by zero.
double pixelsPerPointOf(const ImageRep& rep)
{
    return rep.size().width > 0 ? rep.pixelsWide() / rep.size().width : 0;
}

}  // namespace

Image::Image(Size size) : m_size(size) {}

// A picture freed while focused leaves null on the context stack, never a dangling
// context (the stack's own rule).
Image::~Image() = default;

std::shared_ptr<Image> Image::imageNamed(const QString& name)
{
    static std::mutex lock;
    static auto* named = new std::map<QString, std::shared_ptr<Image>>();   // lives for the process
    // Held during loading too, so two threads asking for the same name cannot load it twice.
    std::lock_guard guard(lock);
    // The key is the name as given: "logo" and "logo.png" are separate entries, even when both
    // lead to the same file.
    if (const auto found = named->find(name); found != named->end())
        return found->second;
    std::shared_ptr<Image> image = loadNamed(name);
    // A failed lookup is not remembered, so the next request searches the folders again.
    if (image)
        named->emplace(name, image);
    return image;
}

std::shared_ptr<Image> Image::imageWithContentsOfFile(const QString& path)
{
    return imageOfReps(ImageRep::imageRepsWithContentsOfFile(path));
}

std::shared_ptr<Image> Image::imageWithData(const QByteArray& data)
{
    return imageOfReps(ImageRep::imageRepsWithData(data));
}

std::shared_ptr<Image> Image::imageWithPasteboard(const Pasteboard& pasteboard)
{
    return imageOfReps(ImageRep::imageRepsWithPasteboard(pasteboard));
}

std::shared_ptr<Image> Image::imageWithCGImage(const QImage& pixels)
{
    return imageWithCGImage(pixels, Size(pixels.width(), pixels.height()));
}

std::shared_ptr<Image> Image::imageWithCGImage(const QImage& pixels, Size size)
{
    if (pixels.isNull())
        return nullptr;
    auto image = std::make_shared<Image>(size);
    image->addRepresentation(std::make_shared<BitmapImageRep>(pixels, size));
    return image;
}

void Image::addRepresentation(std::shared_ptr<ImageRep> rep)
{
    if (rep)
        m_reps.push_back(std::move(rep));
}

void Image::removeRepresentation(const std::shared_ptr<ImageRep>& rep)
{
    std::erase(m_reps, rep);
}

// The answer is null only for a picture without representations, since addRepresentation drops
// null ones.
std::shared_ptr<ImageRep> Image::bestRepresentationForScale(double pixelsPerPoint) const
{
    std::shared_ptr<ImageRep> best;
    for (const auto& rep : m_reps)
        if (!rep->pixelsWide())
            return rep;   // a vector representation draws sharp at any scale
    for (const auto& rep : m_reps) {
        if (!best) {
            best = rep;
            continue;
        }
        const double have = pixelsPerPointOf(*best), offered = pixelsPerPointOf(*rep);
        // The small tolerance keeps rounding errors from rejecting a bitmap that fits exactly.
        const bool haveEnough = have + 1e-9 >= pixelsPerPoint, offeredEnough = offered + 1e-9 >= pixelsPerPoint;
        // With bitmaps of 1 and 2 pixels per point, a request for 1 keeps the first, 1.5 takes the
        // second because the first falls short, and 3 takes the second as the denser of two that
        // both fall short. Equal densities keep the earlier one.
        if ((offeredEnough && (!haveEnough || offered < have)) || (!haveEnough && !offeredEnough && offered > have))
            best = rep;
    }
    return best;
}

QImage Image::CGImageForScale(double pixelsPerPoint) const
{
    // Written as a negated comparison so that NaN is refused along with zero and negative scales.
    if (m_reps.empty() || !(pixelsPerPoint > 0))
        return QImage();
    // Partial pixels round up, so 10.25 points at scale 2 make 21 pixels; the subtraction stops a
    // rounding error just above a whole number from adding one. At least one pixel is kept for an
    // empty size.
    const int wide = std::max(1, int(std::ceil(m_size.width * pixelsPerPoint - 1e-9)));
    const int high = std::max(1, int(std::ceil(m_size.height * pixelsPerPoint - 1e-9)));
    std::unique_ptr<BitmapContext> bitmap = BitmapContext::create(wide, high, pixelsPerPoint);
    if (!bitmap)
        return QImage();
    {
        GraphicsContext::CurrentScope scope(bitmap.get());
        drawInRect(Rect(Point(), m_size));
    }
    return bitmap->image().copy();
}

QByteArray Image::TIFFRepresentation() const
{
    std::shared_ptr<BitmapImageRep> largest;
    // The widest bitmap is encoded with its own size, and the first wins a tie. Only a picture
    // without bitmaps is drawn at one pixel per point instead.
    for (const auto& rep : m_reps)
        if (auto bitmap = std::dynamic_pointer_cast<BitmapImageRep>(rep))
            if (!largest || bitmap->pixelsWide() > largest->pixelsWide())
                largest = bitmap;
    if (largest)
        return largest->TIFFRepresentation();
    const QImage pixels = CGImageForScale(1);
    return pixels.isNull() ? QByteArray() : BitmapImageRep(pixels, m_size).TIFFRepresentation();
}

void Image::drawInRect(const Rect& rect, const Rect& fromRect, BlendMode operation, double fraction) const
{
    GraphicsContext* context = GraphicsContext::current();
    if (!context || m_reps.empty() || rect.isEmpty() || !(m_size.width > 0 && m_size.height > 0))
        return;
    const Rect from = fromRect.isEmpty() ? Rect(Point(), m_size) : fromRect.standardized();
    const Rect target = rect.standardized();
    const double sx = target.width() / from.width(), sy = target.height() / from.height();
    // The whole picture, placed so that `from` lands on the target.
    const Rect whole(target.minX() - from.minX() * sx, target.minY() - from.minY() * sy, m_size.width * sx,
                     m_size.height * sy);
    const AffineTransform ctm = context->ctm();
    // The square root of the determinant is the mean scale of both axes: doubling each gives 4,
    // hence 2. Rotation does not alter it, and the absolute value allows for flipped contexts.
    const double deviceScale = std::sqrt(std::abs(ctm.determinant()));
    const std::shared_ptr<ImageRep> rep = bestRepresentationForScale(deviceScale * sx);
    context->saveGState();
    context->clipToRect(target);
    context->setBlendMode(operation);
    // Multiplied with the context's opacity, so a half-opaque picture in a half-opaque context is
    // drawn at 0.25.
    context->setAlpha(context->alpha() * fraction);
    rep->drawInRect(whole);
    context->restoreGState();
}

void Image::lockFocus()
{
    // A second call while focused does nothing, so the stack holds one entry for this picture and
    // a single unlockFocus ends it.
    if (m_focus)
        return;
    const int wide = std::max(1, int(std::ceil(m_size.width - 1e-9)));
    const int high = std::max(1, int(std::ceil(m_size.height - 1e-9)));
    m_focus = BitmapContext::create(wide, high, 1);
    if (!m_focus)
        return;
    {
        // What the picture shows so far is the canvas drawing goes onto.
        GraphicsContext::CurrentScope scope(m_focus.get());
        drawInRect(Rect(Point(), m_size));
    }
    // Pushed only once a context exists; when creation fails m_focus stays null and unlockFocus
    // pops nothing.
    GraphicsContext::pushCurrent(m_focus.get());
}

void Image::unlockFocus()
{
    if (!m_focus)
        return;
    // The context leaves the stack before it is freed, and its pixels are copied first so that
    // they outlive it.
    GraphicsContext::popCurrent();
    QImage pixels = m_focus->image().copy();
    m_focus.reset();
    m_reps.clear();
    m_reps.push_back(std::make_shared<BitmapImageRep>(std::move(pixels), m_size));
}

}  // namespace platform
