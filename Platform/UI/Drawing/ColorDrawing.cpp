/*
 * Converts a colour to device RGB and stores it in the thread's current drawing context, where
 * later fills and strokes pick it up; setColor runs the fill and stroke setters in turn.
 */
#include <Platform/UI/Drawing/ColorDrawing.h>

#include <Platform/Graphics/GraphicsContext.h>

namespace platform {

void setFillColor(const Color& color)
{
    GraphicsContext* context = GraphicsContext::current();
    if (const auto rgba = color.rgbaColor(); context && rgba)
        context->setFillColor(*rgba);
}

void setStrokeColor(const Color& color)
{
    GraphicsContext* context = GraphicsContext::current();
    if (const auto rgba = color.rgbaColor(); context && rgba)
        context->setStrokeColor(*rgba);
}

void setColor(const Color& color)
{
    setFillColor(color);
    setStrokeColor(color);
}

void setColor(const Value& color)
{
    if (const Color* c = Color::fromValue(color))
        setColor(*c);
}

}  // namespace platform
