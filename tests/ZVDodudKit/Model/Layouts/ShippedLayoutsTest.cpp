/*
 * Checks the panel layouts that ship with the program by laying each on an A4 page of a new comic.
 * The catalogue, a property list in the bundle, names the layout files and states the gutter each
 * is meant to have. One test measures the panels against the margins, the gutters and each other,
 * then saves the page as a layout again and compares the cells. The other draws all the layouts on
 * one sheet, for a person to look at.
 */
#include <tests/ZVDodudKit/Model/Drawing/DrawingTestSupport.h>
#include <tests/support/TestPaths.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Formats/PageFormat.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Core/GeometryText.h>
#include <Platform/Core/PropertyListSerialization.h>

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <cmath>
#include <cstdio>

using namespace platform;

namespace {

// Slack for comparing edges in page units, since frames are scaled from cells and rarely come out
// exact.
constexpr double Tolerance = 1e-3;

// The gutter comes from the catalogue entry, not from the layout file, so the test compares two
// separate statements about the same panels.
struct ShippedLayout {
    QString name;
    ValueMap layout;
    double gutter;
};

class ShippedLayoutsTest : public modeltest::ModelTest {
protected:
    static std::vector<ShippedLayout> shippedLayouts()
    {
        // EXPECT is used because ASSERT cannot leave a function that returns a value. The count
        // checked at the start of the measuring test stops it if nothing was loaded.
        const QString catalogue = Bundle::mainBundle().pathForResource(QStringLiteral("Layouts/Layouts"), QStringLiteral("plist"));
        EXPECT_FALSE(catalogue.isEmpty()) << "the layouts' catalogue is shipped";
        std::vector<ShippedLayout> layouts;
        const Value list = PropertyListSerialization::propertyListWithContentsOfFile(catalogue).toMap().value(QStringLiteral("Layouts"));
        for (const Value& entry : list.toList()) {
            const ValueMap e = entry.toMap();
            // File names in the catalogue are relative to the folder the catalogue lies in.
            const QString file = QFileInfo(catalogue).dir().filePath(e.value(QStringLiteral("File")).toString());
            layouts.push_back({e.value(QStringLiteral("Name")).toString(),
                               PropertyListSerialization::propertyListWithContentsOfFile(file).toMap(),
                               e.value(QStringLiteral("Gutter")).toDouble()});
        }
        return layouts;
    }

    // A new A4 page of a new comic with the layout's panels on it.
    static std::shared_ptr<Page> a4PageWithLayout(const std::shared_ptr<Dodud>& comic, const ValueMap& layout)
    {
        auto page = comic->newPage();
        comic->addPage(page);
        page->addPanelsFromLayout(layout, *comic->stylesheet());
        return page;
    }

    static std::shared_ptr<Dodud> a4Comic()
    {
        const std::shared_ptr<PageFormat> a4 = PageFormat::pageFormatWithName(QStringLiteral("A4"));
        EXPECT_TRUE(a4);
        return Dodud::newDodudWithPageFormat(*a4);
    }

    // True when two spans share more than the tolerance. Spans that only touch do not count: 0 to
    // 10 and 10 to 20 share 0, while 0 to 10 and 8 to 20 share 2.
    static bool overlap(double a0, double a1, double b0, double b1) { return std::min(a1, b1) - std::max(a0, b0) > Tolerance; }
};

}  // namespace

