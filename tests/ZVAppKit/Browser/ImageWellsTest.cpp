// Image wells bound to a model value: the represented object shows its picture (a
// file path, a picture, nothing for anything else); the delete keys clear the bound
// value; drops are the delegate's; the collection well's affordance by control size
// and enabled state; the draggable view drags its picture at half opacity with what
// its delegate writes.

#include "WellFixtures.h"

#include "../Bindings/InspectorFixtures.h"

#include <tests/support/Screenshots.h>
#include <tests/support/TestPaths.h>

#include <ZVAppKit/Wells/ZVDraggableImageView.h>
#include <ZVAppKit/Wells/ZVDraggableImageViewDelegate.h>
#include <ZVAppKit/Browser/ZVImageSelector.h>
#include <ZVAppKit/Wells/ZVImageCollectionWell.h>
#include <ZVAppKit/Wells/ZVImagePalette.h>
#include <ZVAppKit/Wells/ZVImageWell.h>
#include <ZVAppKit/Wells/ZVImageWellDelegate.h>

#include <Platform/UI/Pasteboard/Pasteboard.h>

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QMimeData>

#include <gtest/gtest.h>

using namespace platform;
using tftest::sendMouse;

namespace {

// Fixture of a 64 by 64 well bound to an undoable model. A test changes the model and reads the
// well, or acts on the well and reads the model and the delegate's counters.
class Wells : public testing::Test {
protected:
    void SetUp() override
    {
        window.setContentView(new QWidget());
        well = new ZVImageCollectionWell(window.contentView());
        well->setGeometry(20, 20, 64, 64);
        well->setDelegate(&delegate);
        window.show();
        well->bind(QStringLiteral("representedObject"), model, QStringLiteral("texture"));
        // The counter restarts once the binding is made, so a test counts only the writes that
        // come after the setup.
        model->writes = 0;
    }
    // Runs before the members are destroyed, so the binding is taken down while the well and the
    // model both still exist.
    void TearDown() override { well->unbind(QStringLiteral("representedObject")); }

    // Declared first because the model and the window are both built from it, and members are
    // initialised in the order of declaration.
    std::shared_ptr<UndoManager> undo = std::make_shared<UndoManager>();
    std::shared_ptr<tftest::TextureSettings> model = std::make_shared<tftest::TextureSettings>(undo);
    tftest::DocumentWindow window{undo};
    tftest::CollectionsDelegate delegate{tftest::CollectionsDelegate::standardCollections()};
    ZVImageCollectionWell* well = nullptr;
};

// Gives the three possible answers: data written and true, data written but false, and no answer
// at all. The flags are changed between calls, and only the first combination is expected to let a
// drag start.
class WritingDelegate : public ZVDraggableImageViewDelegate {
public:
    std::optional<bool> imageViewWriteDataToPasteboard(ZVDraggableImageView&, Pasteboard& pasteboard) override
    {
        // An empty optional is not the same as false: here the pasteboard is not touched at all.
        if (!answers)
            return std::nullopt;
        pasteboard.clearContents();
        pasteboard.setStringForType(QStringLiteral("stamp 3"), QStringLiteral("com.example.element"));
        return writes;
    }
    bool answers = true;
    bool writes = true;
};

}  // namespace

TEST_F(Wells, TheRepresentedObjectShowsItsPicture)
{
    const QString chelsea = tftest::photoPath(QStringLiteral("chelsea.png"));
    // The value is a path, so the well loads the file itself. Its picture need not be the object
    // the test loads, hence the comparison by size.
    model->setTexture(Value(chelsea));
    EXPECT_EQ(well->representedObject(), Value(chelsea));
    ASSERT_TRUE(well->image());
    EXPECT_EQ(well->image()->size(), Image::imageWithContentsOfFile(chelsea)->size());

    const std::shared_ptr<Image> picture = Image::imageWithContentsOfFile(tftest::photoPath(QStringLiteral("rocket.jpg")));
    model->setTexture(Value(picture));
    EXPECT_EQ(well->image(), picture);

    struct Case {
        const char* name;
        Value value;
    } empty[] = {
        {"a number", Value(3)},
        {"no file", Value(QStringLiteral("/nonexistent/texture.png"))},
        {"not a picture", Value(tftest::photosPath(QStringLiteral("README.md")))},
        {"nil", Value()},
    };
    // The picture goes back in before each case, so an empty well comes from this value and not
    // from the round before. The writes add up to 1 for the path, 1 for the picture and 4 times 2
    // here, which is 10; a value sent back through the binding would make it more.
    for (const Case& c : empty) {
        model->setTexture(Value(picture));
        model->setTexture(c.value);
        EXPECT_FALSE(well->image()) << c.name;
    }
    // Nothing the well was told came back as a write.
    EXPECT_EQ(model->writes, 10);
}

