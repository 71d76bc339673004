/*
 * Works out the geometry of an image browser, with no state of its own and y growing downwards. A
 * layout function turns settings into a grid of equal slots, and the other grid functions place
 * cells, find items and mark insertion points from that grid. Within a cell, imageRect comes
 * first, since labelRect places the label by the rectangle it returns.
 */
#include <ZVAppKit/Browser/ImageBrowserLayout.h>

#include <ZVGraphicsKit/Geometry/ZVGeometry.h>

#include <algorithm>
#include <cmath>

using platform::Point;
using platform::Rect;
using platform::Size;

namespace ZVAppKit {

ImageBrowserGrid gridLayout(const ImageBrowserGridSettings& s)
{
    ImageBrowserGrid grid;
    grid.autosizeCells = s.autosizeCells;
    grid.cellSize = s.cellSize;
    if (s.autosizeCells) {
        // Here the column count is given and the cells follow: width 300 in 3 columns with an
        // aspect ratio of 0.5 gives slots of 100 by 50.
        grid.numberOfColumns = std::max(1, s.numberOfColumns);
        grid.columnWidth = float(s.width / grid.numberOfColumns);
        grid.rowHeight = grid.columnWidth * s.cellAspectRatio;
    } else {
        // Here the cell size is given and the columns follow: width 350 with cells 100 wide gives
        // 3 columns, and the remaining 50 is shared out as slots about 116.7 wide.
        const double columns = s.cellSize.width > 0 ? std::trunc(s.width / s.cellSize.width) : 1;
        // An area narrower than one cell still gets a column, and the upper limit keeps the
        // conversion to int in range.
        grid.numberOfColumns = int(std::clamp(columns, 1.0, double(std::numeric_limits<int>::max())));
        grid.columnWidth = float(s.width / grid.numberOfColumns);
        grid.rowHeight = float(s.cellSize.height + 4);
    }
    // Seven items in three columns give 2.33 and so 3 rows; no items give no rows and a frame
    // without height.
    grid.rows = std::size_t(std::ceil(float(s.count) / float(grid.numberOfColumns)));
    grid.frameSize = Size(s.width, double(grid.rowHeight) * double(grid.rows));
    return grid;
}

ImageBrowserGrid singleLineLayout(std::size_t count, Size bounds)
{
    ImageBrowserGrid grid;
    // At least one column keeps the division below valid when there are no items; the row count
    // then says that nothing is there.
    grid.numberOfColumns = int(std::max<std::size_t>(count, 1));
    grid.columnWidth = float(bounds.width / double(grid.numberOfColumns));
    grid.rowHeight = float(bounds.height);
    grid.rows = count > 0 ? 1 : 0;
    grid.frameSize = bounds;
    // Cells as large as their slots make cellRect give the slot whether or not autosizeCells is
    // set.
    grid.cellSize = Size(grid.columnWidth, grid.rowHeight);
    return grid;
}

Rect slotRect(const ImageBrowserGrid& grid, std::size_t row, std::size_t column)
{
    return Rect(float(column) * grid.columnWidth, float(row) * grid.rowHeight, grid.columnWidth, grid.rowHeight);
}

Rect cellRect(const ImageBrowserGrid& grid, std::size_t row, std::size_t column)
{
    const Rect slot = slotRect(grid, row, column);
    if (grid.autosizeCells)
        return slot;
    // A fixed cell 60 high in its slot of 64 has 2 points free above and below.
    return ZVCenterInRect(slot, Rect(Point(), grid.cellSize));
}

Rect cellRectForIndex(const ImageBrowserGrid& grid, std::size_t index)
{
    // Index 7 in 3 columns is row 2, column 1. Both layout functions give at least one column,
    // which the division needs.
    const auto columns = std::size_t(grid.numberOfColumns);
    return cellRect(grid, index / columns, index % columns);
}

// Tests slots rather than cells, so the margin around a centred cell belongs to its item too. The
// point is measured from the grid's origin.
std::size_t indexAtPoint(const ImageBrowserGrid& grid, std::size_t count, const Rect& bounds, Point p)
{
    if (!bounds.contains(p) || grid.columnWidth <= 0 || grid.rowHeight <= 0)
        return ImageBrowserNotFound;
    const auto column = std::size_t(std::trunc(p.x / grid.columnWidth));
    const auto row = std::size_t(std::trunc(p.y / grid.rowHeight));
    // Without this test a point on the right edge would hit the next row: x 300 with 3 columns of
    // 100 gives column 3, whose index is that of the first item in row 1.
    if (column >= std::size_t(grid.numberOfColumns))
        return ImageBrowserNotFound;
    const std::size_t index = column + row * std::size_t(grid.numberOfColumns);
    return index < count ? index : ImageBrowserNotFound;
}

// Finds the gap nearest to the point in the direction in which items follow each other, by
// rounding there and truncating in the other direction. The result is not limited to the grid: x
// 290 with 3 columns of 100 gives column 3, the gap after the last one. Points above or left of
// the grid count as 0.
ImageBrowserInsertion insertionPosition(const ImageBrowserGrid& grid, Point p)
{
    ImageBrowserInsertion at;
    if (grid.columnWidth <= 0 || grid.rowHeight <= 0)
        return at;
    const float x = std::max(0.0f, float(p.x));
    const float y = std::max(0.0f, float(p.y));
    if (grid.numberOfColumns == 1) {
        // With rows 50 high, y 80 gives 1.6 and so the gap before row 2.
        at.row = std::size_t(std::lround(y / grid.rowHeight));
        at.column = std::size_t(std::trunc(x / grid.columnWidth));
    } else {
        at.row = std::size_t(std::trunc(y / grid.rowHeight));
        at.column = std::size_t(std::lround(x / grid.columnWidth));
    }
    return at;
}

// The marker lies along the top edge of the rectangle for a single column and along its left edge
// otherwise. For an edge from 0 to 100 the circles are centred at 6 and 94 and the line runs from
// 8 to 92.
ImageBrowserInsertionMarker insertionMarker(const ImageBrowserGrid& grid, const Rect& c)
{
    ImageBrowserInsertionMarker m;
    if (grid.numberOfColumns == 1) {
        const double y = c.origin.y;
        m.circleCentres[0] = Point(c.origin.x + 6, y);
        m.circleCentres[1] = Point(c.maxX() - 6, y);
        m.lineStart = Point(c.origin.x + 8, y);
        m.lineEnd = Point(c.maxX() - 8, y);
    } else {
        const double x = c.origin.x;
        m.circleCentres[0] = Point(x, c.origin.y + 6);
        m.circleCentres[1] = Point(x, c.maxY() - 6);
        m.lineStart = Point(x, c.origin.y + 8);
        m.lineEnd = Point(x, c.maxY() - 8);
    }
    return m;
}

Rect imageArea(const ImageBrowserCellSettings& s, const Rect& cell, bool* supported)
{
    if (supported)
        *supported = true;
    switch (s.imagePosition) {
    case ImageBrowserImageOnly: return cell;
    case ImageBrowserImageAbove:
        // Twice the label height is kept free below the image: a cell 120 high with a label height
        // of 15 leaves 90.
        return Rect(cell.origin.x, cell.origin.y, cell.size.width, std::max(0.0, cell.size.height - 2.0 * s.labelHeight));
    case ImageBrowserImageRight:
        return Rect(cell.origin.x + s.labelWidth, cell.origin.y, std::max(0.0, cell.size.width - s.labelWidth),
                    cell.size.height);
    default:
        if (supported)
            *supported = false;
        return cell;
    }
}

Rect imageRect(const ImageBrowserCellSettings& s, const Rect& cell, std::optional<Size> imageSize, bool* supported)
{
    const Rect area = imageArea(s, cell, supported);
    Rect r = area;
    if (imageSize && imageSize->width > 0 && imageSize->height > 0)
        r = ZVFitRectInRect(Rect(Point(), *imageSize), area, false);
    // Taking 4 points off each side turns a fitted image of 100 by 50 into 92 by 42.
    if (!s.drawsSelectionBackground)
        r = r.insetBy(4, 4);
    // Only the size of r is used; in an area of 100 by 90 at the origin, 92 by 42 lands at (4,
    // 24).
    return ZVCenterInRect(area, Rect(Point(), r.size)).integral();
}

Rect labelRect(const ImageBrowserCellSettings& s, const Rect& cell, const Rect& image, Size labelSize, bool* supported)
{
    if (supported)
        *supported = true;
    Rect area;
    switch (s.imagePosition) {
    case ImageBrowserImageAbove:
        // The strip starts at the image's actual lower edge, not at the end of the area reserved
        // for it, so a flat image brings its label closer.
        area = Rect(cell.origin.x, image.maxY(), cell.size.width, std::max(0.0, cell.maxY() - image.maxY()));
        break;
    case ImageBrowserImageRight:
        // The strip ends 8 points before the image, measured from the cell's own edge.
        area = Rect(cell.origin.x, cell.origin.y, std::max(0.0, image.origin.x - cell.origin.x - 8), cell.size.height);
        break;
    // Having no label is a supported case, unlike the unknown positions below, which also give an
    // empty rectangle.
    case ImageBrowserImageOnly: return Rect();
    default:
        if (supported)
            *supported = false;
        return Rect();
    }
    // The label is centred by height and takes the strip's full width: 14 high in a strip of 30
    // starting at y 90, it begins at 98.
    return Rect(area.origin.x, area.origin.y + (area.size.height - labelSize.height) / 2, area.size.width,
                labelSize.height);
}

Rect popUpRect(const Rect& base)
{
    // A square of 16 points that stays 4 points clear of the right and lower edges.
    return Rect(base.maxX() - 20, base.maxY() - 20, 16, 16);
}

// Keeps a small image from being enlarged. One that is larger in either direction gets r
// unchanged, and no proportions are worked out here.
Rect naturalImageRect(const Rect& r, Size natural)
{
    if (natural.width <= r.size.width && natural.height <= r.size.height)
        return ZVCenterInRect(r, Rect(Point(), natural));
    return r;
}

}  // namespace ZVAppKit
