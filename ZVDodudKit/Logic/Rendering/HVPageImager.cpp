/*
 * Renders a page off screen by handing the imager itself to the page as drawing context. The
 * picture methods meet in renderBitmap and the PDF methods in renderPDF; both check the size,
 * create a context, install page, background and scale through a Rendering guard and then call
 * drawRect. drawRect paints the white, the chosen elements or the whole page, and has guards of
 * its own for the graphics state and the current context. Since all of this is undone by
 * destructors, an exception from the drawing also leaves the imager as it was, and comes out as a
 * null picture or empty data.
 */
#include <ZVDodudKit/Logic/Rendering/HVPageImager.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVGraphicsKit/Geometry/ZVAffineTransform.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>
#include <ZVGraphicsKit/Images/ZVImage.h>

#include <Platform/Graphics/BitmapContext.h>
#include <Platform/Graphics/GraphicsContext.h>
#include <Platform/Graphics/GraphicsError.h>
#include <Platform/Graphics/PDFContext.h>

#include <cmath>
#include <exception>

using platform::AffineTransform;
using platform::GraphicsContext;
using platform::Rect;
using platform::Size;

namespace ZVDodudLogic {
namespace {

// The drawing context's largest side.
constexpr double kLargestBitmapSide = 32767;

// Sides of 0, 0.4, -5, NaN or infinity all become 1. The constructor relies on this for the frame,
// because renderBitmap divides by the frame's width.
double atLeastOne(double side)
{
    return std::isfinite(side) && side >= 1 ? side : 1;
}

// The side of a picture in whole pixels (at least one); 0 when it cannot be a bitmap's.
int pixelSide(double side)
{
    // Written as a negated comparison because NaN fails every comparison: a plain test for larger
    // than the limit would let it through to the conversion below.
    if (!(side <= kLargestBitmapSide))   // also NaN and infinity
        return 0;
    // A side of 0.3 rounds to 0 and is raised to 1, while 99.5 gives 100.
    return std::max(1, int(std::lround(side)));
}

// Returns the context to the save depth it had when the guard was made, whatever the
// drawing in between left open: saves are restored, layers ended.
class StateGuard {
public:
    // The depth is read before the guard's own save, so the destructor undoes that save as well.
    explicit StateGuard(GraphicsContext& context) : m_context(context), m_depth(context.gStateDepth())
    {
        m_context.saveGState();
    }
    ~StateGuard()
    {
        // With a depth of 2 on entry the guard's save makes 3; if the drawing leaves two more
        // saves open the depth is 5, and three restores bring it back to 2. A restore that does
        // not change the depth has met an open layer, which must be ended before the saves below
        // it can be reached.
        while (m_context.gStateDepth() > m_depth) {
            const int before = m_context.gStateDepth();
            m_context.restoreGState();
            if (m_context.gStateDepth() == before)   // the floor of an open layer
                m_context.endTransparencyLayer();
        }
    }
    StateGuard(const StateGuard&) = delete;
    StateGuard& operator=(const StateGuard&) = delete;

private:
    GraphicsContext& m_context;
    int m_depth;
};

void fillError(platform::Error* out, platform::GraphicsErrorCode code, const QString& description)
{
    QVariantMap info;
    info.insert(platform::NSLocalizedDescriptionKey, description);
    platform::setError(out, platform::Error(platform::GraphicsErrorDomain, code, info));
}

}  // namespace
}  // namespace ZVDodudLogic

using namespace ZVDodudLogic;

// What one rendering changes on the imager, given back however it ends: the page, the
// background setting and the scale.
class HVPageImager::Rendering {
public:
    // The initializers take the old values before the body puts the new ones in place. Each guard
    // holds the values it found, so nested renderings unwind one after the other to the outermost
    // settings.
    Rendering(HVPageImager& imager, std::shared_ptr<Page> page, bool transparent, float scale)
        : m_imager(imager), m_page(std::move(imager._page)), m_transparent(imager._transparentBackground),
          m_scale(imager._scale)
    {
        imager._page = std::move(page);
        imager._transparentBackground = transparent;
        imager._scale = scale;
    }
    ~Rendering()
    {
        m_imager._page = std::move(m_page);
        m_imager._transparentBackground = m_transparent;
        m_imager._scale = m_scale;
    }
    Rendering(const Rendering&) = delete;
    Rendering& operator=(const Rendering&) = delete;

private:
    HVPageImager& m_imager;
    std::shared_ptr<Page> m_page;
    bool m_transparent;
    float m_scale;
};

