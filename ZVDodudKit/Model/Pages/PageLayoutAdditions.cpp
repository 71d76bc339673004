// Page grids, page layouts and the reading order: the Page operations that make a page
// from an arrangement of panels or turn its panels into one.

#include <ZVDodudKit/Model/Pages/Page.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Elements/ElementClass.h>
#include <ZVDodudKit/Model/Formats/PageFormat.h>
#include <ZVDodudKit/Model/Pages/PanelSorter.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVGraphicsKit/Geometry/ZVAffineTransform.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>

#include <Platform/Core/GeometryText.h>

using platform::Point;
using platform::Rect;
using platform::Size;
using platform::Value;

namespace {

// The keys are shared by asLayout, which writes them, and addPanelsFromLayout, which looks up
// Cells alone, so a renamed Cells key would make layouts written before the change add no panels.
const QString CellsKey = QStringLiteral("Cells");
const QString NormalizedToKey = QStringLiteral("Normalized To");
const QString NormalizedFromKey = QStringLiteral("Normalized From");
const QString StyleKey = QStringLiteral("Style");

// The side of the square every layout is scaled to.
constexpr double NormalizedSide = 1000;

// A registered entry counts only if it was made for exactly this class. A class that gets back
// another class's entry, or none, uses its own name as the style type.
QString styleTypeOfClassInfo(const platform::ClassInfo& cls)
{
    const ZVDodudModel::ElementClass* registered = ZVDodudModel::elementClassOf(cls);
    return registered && registered->info == &cls ? registered->styleType() : cls.name();
}

}  // namespace

// --- Reading order

Element::ElementList Page::topLevelElementsInReadOrder() const
{
    // shared_from_this needs a page that is already owned by a shared_ptr, so neither order can be
    // asked for from a page's constructor.
    return PanelSorter(std::static_pointer_cast<const Page>(shared_from_this())).topLevelElementsInReadOrder();
}

std::vector<std::shared_ptr<Panel>> Page::panelsInReadOrder() const
{
    return PanelSorter(std::static_pointer_cast<const Page>(shared_from_this())).panelsInReadOrder();
}

// --- Grids

std::shared_ptr<Page> Page::pageWithPanelsInRect(const Rect& rect, Size pageSize, const Stylesheet& stylesheet, int rows,
                                                 int columns, float gutter)
{
    const std::shared_ptr<StyleDef> pageStyle =
        stylesheet.styleWithName(StyleNameDefault, styleTypeOfClassInfo(Dodud::pageClass()));
    const std::shared_ptr<StyleDef> panelStyle =
        stylesheet.styleWithName(StyleNameDefault, styleTypeOfClassInfo(Dodud::panelClass()));
    std::shared_ptr<Page> page = Dodud::makePage(pageSize, pageStyle);
    // Zero or negative counts give the page without panels, and the divisions below never see a
    // zero.
    if (rows <= 0 || columns <= 0)
        return page;
    // Single precision, as the cells have always been computed: the gutters' product in
    // floats, taken from the side, the difference rounded to a float, then divided.
    const float cellWidth = float(rect.size.width - double(gutter * float(columns - 1))) / float(columns);
    const float cellHeight = float(rect.size.height - double(gutter * float(rows - 1))) / float(rows);
    // Panels are added row by row and from left to right within a row, so the page's element order
    // follows the grid.
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            // A cell starts after the cells and gutters before it. With a width of 620, three
            // columns and a gutter of 10, the cells are (620 - 20) / 3 = 200 wide and start at 0,
            // 210 and 420.
            const float x = float(j) * cellWidth + float(j) * gutter;
            const float y = float(i) * cellHeight + float(i) * gutter;
            const Rect cell(x, y, cellWidth, cellHeight);
            std::shared_ptr<Panel> panel = Panel::panelWithStyle(panelStyle, Size(cellWidth, cellHeight));
            const Point centre = ZVCenterOfRect(cell);
            // The cell was laid out from (0, 0), so the rect's origin is added only here.
            panel->moveToPoint(Point(centre.x + rect.origin.x, centre.y + rect.origin.y));
            panel->setLocked(false);
            page->addElement(panel);
            panel->setPage(page);
        }
    }
    return page;
}

