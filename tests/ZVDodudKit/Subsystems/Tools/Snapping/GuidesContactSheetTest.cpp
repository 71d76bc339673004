/*
 * Draws a sheet of pictures that show the snapping guides and the grid at work, for a person to
 * look at. Each scene is set up on a fresh page, lets the liner snap a rect or point where it
 * needs one, and is then drawn in its own tile, one column per scene and one row per zoom. The
 * test itself compares no pixels; it fails only if the image cannot be saved.
 */
#include <tests/ZVDodudKit/Subsystems/Tools/Snapping/SnapFixtures.h>

#include <tests/support/ModelTestSupport.h>
#include <tests/support/Pixels.h>
#include <tests/support/TestPaths.h>

#include <ZVDodudKit/Subsystems/Tools/HVSmartGridSnapper.h>
#include <ZVDodudKit/Subsystems/Tools/HVSmartGuideLiner.h>

#include <ZVDodudKit/Model/Formats/ViewSettings.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Shapes/Shape.h>

#include <Platform/Graphics/BitmapContext.h>
#include <Platform/Graphics/GraphicsContext.h>

#include <gtest/gtest.h>

#include <functional>

using namespace platform;
using namespace snaptest;

namespace {

constexpr int Tile = 400;

// One picture of the sheet: the snap it shows (which returns the dragged rect where it
// was put) and the page point the tile is centred on.
struct Scene {
    const char* name;
    // Runs once for each zoom, before anything is drawn. It may change the page and its settings,
    // and returns an empty rect when the scene has nothing being dragged.
    std::function<Rect(SnapPage&)> make;
    Point focus;
};

// Paints into the current graphics context, so the caller must have set one. It goes from back to
// front: surroundings, page, margins, the elements that stay put, and last the dragged rect, half
// transparent so that what lies under it still shows.
void drawPage(SnapPage& fixture, Rect dragged)
{
    GraphicsContext& gc = *GraphicsContext::current();
    gc.setFillColor(RGBAColor(0.8, 0.8, 0.8, 1));
    gc.fillRect(Rect(-1000, -1000, 3000, 3000));
    gc.setFillColor(RGBAColor(1, 1, 1, 1));
    gc.fillRect(fixture.page->frame());
    gc.setStrokeColor(RGBAColor(0.75, 0.8, 0.95, 1));
    gc.setLineWidth(0.5);
    gc.strokeRect(fixture.page->marginRect());
    for (const auto& element : fixture.view->unselected) {
        gc.setFillColor(RGBAColor(0.88, 0.9, 0.95, 1));
        gc.fillRect(element->extent());
        gc.setStrokeColor(RGBAColor(0.3, 0.3, 0.4, 1));
        gc.setLineWidth(1);
        gc.strokeRect(element->extent());
    }
    if (!dragged.isEmpty()) {
        gc.setFillColor(RGBAColor(1, 0.55, 0.1, 0.45));
        gc.fillRect(dragged);
        gc.setStrokeColor(RGBAColor(0.85, 0.4, 0, 1));
        gc.strokeRect(dragged);
    }
}

// The liner answers with an offset and not with a new rect; this applies it.
Rect moved(Rect r, Point d)
{
    return r.offsetBy(d.x, d.y);
}

class GuidesContactSheet : public modeltest::ModelTest {};

TEST_F(GuidesContactSheet, EachGuideAndTheGridAtZoomOneAndTwo)
{
    const Scene scenes[] = {
        {"page guides (top margin, page centre)",
         [](SnapPage& f) {
             // The rect's centre is at x 297, 3 short of the page's centre at 300.
             const Rect r(272, 40, 50, 40);
             return moved(r, f.liner->guideDragOfRect(r, Point()));
         },
         Point(300, 60)},
        {"element guide (A's top) and page centre",
         [](SnapPage& f) {
             // The right edge, 260 + 40, is already on the page's centre at 300.
             const Rect r(260, 502, 40, 30);
             return moved(r, f.liner->guideDragOfRect(r, Point()));
         },
         Point(200, 510)},
        {"element guide of a point (A's bottom)",
         [](SnapPage& f) {
             const Point p = Point(207, 558);
             const Point d = f.liner->guideDragOfPoint(p, Point());
             // A point has no area to draw, so a 4 by 4 square around its snapped position stands
             // in for it.
             return Rect(p.x + d.x - 2, p.y + d.y - 2, 4, 4);
         },
         Point(160, 560)},
        {"vertical spacing (between A and C)",
         [](SnapPage& f) {
             const Rect r(130, 612, 40, 40);
             return moved(r, f.liner->guideDragOfRect(r, Point()));
         },
         Point(160, 630)},
        {"horizontal spacing (between A and another)",
         [](SnapPage& f) {
             // The extra rect has to be among the view's unselected elements to act as a
             // neighbour. The page is made anew for each tile, so it does not show up in other
             // scenes.
             f.view->unselected.push_back(f.addRect(Rect(250, 505, 40, 40)));
             const Rect r(204, 510, 20, 20);
             return moved(r, f.liner->guideDragOfRect(r, Point()));
         },
         Point(220, 540)},
        {"ruler guides", [](SnapPage&) { return Rect(); }, Point(160, 250)},
        {"grid", [](SnapPage& f) { f.settings->setShowGrid(true); return Rect(); }, Point(150, 150)},
        {"grid centred",
         [](SnapPage& f) {
             f.settings->setShowGrid(true);
             f.view->centerGrid = true;
             return Rect();
         },
         Point(300, 450)},
    };
    const int columns = int(std::size(scenes));
    auto sheet = tftest::makeBitmap(columns * Tile, 2 * Tile, 1, true);
    for (int column = 0; column < columns; ++column) {
        for (int zoom = 1; zoom <= 2; ++zoom) {
            SCOPED_TRACE(scenes[column].name);
            SnapPage fixture;
            // The zoom is set before the scene is made, so that snapping and drawing work with the
            // same value.
            fixture.settings->setZoomLevel(float(zoom));
            const Rect dragged = scenes[column].make(fixture);
            sheet->saveGState();
            // The clip is set before the transforms, while coordinates are still those of the
            // sheet. It is 2 pixels short of the tile, which leaves a gap between neighbouring
            // pictures.
            sheet->clipToRect(Rect(column * Tile, (zoom - 1) * Tile, Tile - 2, Tile - 2));
            // Together the three transforms put the focus in the middle of the tile, enlarged by
            // the zoom. In column 1 at zoom 2 the focus (200, 510) lands at (600, 600), and a page
            // point 10 to its right at x 620.
            sheet->translateCTM(column * Tile + Tile / 2.0, (zoom - 1) * Tile + Tile / 2.0);
            sheet->scaleCTM(zoom, zoom);
            sheet->translateCTM(-scenes[column].focus.x, -scenes[column].focus.y);
            {
                GraphicsContext::CurrentScope scope(sheet.get());
                drawPage(fixture, dragged);
                // The grid and guides come after the page, whose opaque fills would otherwise hide
                // them.
                fixture.snapper->drawGridOnPage(fixture.page);
                fixture.liner->drawManualGuidesOnPage(fixture.page);
                fixture.liner->drawGuideLines();
            }
            sheet->restoreGState();
        }
    }
    const QString path = tftest::testOutputPath(QStringLiteral("editing/snap/guides.png"));
    ASSERT_TRUE(sheet->image().save(path)) << path.toStdString();
}

}  // namespace