HVPageImager::HVPageImager(const Rect& frame, std::shared_ptr<Dodud> comic)
    : _frame(frame.origin, Size(atLeastOne(frame.size.width), atLeastOne(frame.size.height))),
      _dodud(std::move(comic))
{
    // A frame of 800 x 1200 gives an icon rectangle of about 170.7 x 256; the fraction stays here
    // and is rounded in renderBitmap.
    Rect icon = ZVFitRectInRect(_frame, Rect(0, 0, 256, 256), false);
    // The fitted rectangle's own position is dropped: renderBitmap maps the frame onto this
    // rectangle, and the bitmap's pixels begin at 0, 0.
    icon.origin = platform::Point(0, 0);
    setIconRect(icon);
}

HVPageImager::~HVPageImager() = default;

const platform::ClassInfo& HVPageImager::staticClassInfo()
{
    static const platform::ClassInfo info =
        platform::ClassBuilder<HVPageImager, platform::Object>("HVPageImager").build();
    return info;
}

void HVPageImager::setIconRect(const Rect& rect)
{
    // NaN is turned into 0 first so that the next test catches it. A small positive side such as
    // 0.4 is kept, and becomes a whole pixel only in renderBitmap.
    const auto side = [](double s) {
        if (std::isnan(s))
            s = 0;
        return s <= 0 ? 1.0 : s;
    };
    _iconRect = Rect(rect.origin, Size(side(rect.size.width), side(rect.size.height)));
}

// --- The rendering

void HVPageImager::drawRect(const Rect& rect, GraphicsContext& context)
{
    // The guards below unwind in reverse order: graphics state, then the current context, then
    // _graphicsContext. Putting back the earlier pointer instead of null lets a drawRect made
    // inside another one return to the outer context.
    platform::GraphicsContext* const previous = _graphicsContext;
    struct ContextBack {
        HVPageImager& imager;
        GraphicsContext* previous;
        ~ContextBack() { imager._graphicsContext = previous; }
    } contextBack{*this, previous};
    _graphicsContext = &context;
    GraphicsContext::CurrentScope current(&context);
    StateGuard state(context);

    // Without a page the result is plain white even when transparency was asked for.
    if (!_transparentBackground || !_page) {
        context.setFillColor(platform::RGBAColor::white());
        context.fillRect(rect);
    }
    if (!_page)
        return;
    // Glyphs are filled outlines: with antialiasing on they are smoothed in grey, never
    // with a subpixel order. The caller's setting comes back with the state.
    context.setShouldAntialias(true);
    if (!_elementSubset.empty()) {
        _page->drawElements(_elementSubset, rect, *this);
        return;
    }
    // Painted from back to front: the elements cover the background, and the foreground covers
    // both.
    _page->drawBackgroundInRect(rect, *this);
    // The page's own list: a group draws as its class draws, its opacity through one layer.
    _page->drawElements(_page->elements(), rect, *this);
    _page->drawForegroundInRect(rect, *this);
}

// --- Pictures

QImage HVPageImager::renderBitmap(const std::shared_ptr<Page>& page, bool transparent, bool flippedBitmap,
                                  platform::Error* error)
{
    // A picture has whole pixels: both forms map the frame onto the icon rectangle
    // rounded to them, so that no edge column is left half covered.
    const Rect rounded = ZVRoundRect(_iconRect);
    const int wide = pixelSide(rounded.size.width);
    const int high = pixelSide(rounded.size.height);
    // Zero here means too large or not a number, since pixelSide raises tiny sides to 1.
    if (!wide || !high) {
        ZV_ERROR(QStringLiteral("page picture of %1 x %2 pixels is larger than a bitmap can be")
                     .arg(_iconRect.size.width).arg(_iconRect.size.height));
        fillError(error, platform::GraphicsErrorInvalidSize, QStringLiteral("The page picture is too large."));
        return QImage();
    }
    // An exception unwinds the Rendering guard and the bitmap before the handler runs, so the old
    // page and scale are already back when the null picture is returned.
    try {
        platform::Error bitmapError;
        std::unique_ptr<platform::BitmapContext> bitmap =
            platform::BitmapContext::create(wide, high, 1, flippedBitmap, &bitmapError);
        if (!bitmap) {
            ZV_ERROR(QStringLiteral("no bitmap of %1 x %2 pixels for a page picture: %3")
                         .arg(wide).arg(high).arg(bitmapError.localizedDescription()));
            platform::setError(error, bitmapError);
            return QImage();
        }
        // Takes the whole-pixel sides, so that the frame's edges fall on the edges of the bitmap.
        const Rect target(rounded.origin, Size(wide, high));
        // A frame 800 wide drawn into 171 pixels gives a scale of 0.21375. The width alone decides
        // it, even if the icon rectangle was set to another aspect ratio.
        Rendering rendering(*this, page, transparent, float(target.size.width / _frame.size.width));
        bitmap->setInterpolationQuality(platform::InterpolationQuality::High);
        // The flip works in target coordinates and so has to be in place before the frame mapping
        // is added: y becomes minY + maxY - y, which for a target from 0 to 256 sends 10 to 246.
        if (!flippedBitmap)
            bitmap->concatCTM(AffineTransform::scale(1, -1).concat(
                AffineTransform::translation(0, target.minY() + target.maxY())));
        bitmap->concatCTM(ZVAffineTransform::transformFromRect(_frame, target).transformStruct());
        drawRect(_frame, *bitmap);
        return bitmap->image();
    } catch (const std::exception& exception) {
        ZV_ERROR(QStringLiteral("handling exception: %1").arg(QString::fromLocal8Bit(exception.what())));
        return QImage();
    }
}