TEST_F(Wells, TheDeleteKeysClearTheBoundValue)
{
    const QString coffee = tftest::photoPath(QStringLiteral("coffee.png"));
    for (int key : {int(Qt::Key_Backspace), int(Qt::Key_Delete)}) {
        model->setTexture(Value(coffee));
        // Reset after the texture is set, because that counts as a write too. The letter that
        // follows must leave it at 0.
        model->writes = 0;
        well->keyDown(tftest::keyEvent(Qt::Key_A, QStringLiteral("a")));
        EXPECT_EQ(model->texture(), Value(coffee));
        EXPECT_EQ(model->writes, 0);
        // The key goes to the well but the result is read from the model: exactly one write, of
        // nil, comes through the binding.
        well->keyDown(tftest::keyEvent(key));
        EXPECT_TRUE(model->texture().isNil()) << key;
        EXPECT_EQ(model->writes, 1);
        EXPECT_FALSE(well->image());
    }
}

TEST_F(Wells, DropsAreTheDelegates)
{
    QMimeData data;
    data.setData(QStringLiteral("image/png"), "x");
    const DraggingInfo info(&data, Point(30, 30), DragOperationCopy, &window);

    EXPECT_EQ(well->draggingEntered(info).value(), DragOperationNone);   // not answered: refused
    delegate.dropAnswer = DragOperationCopy;
    EXPECT_EQ(well->draggingEntered(info).value(), DragOperationCopy);
    EXPECT_TRUE(well->performDragOperation(info).value());
    EXPECT_EQ(delegate.dropsTaken, 1);
    // The delegate still answers copy, so this refusal comes from the disabled state alone.
    well->setEnabled(false);
    EXPECT_EQ(well->draggingEntered(info).value(), DragOperationNone);
    well->setEnabled(true);
    well->setDelegate(nullptr);
    EXPECT_EQ(well->draggingEntered(info).value(), DragOperationNone);
    EXPECT_FALSE(well->performDragOperation(info).value());

    // Only the types the owner registers come in through Qt's drag events.
    well->setDelegate(&delegate);
    // The delegate is back and still answers copy, so what refuses this event is that no type has
    // been registered yet.
    QDragEnterEvent refused(QPoint(30, 30), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(well, &refused);
    EXPECT_FALSE(refused.isAccepted());
    // The registered name is the uniform type of PNG, while the drag offers the MIME type
    // image/png. The event is accepted only if the two are matched.
    well->registerForDraggedTypes({QStringLiteral("public.png")});
    QDragEnterEvent taken(QPoint(30, 30), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(well, &taken);
    EXPECT_TRUE(taken.isAccepted());
}

TEST_F(Wells, TheAffordanceBySizeAndState)
{
    // In a 64-point well the regular affordance is a 10-point square at (49, 49), which leaves 5
    // points to the right and below. The small one is 6 points wide at (54, 55), with 4 to the
    // right and 3 below.
    EXPECT_EQ(well->rectForPopUp(), Rect(64 - 15, 64 - 5 - 10, 10, 10));
    well->cell()->setControlSize(1);
    EXPECT_EQ(well->rectForPopUp(), Rect(64 - 10, 64 - 3 - 6, 6, 6));
    well->cell()->setControlSize(0);

    model->setTexture(Value(tftest::photoPath(QStringLiteral("astronaut.png"))));
    const Rect a = well->rectForPopUp();
    // The middle of the square, one pixel up: 49 + 5 is 54 across, and 49 + 5 - 1 is 53 down. Both
    // states are sampled at this pixel.
    const QPoint middle(int(a.origin.x + a.size.width / 2), int(a.origin.y + a.size.height / 2) - 1);
    EXPECT_EQ(well->grab().toImage().pixelColor(middle), QColor(Qt::black));
    well->setEnabled(false);
    EXPECT_EQ(well->grab().toImage().pixelColor(middle), QColor(128, 128, 128));
    // A disabled well ignores the press.
    sendMouse(*well, EventType::LeftMouseDown, Point(30, 30));
    EXPECT_FALSE(well->palette());
    well->setEnabled(true);
    // Four times larger, to be looked at.
    tftest::saveScreenshot(well->grab().toImage().scaled(256, 256), QStringLiteral("ui-image-collection-well"));
}

TEST(DraggableImageView, DragsItsPictureWithTheDelegatesData)
{
    platform::Window window(Rect(50, 50, 200, 200), TitledWindowMask);
    window.setContentView(new QWidget());
    auto* view = new ZVDraggableImageView(window.contentView());
    view->setGeometry(10, 10, 80, 80);
    window.show();
    // The point is chosen in the view and converted for the window, while the image location below
    // is checked in the view's coordinates again.
    const Event drag = Event::mouseEvent(EventType::LeftMouseDragged, view->convertPointToView(Point(40, 30), nullptr),
                                         0, Event::currentTimestamp(), &window);

    WritingDelegate delegate;
    view->setDelegate(&delegate);
    EXPECT_FALSE(view->dragItemForEvent(drag));   // no picture
    const std::shared_ptr<Image> stamp = Image::imageWithContentsOfFile(tftest::photoPath(QStringLiteral("coffee.png")));
    view->setImage(stamp);

    std::optional<ZVImageViewDragItem> item = view->dragItemForEvent(drag);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->pasteboard->stringForType(QStringLiteral("com.example.element")), QStringLiteral("stamp 3"));
    EXPECT_EQ(item->image->size(), stamp->size());
    // The picture is centred on the pointer: one of 100 by 60 would have its corner at (40 - 50,
    // 30 - 30), which is (-10, 0).
    EXPECT_EQ(item->imageLocation, Point(40 - stamp->size().width / 2, 30 - stamp->size().height / 2));
    // Half opacity.
    const QImage pixels = item->image->CGImageForScale(1);
    // Half of 255 is 127.5, so an opaque pixel of the picture comes out near 128; the margin of 2
    // allows for rounding.
    EXPECT_NEAR(qAlpha(pixels.pixel(pixels.width() / 2, pixels.height() / 2)), 128, 2);

    // Three ways to get no drag although the picture is there: the delegate writes but answers
    // false, it gives no answer, and there is no delegate.
    delegate.writes = false;
    EXPECT_FALSE(view->dragItemForEvent(drag));
    delegate.answers = false;
    EXPECT_FALSE(view->dragItemForEvent(drag));
    view->setDelegate(nullptr);
    EXPECT_FALSE(view->dragItemForEvent(drag));
}

namespace {

// An item's label serves as its represented object, so the model holds plain text, and the well
// gets from that text back to a picture and a title by asking this delegate.
class PhotoWellDelegate : public ZVImageWellDelegate {
public:
    PhotoWellDelegate() : items(tftest::photoItems()) {}
    std::size_t numberOfItemsInImageWell(ZVImageWell&) override { return items.size(); }
    std::shared_ptr<Image> imageWellImageForItemAtIndex(ZVImageWell&, std::size_t i) override { return items[i].image; }
    QString imageWellLabelForItemAtIndex(ZVImageWell&, std::size_t i) override { return items[i].label; }
    bool imageWellItemAtIndexIsDraggable(ZVImageWell&, std::size_t) override { return false; }
    Value imageWellRepresentedObjectForItemAtIndex(ZVImageWell&, std::size_t i) override { return Value(items[i].label); }
    // Searches in order, so the first item with the label wins; an object that matches no label
    // gives no picture.
    std::shared_ptr<Image> imageWellImageForRepresentedObject(ZVImageWell&, const Value& object) override
    {
        for (const tftest::BrowserItem& item : items)
            if (Value(item.label) == object)
                return item.image;
        return nullptr;
    }
    QString imageWellTitleForRepresentedObject(ZVImageWell&, const Value& object) override { return object.toString(); }
    std::vector<tftest::BrowserItem> items;
};

}  // namespace

TEST(ImageWell, PicksFromTheSharedPalette)
{
    auto undo = std::make_shared<UndoManager>();
    auto model = std::make_shared<tftest::TextureSettings>(undo);
    tftest::DocumentWindow window(undo);
    window.setContentView(new QWidget());
    window.move(100, 60);
    auto* well = new ZVImageWell(window.contentView());
    well->setGeometry(20, 20, 48, 48);
    PhotoWellDelegate delegate;
    well->setDelegate(&delegate);
    well->setDisplayContent(true);
    well->setImagePosition(2);
    window.show();
    well->bind(QStringLiteral("representedObject"), model, QStringLiteral("texture"));
    model->setTexture(Value(QStringLiteral("coffee")));
    EXPECT_EQ(well->title(), QStringLiteral("coffee"));
    model->writes = 0;

    auto pressWell = [&] { sendMouse(*well, EventType::LeftMouseDown, Point(10, 10)); };
    ZVImagePalette* palette = nullptr;
    // The palette is a window of its own, but the drags are sent to the well that got the press.
    // So the centre of the cell is taken from the grid to the screen and from there into the
    // well's coordinates, where it may lie outside the bounds. The pointer to the palette is read
    // at the call, so it must be set by then.
    auto onItem = [&](std::size_t i) {
        ZVImageSelector& grid = *palette->imagesView();
        const Rect cell = grid._rectForItemAtIndex(i);
        const QPoint global = grid.mapToGlobal(
            grid.convertPointToWidget(Point(cell.origin.x + cell.size.width / 2, cell.origin.y + cell.size.height / 2)).toPoint());
        return well->convertPointFromWidget(QPointF(well->mapFromGlobal(global)));
    };

    // Press the well, drag into the palette: the release over an item picks it.
    pressWell();
    palette = ZVImagePalette::existingSharedImagePalette();
    ASSERT_TRUE(palette);
    ASSERT_TRUE(palette->isShowing());
    EXPECT_EQ(palette->imagesView()->numberOfItems(), delegate.items.size());
    EXPECT_EQ(palette->imagesView()->imagePosition(), unsigned(ZVAppKit::ImageBrowserImageAbove));
    sendMouse(*well, EventType::LeftMouseDragged, onItem(0));
    // Each item passed writes at once, before the release: items 0 and 3 make the 2 writes counted
    // below, and letting go adds none.
    sendMouse(*well, EventType::LeftMouseDragged, onItem(3));
    EXPECT_EQ(model->texture(), Value(delegate.items[3].label));
    EXPECT_TRUE(palette->isShowing());
    sendMouse(*well, EventType::LeftMouseUp, onItem(3));
    EXPECT_FALSE(palette->isShowing());
    EXPECT_FALSE(palette->window()->isVisible());
    EXPECT_EQ(model->writes, 2);
    EXPECT_EQ(well->title(), delegate.items[3].label);

    // Dragged off every item, the value at the press comes back.
    pressWell();
    sendMouse(*well, EventType::LeftMouseDragged, onItem(1));
    EXPECT_EQ(model->texture(), Value(delegate.items[1].label));
    // Item 1 is already in the model, so leaving the items has to write the earlier value again,
    // which is item 3 from the first pick.
    sendMouse(*well, EventType::LeftMouseDragged, Point(-200, -200));
    sendMouse(*well, EventType::LeftMouseUp, Point(-200, -200));
    EXPECT_EQ(model->texture(), Value(delegate.items[3].label));

    // A quick click leaves it open; the next click in it picks and closes it.
    pressWell();
    sendMouse(*well, EventType::LeftMouseUp, Point(10, 10));
    ASSERT_TRUE(palette->isShowing());
    ZVImageSelector& grid = *palette->imagesView();
    // These clicks go to the grid itself, so the centre of item 2 stays in the grid's coordinates
    // and needs none of the conversions in onItem.
    const Point second = [&] { const Rect c = grid._rectForItemAtIndex(2); return Point(c.origin.x + c.size.width / 2, c.origin.y + c.size.height / 2); }();
    sendMouse(grid, EventType::LeftMouseDown, second);
    sendMouse(grid, EventType::LeftMouseUp, second);
    EXPECT_FALSE(palette->isShowing());
    EXPECT_EQ(model->texture(), Value(delegate.items[2].label));

    // A press held for more than a second closes it at the release.
    pressWell();
    // The release is built by hand for its timestamp, 1.5 seconds ahead of now, which makes the
    // press look long without a wait. The event takes a point in the window, hence the mapping.
    const QPoint inWindow = well->mapTo(&window, QPoint(10, 10));
    well->eventRouter().dispatch(Event::mouseEvent(EventType::LeftMouseUp, Point(inWindow.x(), inWindow.y()), 0,
                                                   Event::currentTimestamp() + 1.5, &window));
    EXPECT_FALSE(palette->isShowing());
    // There is no fixture here to do this, and the binding has to go while the well and the model
    // are both alive.
    well->unbind(QStringLiteral("representedObject"));
}
