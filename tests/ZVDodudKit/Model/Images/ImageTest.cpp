// The photo element: hit testing by the picture's alpha, flips in drawing and hit
// testing, resizing with its proportions, replacing the picture, the resolution test,
// copies, coding, announcements and the filter-style notification.

#include "PhotoTestSupport.h"

#include <ZVDodudKit/Model/Elements/ElementNotifications.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/StyleNotifications.h>
#include <ZVFoundation/Services/ZVCoalescingUndoManager.h>
#include <ZVFoundation/Services/ZVNotificationCenter.h>
#include <ZVGraphicsKit/Images/ZVImage.h>

#include <QRegularExpression>

using namespace platform;
using modeltest::near;
using phototest::PhotoTest;

namespace {

// The photo with its left half made transparent.
QImage rightHalfOnly(const QImage& source)
{
    // The JPEG source has no alpha channel, so it is converted first; in an opaque format the
    // cleared half could not become transparent.
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    QPainter painter(&image);
    // Clear mode sets the covered pixels to alpha 0. With the default mode, painting a transparent
    // colour over the picture would leave it unchanged.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillRect(0, 0, image.width() / 2, image.height(), Qt::transparent);
    return image;
}

// Counts the reports from the picture states, which lets the filter-style test tell a photo that
// was told of a change from one that was not.
class CountingImage : public Image {
public:
    using Image::Image;
    void elementImageChanged() override { ++changes; }
    int changes = 0;
};

}  // namespace

class ImageTest : public PhotoTest {};

// A hit needs an opaque pixel under the point, not just a point inside the frame. Points are in
// the coordinates of the frame: (104, 104) lies 4 points inside the corner at (100, 100), and
// (228, 228) is the centre, 100 + 128.
TEST_F(ImageTest, ClicksOnTransparentPartsOfAPictureMissThePhoto)
{
    const auto cutout = addPhoto(cutoutPhoto, Rect(100, 100, 256, 256));
    EXPECT_FALSE(cutout->containsPoint(Point(104, 104))) << "the transparent corner";
    EXPECT_TRUE(cutout->containsPoint(Point(228, 228))) << "the middle";
    EXPECT_FALSE(cutout->containsPoint(Point(400, 228))) << "outside the frame";

    const auto jpeg = addPhoto(astronaut, Rect(100, 100, 256, 256));
    EXPECT_TRUE(jpeg->containsPoint(Point(104, 104))) << "a JPEG is opaque everywhere";

    // Half transparent: flipping mirrors the hit test as it mirrors the drawing, and a
    // turned photo is sampled where it was hit.
    const auto half = pictures.add(rightHalfOnly(phototest::photo("coffee-240.jpg")), QStringLiteral("half.png"));
    const auto photo = addPhoto(half, Rect(0, 0, 240, 160));
    // The cleared half ends at x = 120, so x = 40 is on transparent pixels and x = 200 on opaque
    // ones, both far from the edge.
    const Point left(40, 80), right(200, 80);
    EXPECT_FALSE(photo->containsPoint(left));
    EXPECT_TRUE(photo->containsPoint(right));
    // Flipped about the middle of a 240 wide frame, x = 40 is sampled at 240 - 40 = 200, which is
    // opaque.
    photo->setFlippedHorizontalAxis(true);
    EXPECT_TRUE(photo->containsPoint(left));
    EXPECT_FALSE(photo->containsPoint(right));
    // The flip has to go before the turn. Together, a horizontal flip and a half turn cancel out
    // along x, and the left point would land on the transparent half again.
    photo->setFlippedHorizontalAxis(false);
    photo->setAngle(180);
    EXPECT_TRUE(photo->containsPoint(left));
    EXPECT_FALSE(photo->containsPoint(right));
}

