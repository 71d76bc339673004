// Draws every stock shape (and a few at their limits) on one sheet, for a person to look
// at: the frame in grey, the filled outline, a red dot on its start and a red tick
// showing which way it runs. The sheet is written into the build folder.

#include "ShapeTestSupport.h"
#include <tests/support/TestPaths.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <cairo.h>

#include <cmath>

using namespace ZVGraphicsKit;

namespace {

using namespace shapetest;

// One cell of the sheet. make is called twice with the cell's frame, once to draw and once to
// measure the enclosed area, so it must give the same outline both times.
struct SheetEntry {
    std::string name;
    std::function<std::shared_ptr<ZVBezierPath>(const Rect&)> make;
    // A stroked outline is only filled: its pieces overlap.
    bool strokedOutline = false;
};

// The fillable outline of the shape stroked with the given attributes.
std::function<std::shared_ptr<ZVBezierPath>(const Rect&)> strokeOf(
    std::function<std::shared_ptr<ZVBezierPath>(const Rect&)> make, double width, std::int32_t cap, std::int32_t join,
    std::vector<double> dash = {})
{
    return [=](const Rect& f) {
        // Insetting by the full width leaves room for the stroke, which spreads half its width to
        // either side: width 8 in a frame 160 wide gives a shape 144 wide whose sides reach 4
        // outward.
        auto path = make(f.insetBy(width, width));
        path->setLineWidth(width);
        path->setLineCapStyle(cap);
        path->setLineJoinStyle(join);
        // An empty dash list passes a count of 0, which leaves the stroke solid.
        path->setLineDash(dash.data(), dash.size(), 0);
        // strokedPath gives null for a path without elements and drawCell uses the result
        // directly, so make has to build at least one element.
        return strokedPath(*path);
    };
}

std::vector<SheetEntry> sheetEntries()
{
    std::vector<SheetEntry> entries;
    for (const StockShape& shape : stockShapes())
        entries.push_back({shape.name, shape.make});
    const std::vector<SheetEntry> more = {
        {"rect (type 0)", [](const Rect& f) { return bezierPathWithSmartShapeRect(f, nullptr, 0); }},
        {"oval (type 1)", [](const Rect& f) { return bezierPathWithSmartShapeRect(f, nullptr, 1); }},
        {"star offset 0", [](const Rect& f) { return bezierPathWithStarInRect(f, 0, 6); }},
        {"star offset 100", [](const Rect& f) { return bezierPathWithStarInRect(f, 100, 6); }},
        {"star 12, offset 25", [](const Rect& f) { return bezierPathWithStarInRect(f, 25, 12); }},
        {"polygon 7", [](const Rect& f) { return bezierPathWithPolygonInRect(f, 7); }},
        {"cog 12", [](const Rect& f) { return bezierPathWithCogInRect(f, 20, 12); }},
        {"arrow all head", [](const Rect& f) { return bezierPathWithArrowInRect(f, Size(500, 20)); }},
        {"cloud 9", [](const Rect& f) { return bezierPathWithCloudInRect(f, 9); }},
        {"exclaim 12", [](const Rect& f) { return bezierPathWithExclaimInRect(f, 50, 12); }},
        {"exclaim 2, 9", [](const Rect& f) { return bezierPathWithExclaim2InRect(f, 50, 9); }},
        {"rough oval 12", [](const Rect& f) { return bezierPathWithRoughOvalInRect(f, 12); }},
        {"bulging rect 30", [](const Rect& f) { return bezierPathWithBulgingRect(f, 30); }},
        {"scroll radius 40", [](const Rect& f) { return bezierPathWithScrollRect(f, 40); }},
        {"stroked star, round joins", strokeOf([](const Rect& f) { return bezierPathWithStarInRect(f, 40, 5); }, 8, 0, 1),
         true},
        {"stroked arrow, miter joins", strokeOf([](const Rect& f) { return bezierPathWithArrowInRect(f, Size(40, 20)); },
                                                6, 0, 0),
         true},
        {"stroked zigzag, square caps",
         strokeOf(
             [](const Rect& f) {
                 auto zigzag = ZVBezierPath::bezierPath();
                 zigzag->moveToPoint(Point(f.minX(), f.minY()));
                 zigzag->lineToPoint(Point(f.minX() + f.width() / 3, f.maxY()));
                 zigzag->lineToPoint(Point(f.minX() + 2 * f.width() / 3, f.minY()));
                 zigzag->curveToPoint(Point(f.maxX(), f.maxY()), Point(f.maxX(), f.minY()), Point(f.maxX(), f.midY()));
                 return zigzag;
             },
             10, 2, 2),
         true},
        {"stroked dashed oval, round caps",
         strokeOf([](const Rect& f) { return ZVBezierPath::bezierPathWithOvalInRect(f); }, 6, 1, 0, {14, 8}), true},
        {"stroked cloud", strokeOf([](const Rect& f) { return bezierPathWithCloudInRect(f, 6); }, 4, 0, 1), true},
    };
    entries.insert(entries.end(), more.begin(), more.end());
    return entries;
}

constexpr int kColumns = 6;
// The frame ends at 20 + 110 = 130 of the cell's 170, which leaves 40 above it for the label.
constexpr int kCellWidth = 200, kCellHeight = 170;
// The shape's frame inside its cell, in the cell's y-up coordinates.
const Rect kCellFrame(20, 20, 160, 110);

// The first segment's direction from the start point.
Point startDirection(const ZVBezierPath& path, Point* start)
{
    // Room for three points, as a curve element fills three. The path must not be empty, because
    // element 0 is read at once.
    Point p[3];
    path.elementAtIndex(0, p);
    *start = p[0];
    for (std::uint64_t i = 1; i < path.elementCount(); ++i) {
        const ZVBezierPathElement type = path.elementAtIndex(i, p);
        if (type == ZVClosePathBezierPathElement || type == ZVMoveToBezierPathElement)
            break;
        // For a curve this is the first control point, which gives the tangent at the start. A
        // point within 1e-6 of the start has no usable direction, so the search goes on to the
        // next element.
        const Point next = p[0];
        if (ZVDistanceBetweenPoints(next, *start) > 1e-6)
            return ZVNormalizePoint(ZVDeltaBetweenPoints(next, *start));
    }
    // The first subpath gave no direction, and the zero vector leaves the tick without length.
    return Point(0, 0);
}

// The path's platform path as the cairo context's path.
void setPath(cairo_t* cr, const ZVBezierPath& path)
{
    cairo_new_path(cr);
    // cairo applies the current transform as points are added, so this has to run after the cell's
    // flip is set. Curve points are stored as two controls and then the end, the order
    // cairo_curve_to takes.
    for (const platform::Path::Element& e : path.quartzPath()->elements()) {
        switch (e.type) {
        case platform::Path::ElementType::MoveTo: cairo_move_to(cr, e.points[0].x, e.points[0].y); break;
        case platform::Path::ElementType::LineTo: cairo_line_to(cr, e.points[0].x, e.points[0].y); break;
        case platform::Path::ElementType::CurveTo:
            cairo_curve_to(cr, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x, e.points[2].y);
            break;
        case platform::Path::ElementType::Close: cairo_close_path(cr); break;
        }
    }
}

void drawCell(cairo_t* cr, const SheetEntry& entry, int column, int row)
{
    cairo_save(cr);
    // y up inside the cell, as the shapes are made.
    cairo_translate(cr, column * kCellWidth, (row + 1) * kCellHeight);
    // Together with the translation to the cell's bottom this puts (x, y) on pixel row (row + 1) ·
    // 170 − y: in row 0 the frame's y from 20 to 130 becomes 150 up to 40.
    cairo_scale(cr, 1, -1);

    cairo_set_source_rgb(cr, 0.75, 0.75, 0.75);
    const double dash[] = {3, 3};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, kCellFrame.minX(), kCellFrame.minY(), kCellFrame.width(), kCellFrame.height());
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);

    auto path = entry.make(kCellFrame);
    if (!path->isEmpty()) {
        // Over white this gives red 0.45 · 0.6 + 0.4 = 0.67 and blue 0.95 · 0.6 + 0.4 = 0.97,
        // about 171 and 247 of 255, which the read-back looks for. A change of colour or alpha has
        // to keep to those thresholds.
        cairo_set_source_rgba(cr, 0.45, 0.65, 0.95, 0.6);
        setPath(cr, *path);
        cairo_fill(cr);
    }
    if (!path->isEmpty() && !entry.strokedOutline) {
        cairo_set_source_rgb(cr, 0.05, 0.15, 0.45);
        // cairo_fill has used up the path, so it is set again for the stroke.
        setPath(cr, *path);
        cairo_set_line_width(cr, path->lineWidth());
        cairo_stroke(cr);

        Point start;
        const Point direction = startDirection(*path, &start);
        cairo_set_source_rgb(cr, 0.85, 0.1, 0.1);
        cairo_new_path(cr);
        cairo_arc(cr, start.x, start.y, 3, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_set_line_width(cr, 2);
        cairo_move_to(cr, start.x, start.y);
        cairo_line_to(cr, start.x + 16 * direction.x, start.y + 16 * direction.y);
        cairo_stroke(cr);
    }
    // Undoes the flip, so that the label is not drawn mirrored.
    cairo_restore(cr);

    // area has the opposite of the usual sign with y up: positive means clockwise.
    const std::string turn = path->isEmpty() || entry.strokedOutline ? "" : area(*path) > 0 ? "  (cw)" : "  (ccw)";
    const std::string label = entry.name + turn;
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12);
    cairo_move_to(cr, column * kCellWidth + 10, row * kCellHeight + 18);
    cairo_show_text(cr, label.c_str());
}

