// The browser's geometry as plain functions: grid sizes in both cell modes, slots and
// centred cells, image, label and affordance rectangles by image position, the item
// under a point and the insertion position of a drop.

#include <ZVAppKit/Browser/ImageBrowserLayout.h>

#include <gtest/gtest.h>

using namespace ZVAppKit;
using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

ImageBrowserGrid autosized(std::size_t count, double width, int columns, float ratio)
{
    ImageBrowserGridSettings s;
    s.count = count;
    s.width = width;
    s.numberOfColumns = columns;
    s.cellAspectRatio = ratio;
    return gridLayout(s);
}

ImageBrowserGrid fixed(std::size_t count, double width, Size cell)
{
    ImageBrowserGridSettings s;
    s.count = count;
    s.width = width;
    s.autosizeCells = false;
    s.cellSize = cell;
    s.numberOfColumns = 7;   // recomputed in this mode
    return gridLayout(s);
}

}  // namespace

TEST(ImageBrowserLayout, GridSizes)
{
    struct Case {
        const char* name;
        ImageBrowserGrid grid;
        int columns;
        float columnWidth, rowHeight;
        std::size_t rows;
        double height;
    } cases[] = {
        {"autosize 4 x 0.75", autosized(10, 400, 4, 0.75f), 4, 100, 75, 3, 225},
        {"autosize, exact rows", autosized(8, 400, 4, 1), 4, 100, 100, 2, 200},
        {"no items", autosized(0, 400, 4, 1), 4, 100, 100, 0, 0},
        {"fixed 145 in 400", fixed(5, 400, Size(145, 145)), 2, 200, 149, 3, 447},
        {"fixed 145 in 100", fixed(3, 100, Size(145, 145)), 1, 100, 149, 3, 447},
        {"fixed 145 in 299", fixed(4, 299, Size(145, 145)), 2, 149.5f, 149, 2, 298},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.grid.numberOfColumns, c.columns);
        EXPECT_FLOAT_EQ(c.grid.columnWidth, c.columnWidth);
        EXPECT_FLOAT_EQ(c.grid.rowHeight, c.rowHeight);
        EXPECT_EQ(c.grid.rows, c.rows);
        EXPECT_DOUBLE_EQ(c.grid.frameSize.height, c.height);
    }

    const ImageBrowserGrid line = singleLineLayout(5, Size(500, 37));
    EXPECT_EQ(line.numberOfColumns, 5);
    EXPECT_FLOAT_EQ(line.columnWidth, 100);
    EXPECT_FLOAT_EQ(line.rowHeight, 37);
    EXPECT_EQ(cellRectForIndex(line, 4), Rect(400, 0, 100, 37));
}

TEST(ImageBrowserLayout, CellsSlotsAndHits)
{
    const ImageBrowserGrid grid = fixed(5, 400, Size(145, 145));
    EXPECT_EQ(slotRect(grid, 1, 1), Rect(200, 149, 200, 149));
    EXPECT_EQ(cellRect(grid, 1, 1), Rect(227.5, 151, 145, 145));   // centred in its slot
    EXPECT_EQ(cellRectForIndex(grid, 3), cellRect(grid, 1, 1));

    const Rect bounds(Point(), grid.frameSize);
    struct Hit {
        Point p;
        std::size_t index;
    } hits[] = {
        {Point(10, 10), 0},          // in the slot's margin, outside the centred cell
        {Point(399, 10), 1},
        {Point(250, 160), 3},
        {Point(250, 300), ImageBrowserNotFound},   // the sixth slot holds no item
        {Point(-1, 10), ImageBrowserNotFound},
        {Point(10, 447), ImageBrowserNotFound},    // below the frame
    };
    for (const Hit& h : hits)
        EXPECT_EQ(indexAtPoint(grid, 5, bounds, h.p), h.index) << h.p.x << "," << h.p.y;
}

