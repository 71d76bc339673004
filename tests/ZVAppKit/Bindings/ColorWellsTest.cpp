// Colour wells and the colour palette: the preset grid, the highlight of an exactly
// equal colour, the action of continuous and non-continuous wells during a drag, the
// colour panel taking over, and a click outside that changes nothing.

#include "InspectorFixtures.h"

#include <tests/support/Screenshots.h>

#include <ZVAppKit/Colors/ZVColorPaletteController.h>
#include <ZVAppKit/Colors/ZVColorView.h>
#include <ZVAppKit/Colors/ZVColorWell.h>
#include <ZVAppKit/Windows/ZVTitlelessKeyWindow.h>

#include <Platform/UI/Bindings/BindingNames.h>
#include <Platform/UI/Windows/ColorPanel.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace platform;
using tftest::sendMouse;

namespace {

Point cell(int column, int row)
{
    // Centre of a 15-point cell, well away from its borders: cell(3, 1) is (52.5, 22.5).
    return Point(column * 15 + 7.5, row * 15 + 7.5);
}

// Counts the well's actions.
class Inspector : public Responder {
public:
    Inspector()
    {
        // The name must be the same as the one SetUp gives to setAction, or the counter would
        // never move.
        registerAction(QStringLiteral("changeColor:"), [this](QObject*) { ++actions; });
    }
    int actions = 0;
};

// A model colour for the well's "value" binding.
class Swatch : public Object {
public:
    static const ClassInfo& staticClassInfo()
    {
        // Built once, at the first call. The key "color" is also the one that SetUp binds to and
        // that setColor announces.
        static const ClassInfo info = ClassBuilder<Swatch, Object>("Swatch")
            .property("color", &Swatch::color, &Swatch::setColor)
            .build();
        return info;
    }
    const ClassInfo& classInfo() const override { return staticClassInfo(); }
    Value color() const { return m_color; }
    void setColor(const Value& color)
    {
        // Counts each call, even one that sets the same colour again, so a redundant write from
        // the well would show up in the tests.
        ++writes;
        changeValueForKey(u"color", [&] { m_color = color; });
    }
    int writes = 0;

private:
    Value m_color = Color::whiteColor().toValue();
};

// Puts one bound well with a target into a shown main window. The well is a plain pointer because
// the content view, its parent, owns it.
class ColorWells : public testing::Test {
protected:
    void SetUp() override
    {
        window.setContentView(new QWidget());
        well = new ZVColorWell(window.contentView());
        well->setGeometry(20, 20, 44, 24);
        well->setTarget(&inspector);
        well->setAction(QStringLiteral("changeColor:"));
        well->bind(NSValueBinding, swatch, QStringLiteral("color"));
        // Comes after bind, so that a write made while binding would not be counted in the tests.
        swatch->writes = 0;
        window.show();
        window.makeMainWindow();
    }

    // Declared before the window, whose initialiser uses it: members are built in the order of
    // declaration.
    std::shared_ptr<UndoManager> undo = std::make_shared<UndoManager>();
    tftest::DocumentWindow window{undo};
    Inspector inspector;
    std::shared_ptr<Swatch> swatch = std::make_shared<Swatch>();
    ZVColorWell* well = nullptr;
};

}  // namespace

TEST(ColorGrid, Presets)
{
    // Samples of the grid's layout: row 0 runs from white at column 0 to black at column 11, and
    // row 5 holds full colours, red at column 6 and cyan at column 0. Above it the red darkens, to
    // 0.2 in row 1; below it pales, with 0.8 of green and blue in row 9.
    struct Case {
        int x, y;
        Color color;
    } cases[] = {
        {0, 0, Color::colorWithCalibratedWhite(1)},
        {11, 0, Color::colorWithCalibratedWhite(0)},
        {6, 5, Color::colorWithCalibratedRed(1, 0, 0)},
        {0, 5, Color::colorWithCalibratedRed(0, 1, 1)},
        {6, 1, Color::colorWithCalibratedRed(0.2f, 0, 0)},
        {6, 9, Color::colorWithCalibratedRed(1, 0.8f, 0.8f)},
    };
    for (const Case& c : cases) {
        const Color color = ZVColorView::colorAtX(c.x, c.y);
        // Checked first and fatal, because comparing components means nothing unless both colours
        // are in the same space.
        ASSERT_EQ(color.colorSpaceName(), c.color.colorSpaceName()) << c.x << ", " << c.y;
        for (int i = 0; i < color.numberOfComponents(); ++i)
            EXPECT_NEAR(color.components()[i], c.color.components()[i], 1e-6) << c.x << ", " << c.y;
    }
    // Start at -1, which is no cell, so that the expected 8 and 7 can only come from the call.
    int column = -1, row = -1;
    EXPECT_TRUE(ZVColorView::colorIsInView(ZVColorView::colorAtX(8, 7), &column, &row));
    EXPECT_EQ(column, 8);
    EXPECT_EQ(row, 7);
    // Equal-looking in another space: not found.
    EXPECT_FALSE(ZVColorView::colorIsInView(Color::colorWithDeviceRed(1, 0, 0), nullptr, nullptr));
}

