// The image browser in a scroll view of a window, with real photos: arrows move the
// selection through the grid; clicks select, send the action at the release over the
// same item and the double action at a double click; hover and the menu's pop-up
// affordance; drops show the insertion marker between rows or columns; a drag carries
// the selected item; the grid reflows with its clip view. And a screenshot of a browser
// full of the shipped stamps and textures.

#include "BrowserFixtures.h"

#include "../Bindings/InspectorFixtures.h"

#include <tests/support/Screenshots.h>

#include <ZVAppKit/Browser/ZVImageBrowser.h>
#include <ZVAppKit/Browser/ZVSingleLineImageBrowser.h>
#include <ZVAppKit/Scrolling/ZVDropForwarderScrollView.h>

#include <Platform/UI/Pasteboard/Pasteboard.h>
#include <Platform/UI/Windows/Window.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>

#include <gtest/gtest.h>

using namespace platform;
using tftest::sendMouse;

namespace {

constexpr std::size_t NotFound = ZVImageBrowser::NotFound;

// Records the drags it would start instead of running Qt's drag loop.
class RecordingBrowser : public ZVImageBrowser {
public:
    using ZVImageBrowser::ZVImageBrowser;
    void startDrag(const ZVImageBrowserDragItem& item) override { drags.push_back(item); }
    std::vector<ZVImageBrowserDragItem> drags;
};

Point centre(const Rect& r)
{
    return Point(r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2);
}

QColor pixelAt(QWidget& view, Point p)
{
    return view.grab().toImage().pixelColor(int(p.x), int(p.y));
}

class Browser : public testing::Test {
protected:
    void SetUp() override
    {
        window.setContentView(new QWidget());
        window.resize(330, 260);
        scroll = new ZVDropForwarderScrollView(window.contentView());
        scroll->setHasHorizontalScroller(false);
        scroll->setGeometry(0, 0, 330, 260);
        browser = new RecordingBrowser();
        browser->resize(330, 10);
        scroll->setDocumentView(browser);
        std::vector<tftest::BrowserItem> photos = tftest::photoItems();
        ASSERT_EQ(photos.size(), 4u);
        for (int i = 0; i < 2; ++i)   // eight items
            source.items.insert(source.items.end(), photos.begin(), photos.end());
        browser->setDataSource(&source);
        browser->setDelegate(&delegate);
        browser->setTarget(&target);
        browser->setAction(QStringLiteral("open:"));
        browser->setImagePosition(ZVAppKit::ImageBrowserImageAbove);
        browser->setShouldFlipImages(true);
        browser->setCellAspectRatio(1.0f);
        browser->setNumberOfColumns(3);
        window.show();
        browser->reloadData();
    }
    void TearDown() override
    {
        delete scroll;   // before the data source and delegate go
    }

    Point itemCentre(std::size_t i) const { return centre(browser->_rectForItemAtIndex(i)); }
    void click(std::size_t i, int clicks = 1)
    {
        sendMouse(*browser, EventType::LeftMouseDown, itemCentre(i), 0, clicks);
        sendMouse(*browser, EventType::LeftMouseUp, itemCentre(i), 0, clicks);
    }

    platform::Window window{Rect(40, 40, 330, 260), TitledWindowMask};
    ZVDropForwarderScrollView* scroll = nullptr;
    RecordingBrowser* browser = nullptr;
    tftest::ItemSource source;
    tftest::RecordingDelegate delegate;
    tftest::CountingTarget target{{QStringLiteral("open:"), QStringLiteral("edit:")}};
};

}  // namespace

TEST_F(Browser, ArrowsMoveTheSelectionThroughTheGrid)
{
    ASSERT_EQ(browser->numberOfColumns(), 3);
    struct Case {
        std::size_t from;
        int key;
        std::size_t to;
    } cases[] = {
        {NotFound, Qt::Key_Down, 0}, {NotFound, Qt::Key_Left, 0}, {3, Qt::Key_Left, 2},  // to the row above's end
        {0, Qt::Key_Left, 0},        {2, Qt::Key_Right, 3},       {4, Qt::Key_Up, 1},
        {1, Qt::Key_Up, 1},          {4, Qt::Key_Down, 7},        {5, Qt::Key_Down, 5},  // no item below
        {7, Qt::Key_Right, 7},                                                            // past the last item
    };
    for (const Case& c : cases) {
        browser->selectItemAtIndex(c.from);
        delegate.selected.clear();
        browser->keyDown(tftest::keyEvent(c.key));
        EXPECT_EQ(browser->selectedItem(), c.to) << c.from << " key " << c.key;
        EXPECT_EQ(delegate.selected.size(), c.from == c.to ? 0u : 1u);
    }

    // Return sends the double action with a selection only; other keys go on.
    browser->setDoubleAction(QStringLiteral("edit:"));
    browser->selectItemAtIndex(NotFound);
    browser->keyDown(tftest::keyEvent(Qt::Key_Return, QStringLiteral("\r")));
    EXPECT_EQ(target.counts.value(QStringLiteral("edit:")), 0);
    browser->selectItemAtIndex(4);
    browser->keyDown(tftest::keyEvent(Qt::Key_Enter, QStringLiteral("\r")));
    browser->keyDown(tftest::keyEvent(Qt::Key_A, QStringLiteral("a")));
    EXPECT_EQ(target.counts.value(QStringLiteral("edit:")), 1);
    EXPECT_EQ(browser->selectedItem(), 4u);
}

