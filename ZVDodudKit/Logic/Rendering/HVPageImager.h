#pragma once

// Renders one page of a comic, or a chosen set of its elements, off screen: into a
// picture of the icon rectangle's size (thumbnails, the Quick Look image, page masks,
// layout and template icons, bitmap export) or into PDF data (copies of the selected
// elements). The imager is the drawing context of everything it renders, so elements
// draw at its quality, clipped to their panels, without on-screen decorations. One
// imager serves one comic and one frame (the page area that is rendered, in page
// coordinates, y down from the page's top-left) and may render many pages in turn.
//
// Failures are return values: a rendering that cannot get its bitmap (a side above the
// drawing context's 32767 pixels, a failed allocation) or whose drawing throws answers
// null, and leaves the thread's current-context stack, the current page and the scale
// as they were before it began.
//
// Threads: an imager is used by one thread at a time, the thread that calls it; it
// needs no window and no main thread. While it renders it reads only what it was given:
// its frame and settings and the page it renders. A worker (the thumbnail queue) hands
// it a deep copy of a page made on the main thread (Page::deepCopy), never a page of
// the live comic, which the main thread may be editing. The comic given at creation is
// kept for the caller and not read while rendering.

#include <ZVDodudKit/Model/Drawing/DodudDrawingContext.h>
#include <ZVDodudKit/Model/Elements/Element.h>

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Error.h>
#include <Platform/Core/Geometry.h>
#include <Platform/Core/Object.h>

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <memory>

class Dodud;
class Page;
class ZVImage;

namespace platform {
class GraphicsContext;
}

class HVPageImager : public platform::Object, public DodudDrawingContext {
public:
    // initWithFrame:comic: the frame with each side raised to at least 1 (a side that is
    // not a finite number becomes 1); the icon rectangle the frame fitted into 256 x 256
    // keeping its aspect ratio, at the origin; no subset; scale 1.
    HVPageImager(const platform::Rect& frame, std::shared_ptr<Dodud> comic);
    ~HVPageImager() override;
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // --- Settings

    const platform::Rect& frame() const { return _frame; }
    const std::shared_ptr<Dodud>& dodud() const { return _dodud; }
    const platform::Rect& iconRect() const { return _iconRect; }
    // A side that is not a number becomes 0, and a side of 0 or less becomes 1; the
    // origin stays as given.
    void setIconRect(const platform::Rect& rect);
    bool highRes() const { return _highRes; }
    void setHighRes(bool highRes) { _highRes = highRes; }
    bool transparentBackground() const { return _transparentBackground; }
    void setShouldEmitPanelpop2Mask(bool shouldEmit) { _shouldEmitPanelpop2Mask = shouldEmit; }
    // When not empty, only these elements are rendered: no background, no master page,
    // no foreground.
    const Element::ElementList& elementSubset() const { return _elementSubset; }
    void setElementSubset(const Element::ElementList& elements) { _elementSubset = elements; }
    // The page being rendered; the outputs set it for the time of one rendering.
    void setPage(std::shared_ptr<Page> page) { _page = std::move(page); }

    // --- Pictures (null on failure, with the reason in `error` when given)

    // nsimageForPage:withTransparency: a picture of the icon rectangle's size rounded to
    // whole pixels (each side at least one), ARGB32 premultiplied, first row at the top of
    // the page: the frame is mapped onto that rounded rectangle in a flipped bitmap.
    QImage nsimageForPage(const std::shared_ptr<Page>& page, bool transparent, platform::Error* error = nullptr);
    QImage nsimageForPage(const std::shared_ptr<Page>& page) { return nsimageForPage(page, false); }
    // iconForPage: the same picture as a ZVImage over the same pixels (no copy).
    std::shared_ptr<ZVImage> iconForPage(const std::shared_ptr<Page>& page, platform::Error* error = nullptr);
    // zvimageForPage:withTransparency: a flipped-marked ZVImage of the same size, drawn in
    // a y-up bitmap through a vertical flip about the output's centre, so that its rows
    // come out in the same order as the platform picture's.
    std::shared_ptr<ZVImage> zvimageForPage(const std::shared_ptr<Page>& page, bool transparent,
                                            platform::Error* error = nullptr);

    // --- PDF (empty on failure)

    // dataWithPDFInsideRect:forPage: one PDF page of the rect's size showing that rect of
    // the page (page coordinates) on white, as vectors; the scale stays 1. The rect must
    // be finite, with sides from 1 point.
    QByteArray dataWithPDFInsideRect(const platform::Rect& rect, const std::shared_ptr<Page>& page,
                                     platform::Error* error = nullptr);
    // dataWithPDFInsideTransparentRect:forPage: the same without the white (what the
    // clipboard's copy of selected elements uses, with the subset set).
    QByteArray dataWithPDFInsideTransparentRect(const platform::Rect& rect, const std::shared_ptr<Page>& page,
                                                platform::Error* error = nullptr);

    // --- The rendering

    // drawRect: draws the rect of the current page (page coordinates) into the context,
    // with the imager as drawing context: white first unless the background is
    // transparent (always when there is no page), then the subset, or the page's
    // background, elements and foreground. Glyphs are antialiased in grey (they are
    // filled outlines; there is no subpixel order) and the context's own antialiasing
    // setting comes back afterwards.
    void drawRect(const platform::Rect& rect, platform::GraphicsContext& context);
    bool isFlipped() const { return true; }
    bool shouldRedrawRect(const platform::Rect&, const Page&) const { return true; }

    // --- Drawing-context answers

    // The context of the rendering in progress; null between renderings.
    platform::GraphicsContext* currentContext() const override { return _graphicsContext; }
    bool highQuality() const override { return _highRes; }
    bool isPrinting() const override { return false; }
    bool isInteractive() const override { return false; }
    bool isRespondingToUserInput() const override { return false; }
    // Output pixels per page point during a picture rendering, 1 otherwise.
    float scale() const override { return _scale; }
    bool isULO() const override { return false; }
    bool useFastDrawPathForElement(const Element&) const override { return false; }
    std::shared_ptr<ZVImage> cachedImageToUseWhenDrawingElement(const Element&) const override { return nullptr; }
    bool shouldClipToPanel() const override { return true; }
    bool shouldEmitPanelpop2Mask() const override { return _shouldEmitPanelpop2Mask; }
    std::shared_ptr<Page> currentPage() const override { return _page; }
    bool useCustomImageDPI() const override { return false; }
    std::int32_t customImageDPI() const override { return 0; }
    bool shouldDrawMasterPage() const override { return true; }

private:
    class Rendering;

    // The picture of the page in a bitmap of the icon rectangle's rounded size; `flippedBitmap`
    // draws y down in a flipped bitmap, otherwise y up through a flip about the centre.
    QImage renderBitmap(const std::shared_ptr<Page>& page, bool transparent, bool flippedBitmap,
                        platform::Error* error);
    QByteArray renderPDF(const platform::Rect& rect, const std::shared_ptr<Page>& page, bool transparent,
                         platform::Error* error);

    platform::Rect _frame;
    platform::Rect _iconRect;
    bool _highRes = false;
    std::shared_ptr<Dodud> _dodud;
    bool _transparentBackground = false;
    float _scale = 1;
    Element::ElementList _elementSubset;
    bool _shouldEmitPanelpop2Mask = false;
    std::shared_ptr<Page> _page;
    platform::GraphicsContext* _graphicsContext = nullptr;
};
