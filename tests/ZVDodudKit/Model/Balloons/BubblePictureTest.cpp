// Pictures in bubbles: drawn filling the bubble's outline and nothing beyond it, flipped
// and turned with the bubble, instead of the text; kept by documents, copies and the
// comic's picture store like every picture state.

#include "BalloonTestSupport.h"

#include <tests/ZVDodudKit/Model/Drawing/DrawingTestSupport.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Pictures/ImageHelper.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <QDir>

using namespace balloontest;
using platform::Point;
using platform::Rect;
using platform::Size;
using platform::Value;

namespace {

bool isRed(const tftest::Pixel& p) { return p.r > 200 && p.g < 60 && p.b < 60; }
bool isBlue(const tftest::Pixel& p) { return p.b > 200 && p.r < 60 && p.g < 60; }

class BubblePictureTest : public modeltest::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        page = pictures.comic->newPage();
        pictures.comic->addPage(page);
        // 200 × 100: red on the left, blue on the right.
        halves = pictures.add(drawingtest::halves(200, 100, Qt::red, Qt::blue, Qt::blue), QStringLiteral("halves.png"));
    }

    // A speech balloon on the page whose 120 × 80 primary bubble, centred at (150, 120),
    // shows the picture; its tail points down to the left.
    std::shared_ptr<Balloon> pictureBalloon(const std::shared_ptr<ImageHandle>& picture)
    {
        auto balloon = Balloon::balloonWithTypeStyleAndText(kBalloonTypeSpeech, balloonStyle(),
                                                            QStringLiteral("Text under a picture"));
        const auto bubble = balloon->primaryBubble();
        bubble->resizeToSize(Size(120, 80));
        balloon->moveToPoint(Point(balloon->center().x + 150 - bubble->center().x,
                                   balloon->center().y + 120 - bubble->center().y));
        bubble->setImageHandle(picture);
        pictures.comic->addElementToElement(balloon, page);
        return balloon;
    }

    drawingtest::PictureComic pictures;
    std::shared_ptr<Page> page;
    std::shared_ptr<ImageHandle> halves;
};

TEST_F(BubblePictureTest, ThePictureFillsTheOutlineAndStaysInsideIt)
{
    const auto balloon = pictureBalloon(halves);
    const auto bubble = balloon->primaryBubble();
    ASSERT_TRUE(bubble->isImage());
    drawingtest::Canvas canvas(300, 240);
    balloon->drawWithContext(canvas.context());

    // Every point well inside the outline shows the picture (it covers the whole outline,
    // cropped, and no glyph is drawn over it); every point well outside shows none.
    const auto outline = bubble->rotatedOutlinePath();
    const auto inside = [&](Point p, double d) {
        return outline->containsPoint(p) && outline->containsPoint(Point(p.x - d, p.y))
               && outline->containsPoint(Point(p.x + d, p.y)) && outline->containsPoint(Point(p.x, p.y - d))
               && outline->containsPoint(Point(p.x, p.y + d));
    };
    const auto outside = [&](Point p, double d) {
        return !outline->containsPoint(p) && !outline->containsPoint(Point(p.x - d, p.y))
               && !outline->containsPoint(Point(p.x + d, p.y)) && !outline->containsPoint(Point(p.x, p.y - d))
               && !outline->containsPoint(Point(p.x, p.y + d));
    };
    int covered = 0, spilled = 0, insideCount = 0, outsideCount = 0;
    const Rect frame = bubble->frame().insetBy(-10, -10);
    for (double y = frame.minY(); y < frame.maxY(); y += 2)
        for (double x = frame.minX(); x < frame.maxX(); x += 2) {
            const Point p(x + 0.5, y + 0.5);
            const tftest::Pixel pixel = canvas.pixel(int(x), int(y));
            const bool picture = isRed(pixel) || isBlue(pixel);
            if (inside(p, 3)) {
                ++insideCount;
                covered += picture;
            } else if (outside(p, 3)) {
                ++outsideCount;
                spilled += picture;
            }
        }
    EXPECT_GT(insideCount, 500);
    EXPECT_GT(outsideCount, 200);
    EXPECT_EQ(covered, insideCount) << "the picture leaves part of the bubble uncovered, or text is drawn over it";
    EXPECT_EQ(spilled, 0) << "the picture spills out of the bubble";

    // Left is red, right blue: upright and unflipped.
    const Point c = bubble->center();
    EXPECT_TRUE(isRed(canvas.pixel(int(c.x - 30), int(c.y - 10))));
    EXPECT_TRUE(isBlue(canvas.pixel(int(c.x + 30), int(c.y - 10))));
}