TEST_F(ImageTest, FlipsMirrorTheDrawing)
{
    // Red on the left, blue on the right, a green top row.
    const auto handle = pictures.add(drawingtest::halves(40, 20, Qt::red, Qt::blue, Qt::green), QStringLiteral("halves.png"));
    // The frame has the size of the bitmap, so one picture pixel covers one canvas pixel and rows
    // can be checked exactly.
    const auto photo = addPhoto(handle, Rect(0, 0, 40, 20));
    struct Case {
        bool horizontal, vertical;
        tftest::Pixel left, right;
        int greenRow;
    } cases[] = {
        {false, false, tftest::kRed, tftest::kBlue, 0},
        {true, false, tftest::kBlue, tftest::kRed, 0},
        {false, true, tftest::kRed, tftest::kBlue, 19},
        {true, true, tftest::kBlue, tftest::kRed, 19},
    };
    // Both flips are set in each case because the photo is reused. The canvas is new each time, so
    // nothing drawn earlier can show through.
    for (const Case& c : cases) {
        photo->setFlippedHorizontalAxis(c.horizontal);
        photo->setFlippedVerticalAxis(c.vertical);
        drawingtest::Canvas canvas(40, 20);
        photo->drawWithContext(canvas.context());
        // Row 10 lies in the middle, away from the green row at either end, so these two pixels
        // show only the horizontal flip. The green row shows the vertical one: row 0 moves to 19
        // in a picture 20 high.
        EXPECT_TRUE(tftest::pixelNear(canvas.pixel(5, 10), c.left, 8)) << c.horizontal << c.vertical;
        EXPECT_TRUE(tftest::pixelNear(canvas.pixel(35, 10), c.right, 8)) << c.horizontal << c.vertical;
        EXPECT_GT(canvas.pixel(20, c.greenRow).g, 200) << c.horizontal << c.vertical;
    }
}

TEST_F(ImageTest, ResizingKeepsTheProportionsWhenAskedTo)
{
    const auto photo = addPhoto(coffee, Rect(0, 0, 240, 160));
    EXPECT_TRUE(photo->maintainAspectRatio());
    EXPECT_FLOAT_EQ(photo->aspectRatio(), 1.5f);
    // The ratio 240 / 160 = 1.5 drives the other side: width 300 gives height 300 / 1.5 = 200, and
    // height 100 gives width 100 × 1.5 = 150.
    photo->setWidth(300);
    EXPECT_TRUE(near(photo->size(), Size(300, 200)));
    photo->setHeight(100);
    EXPECT_TRUE(near(photo->size(), Size(150, 100)));
    // Writing by key must end in the same setter, or the height would stay at 100 instead of
    // becoming 90 / 1.5 = 60.
    photo->setValueForKey(Value(90.0), u"width");
    EXPECT_TRUE(near(photo->size(), Size(90, 60))) << "through key-value coding too";

    photo->setMaintainAspectRatio(false);
    // With the proportions released only the width moves, and the height keeps the 60 from the
    // step before.
    photo->setWidth(300);
    EXPECT_TRUE(near(photo->size(), Size(300, 60)));
}

TEST_F(ImageTest, ReplacingThePictureTakesItsProportionsAboutTheSameCentre)
{
    // scaled() ignores the proportions unless told otherwise, so the square photo becomes a 1:2
    // portrait.
    QImage portrait = phototest::photo("astronaut-256.jpg").scaled(1000, 2000);
    // 2835 dots per metre is 72 dpi (2835 × 0.0254 = 72.01), so a pixel is a point and the actual
    // size below reads 1000 × 2000.
    portrait.setDotsPerMeterX(2835);
    portrait.setDotsPerMeterY(2835);
    const auto tall = pictures.add(portrait, QStringLiteral("tall.jpg"));

    const auto photo = addPhoto(coffee, Rect(100, 100, 300, 200));
    // An edited picture is set only so that its removal can be seen. Kept, it would go on being
    // shown over the replacement.
    photo->setEditedImageHandle(cutoutPhoto);
    photo->replaceImageHandle(tall);
    // The old 300 × 200 is turned to 200 × 300 to suit a portrait, and the new picture has to
    // cover that. At ratio 0.5 a height of 300 would give a width of only 150, so the width of 200
    // decides and the height becomes 400.
    EXPECT_TRUE(near(photo->size(), Size(200, 400))) << "portrait, covering 200 × 300";
    // The centre of the old frame: 100 + 300 / 2 = 250 and 100 + 200 / 2 = 200.
    EXPECT_TRUE(near(photo->center(), Point(250, 200)));
    EXPECT_FALSE(photo->editedImageHandle()) << "the edit is dropped";
    EXPECT_TRUE(near(photo->actualSize(), Size(1000, 2000)));
    EXPECT_FLOAT_EQ(photo->aspectRatio(), 0.5f);
    EXPECT_TRUE(near(photo->currentImageHelper()->imageSize(), Size(200, 400)));

    const auto kept = addPhoto(coffee, Rect(100, 100, 300, 200));
    // With the proportions released the picture is exchanged inside an unchanged frame, and the
    // photo does not take the new ratio.
    kept->setMaintainAspectRatio(false);
    kept->replaceImageHandle(tall);
    EXPECT_TRUE(near(kept->frame(), Rect(100, 100, 300, 200))) << "the frame stays";
    EXPECT_EQ(kept->imageHandle(), tall);
}

