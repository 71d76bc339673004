// The collection palette, opened from a collection well bound to a model value: a
// press-drag-release pick writes every change and closes the palette once; hovering
// only moves the highlight; a click outside closes it and goes no further; the
// pull-down shows the shown collection (hidden with one collection); the palette hangs
// below the well, inside the screen.

#include "WellFixtures.h"

#include "../Bindings/InspectorFixtures.h"

#include <tests/support/Screenshots.h>

#include <ZVAppKit/Browser/ZVImageCollectionPalette.h>
#include <ZVAppKit/Browser/ZVImageSelector.h>
#include <ZVAppKit/Wells/ZVImageCollectionWell.h>

#include <Platform/UI/Controls/PopUpButton.h>
#include <Platform/UI/Scrolling/ScrollView.h>
#include <Platform/UI/Windows/ScreenGeometry.h>

#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

using namespace platform;
using tftest::sendMouse;

namespace {

Point centre(const Rect& r)
{
    return Point(r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2);
}

// The well is bound to the model's texture, and the delegate supplies the collections the palette
// offers. A test therefore checks a pick at both ends: the model's writes and the delegate's
// changes.
class Palette : public testing::Test {
protected:
    void SetUp() override
    {
        window.setContentView(new QWidget());
        well = new ZVImageCollectionWell(window.contentView());
        well->setGeometry(20, 20, 64, 64);
        well->setDelegate(&delegate);
        button = new QPushButton(QStringLiteral("Other"), window.contentView());
        button->setGeometry(200, 180, 80, 30);
        // The button is there only to count clicks, which shows whether a click outside the
        // palette reaches the window underneath.
        QObject::connect(button, &QPushButton::clicked, [this] { ++buttonClicks; });
        window.move(100, 60);
        window.show();
        window.makeMainWindow();
        well->bind(QStringLiteral("representedObject"), model, QStringLiteral("texture"));
        // Both counters are cleared after bind(), so the writes and undo steps a test reads come
        // from its picks and not from the setup.
        model->writes = 0;
        undo->removeAllActions();
    }
    // The delegate is declared after the window, so it is destroyed before the window. Unbinding
    // here happens while the model, the delegate and the well all still exist.
    void TearDown() override { well->unbind(QStringLiteral("representedObject")); }

    // Opens the palette as a user does, with a press and a release inside the 64-point well, in
    // the well's own coordinates. The check is an EXPECT because gtest's ASSERT macros need a
    // function that returns void.
    ZVImageCollectionPalette& open()
    {
        sendMouse(*well, EventType::LeftMouseDown, Point(30, 30));
        sendMouse(*well, EventType::LeftMouseUp, Point(30, 30));
        EXPECT_TRUE(well->palette());
        return *well->palette();
    }
    // The point is in the selector's own coordinates, so it can be sent straight to the selector
    // as a mouse position.
    Point item(ZVImageSelector& selector, std::size_t i) { return centre(selector._rectForItemAtIndex(i)); }

    // This has to stay the first member: members are initialised in declaration order, and the
    // model and the window both take the undo manager in their initialisers.
    std::shared_ptr<UndoManager> undo = std::make_shared<UndoManager>();
    std::shared_ptr<tftest::TextureSettings> model = std::make_shared<tftest::TextureSettings>(undo);
    tftest::DocumentWindow window{undo};
    tftest::CollectionsDelegate delegate{tftest::CollectionsDelegate::standardCollections()};
    ZVImageCollectionWell* well = nullptr;
    QPushButton* button = nullptr;
    int buttonClicks = 0;
};

}  // namespace