TEST_F(ShippedLayoutsTest, EachLayoutFillsTheA4MarginsWithItsGutters)
{
    const auto layouts = shippedLayouts();
    ASSERT_GE(layouts.size(), 10u);
    for (const ShippedLayout& shipped : layouts) {
        const std::string name = shipped.name.toStdString();
        auto comic = a4Comic();
        auto page = a4PageWithLayout(comic, shipped.layout);
        const Rect margins = page->marginRect();
        // The gutters and edges below are measured from this rect, so a changed A4 format stops
        // the test here instead of failing panel by panel.
        ASSERT_EQ(margins, Rect(18, 18, 559, 806)) << name;
        const auto panels = page->panels();
        ASSERT_EQ(qsizetype(panels.size()), shipped.layout.value(QStringLiteral("Cells")).toList().size()) << name;

        // Starts from the null rect, which adds nothing to a union; a zero rect at the origin
        // would pull the bounds out to (0, 0), beyond the margins.
        Rect bounds = Rect::null();
        for (std::size_t i = 0; i < panels.size(); ++i) {
            const Rect f = panels[i]->frame();
            bounds = bounds.unionWith(f);
            EXPECT_TRUE(f.minX() >= margins.minX() - Tolerance && f.maxX() <= margins.maxX() + Tolerance &&
                        f.minY() >= margins.minY() - Tolerance && f.maxY() <= margins.maxY() + Tolerance)
                << name << " panel " << i << " lies inside the margins";
            // To the right and below: the page's margin, or the nearest panel beside it one
            // gutter away (never closer: panels do not overlap).
            double right = margins.maxX() - f.maxX(), below = margins.maxY() - f.maxY();
            // Looks through all the other panels for the nearest one on each side. With none
            // beside it, the distance to the margin remains.
            for (std::size_t j = 0; j < panels.size(); ++j) {
                const Rect g = panels[j]->frame();
                if (j == i)
                    continue;
                // A neighbour to the right shares some height with this panel and starts at or
                // after its right edge. A panel in another row fails the first test, and one to
                // the left fails the second.
                if (overlap(f.minY(), f.maxY(), g.minY(), g.maxY()) && g.minX() >= f.maxX() - Tolerance)
                    right = std::min(right, g.minX() - f.maxX());
                if (overlap(f.minX(), f.maxX(), g.minX(), g.maxX()) && g.minY() >= f.maxY() - Tolerance)
                    below = std::min(below, g.minY() - f.maxY());
                // Two panels overlap only if they share both width and height; sharing one of them
                // is normal for neighbours in a row or column.
                EXPECT_FALSE(overlap(f.minX(), f.maxX(), g.minX(), g.maxX()) && overlap(f.minY(), f.maxY(), g.minY(), g.maxY()))
                    << name << " panels " << i << " and " << j << " overlap";
            }
            // A panel that ends on the margin has no gutter on that side. Any other must have a
            // neighbour exactly one gutter away, so a hole in the layout fails as well as a wrong
            // gap.
            const bool rightOnMargin = std::abs(f.maxX() - margins.maxX()) < Tolerance;
            const bool belowOnMargin = std::abs(f.maxY() - margins.maxY()) < Tolerance;
            if (!rightOnMargin) {
                EXPECT_NEAR(right, shipped.gutter, Tolerance) << name << " panel " << i << ": the gutter to its right";
            }
            if (!belowOnMargin) {
                EXPECT_NEAR(below, shipped.gutter, Tolerance) << name << " panel " << i << ": the gutter below it";
            }
        }
        // Lying inside the margins is not enough: a layout that stopped short of one side would
        // pass the checks above for its other panels but not this one.
        EXPECT_TRUE(modeltest::near(bounds, margins, Tolerance)) << name << ": the panels reach every margin";
        // Saved again from the page, the layout gives back its own cells.
        const ValueList again = page->asLayout().value(QStringLiteral("Cells")).toList();
        const ValueList shippedCells = shipped.layout.value(QStringLiteral("Cells")).toList();
        ASSERT_EQ(again.size(), shippedCells.size()) << name;
        // Cells are compared by position, so the order of the panels must survive too. The slack
        // is wider because page units are stretched again on the way back: 1 across the width of
        // 559 is about 1.79 in the cells.
        for (qsizetype k = 0; k < again.size(); ++k)
            EXPECT_TRUE(modeltest::near(NSRectFromString(again[k].toMap().value(QStringLiteral("Frame")).toString()),
                                        NSRectFromString(shippedCells[k].toMap().value(QStringLiteral("Frame")).toString()), 1e-2))
                << name << " cell " << k;
    }
}

TEST_F(ShippedLayoutsTest, ContactSheetOfTheShippedLayouts)
{
    // Every shipped layout on an A4 page at a quarter of its size, to be looked at.
    const auto layouts = shippedLayouts();
    constexpr double scale = 0.25;
    // An A4 page at a quarter size is about 149 x 211, which leaves room in each cell for a border
    // and the name above it.
    constexpr int columns = 6, cellW = 170, cellH = 240;
    // Rounds up, so a last row that is only partly filled still gets its space: 13 layouts give 18
    // / 6 = 3 rows.
    const int rows = int((layouts.size() + columns - 1) / columns);
    drawingtest::Canvas canvas(columns * cellW, rows * cellH);
    canvas.bitmap().setFillColor(RGBAColor{0.85, 0.85, 0.85, 1});
    canvas.bitmap().fillRect(Rect(0, 0, columns * cellW, rows * cellH));
    for (std::size_t i = 0; i < layouts.size(); ++i) {
        auto comic = a4Comic();
        auto page = a4PageWithLayout(comic, layouts[i].layout);
        // Saved and restored for each page; otherwise the offsets and scales would pile up from
        // one cell to the next.
        canvas.bitmap().saveGState();
        // Moved before scaling, so the offset is in sheet units. The division of i by columns
        // drops the remainder: i = 8 is column 2, row 1, at (350, 260).
        canvas.bitmap().translateCTM(double(i % columns) * cellW + 10, double(i / columns) * cellH + 20);
        canvas.bitmap().scaleCTM(scale, scale);
        page->drawBackgroundInRect(page->frame(), canvas.context());
        page->drawElementsInRect(page->frame(), canvas.context());
        canvas.bitmap().restoreGState();
    }
    QImage sheet = canvas.bitmap().image().copy();
    {
        // The block ends the painter before the sheet is saved. The names are drawn on the copy
        // with their baseline 14 below the top of the cell, just above the page at 20.
        QPainter painter(&sheet);
        painter.setPen(QColor(40, 40, 40));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(10);
        painter.setFont(font);
        for (std::size_t i = 0; i < layouts.size(); ++i)
            painter.drawText(QPointF(double(i % columns) * cellW + 10, double(i / columns) * cellH + 14), layouts[i].name);
    }
    const QString file = tftest::contactSheetPath(QStringLiteral("panel-layouts.png"));
    // Saving an image does not create missing folders, so the folder is made first.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    ASSERT_TRUE(sheet.save(file));
    std::printf("contact sheet: %s\n", qPrintable(file));
}
