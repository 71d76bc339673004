/*
 * Draws one picture into an element's frame, inside a saved graphics state so that the clip,
 * rotation and flips end with it. With a stroke or fill enabled the frame is painted in layers
 * around the picture; otherwise only the picture is drawn, and the shadow begins and ends around
 * it alone.
 */
#include <ZVDodudKit/Model/Elements/detail/PictureElementDrawing.h>

#include <ZVDodudKit/Model/Drawing/DodudDrawingContext.h>
#include <ZVDodudKit/Model/Elements/Element.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Pictures/ImageHelper.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVGraphicsKit/Colour/NSColor+ZVAdditions.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <Platform/Graphics/Color.h>
#include <Platform/Graphics/GraphicsContext.h>

namespace ZVDodudModel {

void drawPictureElement(Element& element, ImageHelper& picture, const DodudDrawingContext& context,
                        const platform::ValueMap& options, bool flipHorizontal, bool flipVertical)
{
    platform::GraphicsContext* g = context.currentContext();
    if (!g)
        return;
    platform::GraphicsContext::CurrentScope scope(g);
    g->saveGState();
    // The clip is set before the rotation and flips, so the panel's path is not turned or mirrored
    // with the picture.
    if (context.shouldClipToPanel() && element.isClipped())
        if (const std::shared_ptr<ZVBezierPath> clip = element.panel()->clippingPath())
            clip->addClip();
    if (const std::optional<ZVAffineTransform> rotation = element.rotationTransformWithAngle(element.angle()))
        g->concatCTM(rotation->transformStruct());
    platform::Rect frame = element.frame();
    if (context.highQuality())
        frame = frame.integral();
    if (flipHorizontal || flipVertical) {
        // Mirrors about the middle of the frame as already rounded, so the frame lands on itself:
        // with x from 10 to 30 the middle is 20, and a point at 12 goes to -8, then 8, then 28.
        g->translateCTM(frame.midX(), frame.midY());
        g->scaleCTM(flipHorizontal ? -1 : 1, flipVertical ? -1 : 1);
        g->translateCTM(-frame.midX(), -frame.midY());
    }
    if (element.boolValueForKey(StyleStrokeEnabled) || element.boolValueForKey(StyleFillEnabled)) {
        const bool shadow = element.beginShadowWithContext(context, g);
        const std::shared_ptr<ZVBezierPath> path = ZVBezierPath::bezierPathWithRect(frame);
        element.strokeOutlines(*path, context);
        // Something opaque under the picture, so that the whole frame casts the shadow.
        if (shadow) {
            g->setFillColor(ZVColorToCGColor(platform::Color::whiteColor()));
            g->fillRect(frame);
        }
        element.fillPath(*path, context);
        picture.drawImageInRect(frame, context, options);
        // Stroked last, so that the picture does not cover the inner part of the line.
        element.strokePath(*path, context);
        if (shadow)
            element.endShadowWithContext(context, g);
    } else {
        const bool shadow = element.beginShadowWithContext(context, nullptr);
        picture.drawImageInRect(frame, context, options);
        if (shadow)
            element.endShadowWithContext(context, nullptr);
    }
    g->restoreGState();
}

}  // namespace ZVDodudModel