QImage HVPageImager::nsimageForPage(const std::shared_ptr<Page>& page, bool transparent, platform::Error* error)
{
    return renderBitmap(page, transparent, true, error);
}

std::shared_ptr<ZVImage> HVPageImager::iconForPage(const std::shared_ptr<Page>& page, platform::Error* error)
{
    // Icons are rendered with transparency off, so they have a white ground.
    const QImage picture = nsimageForPage(page, false, error);
    return picture.isNull() ? nullptr : ZVImage::imageWithCGImage(picture);
}

std::shared_ptr<ZVImage> HVPageImager::zvimageForPage(const std::shared_ptr<Page>& page, bool transparent,
                                                      platform::Error* error)
{
    const QImage picture = renderBitmap(page, transparent, false, error);
    if (picture.isNull())
        return nullptr;
    std::shared_ptr<ZVImage> image = ZVImage::imageWithCGImage(picture);
    if (image)
        image->setFlipped(true);
    return image;
}

// --- PDF

QByteArray HVPageImager::renderPDF(const Rect& rect, const std::shared_ptr<Page>& page, bool transparent,
                                   platform::Error* error)
{
    // A side below 1 is refused here, not raised as for the frame, because the rectangle is also
    // the size of the PDF page. The origin must be finite too, as it goes into the translation.
    const bool usable = std::isfinite(rect.origin.x) && std::isfinite(rect.origin.y) && std::isfinite(rect.size.width)
                        && std::isfinite(rect.size.height) && rect.size.width >= 1 && rect.size.height >= 1;
    if (!usable) {
        ZV_ERROR(QStringLiteral("no PDF of the rectangle %1").arg(QStringLiteral("%1 %2 %3 %4").arg(rect.origin.x).arg(rect.origin.y).arg(rect.size.width).arg(rect.size.height)));
        fillError(error, platform::GraphicsErrorInvalidSize, QStringLiteral("The area to copy is empty."));
        return QByteArray();
    }
    try {
        platform::Error pdfError;
        std::unique_ptr<platform::PDFContext> pdf =
            platform::PDFContext::createForData(Rect(0, 0, rect.size.width, rect.size.height), true, &pdfError);
        if (!pdf) {
            ZV_ERROR(QStringLiteral("no PDF context: %1").arg(pdfError.localizedDescription()));
            platform::setError(error, pdfError);
            return QByteArray();
        }
        {
            // The enclosing block ends the guard before close is called, so the imager has its
            // page and scale back whether or not the PDF can be completed.
            Rendering rendering(*this, page, transparent, 1);
            pdf->beginPage();
            // For a rect at 100, 50 with size 200 x 80, the point 100, 50 lands on the corner of a
            // 200 x 80 page. The clip comes after the shift and can therefore be given in page
            // coordinates.
            pdf->translateCTM(-rect.minX(), -rect.minY());
            pdf->clipToRect(rect);
            drawRect(rect, *pdf);
            pdf->endPage();
        }
        // The bytes are taken only after close has succeeded, because closing is what completes
        // the document.
        if (!pdf->close(&pdfError)) {
            ZV_ERROR(QStringLiteral("PDF of a page could not be completed: %1").arg(pdfError.localizedDescription()));
            platform::setError(error, pdfError);
            return QByteArray();
        }
        return pdf->data();
    } catch (const std::exception& exception) {
        ZV_ERROR(QStringLiteral("handling exception: %1").arg(QString::fromLocal8Bit(exception.what())));
        return QByteArray();
    }
}

QByteArray HVPageImager::dataWithPDFInsideRect(const Rect& rect, const std::shared_ptr<Page>& page,
                                               platform::Error* error)
{
    return renderPDF(rect, page, false, error);
}

QByteArray HVPageImager::dataWithPDFInsideTransparentRect(const Rect& rect, const std::shared_ptr<Page>& page,
                                                          platform::Error* error)
{
    return renderPDF(rect, page, true, error);
}
