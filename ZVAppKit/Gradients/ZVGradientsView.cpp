/*
 * Draws the preset grid and turns the pointer into choices. A press starts a drag session, whose
 * first and later steps reach processEvent; that maps the point to a cell and hands the cell's
 * preset to the delegate, and the end of the session is reported separately. The delegate is not
 * owned and may be null, in which case the grid still draws but choices go nowhere.
 */
#include <ZVAppKit/Gradients/ZVGradientsView.h>

#include <ZVAppKit/Additions/NSEvent+ZVAdditions.h>
#include <ZVAppKit/Gradients/ZVGradientsViewDelegate.h>

#include <ZVGraphicsKit/Colour/ZVGradient.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Core/PropertyListSerialization.h>
#include <Platform/UI/Drawing/BezierPath.h>
#include <Platform/UI/Drawing/ColorDrawing.h>

#include <QDir>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

using platform::Color;
using platform::Point;
using platform::Rect;

namespace {

Rect cellRect(int x, int y)
{
    return Rect(x * ZVGradientsView::cellWidth, y * ZVGradientsView::cellHeight, ZVGradientsView::cellWidth,
                ZVGradientsView::cellHeight);
}

}  // namespace

ZVGradientsView::ZVGradientsView(QWidget* parent) : platform::View(parent), _gradients(loadGradients())
{
    resize(int(columns * cellWidth), int(rows * cellHeight));
    setFocusPolicy(Qt::ClickFocus);
}

std::vector<std::shared_ptr<ZVGradient>> ZVGradientsView::loadGradients()
{
    std::vector<std::shared_ptr<ZVGradient>> gradients;
    const QDir folder(platform::Bundle::mainBundle().resourcePath() + QStringLiteral("/gradients"));
    for (const QString& name : folder.entryList({QStringLiteral("*.gradient")}, QDir::Files, QDir::Name)) {
        const platform::Value plist = platform::PropertyListSerialization::propertyListWithContentsOfFile(
            folder.filePath(name));
        // A file that does not hold a map still takes a place in the list, so the presets after it
        // keep their cells.
        if (plist.kind() == platform::Value::Kind::Map)
            gradients.push_back(ZVGradient::gradientWithDictionary(plist.toMap()));
        else
            gradients.push_back(std::make_shared<ZVGradient>());   // an empty cell
    }
    // With 30 files this adds 90 grey entries. Files beyond 120 stay in the list, but the grid's
    // last cell, (11, 9), reads index 11 + 9 * 12 = 119.
    while (gradients.size() < std::size_t(columns * rows))
        gradients.push_back(ZVGradient::gradientWithSingleColor(Color::darkGrayColor()));
    return gradients;
}

const std::shared_ptr<ZVGradient>& ZVGradientsView::gradientAtX(int x, int y) const
{
    static const std::shared_ptr<ZVGradient> empty = std::make_shared<ZVGradient>();
    // x is not tested against the number of columns: (12, 0) would read preset 12, which is cell
    // (0, 1). Callers keep x within the row.
    const std::size_t index = std::size_t(x + y * columns);
    return x >= 0 && y >= 0 && index < _gradients.size() ? _gradients[index] : empty;
}

// Compares by value and leaves both outputs untouched when nothing matches; either may be null.
// Equal presets in cells (1, 0) and (0, 1) give (0, 1), since column 0 is searched to its end
// first.
bool ZVGradientsView::gradientIsInView(const ZVGradient& gradient, int* column, int* row) const
{
    for (int x = 0; x < columns; ++x)
        for (int y = 0; y < rows; ++y)
            if (gradientAtX(x, y)->isEqual(gradient)) {
                if (column)
                    *column = x;
                if (row)
                    *row = y;
                return true;
            }
    return false;
}

void ZVGradientsView::drawRect(const Rect&)
{
    const Rect b = bounds();
    platform::setFillColor(Color::whiteColor());
    platform::BezierPath::fillRect(b);
    for (int x = 0; x < columns; ++x)
        for (int y = 0; y < rows; ++y)
            gradientAtX(x, y)->fillNSBezierPath(platform::BezierPath::bezierPathWithRect(cellRect(x, y)).toQPainterPath());

    platform::BezierPath grid = platform::BezierPath::bezierPathWithRect(b);
    for (int i = 0; i < columns; ++i) {
        // The half point centres the line on a pixel column, so that a line one unit wide does not
        // smear over two; column 3 gets its line at 45.5.
        const double x = std::round(i * cellWidth) + 0.5;
        grid.moveToPoint(Point(x, 0));
        grid.lineToPoint(Point(x, b.size.height));
    }
    for (int j = 0; j < rows; ++j) {
        const double y = std::round(j * cellHeight) + 0.5;
        grid.moveToPoint(Point(0, y));
        grid.lineToPoint(Point(b.size.width, y));
    }
    platform::setStrokeColor(Color::blackColor());
    grid.stroke();

    if (!_delegate)
        return;
    int column = 0, row = 0;
    const std::shared_ptr<ZVGradient> selected = _delegate->selectedGradientForGradientsView(*this);
    if (selected && gradientIsInView(*selected, &column, &row)) {
        const Rect cell = cellRect(column, row);
        platform::setStrokeColor(Color::blackColor());
        // Two nested frames, 13 and 11 points wide in a 15-point cell, so that the mark shows on
        // dark and light presets alike.
        platform::BezierPath::strokeRect(cell.insetBy(1, 1));
        platform::setStrokeColor(Color::whiteColor());
        platform::BezierPath::strokeRect(cell.insetBy(2, 2));
    }
}

void ZVGradientsView::mouseDown(const platform::Event& event)
{
    beginDragSession(std::make_shared<platform::DragSession>(*this, ZVAppKit::undoManagerForView(*this)), event);
}

void ZVGradientsView::processEvent(const platform::Event& event)
{
    const Point p = ZVAppKit::locationInView(event, *this);
    // Outside the grid the last choice stands.
    if (!bounds().contains(p))
        return;
    // A point at (47, 32) gives column 3 and row 2, so preset 27. The limit catches a point on the
    // far edge or in a view larger than the grid: 180 / 15 is 12, one past the last column.
    const int column = std::min(columns - 1, int(p.x / cellWidth));
    const int row = std::min(rows - 1, int(p.y / cellHeight));
    if (_delegate)
        _delegate->gradientsView(*this, gradientAtX(column, row));
    setNeedsDisplay();
}

void ZVGradientsView::dragSessionEnded(const platform::Event&)
{
    // The release chooses nothing itself; the preset of the last step inside the grid remains the
    // choice.
    if (_delegate)
        _delegate->gradientsViewDidMouseUp(*this);
}
