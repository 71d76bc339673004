#pragma once

// The geometry of the image browser as plain functions of its settings: the grid's
// column count, column width, row height and frame height, cell and slot rectangles,
// the image, label and pop-up rectangles inside a cell, the item under a point and the
// insertion position of a drop. The browser's drawing and hit-testing both use these,
// so what is drawn and what is hit are the same rectangles.
//
// Coordinates are the browser's: points, y down from the top left. Widths and heights
// are computed in single precision, as the browser keeps them.

#include <Platform/Core/Geometry.h>

#include <cstddef>
#include <limits>
#include <optional>

namespace ZVAppKit {

inline constexpr std::size_t ImageBrowserNotFound = std::numeric_limits<std::size_t>::max();

// The platform's cell image positions that the browser gives meaning to.
enum ImageBrowserImagePosition : unsigned {
    ImageBrowserNoImage = 0,
    ImageBrowserImageOnly = 1,
    ImageBrowserImageLeft = 2,
    ImageBrowserImageRight = 3,   // the label on the left, the image on the right
    ImageBrowserImageBelow = 4,
    ImageBrowserImageAbove = 5,   // the image above, the label below
};

struct ImageBrowserGridSettings {
    std::size_t count = 0;
    double width = 0;             // the clip view's width (or the browser's own)
    bool autosizeCells = true;
    platform::Size cellSize;      // fixed-size mode only
    int numberOfColumns = 1;      // autosize mode keeps it
    float cellAspectRatio = 0;    // autosize mode: row height / column width
};

struct ImageBrowserGrid {
    int numberOfColumns = 1;
    float columnWidth = 0;
    float rowHeight = 0;
    std::size_t rows = 0;
    platform::Size frameSize;
    bool autosizeCells = true;
    platform::Size cellSize;
};

// Rows of equal cells filling the width; fixed-size cells get 4 points between rows.
ImageBrowserGrid gridLayout(const ImageBrowserGridSettings& settings);
// All items in one row across the bounds, as high as the bounds.
ImageBrowserGrid singleLineLayout(std::size_t count, platform::Size bounds);

// The slot of (row, column); a fixed-size cell is centred in its slot.
platform::Rect slotRect(const ImageBrowserGrid& grid, std::size_t row, std::size_t column);
platform::Rect cellRect(const ImageBrowserGrid& grid, std::size_t row, std::size_t column);
platform::Rect cellRectForIndex(const ImageBrowserGrid& grid, std::size_t index);
// The item whose slot holds the point; ImageBrowserNotFound outside the bounds or the items.
std::size_t indexAtPoint(const ImageBrowserGrid& grid, std::size_t count, const platform::Rect& bounds,
                         platform::Point point);

struct ImageBrowserInsertion {
    std::size_t row = ImageBrowserNotFound;
    std::size_t column = ImageBrowserNotFound;
    bool operator==(const ImageBrowserInsertion&) const = default;
};
// Between rows in a one-column list, between columns otherwise.
ImageBrowserInsertion insertionPosition(const ImageBrowserGrid& grid, platform::Point point);

// The drop marker in the cell of the insertion position: two 4-point circles and the
// line between them, along the top edge (one column) or the left edge (several).
struct ImageBrowserInsertionMarker {
    platform::Point circleCentres[2];
    platform::Point lineStart;
    platform::Point lineEnd;
};
ImageBrowserInsertionMarker insertionMarker(const ImageBrowserGrid& grid, const platform::Rect& cell);

struct ImageBrowserCellSettings {
    unsigned imagePosition = 0;
    float labelHeight = 15;
    float labelWidth = 0;
    bool drawsSelectionBackground = false;
};

// The part of the cell the image may take; an unsupported position gives the cell
// (and `supported` false, for the caller's warning).
platform::Rect imageArea(const ImageBrowserCellSettings& settings, const platform::Rect& cell, bool* supported = nullptr);
// The image fitted into its area, aspect kept, 4 points smaller on every side unless a
// selection background is drawn, centred and integral. Without an image: the area.
platform::Rect imageRect(const ImageBrowserCellSettings& settings, const platform::Rect& cell,
                         std::optional<platform::Size> imageSize, bool* supported = nullptr);
// The label's rectangle: the strip below the image (image above) or left of it (label
// on the left), as wide as the strip and as high as the label, centred vertically.
platform::Rect labelRect(const ImageBrowserCellSettings& settings, const platform::Rect& cell,
                         const platform::Rect& imageRect, platform::Size labelSize, bool* supported = nullptr);
// The 16-point pop-up affordance, 4 points in from the base's right and bottom edges.
platform::Rect popUpRect(const platform::Rect& base);
// Where an image of its natural size is drawn in R: centred at its own size when it fits,
// else R.
platform::Rect naturalImageRect(const platform::Rect& r, platform::Size natural);

}  // namespace ZVAppKit
