/*
 * Draws a grid of preset colours and turns the pointer's position into a choice for the delegate.
 * No colours are stored: drawing, choosing and the search for the selected cell get them from
 * colorAtX, so what is seen is what is chosen. A press starts a drag session, whose press and move
 * callbacks lead to processEvent, while the release goes to the delegate as the end of the choice.
 * The view keeps no selection either; it asks the delegate at each drawing.
 */
#include <ZVAppKit/Colors/ZVColorView.h>

#include <ZVAppKit/Additions/NSEvent+ZVAdditions.h>
#include <ZVAppKit/Colors/ZVColorViewDelegate.h>

#include <Platform/UI/Drawing/BezierPath.h>
#include <Platform/UI/Drawing/ColorDrawing.h>

#include <cmath>

using platform::Color;
using platform::Point;
using platform::Rect;

namespace {

// The hue of each column, cyan at the left to green-yellow at the right.
constexpr float kColumnHues[ZVColorView::columns] = {0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 0.95f,
                                                     0.0f, 0.05f, 0.1f, 0.17f, 0.2f, 0.28f};

// A calibrated colour from hue, saturation and brightness (0..1 each), by the usual
// six sectors of the hue circle.
Color colorWithCalibratedHue(float hue, float saturation, float brightness)
{
    // The whole part of the hue is dropped, so 1.0 gives the same colour as 0.0. Hue 0.6 gives h =
    // 3.6, sector 3 and f = 0.6; at full saturation and brightness that is (0, 0.4, 1), a blue.
    const float h = (hue - std::floor(hue)) * 6;
    const int sector = int(h) % 6;
    const float f = h - std::floor(h);
    const float p = brightness * (1 - saturation);
    const float q = brightness * (1 - saturation * f);
    const float t = brightness * (1 - saturation * (1 - f));
    const float v = brightness;
    switch (sector) {
    case 0: return Color::colorWithCalibratedRed(v, t, p);
    case 1: return Color::colorWithCalibratedRed(q, v, p);
    case 2: return Color::colorWithCalibratedRed(p, v, t);
    case 3: return Color::colorWithCalibratedRed(p, q, v);
    case 4: return Color::colorWithCalibratedRed(t, p, v);
    default: return Color::colorWithCalibratedRed(v, p, q);
    }
}

Rect cellRect(int x, int y)
{
    return Rect(x * ZVColorView::cellWidth, y * ZVColorView::cellHeight, ZVColorView::cellWidth,
                ZVColorView::cellHeight);
}

}  // namespace

ZVColorView::ZVColorView(QWidget* parent) : platform::View(parent)
{
    resize(int(columns * cellWidth), int(rows * cellHeight));
    setFocusPolicy(Qt::ClickFocus);
}

Color ZVColorView::colorAtX(int x, int y)
{
    // The divisor is the last column's index, so column 0 is exactly white and column 11 exactly
    // black.
    if (y == 0)
        return Color::colorWithCalibratedWhite(1.0f - float(x) / 11.0f);
    const float hue = kColumnHues[x];
    // Brightness climbs from 0.2 in row 1 to 1 in row 5.
    if (y <= 5)
        return colorWithCalibratedHue(hue, 1, float(y) / 5.0f);
    // Saturation falls from 0.8 in row 6 to 0.2 in row 9, so the palest tint still keeps some of
    // its hue.
    return colorWithCalibratedHue(hue, 1.0f - float(y - 5) / 5.0f, 1);
}

bool ZVColorView::colorIsInView(const Color& color, int* column, int* row)
{
    for (int x = 0; x < columns; ++x)
        for (int y = 0; y < rows; ++y)
            if (colorAtX(x, y) == color) {
                if (column)
                    *column = x;
                if (row)
                    *row = y;
                return true;
            }
    return false;
}

void ZVColorView::drawRect(const Rect&)
{
    const Rect b = bounds();
    platform::setFillColor(Color::whiteColor());
    platform::BezierPath::fillRect(b);
    for (int x = 0; x < columns; ++x)
        for (int y = 0; y < rows; ++y) {
            platform::setFillColor(colorAtX(x, y));
            platform::BezierPath::fillRect(cellRect(x, y));
        }

    platform::BezierPath grid = platform::BezierPath::bezierPathWithRect(b);
    // These lines mark the left and top edges of the cells; the rect that began the path closes
    // the right and bottom. The half point centres a one-point line on a pixel row or column.
    for (int i = 0; i < columns; ++i) {
        grid.moveToPoint(Point(i * cellWidth + 0.5, 0));
        grid.lineToPoint(Point(i * cellWidth + 0.5, b.size.height));
    }
    for (int j = 0; j < rows; ++j) {
        grid.moveToPoint(Point(0, j * cellHeight + 0.5));
        grid.lineToPoint(Point(b.size.width, j * cellHeight + 0.5));
    }
    platform::setStrokeColor(Color::blackColor());
    grid.stroke();

    if (!_delegate)
        return;
    int column = 0, row = 0;
    const std::optional<Color> selected = _delegate->selectedColorForColorView(*this);
    if (selected && colorIsInView(*selected, &column, &row)) {
        const Rect cell = cellRect(column, row);
        // A black frame with a white one inside it stays visible on dark and light cells alike.
        platform::setStrokeColor(Color::blackColor());
        platform::BezierPath::strokeRect(cell.insetBy(1, 1));
        platform::setStrokeColor(Color::whiteColor());
        platform::BezierPath::strokeRect(cell.insetBy(2, 2));
    }
}

void ZVColorView::mouseDown(const platform::Event& event)
{
    beginDragSession(std::make_shared<platform::DragSession>(*this, ZVAppKit::undoManagerForView(*this)), event);
}

void ZVColorView::processEvent(const platform::Event& event)
{
    const Point p = ZVAppKit::locationInView(event, *this);
    const Rect b = bounds();
    // A drag outside the view chooses nothing, so the last cell chosen stands.
    if (!b.contains(p))
        return;
    // A view drawn larger than its grid still chooses only cells of the grid.
    const int column = std::min(columns - 1, int(p.x / cellWidth));
    // Only the upper end needs a limit, as the bounds test has ruled out negative positions. A y
    // of 47 gives 47 / 15, row 3.
    const int row = std::min(rows - 1, int(p.y / cellHeight));
    if (_delegate)
        _delegate->colorView(*this, colorAtX(column, row));
    // Comes after the delegate has the new colour, which the next drawing asks for.
    setNeedsDisplay();
}

void ZVColorView::dragSessionEnded(const platform::Event&)
{
    if (_delegate)
        _delegate->colorViewDidMouseUp(*this);
}