TEST(ImageBrowserLayout, ImageRectangles)
{
    const Rect cell(0, 0, 100, 100);
    ImageBrowserCellSettings only;
    only.imagePosition = ImageBrowserImageOnly;

    // A small picture keeps its own size inside the rectangle it may take.
    const Rect small = imageRect(only, cell, Size(32, 32));
    EXPECT_EQ(small, Rect(4, 4, 92, 92));
    EXPECT_EQ(naturalImageRect(small, Size(32, 32)), Rect(34, 34, 32, 32));
    EXPECT_EQ(naturalImageRect(small, Size(300, 20)), small);

    // A wide picture is fitted (100 x 50), then shrunk by the outline's room.
    only.drawsSelectionBackground = true;
    EXPECT_EQ(imageRect(only, cell, Size(400, 200)), Rect(0, 25, 100, 50));
    only.drawsSelectionBackground = false;
    EXPECT_EQ(imageRect(only, cell, Size(400, 200)), Rect(4, 29, 92, 42));
    // Without a picture: the area.
    EXPECT_EQ(imageRect(only, cell, std::nullopt), Rect(4, 4, 92, 92));

    // Image above the label, 10-point font: the area is 24 points shorter.
    ImageBrowserCellSettings above;
    above.imagePosition = ImageBrowserImageAbove;
    above.labelHeight = 12;
    above.drawsSelectionBackground = true;
    EXPECT_EQ(imageArea(above, cell), Rect(0, 0, 100, 76));
    const Rect picture = imageRect(above, cell, Size(76, 76));
    EXPECT_EQ(picture, Rect(12, 0, 76, 76));
    EXPECT_EQ(labelRect(above, cell, picture, Size(30, 12)), Rect(0, 82, 100, 12));   // centred in the 24 below

    // Label on the left, 40 points wide, in a cell of the second column.
    ImageBrowserCellSettings left;
    left.imagePosition = ImageBrowserImageRight;
    left.labelWidth = 40;
    left.drawsSelectionBackground = true;
    const Rect second(100, 0, 100, 60);
    EXPECT_EQ(imageArea(left, second), Rect(140, 0, 60, 60));
    const Rect leftPicture = imageRect(left, second, Size(60, 60));
    EXPECT_EQ(leftPicture, Rect(140, 0, 60, 60));
    // The strip ends 8 points before the picture, measured from the cell's own edge.
    EXPECT_EQ(labelRect(left, second, leftPicture, Size(20, 14)), Rect(100, 23, 32, 14));

    // Positions without a layout of their own: the cell, an empty label, a warning.
    ImageBrowserCellSettings none;
    none.imagePosition = 7;
    none.drawsSelectionBackground = true;
    bool supported = true;
    EXPECT_EQ(imageRect(none, cell, std::nullopt, &supported), cell);
    EXPECT_FALSE(supported);
    EXPECT_TRUE(labelRect(none, cell, cell, Size(10, 10), &supported).isEmpty());
    EXPECT_FALSE(supported);
    only.drawsSelectionBackground = true;
    EXPECT_TRUE(labelRect(only, cell, cell, Size(10, 10), &supported).isEmpty());
    EXPECT_TRUE(supported);

    EXPECT_EQ(popUpRect(Rect(4, 4, 92, 92)), Rect(76, 76, 16, 16));
}

TEST(ImageBrowserLayout, InsertionPositionsAndMarker)
{
    // One column of 30-point rows: between rows, to the nearer edge.
    ImageBrowserGridSettings s;
    s.count = 5;
    s.width = 200;
    s.autosizeCells = false;
    s.cellSize = Size(200, 26);
    const ImageBrowserGrid list = gridLayout(s);
    ASSERT_FLOAT_EQ(list.rowHeight, 30);
    EXPECT_EQ(insertionPosition(list, Point(50, 44)), (ImageBrowserInsertion{1, 0}));
    EXPECT_EQ(insertionPosition(list, Point(50, 46)), (ImageBrowserInsertion{2, 0}));
    EXPECT_EQ(insertionPosition(list, Point(50, 0)), (ImageBrowserInsertion{0, 0}));

    // Several columns: between columns.
    const ImageBrowserGrid grid = autosized(9, 300, 3, 1);
    EXPECT_EQ(insertionPosition(grid, Point(140, 150)), (ImageBrowserInsertion{1, 1}));
    EXPECT_EQ(insertionPosition(grid, Point(160, 150)), (ImageBrowserInsertion{1, 2}));
    EXPECT_EQ(insertionPosition(grid, Point(299, 10)), (ImageBrowserInsertion{0, 3}));   // after the last column

    const ImageBrowserInsertionMarker top = insertionMarker(list, slotRect(list, 1, 0));
    EXPECT_EQ(top.circleCentres[0], Point(6, 30));
    EXPECT_EQ(top.circleCentres[1], Point(194, 30));
    EXPECT_EQ(top.lineStart, Point(8, 30));
    EXPECT_EQ(top.lineEnd, Point(192, 30));
    const ImageBrowserInsertionMarker side = insertionMarker(grid, slotRect(grid, 1, 2));
    EXPECT_EQ(side.circleCentres[0], Point(200, 106));
    EXPECT_EQ(side.lineEnd, Point(200, 192));
}