TEST_F(Browser, ClicksSelectAndSendActionsAtTheRelease)
{
    click(1);
    EXPECT_EQ(delegate.selected, std::vector<std::size_t>{1});
    EXPECT_EQ(target.counts.value(QStringLiteral("open:")), 1);

    // The selected item again: no new selection notice, the action all the same.
    click(1);
    EXPECT_EQ(delegate.selected.size(), 1u);
    EXPECT_EQ(target.counts.value(QStringLiteral("open:")), 2);

    // Released over another item: no action.
    sendMouse(*browser, EventType::LeftMouseDown, itemCentre(2));
    sendMouse(*browser, EventType::LeftMouseUp, itemCentre(5));
    EXPECT_EQ(browser->selectedItem(), 2u);
    EXPECT_EQ(target.counts.value(QStringLiteral("open:")), 2);
    EXPECT_EQ(browser->clickedItem(), NotFound);

    // A double click without a double action sends the action twice; with one, the
    // action at the first click and the double action at the second.
    target.counts.clear();
    click(0);
    click(0, 2);
    EXPECT_EQ(target.counts.value(QStringLiteral("open:")), 2);
    browser->setDoubleAction(QStringLiteral("edit:"));
    target.counts.clear();
    click(3);
    click(3, 2);
    EXPECT_EQ(target.counts.value(QStringLiteral("open:")), 1);
    EXPECT_EQ(target.counts.value(QStringLiteral("edit:")), 1);

    // A click below the items clears the selection.
    sendMouse(*browser, EventType::LeftMouseDown, Point(browser->columnWidth() * 2.5, browser->rowHeight() * 2.5));
    EXPECT_EQ(browser->selectedItem(), NotFound);
}