// --- Layouts

platform::ValueMap Page::asLayout() const
{
    // Without a comic the usable size stays empty, which leads to the warning branch. The branch
    // that reads the page format therefore always has a comic.
    const std::shared_ptr<Dodud> comic = dodud();
    const Size usable = comic ? comic->usableSize() : Size();
    platform::ValueList cells;
    if (usable.width > 0 && usable.height > 0) {
        const float left = comic->pageFormat()->leftMarginInPoints();
        const float top = comic->pageFormat()->topMarginInPoints();
        // The two sides are scaled separately, so the layout does not keep the page's proportions.
        // A usable area of 500 by 800 gives the factors 2 and 1.25.
        const ZVAffineTransform normalize = ZVAffineTransform::transformToScaleXBy(
            float(NormalizedSide / usable.width), float(NormalizedSide / usable.height), Point(0, 0));
        for (const auto& panel : panels()) {
            // A copy each: the page keeps its panels as they are.
            const std::shared_ptr<Panel> cell = platform::copyOf(*panel);
            const Point centre = cell->center();
            // The margins come off before the scaling, which is about (0, 0); the other way round
            // they would be subtracted from values already scaled. With a left margin of 36 and
            // the factor 2, a centre at x 136 goes to 100 and then to 200.
            cell->moveToPoint(Point(centre.x - left, centre.y - top));
            cell->applyTransform(normalize);
            cells.append(Value(cell->asTemplate()));
        }
    } else {
        ZV_WARN(QStringLiteral("A page without a usable area gives a layout without cells"));
    }
    // The list of cells is written even when it is empty, so addPanelsFromLayout accepts such a
    // layout and adds nothing.
    platform::ValueMap layout;
    layout.insert(CellsKey, Value(std::move(cells)));
    layout.insert(NormalizedToKey, Value(platform::NSStringFromSize(Size(NormalizedSide, NormalizedSide))));
    layout.insert(NormalizedFromKey, Value(platform::NSStringFromSize(usable)));
    if (styleDef() && !styleDef()->name().isNull())
        layout.insert(StyleKey, Value(styleDef()->name()));
    return layout;
}

// Reverses asLayout: scales each cell up from the normalized square, then adds the margins. The
// panels already on the page stay.
void Page::addPanelsFromLayout(const platform::ValueMap& layout, const Stylesheet& stylesheet)
{
    const Value cells = layout.value(CellsKey);
    if (!cells.isList())
        return;
    const std::shared_ptr<Dodud> comic = dodud();
    if (!comic) {
        ZV_WARN(QStringLiteral("Panels of a layout are added only to a page of a comic"));
        return;
    }
    // The target is this comic's usable area, not the size the layout was taken from. A normalized
    // x of 200 becomes 100 in an area 500 wide and 160 in one 800 wide, before the left margin is
    // added.
    const Size usable = comic->usableSize();
    const float left = comic->pageFormat()->leftMarginInPoints();
    const float top = comic->pageFormat()->topMarginInPoints();
    const ZVAffineTransform scale = ZVAffineTransform::transformToScaleXBy(
        float(usable.width / NormalizedSide), float(usable.height / NormalizedSide), Point(0, 0));
    const std::shared_ptr<Page> self = page();
    for (const Value& cell : cells.toList()) {
        if (!cell.isMap()) {
            ZV_WARN(QStringLiteral("A layout's cell is no dictionary - skipped"));
            continue;
        }
        // A panel of the comic's panel class, filled from the template.
        std::shared_ptr<Panel> panel = Dodud::makePanel(Size(), Panel::styleForTemplate(cell.toMap(), stylesheet));
        panel->takeGeometryFromTemplate(cell.toMap());
        panel->applyTransform(scale);
        const Point centre = panel->center();
        panel->moveToPoint(Point(centre.x + left, centre.y + top));
        // The panel joins the page last, when its style, shape and final place are set.
        comic->addElementToElement(panel, self);
    }
}
