/*
 * Measures and draws strings whose only attribute is a font. Drawing builds a text storage, layout
 * manager and container for the one call, lays the string out in a container of the rectangle's
 * size, and turns the context so that the text stands upright.
 */
#include <ZVAppKit/Additions/NSString+ZVAppKitAdditions.h>

#include <Platform/Graphics/GraphicsContext.h>
#include <Platform/Text/LayoutManager.h>
#include <Platform/Text/StringDrawing.h>
#include <Platform/Text/TextAttributes.h>
#include <Platform/Text/TextContainer.h>
#include <Platform/Text/TextStorage.h>

namespace ZVAppKit {

namespace {

platform::ValueMap fontAttributes(const platform::Font& font)
{
    platform::ValueMap attributes;
    attributes.insert(platform::NSFontAttributeName, font.toValue());
    return attributes;
}

}  // namespace

platform::Size sizeWithFont(const QString& string, const platform::Font& font)
{
    return platform::drawingSize(platform::AttributedString(string, fontAttributes(font)));
}

void drawInRect(const QString& string, const platform::Rect& rect, const platform::Font& font)
{
    platform::GraphicsContext* context = platform::GraphicsContext::current();
    // A rectangle with negative sides is put in normal form first, so that its corners and size
    // can be used below.
    const platform::Rect box = rect.standardized();
    if (!context || string.isEmpty() || box.isEmpty())
        return;
    auto storage = std::make_shared<platform::TextStorage>(string, fontAttributes(font));
    auto layoutManager = std::make_shared<platform::LayoutManager>();
    auto container = std::make_shared<platform::TextContainer>(box.size);
    // Padding would indent the lines and break them before the rectangle's full width.
    container->setLineFragmentPadding(0);
    layoutManager->addTextContainer(container);
    storage->addLayoutManager(layoutManager);
    // The text system lays out from the top, y down: an unflipped context is turned
    // over the rectangle for the drawing.
    context->saveGState();
    // The clip is set while the context still uses the rectangle's own coordinates.
    context->clipToRect(box);
    if (context->isFlipped()) {
        context->translateCTM(box.minX(), box.minY());
    } else {
        // For a rectangle with y from 10 to 40, layout y 0 lands on 40 and layout y 5 on 35.
        context->translateCTM(box.minX(), box.maxY());
        context->scaleCTM(1, -1);
    }
    layoutManager->drawGlyphsForGlyphRange(layoutManager->glyphRangeForTextContainer(container.get()),
                                           platform::Point());
    context->restoreGState();
}

}  // namespace ZVAppKit