TEST_F(ImageTest, TheResolutionTest)
{
    QImage big = phototest::photo("coffee-240.jpg").scaled(600, 400);
    const auto handle = pictures.add(big, QStringLiteral("big.jpg"));
    const auto photo = addPhoto(handle, Rect(0, 0, 300, 200));
    // 600 pixels over 300 points are 600 / (300 / 72) = 144 dpi. That is less than 150 but not
    // less than 144, so the comparison is strict and a photo exactly at the limit passes.
    EXPECT_TRUE(photo->isLessThanDPI(150, Size(300, 200)));
    EXPECT_FALSE(photo->isLessThanDPI(144, Size(300, 200)));
    // The page's answer follows from the photos placed on it, here a single one at 144 dpi.
    EXPECT_TRUE(page->pageContainsLowDPIImages(150));
    EXPECT_FALSE(page->pageContainsLowDPIImages(100));
}

TEST_F(ImageTest, ACopyKeepsItsPicturesAdjustmentsAndFlips)
{
    const auto photo = addPhoto(coffee, Rect(0, 0, 240, 160));
    // Each property set from here on differs from its value in a new photo, so one that copying
    // forgets shows up as a difference.
    photo->setEditedImageHandle(cutoutPhoto);
    photo->setBrightness(0.2f);
    photo->setContrast(1.3f);
    photo->setBlur(1.5f);
    photo->setFlippedHorizontalAxis(true);
    photo->setFlippedVerticalAxis(true);
    photo->setAlreadyAutoSized(true);
    photo->setMaintainAspectRatio(false);

    const auto copy = std::static_pointer_cast<Image>(platform::copyOf(*photo));
    EXPECT_EQ(copy->imageHandle(), coffee);
    EXPECT_EQ(copy->editedImageHandle(), cutoutPhoto);
    EXPECT_EQ(copy->currentImageHelper()->imageHandle(), cutoutPhoto) << "the edit is what is shown";
    EXPECT_FLOAT_EQ(copy->brightness(), 0.2f);
    EXPECT_FLOAT_EQ(copy->contrast(), 1.3f);
    EXPECT_FLOAT_EQ(copy->blur(), 1.5f);
    // The adjustments are held by both picture states, so the copy must carry them in the edited
    // one too, not just in the one behind the photo's getters.
    EXPECT_FLOAT_EQ(copy->editedImageHelper()->contrast(), 1.3f);
    EXPECT_TRUE(copy->flippedHorizontalAxis());
    EXPECT_TRUE(copy->flippedVerticalAxis());
    EXPECT_TRUE(copy->alreadyAutoSized());
    EXPECT_FALSE(copy->maintainAspectRatio());
    EXPECT_NE(copy->currentImageHelper(), photo->currentImageHelper()) << "picture states of its own";
    // A picture state reports changes to its element. If the copy's state still pointed to the
    // original, an edit of the copy would be reported to the wrong photo.
    EXPECT_EQ(copy->currentImageHelper()->element(), copy.get());
}