TEST_F(Browser, HoverShowsTheAffordanceAndItOpensTheMenu)
{
    const Rect cell2 = browser->_rectForItemAtIndex(2);
    const Rect image2 = browser->rectForImage(source.items[2].image, cell2, 2);
    const Rect popUp2 = browser->rectForPopUpInRect(cell2, 2);

    // Without a menu nothing is hovered and no affordance is drawn.
    browser->hoverAtPoint(centre(image2));
    EXPECT_EQ(browser->hoveredItem(), NotFound);
    EXPECT_FALSE(browser->shouldShowPopUpAffordanceForItemAtIndex(2));

    QMenu menu;
    menu.addAction(QStringLiteral("Rename…"));
    browser->setMenu(&menu);
    sendMouse(*browser, EventType::MouseMoved, centre(image2));
    EXPECT_EQ(browser->hoveredItem(), 2u);
    EXPECT_EQ(browser->hoveredPopUpItem(), NotFound);
    EXPECT_TRUE(browser->shouldShowPopUpAffordanceForItemAtIndex(2));
    EXPECT_FALSE(browser->shouldShowPopUpAffordanceForItemAtIndex(0));
    browser->selectItemAtIndex(0);
    EXPECT_TRUE(browser->shouldShowPopUpAffordanceForItemAtIndex(0));

    // Over the affordance: its grey disc is drawn under the triangle.
    const Point onDisc(popUp2.origin.x + 8, popUp2.origin.y + 2);
    const QColor before = pixelAt(*browser, onDisc);
    sendMouse(*browser, EventType::MouseMoved, centre(popUp2));
    EXPECT_EQ(browser->hoveredPopUpItem(), 2u);
    const QColor disc = pixelAt(*browser, onDisc);
    EXPECT_NEAR(disc.red(), 179, 3);
    EXPECT_NEAR(disc.blue(), 179, 3);
    EXPECT_NE(before, disc);
    EXPECT_EQ(pixelAt(*browser, centre(popUp2)), QColor(Qt::black));

    // An item whose menu the delegate refuses is not hovered.
    delegate.noMenuItems = {1};
    sendMouse(*browser, EventType::MouseMoved, itemCentre(1));
    EXPECT_EQ(browser->hoveredItem(), NotFound);
    EXPECT_FALSE(browser->hasMenuForItemAtIndex(1));

    // Not selecting first: a right click on the hovered affordance of an unselected item
    // opens the menu and leaves the selection alone.
    browser->setShouldSelectBeforeShowingPopUp(false);
    sendMouse(*browser, EventType::MouseMoved, centre(popUp2));
    sendMouse(*browser, EventType::RightMouseDown, centre(popUp2));
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(browser->selectedItem(), 0u);
    sendMouse(*browser, EventType::RightMouseUp, centre(popUp2));
    menu.hide();
    // A plain left click there selects the item and opens the menu; no action follows.
    target.counts.clear();
    sendMouse(*browser, EventType::MouseMoved, centre(popUp2));
    sendMouse(*browser, EventType::LeftMouseDown, centre(popUp2));
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(browser->selectedItem(), 2u);
    sendMouse(*browser, EventType::LeftMouseUp, centre(popUp2));
    EXPECT_EQ(target.counts.value(QStringLiteral("open:")), 0);
    menu.hide();

    // Cursors: the arrow over an affordance, the open hand over a draggable item.
    EXPECT_EQ(browser->cursor().shape(), Qt::ArrowCursor);
    sendMouse(*browser, EventType::MouseMoved, itemCentre(4));
    EXPECT_EQ(browser->cursor().shape(), Qt::OpenHandCursor);
    delegate.draggable = false;
    sendMouse(*browser, EventType::MouseMoved, itemCentre(4));
    EXPECT_EQ(browser->cursor().shape(), Qt::ArrowCursor);   // the view's own

    // Tool tips name the item under the pointer, when they are on.
    EXPECT_TRUE(browser->stringForToolTip(itemCentre(3)).isEmpty());
    browser->setShouldShowTooltips(true);
    EXPECT_EQ(browser->stringForToolTip(itemCentre(3)), source.items[3].label);
    EXPECT_TRUE(browser->stringForToolTip(Point(-5, -5)).isEmpty());

    // Leaving the view clears the hover.
    browser->hoverAtPoint(std::nullopt);
    EXPECT_EQ(browser->hoveredItem(), NotFound);
    EXPECT_EQ(browser->hoveredPopUpItem(), NotFound);
}

