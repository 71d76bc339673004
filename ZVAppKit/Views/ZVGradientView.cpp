#include <ZVAppKit/Views/ZVGradientView.h>

#include <Platform/UI/Drawing/BezierPath.h>
#include <Platform/UI/Drawing/ColorDrawing.h>

ZVGradientView::ZVGradientView(QWidget* parent) : ZVSmoothBorderView(parent)
{
    setShowRightBorder(false);
}

void ZVGradientView::drawRect(const platform::Rect& rect)
{
    ZVSmoothBorderView::drawRect(rect);
    // The platform's class default width, 0.5 for this one stroke only: a path of its own.
    platform::BezierPath outline = platform::BezierPath::bezierPathWithRect(bounds());
    outline.setLineWidth(0.5);
    platform::setStrokeColor(platform::Color::blackColor());
    outline.stroke();
}