TEST_F(Palette, APressDragReleasePickWritesEveryChangeAndCloses)
{
    ZVImageCollectionPalette& palette = open();
    ASSERT_TRUE(palette.isShowing());
    platform::Window* w = palette.window();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->parentWindow(), &window);
    EXPECT_EQ(w->level(), 101);

    // It hangs below the well: its top-left corner at the well's lower-left one.
    const QPoint wellBottomLeft = well->mapToGlobal(QPoint(0, well->height()));
    // Widget coordinates grow downwards, so (0, height) is the well's lower-left corner.
    EXPECT_EQ(w->frameGeometry().topLeft(), wellBottomLeft);

    ZVImageSelector& selector = *palette.imagesSelector();
    EXPECT_EQ(selector.numberOfColumns(), 3);
    EXPECT_EQ(selector.numberOfItems(), delegate.collections[0].paths.size());
    EXPECT_EQ(selector.imagePosition(), unsigned(ZVAppKit::ImageBrowserImageOnly));
    EXPECT_EQ(selector.selectedItem(), 0u);   // the stored choice shows

    // Four points but three writes: the second point stays on item 1 and changes nothing, then
    // items 2 and 3 write once each. The last one is the value that remains.
    tftest::dragThrough(selector, {item(selector, 1), item(selector, 1), item(selector, 2), item(selector, 3)});
    EXPECT_EQ(model->writes, 3);
    EXPECT_EQ(delegate.changes, 3);
    EXPECT_EQ(model->texture(), Value(delegate.collections[0].paths[3]));
    EXPECT_EQ(well->representedObject(), model->texture());
    ASSERT_TRUE(well->image());
    EXPECT_FALSE(palette.isShowing());
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(tftest::undoSteps(*undo), 1);   // the whole pick

    // A pick that ends outside every item does not reach the delegate.
    ZVImageCollectionPalette& again = open();
    ZVImageSelector& grid = *again.imagesSelector();
    // The first pick left this at 3. Cleared, it shows that the drag below the grid writes
    // nothing.
    model->writes = 0;
    tftest::dragThrough(grid, {Point(grid.width() - 2, grid.height() + 40)});
    EXPECT_EQ(model->writes, 0);
    EXPECT_FALSE(again.isShowing());
}

TEST_F(Palette, HoveringOnlyMovesTheHighlight)
{
    ZVImageCollectionPalette& palette = open();
    ZVImageSelector& selector = *palette.imagesSelector();
    // Outside before ever being inside: nothing.
    sendMouse(selector, EventType::MouseMoved, Point(-20, -20));
    // The highlight is still the stored choice, because the pointer has not been over an item yet.
    // The same point gives another result at the end of this test.
    EXPECT_EQ(selector.selectedItem(), 0u);
    EXPECT_FALSE(selector.mouseOver());
    sendMouse(selector, EventType::MouseMoved, item(selector, 2));
    EXPECT_EQ(selector.selectedItem(), 2u);
    sendMouse(selector, EventType::MouseMoved, item(selector, 1));
    EXPECT_EQ(selector.selectedItem(), 1u);
    // Hovering moves selectedItem just as a pick does, so only these two counters tell a highlight
    // from a choice.
    EXPECT_EQ(model->writes, 0);
    EXPECT_EQ(delegate.changes, 0);
    // Out of the items after having been inside: no highlight.
    sendMouse(selector, EventType::MouseMoved, Point(-20, -20));
    EXPECT_EQ(selector.selectedItem(), ZVImageBrowser::NotFound);
    EXPECT_TRUE(palette.isShowing());
}

TEST_F(Palette, AClickOutsideClosesItAndGoesNoFurther)
{
    ZVImageCollectionPalette& palette = open();
    ASSERT_TRUE(palette.isShowing());
    // Qt sends an outside click to the active pop-up first, so the rest of this test depends on
    // the palette's window being that pop-up.
    ASSERT_EQ(QApplication::activePopupWidget(), palette.window());
    // Through the window system, as a real click arrives (Qt routes it to the pop-up).
    const QPoint onButton = button->mapTo(&window, button->rect().center());
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, onButton);
    EXPECT_FALSE(palette.isShowing());
    EXPECT_FALSE(palette.window()->isVisible());
    EXPECT_EQ(buttonClicks, 0);   // eaten
    EXPECT_EQ(model->writes, 0);
    // The same click at the same place now arrives, which proves that the first one was aimed at
    // the button and was held back by the open palette.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, onButton);
    EXPECT_EQ(buttonClicks, 1);
}

