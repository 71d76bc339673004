#pragma once

// What element drawing asks of whoever it draws for, beyond the general drawing context:
// the cheap way of drawing while the user drags, pictures already processed, clipping to
// panels, the page being drawn, the resolution of pictures and whether pages draw their
// masks and the master page. The comic view, its layers, the page imager, the print view,
// the document and the style thumbnails answer it.

#include <ZVGraphicsKit/Drawing/ZVDrawingContext.h>

#include <cstdint>
#include <memory>

class Element;
class Page;
class ZVImage;

class DodudDrawingContext : public ZVDrawingContext {
public:
    // Draw the element the cheap way now: no shadow, no extra outlines, solid strokes,
    // filled elements without stroke, pictures from cache.
    virtual bool useFastDrawPathForElement(const Element& element) const = 0;
    // A processed picture the element may draw instead of processing its own.
    virtual std::shared_ptr<ZVImage> cachedImageToUseWhenDrawingElement(const Element& element) const = 0;
    // Clip elements to the panels they belong to.
    virtual bool shouldClipToPanel() const = 0;
    // Pages and panels also draw the page mask made for the sibling product.
    virtual bool shouldEmitPanelpop2Mask() const = 0;
    // The page being drawn (page-number tokens are resolved against it); null for none.
    virtual std::shared_ptr<Page> currentPage() const = 0;
    // Pictures are rendered at customImageDPI instead of the screen or natural resolution.
    virtual bool useCustomImageDPI() const = 0;
    virtual std::int32_t customImageDPI() const = 0;
    // A page draws its comic's master page under its own elements. Optional: contexts
    // that do not say otherwise draw it.
    virtual bool shouldDrawMasterPage() const { return true; }
    // The output goes to a printer's spool job (real printing, not saving to a file):
    // pictures are redrawn at the output's resolution. Optional: contexts that do not
    // say otherwise do not print.
    virtual bool isSpoolingPrintJob() const { return false; }
};