TEST_F(Browser, DropsShowTheInsertionMarkerBetweenItems)
{
    // One column of 30-point rows: the marker goes between rows.
    browser->setAutosizeCells(false);
    browser->setCellSize(Size(200, 26));
    browser->reloadData();
    ASSERT_EQ(browser->numberOfColumns(), 1);
    ASSERT_FLOAT_EQ(browser->rowHeight(), 30);

    QMimeData data;
    data.setData(QStringLiteral("com.example.browser-items"), "3");
    auto info = [&](double x, double y) {
        return DraggingInfo(&data, browser->convertPointToView(Point(x, y), nullptr), DragOperationCopy, &window);
    };

    // Refused everywhere: never a marker.
    EXPECT_EQ(browser->draggingEntered(info(50, 44)).value(), DragOperationNone);
    browser->draggingUpdated(info(50, 80));
    EXPECT_EQ(browser->insertionPosition(), (ZVAppKit::ImageBrowserInsertion{}));
    ASSERT_EQ(delegate.proposals.size(), 2u);
    EXPECT_EQ(delegate.proposals[0].row, 1u);
    EXPECT_EQ(delegate.proposals[0].operation, 0);

    delegate.dropAnswer = DragOperationCopy;
    EXPECT_EQ(browser->draggingEntered(info(50, 44)).value(), DragOperationCopy);
    EXPECT_EQ(browser->insertionPosition(), (ZVAppKit::ImageBrowserInsertion{1, 0}));
    browser->draggingUpdated(info(50, 46));
    EXPECT_EQ(browser->insertionPosition(), (ZVAppKit::ImageBrowserInsertion{2, 0}));
    // The marker: a blue line along the top edge of the third row.
    const QColor marker = pixelAt(*browser, Point(100, 60));
    EXPECT_LT(marker.red(), 100);
    EXPECT_GT(marker.blue(), 150);

    // Refused again: the marker goes.
    delegate.dropAnswer = DragOperationNone;
    browser->draggingUpdated(info(50, 100));
    EXPECT_EQ(browser->insertionPosition(), (ZVAppKit::ImageBrowserInsertion{}));
    EXPECT_NE(pixelAt(*browser, Point(100, 60)), marker);

    // The drop itself, delivered by Qt's drag events through the scroll view.
    delegate.dropAnswer = DragOperationCopy;
    const QPoint at = browser->mapToParent(QPoint(50, 75));   // in the viewport
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(scroll->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(browser->insertionPosition(), (ZVAppKit::ImageBrowserInsertion{3, 0}));
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(scroll->viewport(), &drop);
    ASSERT_EQ(delegate.drops.size(), 1u);
    EXPECT_EQ(delegate.drops[0].row, 3u);
    EXPECT_EQ(delegate.drops[0].column, 0u);
    EXPECT_EQ(browser->insertionPosition(), (ZVAppKit::ImageBrowserInsertion{}));

    // Several columns: between columns.
    browser->setAutosizeCells(true);
    browser->setNumberOfColumns(3);
    browser->reloadData();
    const double w = browser->columnWidth();
    browser->draggingEntered(info(w * 1.6, browser->rowHeight() * 1.2));
    EXPECT_EQ(browser->insertionPosition(), (ZVAppKit::ImageBrowserInsertion{1, 2}));
    browser->draggingExited(nullptr);
    EXPECT_EQ(browser->insertionPosition(), (ZVAppKit::ImageBrowserInsertion{}));
}

TEST_F(Browser, ADragCarriesTheSelectedItem)
{
    const Event drag = Event::mouseEvent(EventType::LeftMouseDragged, browser->convertPointToView(itemCentre(4), nullptr),
                                         0, Event::currentTimestamp(), &window);
    EXPECT_FALSE(browser->dragItemForEvent(drag));   // nothing selected
    browser->selectItemAtIndex(1);
    browser->setDragImageAlpha(0.5f);

    // Over another item, the selected one is dragged.
    std::optional<ZVImageBrowserDragItem> item = browser->dragItemForEvent(drag);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->index, 1u);
    EXPECT_EQ(delegate.draggableAsked.back(), 1u);
    EXPECT_EQ(item->pasteboard->stringForType(QStringLiteral("com.example.browser-items")), QStringLiteral("1"));
    const Rect imageRect = browser->rectForImage(source.items[1].image, browser->_rectForItemAtIndex(1), 1);
    ASSERT_TRUE(item->image);
    EXPECT_EQ(item->image->size(), imageRect.size);
    const Point pointer = itemCentre(4);
    EXPECT_EQ(item->imageLocation, Point(pointer.x - imageRect.size.width / 2, pointer.y - imageRect.size.height / 2));
    // The drag's data is the pasteboard's, as Qt's drag takes it.
    std::unique_ptr<QMimeData> mime(item->pasteboard->mimeData());
    EXPECT_TRUE(mime->hasFormat(Pasteboard::mimeTypeForType(QStringLiteral("com.example.browser-items"))));

    // One drag per press.
    sendMouse(*browser, EventType::LeftMouseDown, itemCentre(1));
    sendMouse(*browser, EventType::LeftMouseDragged, itemCentre(4));
    sendMouse(*browser, EventType::LeftMouseDragged, itemCentre(5));
    EXPECT_EQ(browser->drags.size(), 1u);
    sendMouse(*browser, EventType::LeftMouseUp, itemCentre(5));
    EXPECT_EQ(target.counts.value(QStringLiteral("open:")), 0);

    // Refused: not draggable, or nothing written.
    delegate.draggable = false;
    EXPECT_FALSE(browser->dragItemForEvent(drag));
    delegate.draggable = true;
    delegate.writes = false;
    EXPECT_FALSE(browser->dragItemForEvent(drag));
}

TEST_F(Browser, TheGridReflowsWithItsClipViewAndScrollsToTheSelection)
{
    browser->setAutosizeCells(false);
    browser->setCellSize(Size(100, 100));
    browser->reloadData();
    const int viewportWidth = scroll->viewport()->width();
    EXPECT_EQ(browser->numberOfColumns(), viewportWidth / 100);
    EXPECT_EQ(browser->width(), viewportWidth);

    scroll->resize(230, 260);
    EXPECT_EQ(browser->numberOfColumns(), 2);
    EXPECT_EQ(browser->height(), 4 * 104);
    EXPECT_EQ(scroll->verticalScroller()->singleStep(), 5);
    EXPECT_EQ(scroll->verticalScroller()->pageStep(), scroll->viewport()->height() - 104);

    EXPECT_FALSE(browser->isItemAtIndexVisible(7));
    browser->selectItemAtIndex(7);
    EXPECT_TRUE(browser->isItemAtIndexVisible(7));
    EXPECT_FALSE(browser->isItemAtIndexVisible(0));
    browser->resetToTop();
    EXPECT_TRUE(browser->isItemAtIndexVisible(0));

    // No items: no height, nothing but the background.
    tftest::ItemSource empty;
    browser->setDataSource(&empty);
    browser->reloadData();
    EXPECT_EQ(browser->height(), 0);
    browser->setDataSource(&source);
}

