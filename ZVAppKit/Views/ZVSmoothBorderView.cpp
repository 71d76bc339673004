/*
 * Fills the area with one colour and lays a shaded band over each side that is switched on. Width
 * and inset are read anew at every drawing, so a setter's value shows at the next repaint, which
 * the caller has to ask for. The bands of every instance share one gradient.
 */
#include <ZVAppKit/Views/ZVSmoothBorderView.h>

#include <ZVAppKit/Cells/detail/GradientFill.h>

#include <Platform/UI/Drawing/BezierPath.h>
#include <Platform/UI/Drawing/ColorDrawing.h>

using platform::Rect;

ZVSmoothBorderView::ZVSmoothBorderView(QWidget* parent) : platform::View(parent), _color(platform::Color::grayColor()) {}

void ZVSmoothBorderView::setShowLeftBorder(bool flag)
{
    if (flag != _showLeftBorder)
        _showLeftBorder = flag;
}

void ZVSmoothBorderView::setShowRightBorder(bool flag)
{
    if (flag != _showRightBorder)
        _showRightBorder = flag;
}

void ZVSmoothBorderView::setBorderWidth(float width)
{
    if (width != _borderWidth)
        _borderWidth = width;
}

void ZVSmoothBorderView::setBorderInset(float inset)
{
    if (inset != _borderInset)
        _borderInset = inset;
}

void ZVSmoothBorderView::setColor(const platform::Color& color)
{
    if (color != _color)
        _color = color;
}

ZVGradient& ZVSmoothBorderView::gradient()
{
    // Built at the first call and kept for the whole program; a change made through the returned
    // reference shows in every view of the class.
    static const auto shading = ZVAppKit::detail::makeShading(
        {{true, 0, 0}, {true, 0.1, 0.1}, {true, 0.3, 0.2}, {true, 0.3, 0.3}, {true, 0, 1.0}});
    return *shading;
}

void ZVSmoothBorderView::drawRect(const Rect& rect)
{
    platform::setFillColor(_color);
    platform::BezierPath::fillRect(rect);
    const Rect b = bounds();
    // A band inset horizontally; nothing when the inset eats it.
    auto band = [this](const Rect& r) {
        // The inset is taken from both sides: width 14 and inset 3 leave a band 8 wide, while
        // inset 7 leaves 0 and so an empty rectangle.
        const double w = r.size.width - 2 * double(_borderInset);
        return w > 0 ? Rect(r.origin.x + _borderInset, r.origin.y, w, r.size.height) : Rect();
    };
    if (_showLeftBorder) {
        const Rect left = band(Rect(b.origin.x, b.origin.y, _borderWidth, b.size.height));
        if (!left.isEmpty())
            ZVAppKit::detail::fillPath(gradient(), platform::BezierPath::bezierPathWithRect(left), 0);
    }
    if (_showRightBorder) {
        // Measured back from the right edge: in bounds 200 wide at x 0, a band of 14 starts at
        // 186.
        const Rect right = band(Rect(b.origin.x + b.size.width - _borderWidth, b.origin.y, _borderWidth, b.size.height));
        if (!right.isEmpty())
            ZVAppKit::detail::fillPath(gradient(), platform::BezierPath::bezierPathWithRect(right), 180);
    }
}
