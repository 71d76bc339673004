/*
 * Lays the items out in one row from the current bounds and paints the selected cell. The column
 * count and cell size are copies taken from the grid, so they must be refreshed whenever it is.
 */
#include <ZVAppKit/Browser/ZVSingleLineImageBrowser.h>

#include <ZVAppKit/Paths/NSBezierPath+ZVAdditions.h>

#include <Platform/UI/Drawing/BezierPath.h>
#include <Platform/UI/Drawing/ColorDrawing.h>

using platform::Point;
using platform::Rect;

void ZVSingleLineImageBrowser::recalcBounds()
{
    setGrid(ZVAppKit::singleLineLayout(numberOfItems(), bounds().size));
    _numberOfColumns = grid().numberOfColumns;
    _cellSize = grid().cellSize;
    setNeedsDisplay();
}

void ZVSingleLineImageBrowser::drawSelectionBackgroundInRect(const Rect& cell)
{
    // A cell at x 50 and 40 wide is filled from 51 to 89, with the grey lines on those two edges.
    const Rect r(cell.origin.x + 1, cell.origin.y, cell.size.width - 2, cell.size.height);
    platform::setFillColor(_selectionColor);
    platform::BezierPath::fillRect(r);
    platform::setStrokeColor(platform::Color::grayColor());
    ZVAppKit::strokeSharpLineFromPoint(Point(r.origin.x, r.origin.y), Point(r.origin.x, r.maxY()));
    ZVAppKit::strokeSharpLineFromPoint(Point(r.maxX(), r.origin.y), Point(r.maxX(), r.maxY()));
}

void ZVSingleLineImageBrowser::resizeEvent(QResizeEvent* event)
{
    // The row is computed from the bounds, so each new size needs a new grid.
    ZVImageBrowser::resizeEvent(event);
    recalcBounds();
}