TEST(ContactSheet, EveryShapeIsDrawnIntoItsFrame)
{
    const std::vector<SheetEntry> entries = sheetEntries();
    // Rounds up so that a partly filled last row counts: 45 entries give 50 / 6 = 8 rows.
    const int rows = int(entries.size() + kColumns - 1) / kColumns;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kColumns * kCellWidth, rows * kCellHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    for (std::size_t i = 0; i < entries.size(); ++i)
        drawCell(cr, entries[i], int(i) % kColumns, int(i) / kColumns);
    cairo_destroy(cr);

    const QString file = tftest::contactSheetPath(QStringLiteral("shapes.png"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    ASSERT_EQ(cairo_surface_write_to_png(surface, file.toLocal8Bit().constData()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);

    // Read back: every cell has fill inside its frame.
    const QImage sheet(file);
    // An image that failed to load has width 0, so this stops the test before pixels are read.
    ASSERT_EQ(sheet.width(), kColumns * kCellWidth);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int x0 = int(i) % kColumns * kCellWidth, y0 = int(i) / kColumns * kCellHeight;
        int filled = 0;
        // Image rows run downward, so the frame's y range is turned round: from 170 − 130 = 40 up
        // to 170 − 20 = 150.
        for (int y = int(kCellHeight - kCellFrame.maxY()); y < int(kCellHeight - kCellFrame.minY()); ++y) {
            for (int x = int(kCellFrame.minX()); x < int(kCellFrame.maxX()); ++x) {
                const QColor c = sheet.pixelColor(x0 + x, y0 + y);
                // Picks out the fill by colour: the grey frame has blue at about 191, the outline
                // about 115 and the red marks about 26, while the white ground has red at 255.
                if (c.blue() > 200 && c.red() < 200)
                    ++filled;
            }
        }
        // Overlapping subpaths count twice in the area, hence the margin.
        const double enclosed = std::abs(shoelaceArea(*entries[i].make(kCellFrame)));
        // The area is capped at the frame's 160 · 110 = 17600, so at most 5280 pixels are asked
        // for. The margin also allows for the outline and the red marks, which cover some of the
        // fill.
        EXPECT_GE(filled, 0.3 * std::min(enclosed, kCellFrame.width() * kCellFrame.height())) << entries[i].name;
    }
    std::printf("contact sheet: %s\n", file.toLocal8Bit().constData());
}

}  // namespace
