// Gradient wells and their palettes: a drag over the preset grid applies the preset
// under the pointer to the bound model at every step and the release closes the
// palette; the combo well takes colours as one-stop gradients and highlights its
// choice; disabled wells ignore clicks; each kind of well has its own palette.

#include "InspectorFixtures.h"

#include <tests/support/Screenshots.h>

#include <ZVAppKit/Colors/ZVColorView.h>
#include <ZVAppKit/Gradients/GradientComboPalette.h>
#include <ZVAppKit/Gradients/ZVGradientComboWell.h>
#include <ZVAppKit/Gradients/ZVGradientPanel.h>
#include <ZVAppKit/Gradients/ZVGradientWell.h>
#include <ZVAppKit/Gradients/ZVGradientsPalette.h>
#include <ZVAppKit/Gradients/ZVGradientsView.h>
#include <ZVAppKit/Windows/ZVTitlelessKeyWindow.h>

#include <ZVGraphicsKit/Colour/ZVColorStop.h>
#include <ZVGraphicsKit/Colour/ZVGradient.h>

#include <Platform/UI/Windows/ColorPanel.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace platform;
using tftest::FillSettings;
using tftest::sendMouse;

namespace {

// Cell centres of the 15-point grids.
Point cell(int column, int row)
{
    return Point(column * 15 + 7.5, row * 15 + 7.5);
}

class Wells : public testing::Test {
protected:
    void SetUp() override
    {
        window.setContentView(new QWidget());
        well = new ZVGradientWell(window.contentView());
        well->setGeometry(20, 20, 40, 24);
        combo = new ZVGradientComboWell(window.contentView());
        combo->setGeometry(80, 20, 40, 24);
        window.show();
        window.makeMainWindow();
        model->setFillGradient(tftest::twoStopGradient(1, 0));
        undo->removeAllActions();
        model->writes = 0;
    }
    void TearDown() override
    {
        if (ZVGradientPanel* panel = ZVGradientPanel::existingSharedGradientPanel())
            panel->setGradientWell(nullptr);
    }

    std::shared_ptr<UndoManager> undo = std::make_shared<UndoManager>();
    std::shared_ptr<FillSettings> model = std::make_shared<FillSettings>(undo);
    tftest::DocumentWindow window{undo};
    ZVGradientWell* well = nullptr;
    ZVGradientComboWell* combo = nullptr;
};

}  // namespace

TEST_F(Wells, APlainWellAppliesPresetsAtEveryNewCellAndClosesAtRelease)
{
    well->bind(QStringLiteral("gradient"), model, QStringLiteral("fill_gradient"));
    EXPECT_TRUE(well->gradient()->isEqual(*model->fillGradient()));
    EXPECT_NE(well->gradient(), model->fillGradient());   // a copy

    // Never enabled: clicks do nothing.
    sendMouse(*well, EventType::LeftMouseDown, Point(10, 10));
    EXPECT_EQ(ZVGradientsPalette::existingSharedGradientsPalette(), nullptr);

    well->setIsEnabled(true);
    sendMouse(*well, EventType::LeftMouseDown, Point(10, 10));
    sendMouse(*well, EventType::LeftMouseUp, Point(10, 10));
    ZVGradientsPalette* palette = ZVGradientsPalette::existingSharedGradientsPalette();
    ASSERT_TRUE(palette);
    EXPECT_TRUE(palette->isShowing());
    EXPECT_EQ(palette->window()->parentWindow(), &window);
    ZVGradientsView& grid = *palette->gradientsGrid();

    std::vector<std::shared_ptr<ZVGradient>> seen;
    sendMouse(grid, EventType::LeftMouseDown, cell(0, 0));
    seen.push_back(model->fillGradient());
    for (Point p : {Point(9, 9), cell(1, 0), cell(1, 1), Point(500, 500)}) {
        sendMouse(grid, EventType::LeftMouseDragged, p);
        seen.push_back(model->fillGradient());
    }
    EXPECT_EQ(model->writes, 3);   // three cells; the same cell and outside the grid change nothing
    EXPECT_TRUE(seen[0]->isEqual(*grid.gradientAtX(0, 0)));
    EXPECT_EQ(seen[1], seen[0]);
    EXPECT_TRUE(seen[3]->isEqual(*grid.gradientAtX(1, 1)));
    sendMouse(grid, EventType::LeftMouseUp, cell(1, 1));
    EXPECT_FALSE(palette->isShowing());
    EXPECT_FALSE(palette->window()->isVisible());
    EXPECT_TRUE(well->gradient()->isEqual(*grid.gradientAtX(1, 1)));
    EXPECT_EQ(tftest::undoSteps(*undo), 1);   // the whole drag

    // A click elsewhere (Qt hides a pop-up then) closes it and changes nothing.
    sendMouse(*well, EventType::LeftMouseDown, Point(10, 10));
    ASSERT_TRUE(palette->isShowing());
    model->writes = 0;
    palette->window()->hide();
    EXPECT_FALSE(palette->isShowing());
    EXPECT_EQ(model->writes, 0);

    // Its button hands the well to the gradient panel.
    sendMouse(*well, EventType::LeftMouseDown, Point(10, 10));
    palette->showGradientPanel();
    EXPECT_FALSE(palette->window()->isVisible());
    EXPECT_TRUE(well->isActive());
    EXPECT_EQ(ZVGradientPanel::existingSharedGradientPanel()->gradientWell(), well);
}