TEST_F(ImageTest, CodingKeepsBothPicturesAndFillsInAMissingRatio)
{
    const auto photo = addPhoto(coffee, Rect(10, 20, 240, 160));
    photo->setEditedImageHandle(cutoutPhoto);
    photo->setSaturation(0.5f);
    photo->setAlreadyAutoSized(true);
    const QByteArray first = write(Value(photo));
    const auto decoded = read(first).objectAs<Image>();
    ASSERT_TRUE(decoded);
    // Equal bytes on a second write also cover coded fields that are not checked one by one.
    EXPECT_EQ(write(Value(decoded)), first) << "a second write is byte-identical";
    EXPECT_FLOAT_EQ(decoded->saturation(), 0.5f);
    EXPECT_TRUE(decoded->alreadyAutoSized());
    EXPECT_TRUE(decoded->maintainAspectRatio());
    // The link back to the photo has to be restored on reading, or later changes to the picture
    // state would not reach the decoded photo.
    EXPECT_EQ(decoded->currentImageHelper()->element(), decoded.get());
    EXPECT_TRUE(near(decoded->currentImageHelper()->imageSize(), Size(240, 160)));

    // Reconnected to the comic, the photo holds (and counts) the store's handles.
    decoded->reconnectImagesFromDodud(*pictures.comic);
    // From here the handles are compared as objects: after reconnecting, the photo must hold the
    // store's own handles and not equal ones made while reading.
    EXPECT_EQ(decoded->imageHandle(), coffee);
    EXPECT_EQ(decoded->editedImageHandle(), cutoutPhoto);
    EXPECT_TRUE(decoded->isUsingImage(*coffee));
    EXPECT_EQ(decoded->imageHandles().size(), 2u);

    QString older = QString::fromUtf8(first);
    // The coded ratio is cut out to imitate an older document. The photo then has to work it out
    // from its size, 240 / 160 = 1.5, rather than report zero.
    older.remove(QRegularExpression(QStringLiteral("<tf:aspectRatio>.*?</tf:aspectRatio>")));
    const auto old = read(older.toUtf8()).objectAs<Image>();
    ASSERT_TRUE(old);
    EXPECT_FLOAT_EQ(old->aspectRatio(), 1.5f) << "width over height at first use";
}

TEST_F(ImageTest, AChainChangeOnAPageAlsoAnnouncesTheFilterParameter)
{
    // The same change is made on and off a page: the announcement of the parameter depends on the
    // page, while the mark for refiltering does not.
    for (const bool onPage : {true, false}) {
        const auto photo = addPhoto(coffee, Rect(0, 0, 240, 160), onPage);
        auto recorder = std::make_shared<modeltest::ChangeRecorder>();
        photo->addObserver(recorder.get(), u"hasFilterParameter", KeyValueObservingOptionNew, nullptr);
        photo->setValueForKey(Value(QStringLiteral("Comic/Halftone")), StyleImageFilterID);
        // Exactly one announcement is expected on a page, so a doubled one fails as well as a
        // missing one.
        EXPECT_EQ(recorder->keyPaths().count(QStringLiteral("hasFilterParameter")), onPage ? 1 : 0) << onPage;
        if (onPage)
            EXPECT_TRUE(recorder->changes.back().change.newValue.toBool()) << "the halftone takes a strength";
        EXPECT_TRUE(photo->currentImageHelper()->needsRefiltering());
        // The photo was given only a raw pointer, and the recorder is destroyed at the end of each
        // round, so it is taken off first.
        photo->removeObserver(recorder.get(), u"hasFilterParameter");
    }
}

TEST_F(ImageTest, AChangedFilterStyleMarksThePhotosOfThatStyle)
{
    const auto style = Stylesheet::defaultStyleForType(QStringLiteral("Image"));
    // The two photos get their styles from separate calls, so they do not share one. A
    // notification about the first style must leave the second photo alone.
    auto photo = std::make_shared<CountingImage>(Size(100, 100), style);
    auto other = std::make_shared<CountingImage>(Size(100, 100), Stylesheet::defaultStyleForType(QStringLiteral("Image")));
    // Marks and counts left by construction are cleared. The list holds copies of the pointers
    // that end with the loop, so photo stays the only owner, which the reset further down relies
    // on.
    for (const auto& p : {photo, other}) {
        p->currentImageHelper()->setNeedsRefiltering(false);
        p->changes = 0;
    }
    // The style travels as the notification's object, and that is what singles out the photos
    // using it.
    ZVNotificationCenter::defaultCenter().postNotificationName(FilterStyleChangedNotification, style);
    EXPECT_EQ(photo->changes, 1);
    EXPECT_TRUE(photo->currentImageHelper()->needsRefiltering());
    EXPECT_EQ(other->changes, 0);
    EXPECT_FALSE(other->currentImageHelper()->needsRefiltering());

    // A photo that is gone hears nothing (and nothing breaks).
    photo.reset();
    // The style outlives its photo, so the same notification can be posted again. A photo still
    // registered at this point would be called after its destruction.
    ZVNotificationCenter::defaultCenter().postNotificationName(FilterStyleChangedNotification, style);
    EXPECT_EQ(other->changes, 0);
}

