/*
 * Raises the interpolation quality before the base cell draws, because the setting in force at
 * that moment decides how the picture is scaled.
 */
#include <ZVAppKit/Cells/ZVHQImageCell.h>

#include <Platform/Graphics/GraphicsContext.h>

void ZVHQImageCell::drawInteriorWithFrame(const platform::Rect& frame, QWidget* view)
{
    if (platform::GraphicsContext* context = platform::GraphicsContext::current())
        context->setInterpolationQuality(platform::InterpolationQuality::High);
    platform::ImageCell::drawInteriorWithFrame(frame, view);
}