TEST_F(Wells, AComboWellTakesColoursAndHighlightsItsChoice)
{
    combo->bind(QStringLiteral("gradient"), model, QStringLiteral("fill_gradient"));
    combo->keyValueObject().setValueForKey(Value(), u"isEnabled");   // nil is NO
    EXPECT_FALSE(combo->isEnabled());
    combo->setIsEnabled(true);
    EXPECT_EQ(combo->color(), model->fillGradient()->colorStops().front()->color());

    sendMouse(*combo, EventType::LeftMouseDown, Point(10, 10));
    GradientComboPalette* palette = GradientComboPalette::existingSharedGradientsPalette();
    ASSERT_TRUE(palette);
    EXPECT_NE(static_cast<ZVGradientsPalette*>(palette), ZVGradientsPalette::existingSharedGradientsPalette());
    EXPECT_TRUE(palette->isShowing());

    // A colour: a one-stop gradient in the model, shown as the well's colour.
    ZVColorView& colors = *palette->colorsGrid();
    tftest::dragThrough(colors, {cell(6, 5), cell(6, 4)});
    const Color chosen = ZVColorView::colorAtX(6, 4);
    ASSERT_TRUE(model->fillGradient()->isSingleColorGradient());
    EXPECT_EQ(model->fillGradient()->colorStops()[0]->color(), chosen);
    EXPECT_EQ(combo->color(), chosen);
    EXPECT_FALSE(palette->isShowing());

    // Next time the colour cell is highlighted; a preset gradient likewise.
    sendMouse(*combo, EventType::LeftMouseDown, Point(10, 10));
    EXPECT_EQ(palette->selectedColorForColorView(colors), chosen);
    ZVGradientsView& gradients = *palette->gradientsGrid();
    tftest::dragThrough(gradients, {cell(3, 2)});
    sendMouse(*combo, EventType::LeftMouseDown, Point(10, 10));
    const std::shared_ptr<ZVGradient> selected = palette->selectedGradientForGradientsView(gradients);
    int column = -1, row = -1;
    ASSERT_TRUE(selected && gradients.gradientIsInView(*selected, &column, &row));
    EXPECT_EQ(column, 3);
    EXPECT_EQ(row, 2);
    EXPECT_FALSE(palette->selectedColorForColorView(colors));   // several stops: no colour

    // The colour panel: its colours become one-stop gradients in the model.
    palette->showColorPanel();
    ColorPanel& panel = ColorPanel::sharedColorPanel();
    EXPECT_EQ(panel.activeWell(), combo);
    panel.userPickedColor(Color::colorWithCalibratedRed(0.2, 0.4, 0.6), false);
    ASSERT_TRUE(model->fillGradient()->isSingleColorGradient());
    EXPECT_EQ(model->fillGradient()->colorStops()[0]->color(), Color::colorWithCalibratedRed(0.2, 0.4, 0.6));
    panel.setActiveWell(nullptr);
    panel.orderOut();

    // The gradient panel edits the combo well too.
    combo->activateGradient(true);
    EXPECT_TRUE(combo->isGradientActive());
    ZVGradientPanel* gradientPanel = ZVGradientPanel::existingSharedGradientPanel();
    gradientPanel->gradient()->addColorStopWithColor(Color::whiteColor(), 1);
    gradientPanel->updateTarget();
    EXPECT_EQ(model->fillGradient()->countOfColorStops(), 2u);
    delete combo;
    combo = nullptr;
    EXPECT_EQ(gradientPanel->target(), nullptr);
}

TEST_F(Wells, DrawingAndScreenshot)
{
    // A disabled well wears the white veil: lighter than an enabled one.
    well->setGradient(ZVGradient::gradientWithSingleColor(Color::colorWithCalibratedRed(0.2, 0.2, 0.8)));
    const QRgb disabled = well->grab().toImage().pixel(20, 12);
    well->setIsEnabled(true);
    const QRgb enabled = well->grab().toImage().pixel(20, 12);
    EXPECT_GT(qRed(disabled), qRed(enabled) + 30);
    EXPECT_GT(qBlue(enabled), 150);

    combo->setIsEnabled(true);
    combo->setGradient(tftest::twoStopGradient(1, 0));
    sendMouse(*combo, EventType::LeftMouseDown, Point(10, 10));
    GradientComboPalette* palette = GradientComboPalette::existingSharedGradientsPalette();
    ASSERT_TRUE(palette);
    palette->setSelectedGradient(palette->gradientsGrid()->gradientAtX(4, 1));
    QCoreApplication::processEvents();
    tftest::saveScreenshot(palette->window()->grab().toImage(), QStringLiteral("ui-gradient-combo-palette"));
    palette->window()->hide();
}

TEST_F(Wells, APaletteOutlivesTheWindowOfItsWell)
{
    auto other = std::make_unique<tftest::DocumentWindow>(undo);
    other->setContentView(new QWidget());
    auto* doomed = new ZVGradientWell(other->contentView());
    doomed->setGeometry(10, 10, 40, 24);
    doomed->setIsEnabled(true);
    other->show();
    sendMouse(*doomed, EventType::LeftMouseDown, Point(10, 10));
    ZVGradientsPalette* palette = ZVGradientsPalette::existingSharedGradientsPalette();
    ASSERT_TRUE(palette && palette->isShowing());
    other.reset();   // the document goes while the palette shows (its child window with it)
    EXPECT_FALSE(palette->isShowing());

    well->setIsEnabled(true);
    well->bind(QStringLiteral("gradient"), model, QStringLiteral("fill_gradient"));
    sendMouse(*well, EventType::LeftMouseDown, Point(10, 10));
    ASSERT_TRUE(palette->isShowing());
    tftest::dragThrough(*palette->gradientsGrid(), {cell(2, 3)});
    EXPECT_TRUE(model->fillGradient()->isEqual(*palette->gradientsGrid()->gradientAtX(2, 3)));
}