TEST_F(Browser, PicturesAreDrawnUprightAndSmallOnesAtTheirOwnSize)
{
    // Red over blue, 40 x 40: its top must land at the top of its rectangle.
    QImage picture(40, 40, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::blue);
    QPainter(&picture).fillRect(0, 0, 40, 20, Qt::red);
    source.items = {{Image::imageWithCGImage(picture), QStringLiteral("flag")}};
    browser->setImagePosition(ZVAppKit::ImageBrowserImageOnly);
    browser->setShouldDrawShadow(false);
    browser->reloadData();
    const Point c = itemCentre(0);
    for (bool flip : {true, false}) {
        browser->setShouldFlipImages(flip);
        browser->setNeedsDisplay();
        const QImage shot = browser->grab().toImage();
        const QColor top = shot.pixelColor(int(c.x), int(c.y) - 15);
        const QColor bottom = shot.pixelColor(int(c.x), int(c.y) + 15);
        EXPECT_EQ(top, flip ? QColor(Qt::red) : QColor(Qt::blue)) << flip;
        EXPECT_EQ(bottom, flip ? QColor(Qt::blue) : QColor(Qt::red)) << flip;
        // Not enlarged: 25 points from the centre is the background.
        EXPECT_EQ(shot.pixelColor(int(c.x), int(c.y) - 25), QColor(Qt::white));
    }
}

TEST(SingleLineBrowser, FiveItemsShareTheWidth)
{
    std::vector<tftest::BrowserItem> photos = tftest::photoItems();
    photos.push_back(photos.front());
    tftest::ItemSource source(photos);
    ZVSingleLineImageBrowser browser;
    browser.resize(500, 37);
    browser.show();
    browser.setDataSource(&source);
    browser.setImagePosition(ZVAppKit::ImageBrowserImageOnly);
    browser.setShouldDrawSelectionBackground(true);
    browser.reloadData();
    EXPECT_EQ(browser.numberOfColumns(), 5);
    EXPECT_EQ(browser._rectForItemAtIndex(3), Rect(300, 0, 100, 37));
    EXPECT_EQ(browser.height(), 37);   // its frame is its owner's
    browser.resize(500, 80);
    EXPECT_EQ(browser._rectForItemAtIndex(3), Rect(300, 0, 100, 80));

    // The selected cell: filled between two grey lines.
    browser.selectItemAtIndex(2);
    const QImage shot = browser.grab().toImage();
    EXPECT_EQ(shot.pixelColor(250, 3), QColor(231, 130, 25));   // above the picture
    EXPECT_EQ(shot.pixelColor(201, 3), QColor(128, 128, 128));
    EXPECT_EQ(shot.pixelColor(299, 3), QColor(128, 128, 128));
    EXPECT_EQ(shot.pixelColor(150, 3), QColor(Qt::white));
    browser.setDataSource(nullptr);
}

TEST(BrowserScreenshot, ShippedStampsAndTextures)
{
    tftest::ItemSource source(tftest::shippedArtItems());
    ASSERT_GE(source.items.size(), 10u);
    platform::Window window(Rect(60, 60, 460, 420), TitledWindowMask);
    window.setContentView(new QWidget());
    window.resize(460, 420);
    auto* scroll = new ZVDropForwarderScrollView(window.contentView());
    scroll->setHasHorizontalScroller(false);
    scroll->setGeometry(0, 0, 460, 420);
    auto* browser = new ZVImageBrowser();
    browser->resize(460, 10);
    scroll->setDocumentView(browser);
    browser->setDataSource(&source);
    browser->setImagePosition(ZVAppKit::ImageBrowserImageAbove);
    browser->setShouldFlipImages(true);
    browser->setCellAspectRatio(1.15f);
    browser->setNumberOfColumns(4);
    browser->setBackgroundColor(Color::colorWithCalibratedWhite(0.94));
    QMenu menu;
    menu.addAction(QStringLiteral("Show in Folder"));
    browser->setMenu(&menu);
    window.show();
    browser->reloadData();
    browser->selectItemAtIndex(5);
    browser->hoverAtPoint(centre(browser->rectForImage(source.items[2].image, browser->_rectForItemAtIndex(2), 2)));
    QApplication::processEvents();
    tftest::saveScreenshot(window.grab().toImage(), QStringLiteral("ui-image-browser"));
    browser->setDataSource(nullptr);
}