TEST_F(ImageTest, AdjustmentsAreAnnouncedAndAppliedToBothPictures)
{
    const auto photo = addPhoto(coffee, Rect(0, 0, 240, 160));
    photo->setEditedImageHandle(cutoutPhoto);
    // The recorder starts after the setup, so the notifications from adding the photo and setting
    // its edited picture are not counted.
    modeltest::NotificationRecorder recorder({ElementChangedNotification});
    photo->setExposure(0.5f);
    photo->setExposure(0.5f);
    EXPECT_EQ(recorder.notifications.size(), 1) << "the second, unchanged, says nothing";
    // The edited picture has its own picture state, and the photo's setter has to reach both, as
    // does reset() below.
    EXPECT_FLOAT_EQ(photo->editedImageHelper()->exposure(), 0.5f);
    EXPECT_TRUE(photo->isFiltered());
    photo->reset();
    EXPECT_FALSE(photo->isFiltered());
    EXPECT_FLOAT_EQ(photo->editedImageHelper()->exposure(), 0);
}

TEST_F(ImageTest, AFilteredPhotoIsDrawnFiltered)
{
    const auto handle = pictures.add(drawingtest::halves(40, 20, Qt::red, Qt::blue, Qt::red), QStringLiteral("halves.png"));
    const auto photo = addPhoto(handle, Rect(0, 0, 40, 20));
    // Inversion gives exact colours to check: red becomes cyan and blue becomes yellow. The
    // expected pixels list alpha first, so cyan is 255, 0, 255, 255.
    photo->setBoolValue(true, StyleImageInvert);
    drawingtest::Canvas canvas(40, 20);
    photo->drawWithContext(canvas.context());
    EXPECT_TRUE(tftest::pixelNear(canvas.pixel(5, 10), tftest::Pixel{255, 0, 255, 255}, 12)) << "red inverted";
    EXPECT_TRUE(tftest::pixelNear(canvas.pixel(35, 10), tftest::Pixel{255, 255, 255, 0}, 12)) << "blue inverted";

    // The fast path draws the unfiltered scaled picture.
    drawingtest::Canvas fast(40, 20);
    fast.context().fastDrawPath = true;
    photo->drawWithContext(fast.context());
    // The inversion is still switched on, yet the left half stays red: the fast path gives up the
    // filter for speed, so its result is not a finished picture.
    EXPECT_TRUE(tftest::pixelNear(fast.pixel(5, 10), tftest::kRed, 12));
}

TEST_F(ImageTest, UndoPutsBackFlipsAdjustmentsAndPictures)
{
    const auto photo = addPhoto(coffee, Rect(0, 0, 240, 160));
    auto undo = std::make_shared<ZVCoalescingUndoManager>();
    // The groups are opened and closed by hand, so exactly the three changes below form one step,
    // whatever the event loop does.
    undo->setGroupsByEvent(false);
    pictures.comic->setUndoManager(undo);
    pictures.comic->beginUndoTracking();
    // Changes are recorded only for tracked elements; for an untracked photo the undo below would
    // have nothing to put back.
    ASSERT_TRUE(pictures.comic->isTrackingElement(*photo));

    undo->beginUndoGrouping();
    photo->setFlippedHorizontalAxis(true);
    photo->setBrightness(0.3f);
    photo->setEditedImageHandle(cutoutPhoto);
    undo->endUndoGrouping();
    // One undo must take back all three changes, and the redo must bring them all again. The
    // edited picture is compared as an object, so the handle itself has to be restored.
    undo->undo();
    EXPECT_FALSE(photo->flippedHorizontalAxis());
    EXPECT_FLOAT_EQ(photo->brightness(), 0);
    EXPECT_FALSE(photo->editedImageHandle());
    undo->redo();
    EXPECT_TRUE(photo->flippedHorizontalAxis());
    EXPECT_FLOAT_EQ(photo->brightness(), 0.3f);
    EXPECT_EQ(photo->editedImageHandle(), cutoutPhoto);
    pictures.comic->endUndoTracking();
}
