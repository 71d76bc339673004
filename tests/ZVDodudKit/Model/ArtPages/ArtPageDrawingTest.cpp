/*
 * Paints art pages onto small canvases and reads single pixels back. The tests cover the artwork
 * and the master page, which drawBackgroundInRect draws, and the separate picture of the elements
 * from letteringContentWithContext. Pages are centred on half their size, so their frame starts at
 * (0, 0) and a page point is a canvas pixel.
 */
#include <tests/ZVDodudKit/Model/Drawing/DrawingTestSupport.h>

#include <ZVDodudKit/Model/Pages/ArtPage.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVGraphicsKit/Images/ZVImage.h>

#include <QPainter>

using namespace platform;
using drawingtest::Canvas;

namespace {

class ArtPageDrawingTest : public modeltest::ModelTest {
protected:
    // 100 x 100 points: the top half red, the bottom half blue.
    static QImage redOverBlue()
    {
        QImage image(100, 100, QImage::Format_ARGB32);
        // 72 dots to the inch, so the 100 pixels measure 100 points and fit the page exactly.
        image.setDotsPerMeterX(2835);
        image.setDotsPerMeterY(2835);
        QPainter painter(&image);
        painter.fillRect(0, 0, 100, 50, Qt::red);
        painter.fillRect(0, 50, 100, 50, Qt::blue);
        return image;
    }

    static std::shared_ptr<Element> greenSquare(Point center)
    {
        auto square = std::make_shared<Element>(Size(20, 20), drawingtest::plainStyle(Color::greenColor(), Color::greenColor(), 0));
        // Without a stroke the square is its 20 by 20 fill and nothing more: centred on (50, 50),
        // it covers 40 to 60.
        square->setValueForKey(Value(false), StyleStrokeEnabled);
        square->setCenter(center);
        return square;
    }
};

}  // namespace

TEST_F(ArtPageDrawingTest, TheArtworkIsPaintedUprightIntoThePagesFrame)
{
    drawingtest::PictureComic pictures;
    auto page = std::make_shared<ArtPage>(Size(100, 100), nullptr);
    page->setCenter(Point(50, 50));
    pictures.comic->addPage(page);
    page->setArtWork(pictures.add(redOverBlue(), QStringLiteral("art.png")));

    Canvas canvas(100, 100);
    page->drawBackgroundInRect(page->frame(), canvas.context());
    // One row on each side of the change of colour at 50. A picture painted upside down would swap
    // the two.
    const tftest::Pixel top = canvas.pixel(50, 20), bottom = canvas.pixel(50, 80);
    EXPECT_GT(top.r, 200) << "the picture's top at the page's top";
    EXPECT_LT(top.b, 50);
    EXPECT_GT(bottom.b, 200);
    EXPECT_LT(bottom.r, 50);

    page->setArtWork(nullptr);
    // A new canvas, since the first one still holds the artwork.
    Canvas plain(100, 100);
    page->drawBackgroundInRect(page->frame(), plain.context());
    EXPECT_EQ(plain.pixel(50, 20).a, 0) << "without artwork only the page's fill (none without a style)";
}

// The page's own flag alone decides: the second row has the context decline and still expects the
// green square.
TEST_F(ArtPageDrawingTest, TheMasterPageShowsWhateverTheContextSays)
{
    auto comic = Dodud::newDodud();
    comic->setMasterPage(comic->newPage());
    comic->addElementToElement(greenSquare(Point(50, 50)), comic->masterPage());
    auto page = std::make_shared<ArtPage>(Size(612, 792), nullptr);
    page->setCenter(Point(306, 396));
    comic->addPage(page);
    struct Case {
        const char* what;
        bool useMasterPage;
        bool contextDraws;
        bool green;
    };
    const Case cases[] = {
        {"a context that draws it", true, true, true},
        {"a context that declines", true, false, true},
        {"a page that does not use it", false, true, false},
    };
    for (const Case& c : cases) {
        // The rows share one page, so each has to set the flag afresh, and each draws on a canvas
        // of its own.
        page->setUseMasterPage(c.useMasterPage);
        Canvas canvas(612, 792);
        canvas.context().drawsMasterPage = c.contextDraws;
        page->drawBackgroundInRect(page->frame(), canvas.context());
        const tftest::Pixel p = canvas.pixel(50, 50);
        // Both conditions are needed: white has a high green but also a high red, and a clear
        // pixel has no green.
        EXPECT_EQ(p.g > 100 && p.r < 100, c.green) << c.what;
    }
}

// The content is null while the page has no elements, and a picture of the page's full size once
// it has one.
TEST_F(ArtPageDrawingTest, TheLetteringContentIsAnUprightPictureOfTheElements)
{
    auto page = std::make_shared<ArtPage>(Size(200, 100), nullptr);
    page->setCenter(Point(100, 50));
    Canvas canvas(200, 100);
    EXPECT_FALSE(page->letteringContentWithContext(canvas.context())) << "no elements";

    page->addElement(greenSquare(Point(30, 20)));
    page->changePage(page);
    const std::shared_ptr<ZVImage> content = page->letteringContentWithContext(canvas.context());
    ASSERT_TRUE(content);
    EXPECT_EQ(content->size(), Size(200, 100));
    const QImage pixels = content->CGImage();
    ASSERT_FALSE(pixels.isNull());
    // Upside down, the square would lie at 100 - 20 = 80, so the second point is where it would
    // turn up.
    const QColor square = pixels.pixelColor(30, 20), below = pixels.pixelColor(30, 80);
    EXPECT_GT(square.green(), 100) << "the square where the page has it, seen from the top";
    EXPECT_LT(square.red(), 100);
    EXPECT_LT(below.alpha(), 10) << "nothing else: the page's own fill is not part of it";
}
