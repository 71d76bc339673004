#pragma once

// A drawing context whose answers are its fields, for drawing outside views: pictures,
// PDF pages, thumbnails, tests. It starts as a non-interactive screen-quality context of
// scale 1 with y up that clips to panels and draws the master page.
//
// The cheap drawing while the user drags (no shadows, extra outlines, merging or 3D;
// solid strokes; filled elements without stroke) is one flag, answered for every element.

#include <ZVDodudKit/Model/Drawing/DodudDrawingContext.h>

#include <cstdint>
#include <memory>

namespace ZVDodudModel {

class PlainDrawingContext : public DodudDrawingContext {
public:
    explicit PlainDrawingContext(platform::GraphicsContext* context) : graphicsContext(context) {}

    platform::GraphicsContext* graphicsContext = nullptr;
    bool drawsHighQuality = false;
    bool printing = false;
    bool interactive = false;
    bool respondingToUserInput = false;
    float drawingScale = 1;
    bool upperLeftOrigin = false;
    bool fastDrawPath = false;
    std::shared_ptr<ZVImage> cachedImage;
    bool clipsToPanel = true;
    bool emitsPanelpop2Mask = false;
    std::shared_ptr<Page> page;
    bool usesCustomImageDPI = false;
    std::int32_t imageDPI = 0;
    bool drawsMasterPage = true;
    bool spoolsPrintJob = false;

    platform::GraphicsContext* currentContext() const override { return graphicsContext; }
    bool highQuality() const override { return drawsHighQuality; }
    bool isPrinting() const override { return printing; }
    bool isInteractive() const override { return interactive; }
    bool isRespondingToUserInput() const override { return respondingToUserInput; }
    float scale() const override { return drawingScale; }
    bool isULO() const override { return upperLeftOrigin; }

    bool useFastDrawPathForElement(const Element&) const override { return fastDrawPath; }
    std::shared_ptr<ZVImage> cachedImageToUseWhenDrawingElement(const Element&) const override { return cachedImage; }
    bool shouldClipToPanel() const override { return clipsToPanel; }
    bool shouldEmitPanelpop2Mask() const override { return emitsPanelpop2Mask; }
    std::shared_ptr<Page> currentPage() const override { return page; }
    bool useCustomImageDPI() const override { return usesCustomImageDPI; }
    std::int32_t customImageDPI() const override { return imageDPI; }
    bool shouldDrawMasterPage() const override { return drawsMasterPage; }
    bool isSpoolingPrintJob() const override { return spoolsPrintJob; }
};

}  // namespace ZVDodudModel