TEST_F(ColorWells, ContinuousWellsActAtEveryCellOthersOnceAtTheRelease)
{
    sendMouse(*well, EventType::LeftMouseDown, Point(10, 10));
    ZVColorPaletteController* palette = ZVColorPaletteController::existingSharedColorPalette();
    // Fatal, since the lines below dereference the pointer.
    ASSERT_TRUE(palette);
    ASSERT_TRUE(palette->isShowing());
    EXPECT_EQ(palette->selectedWell(), well);
    ZVColorView& grid = *palette->colorGrid();

    // The press on the first cell and the drags to the other three give four actions and four
    // model writes. The release adds none, but it closes the palette.
    tftest::dragThrough(grid, {cell(0, 1), cell(1, 1), cell(2, 1), cell(3, 1)});
    EXPECT_EQ(inspector.actions, 4);
    EXPECT_EQ(swatch->writes, 4);
    EXPECT_EQ(well->color(), ZVColorView::colorAtX(3, 1));
    EXPECT_FALSE(palette->isShowing());

    inspector.actions = 0;
    swatch->writes = 0;
    // The same gesture again with a well that is not continuous. The palette controller is shared,
    // so the pointer fetched above serves for the second opening too.
    well->setContinuous(false);
    sendMouse(*well, EventType::LeftMouseDown, Point(10, 10));
    // The well's colour is a preset: the grid highlights it.
    EXPECT_EQ(palette->selectedColorForColorView(grid), ZVColorView::colorAtX(3, 1));
    std::vector<Color> followed;
    // Sent event by event instead of through dragThrough, so that the well and the counters can be
    // checked before the button is released.
    sendMouse(grid, EventType::LeftMouseDown, cell(5, 5));
    for (int x = 6; x <= 9; ++x) {
        sendMouse(grid, EventType::LeftMouseDragged, cell(x, 5));
        followed.push_back(well->color());
    }
    EXPECT_EQ(inspector.actions, 0);   // the well follows every cell, the action waits
    EXPECT_EQ(followed.back(), ZVColorView::colorAtX(9, 5));
    sendMouse(grid, EventType::LeftMouseUp, cell(9, 5));
    // Five cells were crossed, 5 to 9, yet there is one action and one model write, both at the
    // release and with the last cell's colour.
    EXPECT_EQ(inspector.actions, 1);
    EXPECT_EQ(swatch->writes, 1);
    EXPECT_EQ(*Color::fromValue(swatch->color()), ZVColorView::colorAtX(9, 5));
}

TEST_F(ColorWells, ClickOutsideAndTheColourPanel)
{
    sendMouse(*well, EventType::LeftMouseDown, Point(10, 10));
    ZVColorPaletteController* palette = ZVColorPaletteController::existingSharedColorPalette();
    ASSERT_TRUE(palette && palette->isShowing());
    const Color before = well->color();
    palette->window()->hide();   // what Qt does with a pop-up at a click outside
    // Hiding the window is enough to end the session: the palette drops its well, whose colour
    // stays as it was, and no action is sent.
    EXPECT_FALSE(palette->isShowing());
    EXPECT_EQ(palette->selectedWell(), nullptr);
    EXPECT_EQ(well->color(), before);
    EXPECT_EQ(inspector.actions, 0);

    // The palette's button: the colour panel edits the well.
    sendMouse(*well, EventType::LeftMouseDown, Point(10, 10));
    palette->showColorPanel();
    ColorPanel& panel = ColorPanel::sharedColorPanel();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.activeWell(), well);
    EXPECT_TRUE(well->isActive());
    // No grid cell is involved here: the colour goes from the panel to its active well and on
    // through the well's binding to the model.
    panel.userPickedColor(Color::colorWithCalibratedRed(0.1, 0.5, 0.9), false);
    EXPECT_EQ(*Color::fromValue(swatch->color()), Color::colorWithCalibratedRed(0.1, 0.5, 0.9));

    // With the panel showing, a click on another well makes the panel edit that one too.
    auto* other = new ZVColorWell(window.contentView());
    other->setGeometry(80, 20, 44, 24);
    sendMouse(*other, EventType::LeftMouseDown, Point(10, 10));
    // The panel edits one well at a time, so activating the second has to deactivate the first.
    EXPECT_EQ(panel.activeWell(), other);
    EXPECT_FALSE(well->isActive());
    EXPECT_TRUE(palette->isShowing());
    palette->window()->hide();
    // Deleted by hand while it is still the panel's active well, to check that the panel forgets
    // it. Qt also takes it out of its parent, so the window does not delete it a second time.
    delete other;
    EXPECT_EQ(panel.activeWell(), nullptr);
    // The panel is shared by the whole process; left open, it would take over the wells clicked in
    // later tests.
    panel.orderOut();

    // Disabled wells ignore clicks.
    well->setEnabled(false);
    sendMouse(*well, EventType::LeftMouseDown, Point(10, 10));
    // The palette was hidden before this click, so this shows that the click did not open it.
    EXPECT_FALSE(palette->isShowing());
}

TEST_F(ColorWells, Screenshot)
{
    // Uses a preset, full red, so that the grid has an equal cell to highlight in the picture.
    well->setColor(ZVColorView::colorAtX(6, 5));
    sendMouse(*well, EventType::LeftMouseDown, Point(10, 10));
    ZVColorPaletteController* palette = ZVColorPaletteController::existingSharedColorPalette();
    ASSERT_TRUE(palette);
    // Lets the pending show, layout and paint events run before the windows are grabbed.
    QCoreApplication::processEvents();
    tftest::saveScreenshot(palette->window()->grab().toImage(), QStringLiteral("ui-color-palette"));
    tftest::saveScreenshot(window.grab().toImage(), QStringLiteral("ui-color-well"));
    // The palette outlives this test's window and well, so it is closed here while they still
    // exist.
    palette->window()->hide();
}