TEST_F(Palette, ThePullDownShowsTheShownCollection)
{
    ZVImageCollectionPalette& palette = open();
    PopUpButton& popUp = *palette.collectionsPopUp();
    // The title takes index 0, so collection i is menu item i + 1: item 3 below shows collection
    // 2.
    ASSERT_EQ(popUp.popUpCell()->numberOfItems(), 4);   // the title item and three collections
    EXPECT_TRUE(popUp.isVisible());
    EXPECT_EQ(popUp.popUpCell()->itemTitleAtIndex(0), QStringLiteral("Photos"));
    // True marks the item of the shown collection; the title and the other collections give false.
    EXPECT_TRUE(palette.validateMenuItem(1));
    EXPECT_FALSE(palette.validateMenuItem(2));
    EXPECT_FALSE(palette.validateMenuItem(0));

    // Another collection shows its items with item 0 chosen; nothing is written yet.
    popUp.selectItemAtIndex(3);
    EXPECT_EQ(palette.selectedCollectionIndex(), 2u);
    EXPECT_EQ(palette.selectedItemIndex(), 0u);
    EXPECT_EQ(popUp.popUpCell()->itemTitleAtIndex(0), QStringLiteral("Textures"));
    EXPECT_TRUE(palette.validateMenuItem(3));
    ZVImageSelector& selector = *palette.imagesSelector();
    EXPECT_EQ(selector.numberOfItems(), delegate.collections[2].paths.size());
    EXPECT_EQ(selector.selectedItem(), 0u);
    // Changing collection alters only what the palette shows. The model keeps its old texture
    // until an item is picked.
    EXPECT_EQ(model->writes, 0);
    EXPECT_EQ(delegate.changes, 0);

    sendMouse(selector, EventType::LeftMouseDown, item(selector, 4));
    sendMouse(selector, EventType::LeftMouseUp, item(selector, 4));
    EXPECT_EQ(model->texture(), Value(delegate.collections[2].paths[4]));

    // grab() renders the widget itself and not the screen, so the window need not be visible.
    tftest::saveScreenshot(palette.window()->grab().toImage(), QStringLiteral("ui-image-collection-palette-closed"));
}

TEST_F(Palette, OneCollectionHidesThePullDown)
{
    // Done before open(), so the palette is shown with a single collection from the start.
    delegate.collections.resize(1);
    well->setShowLabelsInPopUp(true);
    ZVImageCollectionPalette& palette = open();
    EXPECT_FALSE(palette.collectionsPopUp()->isVisible());
    ScrollView* scroll = palette.imagesSelector()->enclosingScrollView();
    ASSERT_TRUE(scroll);
    // With the pull-down hidden, the scroll view fills the whole content view.
    EXPECT_EQ(scroll->geometry(), palette.window()->contentView()->rect());
    EXPECT_EQ(palette.imagesSelector()->imagePosition(), unsigned(ZVAppKit::ImageBrowserImageAbove));

    // A stored item past the end of the collection: item 0 chosen, nothing selected.
    palette.windowDidResignKey();
    palette.setSelectedItemIndex(99);
    palette.reload();
    // The index falls back to 0 but the grid highlights nothing, so the two can differ; after a
    // change of collection both are 0.
    EXPECT_EQ(palette.selectedItemIndex(), 0u);
    EXPECT_EQ(palette.imagesSelector()->selectedItem(), ZVImageBrowser::NotFound);
}

TEST_F(Palette, APaletteNearTheBottomOfTheScreenMovesUp)
{
    const Rect visible = screenVisibleFrame(window.screen());
    // The well ends 20 + 64 = 84 points down the window's content. Where the visible frame starts
    // at y 0, at most 120 - 84 = 36 points are left below it for the palette.
    window.move(300, int(visible.size.height) - 120);
    // Lets the move take effect before open() places the palette by the well's position on screen.
    QApplication::processEvents();
    ZVImageCollectionPalette& palette = open();
    const Rect frame = palette.window()->frame();
    // Both edges are checked, since moving the palette up must not push its top off the screen.
    EXPECT_GE(frame.origin.y, visible.origin.y);
    EXPECT_LE(frame.maxY(), visible.maxY());
    palette.windowDidResignKey();
}

TEST_F(Palette, Screenshot)
{
    ZVImageCollectionPalette& palette = open();
    palette.collectionsPopUp()->selectItemAtIndex(2);   // the stamps
    // A move highlights item 4 without picking it, so the palette stays open for the picture.
    sendMouse(*palette.imagesSelector(), EventType::MouseMoved, item(*palette.imagesSelector(), 4));
    QApplication::processEvents();
    // The palette is a window of its own and missing from window.grab(), so the two are painted
    // into one image. The summed heights leave room for the part that hangs below the window.
    QImage shot(window.width(), window.height() + palette.window()->height(), QImage::Format_ARGB32_Premultiplied);
    shot.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&shot);
        painter.drawImage(0, 0, window.grab().toImage());
        const QPoint at = window.mapFromGlobal(palette.window()->frameGeometry().topLeft());
        painter.drawImage(at, palette.window()->grab().toImage());
    }
    tftest::saveScreenshot(shot, QStringLiteral("ui-image-collection-palette"));
    palette.windowDidResignKey();
}
