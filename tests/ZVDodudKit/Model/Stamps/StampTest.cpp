// Stamps: square resizing, placing and drawing a shipped stamp, copies, coding, a stamp
// whose resource is gone, and that stamps never enter the document's picture table.

#include <tests/ZVDodudKit/Model/Drawing/DrawingTestSupport.h>

#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Pictures/ImageHelper.h>
#include <ZVDodudKit/Model/Stamps/Stamp.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>

#include <QDir>
#include <QTemporaryDir>

using namespace platform;
using modeltest::near;

namespace {

// The name, with its folder, serves as the picture's ID in the store and is what a document holds
// for a stamp.
const QString kStampName = QStringLiteral("Stamps/Bundled/Stamps_03.png");

}  // namespace

// Each test gets its own comic with a picture store and one page. Stamps are put on that page
// because drawing goes through the page, and the store is what resolves their names.
class StampTest : public modeltest::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        page = pictures.comic->newPage();
        pictures.comic->addPage(page);
    }

    // As the comic view inserts one: the resource picture, the default style, 150 × 150.
    std::shared_ptr<Stamp> placeStamp(const QString& name, Point at)
    {
        const std::shared_ptr<ImageHandle> handle = pictures.store->imageWithName(name);
        // An expectation and not an assertion, since Google Test's fatal assertions can be used
        // only in functions returning void.
        EXPECT_TRUE(handle) << name.toStdString();
        auto stamp = std::make_shared<Stamp>(handle, Size(150, 150), Stylesheet::defaultStyleForType(QStringLiteral("Stamp")));
        // The point is the centre, so a stamp placed at (100, 100) covers 25 to 175 in both
        // directions. The drawing test relies on these numbers.
        stamp->moveToPoint(at);
        pictures.comic->addElementToElement(stamp, page);
        return stamp;
    }

    drawingtest::PictureComic pictures;
    std::shared_ptr<Page> page;
};

TEST_F(StampTest, AStampStaysSquare)
{
    const auto stamp = placeStamp(kStampName, Point(100, 100));
    stamp->setWidth(80);
    EXPECT_TRUE(near(stamp->size(), Size(80, 80)));
    // The height is written through its key, as a double, and must take the width along just as
    // the setter for the width took the height.
    stamp->setValueForKey(Value(120.0), u"height");
    EXPECT_TRUE(near(stamp->size(), Size(120, 120)));
}

TEST_F(StampTest, APlacedStampDrawsItsPictureInsideItsFrame)
{
    const auto stamp = placeStamp(kStampName, Point(100, 100));
    EXPECT_TRUE(stamp->imageHandle()->isBundledImage());
    EXPECT_FALSE(stamp->imageHelper()->isFiltered()) << "no image fragment, neutral adjustments";

    drawingtest::Canvas canvas(300, 300);
    page->drawElementsInRect(Rect(0, 0, 300, 300), canvas.context());
    const int inside = canvas.paintedPixels(25, 25, 175, 175);
    // The frame has 22500 pixels and more than a fifth of them, 4500, must be painted. The picture
    // may leave parts of its square transparent.
    EXPECT_GT(inside, 150 * 150 / 5) << "the stamp's picture";
    // Counting the whole canvas and finding the same number shows that no pixel was painted
    // outside the frame.
    EXPECT_EQ(canvas.paintedPixels(0, 0, 300, 300), inside) << "and nothing outside its frame";

    // The stamp's stroke and shadow come from its style.
    stamp->setBoolValue(true, StyleStrokeEnabled);
    stamp->setValueForKey(Color::colorWithCalibratedRed(1, 0, 0, 1).toValue(), StyleStrokeColor);
    // A fresh canvas, as the first one already holds the stamp without its stroke. The pixel
    // checked lies on the left edge of the frame, at x = 25, where the stroke runs.
    drawingtest::Canvas stroked(300, 300);
    page->drawElementsInRect(Rect(0, 0, 300, 300), stroked.context());
    EXPECT_TRUE(tftest::pixelNear(stroked.pixel(25, 100), tftest::kRed, 10));
}