TEST_F(BubblePictureTest, ThePictureFlipsAndTurnsWithTheBubble)
{
    struct Case {
        const char* what;
        bool flipHorizontal, flipVertical;
        float degrees;
        Point redAt, blueAt;   // offsets from the bubble's centre
    };
    const Case cases[] = {
        {"flipped left to right", true, false, 0, Point(30, -10), Point(-30, -10)},
        {"flipped top to bottom keeps the sides", false, true, 0, Point(-30, -10), Point(30, -10)},
        {"turned half round", false, false, 180, Point(30, 10), Point(-30, 10)},
        {"turned a quarter", false, false, 90, Point(0, -30), Point(0, 30)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const auto balloon = pictureBalloon(halves);
        const auto bubble = balloon->primaryBubble();
        bubble->setFlippedHorizontalAxis(k.flipHorizontal);
        bubble->setFlippedVerticalAxis(k.flipVertical);
        if (k.degrees != 0)
            balloon->rotateByDegrees(k.degrees);
        drawingtest::Canvas canvas(300, 240);
        balloon->drawWithContext(canvas.context());
        const Point c = bubble->center();
        const tftest::Pixel red = canvas.pixel(int(c.x + k.redAt.x), int(c.y + k.redAt.y));
        const tftest::Pixel blue = canvas.pixel(int(c.x + k.blueAt.x), int(c.y + k.blueAt.y));
        EXPECT_TRUE(isRed(red)) << int(red.r) << " " << int(red.g) << " " << int(red.b);
        EXPECT_TRUE(isBlue(blue)) << int(blue.r) << " " << int(blue.g) << " " << int(blue.b);
        pictures.comic->removeElement(balloon, page);
    }
}

TEST_F(BubblePictureTest, DocumentsCopiesAndTheStoreKeepThePicture)
{
    const auto balloon = pictureBalloon(halves);
    const auto bubble = balloon->primaryBubble();
    bubble->setBrightness(0.25f);
    bubble->setSaturation(0.5f);
    bubble->setBlur(2);
    bubble->setFlippedVerticalAxis(true);

    // The comic's store sees the bubble's picture.
    EXPECT_TRUE(pictures.comic->isUsingImage(*halves));
    const auto handles = balloon->imageHandles();
    EXPECT_TRUE(std::any_of(handles.begin(), handles.end(), [&](const auto& h) { return h->isEqual(*halves); }));

    // A document: the picture state with its adjustments, owned by the decoded bubble and
    // handed the store's handle when reconnected.
    const QByteArray xml = write(Value(balloon));
    EXPECT_TRUE(xml.contains("imageInfo"));
    const auto read = ModelTest::read(xml).objectAs<Balloon>();
    ASSERT_NE(read, nullptr);
    const auto decoded = read->primaryBubble();
    ASSERT_TRUE(decoded->isImage());
    EXPECT_EQ(decoded->imageHelper()->element(), decoded.get());
    EXPECT_EQ(decoded->imageHandle()->imageID(), halves->imageID());
    EXPECT_FLOAT_EQ(decoded->brightness(), 0.25f);
    EXPECT_FLOAT_EQ(decoded->saturation(), 0.5f);
    EXPECT_FLOAT_EQ(decoded->blur(), 2);
    EXPECT_TRUE(decoded->flippedVerticalAxis());
    read->reconnectImagesFromDodud(*pictures.comic);
    EXPECT_EQ(decoded->imageHandle(), halves) << "reconnection hands out the store's handle";

    // A copy has a picture state of its own with the same picture and adjustments.
    const auto copy = std::static_pointer_cast<Balloon>(balloon->copy());
    const auto copied = copy->primaryBubble();
    EXPECT_NE(copied->imageHelper(), bubble->imageHelper());
    EXPECT_EQ(copied->imageHelper()->element(), copied.get());
    EXPECT_EQ(copied->imageHandle(), halves);
    EXPECT_FLOAT_EQ(copied->brightness(), 0.25f);
    EXPECT_FLOAT_EQ(copied->blur(), 2);
    EXPECT_TRUE(copied->flippedVerticalAxis());
    copied->setBrightness(0);
    EXPECT_FLOAT_EQ(bubble->brightness(), 0.25f);

    // Closing the comic lets the picture state go of its bubble.
    pictures.comic->close();
    EXPECT_EQ(bubble->imageHelper()->element(), nullptr);
}

TEST_F(BubblePictureTest, PictureChangesAreAnnouncedAndUndoable)
{
    const auto balloon = pictureBalloon(nullptr);
    const auto bubble = balloon->primaryBubble();
    EXPECT_FALSE(bubble->isImage());
    EXPECT_FALSE(bubble->canBeFlipped());
    auto recorder = std::make_shared<modeltest::ChangeRecorder>();
    for (const char16_t* key : {u"isImage", u"imageHandle", u"brightness"})
        bubble->addObserver(recorder.get(), key, platform::KeyValueObservingOptionNew, nullptr);
    bubble->setImageHandle(halves);
    bubble->setBrightness(0);   // already neutral: nothing to announce
    bubble->setBrightness(0.5f);
    EXPECT_EQ(recorder->keyPaths(), (QStringList{"imageHandle", "isImage", "brightness"}));
    EXPECT_TRUE(bubble->isImage());
    EXPECT_TRUE(bubble->canBeFlipped());
    for (const char16_t* key : {u"isImage", u"imageHandle", u"brightness"})
        bubble->removeObserver(recorder.get(), key);
    EXPECT_TRUE(Dodud::trackedKeysOfClass(Bubble::staticClassInfo()).contains(QStringLiteral("imageHandle")));

    // A picture style key set through the bubble is its own and asks for a new filtering.
    bubble->imageHelper()->setNeedsRefiltering(false);
    bubble->setValueForKey(Value(true), StyleImageInvert);
    EXPECT_TRUE(bubble->imageHelper()->needsRefiltering());
    EXPECT_TRUE(bubble->hasOverrideForKey(StyleImageInvert));
    EXPECT_TRUE(bubble->imageHelper()->isFiltered());
}

}  // namespace