TEST_F(StampTest, ACopyShowsTheSamePictureWithNeutralAdjustments)
{
    const auto stamp = placeStamp(kStampName, Point(100, 100));
    // Brightness is moved away from neutral, so a copy that took over the adjustments would show
    // 0.5 instead of 0.
    stamp->imageHelper()->setBrightness(0.5f);
    const auto copy = std::static_pointer_cast<Stamp>(platform::copyOf(*stamp));
    EXPECT_EQ(copy->imageHandle(), stamp->imageHandle());
    EXPECT_NE(copy->imageHelper(), stamp->imageHelper());
    // The picture handle is shared, but the helper refers back to its element, so the copy needs a
    // helper that points to itself.
    EXPECT_EQ(copy->imageHelper()->element(), copy.get());
    EXPECT_FLOAT_EQ(copy->imageHelper()->brightness(), 0);
    EXPECT_FLOAT_EQ(copy->imageHelper()->saturation(), 1);
    EXPECT_FLOAT_EQ(copy->imageHelper()->contrast(), 1);
    EXPECT_EQ(copy->image(), stamp->image());
}

TEST_F(StampTest, CodingKeepsTheResourceNameOnly)
{
    const auto stamp = placeStamp(kStampName, Point(100, 100));
    const QByteArray first = write(Value(stamp));
    EXPECT_TRUE(first.contains(kStampName.toUtf8()));
    const auto decoded = read(first).objectAs<Stamp>();
    ASSERT_TRUE(decoded);
    // The decoded stamp is written before its picture is reconnected, so the name and size must
    // survive without the picture being at hand.
    EXPECT_EQ(write(Value(decoded)), first) << "a second write is byte-identical";
    EXPECT_TRUE(near(decoded->imageHelper()->imageSize(), Size(150, 150)));

    // Reading leaves the stamp without a tie to a store. This call looks the name up in the
    // comic's store and gives the stamp that store's handle.
    decoded->reconnectImagesFromDodud(*pictures.comic);
    ASSERT_TRUE(decoded->imageHandle());
    EXPECT_EQ(decoded->imageHandle()->manager(), pictures.store) << "a resource handle of this comic's store";
    EXPECT_EQ(decoded->image(), stamp->image());
}

TEST_F(StampTest, AStampWhoseResourceIsGoneKeepsItsNameAndDrawsNothing)
{
    // The handle is built by hand for a name that has no picture behind it, and is marked as
    // bundled so that it is coded like a shipped stamp.
    auto missing = std::make_shared<ImageHandle>(pictures.store, QStringLiteral("Stamps/Bundled/Stamps_99.png"));
    missing->setIsBundledImage(true);
    auto stamp = std::make_shared<Stamp>(missing, Size(150, 150), Stylesheet::defaultStyleForType(QStringLiteral("Stamp")));
    stamp->moveToPoint(Point(100, 100));
    const auto decoded = read(write(Value(stamp))).objectAs<Stamp>();
    ASSERT_TRUE(decoded);
    decoded->reconnectImagesFromDodud(*pictures.comic);
    ASSERT_TRUE(decoded->imageHandle());
    // The name outlives the failed lookup, so the stamp does not lose track of which picture it
    // stood for.
    EXPECT_EQ(decoded->imageHandle()->imageID(), QStringLiteral("Stamps/Bundled/Stamps_99.png"));
    EXPECT_FALSE(decoded->image());

    pictures.comic->addElementToElement(decoded, page);
    drawingtest::Canvas canvas(300, 300);
    page->drawElementsInRect(Rect(0, 0, 300, 300), canvas.context());
    EXPECT_EQ(canvas.paintedPixels(0, 0, 300, 300), 0);
}

TEST_F(StampTest, StampsAreNeverCopiedIntoTheDocument)
{
    // Two different stamps are placed on the page, so the document does use pictures, and yet
    // neither may be listed in its table.
    placeStamp(kStampName, Point(100, 100));
    placeStamp(QStringLiteral("Stamps/Bundled/Stamps_01.png"), Point(200, 200));
    EXPECT_TRUE(pictures.store->imageDirectory().value(ZVDodudModel::ImagesKey).toMap().isEmpty());

    QTemporaryDir package;
    Error error;
    ASSERT_TRUE(pictures.store->copyImagesToPath(package.path(), &error)) << error.localizedDescription().toStdString();
    // The list is also empty if the folder was never created, so both outcomes are accepted.
    EXPECT_TRUE(QDir(package.filePath(QStringLiteral("Images"))).entryList(QDir::Files).isEmpty());
}
