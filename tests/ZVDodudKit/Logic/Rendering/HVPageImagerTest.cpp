// The page imager's pictures: sizes and bad input, what a rendering draws (background,
// subset, groups, transparency), what elements are told while it runs, and that a
// failed rendering leaves everything as it found it.

#include "ImagerTestComic.h"

#include <ZVDodudKit/Logic/Rendering/HVPageImager.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Elements/GroupElement.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVGraphicsKit/Images/ZVImage.h>

#include <tests/support/LogCapture.h>
#include <tests/support/Pixels.h>

#include <Platform/Graphics/BitmapContext.h>
#include <Platform/Graphics/GraphicsError.h>

#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

using namespace platform;
using tftest::Pixel;
using tftest::pixelAt;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// Takes channels from 0 to 255 and returns an opaque colour, so 200 becomes about 0.784.
Color rgb(int r, int g, int b)
{
    return Color::colorWithCalibratedRed(r / 255.0, g / 255.0, b / 255.0, 1);
}

// An element that notes what the drawing context tells it while it draws, and can fail.
class ProbeElement : public Element {
public:
    using Element::Element;
    std::shared_ptr<Object> copy() const override { return copyElement(*this); }
    void drawWithContext(const DodudDrawingContext& context) override
    {
        // Noted before the throw below, so a drawing that fails still counts. The failure test
        // relies on this when it expects three entries after three failed renderings.
        scales.push_back(context.scale());
        pages.push_back(context.currentPage());
        contexts.push_back(context.currentContext());
        // Thrown before the base class draws, so this element has painted nothing of its own yet,
        // while the imager is already in the middle of the page.
        if (throws)
            throw std::runtime_error("the probe could not draw");
        Element::drawWithContext(context);
    }
    // The three lists grow together, one entry for each call to draw, so the same index in each of
    // them speaks of the same rendering.
    std::vector<float> scales;
    std::vector<std::shared_ptr<Page>> pages;
    // Bare pointers that keep no context alive: compare them with null, but do not follow them
    // once the rendering is over.
    std::vector<GraphicsContext*> contexts;
    bool throws = false;
};

// Frames are given by their corner, while an element is placed by its size and centre: Rect(100,
// 100, 200, 200) becomes a 200 by 200 element centred on (200, 200).
std::shared_ptr<ProbeElement> probe(Rect frame, const Color& fill = rgb(200, 30, 30))
{
    auto e = std::make_shared<ProbeElement>(frame.size, drawingtest::plainStyle(fill, fill, 0));
    e->setCenter(Point(frame.midX(), frame.midY()));
    return e;
}

// Exact, with no tolerance. A clear pixel fails too, since its alpha is 0, which lets the tests
// tell a white background from a transparent one.
bool isWhite(const Pixel& p)
{
    return p.a == 255 && p.r == 255 && p.g == 255 && p.b == 255;
}

class HVPageImagerTest : public modeltest::ModelTest {};

// Each row makes an imager from a frame, sets an icon rectangle if it has one, and then checks the
// cleaned-up rectangles and the picture forms without a page.
TEST_F(HVPageImagerTest, SizesAndBadInput)
{
    struct Case {
        const char* name;
        Rect frame;
        std::optional<Rect> icon;   // set after creation
        Rect expectedFrame;
        Rect expectedIcon;
        int wide, high;             // the picture's pixels; 0 for none
    };
    // The default icon has 256 on its longer side: a letter page gives 256 * 612 / 792 = 197.8,
    // drawn 198 pixels wide. Sides that are zero, negative or not a number become 1. A positive
    // side below 1 stays as it is in the rectangle but still takes one pixel. A side of 32767 is
    // drawn and one of 40000 is refused, though the rectangle keeps the large value.
    const Case cases[] = {
        {"letter page", Rect(0, 0, 612, 792), {}, Rect(0, 0, 612, 792), Rect(0, 0, 256 * 612.0 / 792, 256), 198, 256},
        {"empty frame", Rect(0, 0, 0, 0), {}, Rect(0, 0, 1, 1), Rect(0, 0, 256, 256), 256, 256},
        {"frame not a number, negative", Rect(10, 20, NaN, -4), {}, Rect(10, 20, 1, 1), Rect(0, 0, 256, 256), 256, 256},
        {"wide and flat", Rect(0, 0, 612, 792), Rect(0, 0, 800, 0), Rect(0, 0, 612, 792), Rect(0, 0, 800, 1), 800, 1},
        {"icon not a number", Rect(0, 0, 612, 792), Rect(0, 0, NaN, 50), Rect(0, 0, 612, 792), Rect(0, 0, 1, 50), 1, 50},
        {"negative icon", Rect(0, 0, 612, 792), Rect(0, 0, -20, -1), Rect(0, 0, 612, 792), Rect(0, 0, 1, 1), 1, 1},
        {"below a pixel", Rect(0, 0, 612, 792), Rect(0, 0, 0.3, 0.4), Rect(0, 0, 612, 792), Rect(0, 0, 0.3, 0.4), 1, 1},
        {"largest side", Rect(0, 0, 612, 792), Rect(0, 0, 32767, 2), Rect(0, 0, 612, 792), Rect(0, 0, 32767, 2), 32767, 2},
        {"beyond the bitmap limit", Rect(0, 0, 612, 792), Rect(0, 0, 40000, 10), Rect(0, 0, 612, 792), Rect(0, 0, 40000, 10), 0, 0},
        {"infinite", Rect(0, 0, 612, 792), Rect(0, 0, 10, Inf), Rect(0, 0, 612, 792), Rect(0, 0, 10, Inf), 0, 0},
        {"huge", Rect(0, 0, 612, 792), Rect(0, 0, 1e300, 1e300), Rect(0, 0, 612, 792), Rect(0, 0, 1e300, 1e300), 0, 0},
    };
    const std::shared_ptr<Dodud> comic = Dodud::newDodud();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVPageImager imager(c.frame, comic);
        // Rows without an icon check the one that the constructor derives from the frame.
        if (c.icon)
            imager.setIconRect(*c.icon);
        EXPECT_TRUE(modeltest::near(imager.frame(), c.expectedFrame));
        // The difference of two infinities is not a number, so an infinite height is tested by
        // itself and not by nearness.
        if (std::isinf(c.expectedIcon.size.height))
            EXPECT_TRUE(std::isinf(imager.iconRect().size.height));
        else
            EXPECT_TRUE(modeltest::near(imager.iconRect(), c.expectedIcon));
        // At rest the scale is 1 whatever the icon's size; the ratio of icon to frame applies only
        // during a rendering.
        EXPECT_EQ(imager.scale(), 1);

        // No page: a white picture.
        Error error;
        // One call takes an error to fill in and the next passes null for it, so both ways of
        // calling are covered.
        const QImage picture = imager.nsimageForPage(nullptr, false, &error);
        const std::shared_ptr<ZVImage> image = imager.zvimageForPage(nullptr, true, nullptr);
        // A refused size has to give nothing in each of the three forms, and there are then no
        // pixels to look at.
        if (!c.wide) {
            EXPECT_TRUE(picture.isNull());
            EXPECT_EQ(error.code(), GraphicsErrorInvalidSize);
            EXPECT_EQ(image, nullptr);
            EXPECT_EQ(imager.iconForPage(nullptr), nullptr);
            continue;
        }
        // A failed ASSERT leaves the whole test, so the rows after this one would not run either.
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(picture.size(), QSize(c.wide, c.high));
        ASSERT_TRUE(image);
        EXPECT_TRUE(image->isFlipped());
        EXPECT_EQ(image->size(), Size(c.wide, c.high));
        // The first pixel, the last and the middle one. In a picture of 1 by 1 they are all (0,
        // 0); in one of 800 by 1 they are (0, 0), (799, 0) and (400, 0).
        for (const auto& [x, y] : {std::pair{0, 0}, {c.wide - 1, c.high - 1}, {c.wide / 2, c.high / 2}}) {
            EXPECT_TRUE(isWhite(pixelAt(picture, x, y))) << x << ", " << y;
            EXPECT_TRUE(isWhite(pixelAt(image->CGImage(), x, y))) << "transparent, but no page: " << x << ", " << y;
        }
    }
}

// Renders the sample page once in each form and compares them pixel by pixel, then checks which
// way up the picture is.
TEST_F(HVPageImagerTest, ThePictureFormsHoldTheSamePixels)
{
    imagertest::ImagerTestComic sample;
    HVPageImager imager(sample.pageRect(), sample.comic());
    // The icon of an A4 or letter page is not a whole number of pixels wide.
    ASSERT_NE(imager.iconRect().size.width, std::round(imager.iconRect().size.width));
    const QImage picture = imager.nsimageForPage(sample.page);
    const std::shared_ptr<ZVImage> icon = imager.iconForPage(sample.page);
    const std::shared_ptr<ZVImage> image = imager.zvimageForPage(sample.page, false);
    ASSERT_FALSE(picture.isNull());
    ASSERT_TRUE(icon && image);
    const QImage iconPixels = icon->CGImage(), imagePixels = image->CGImage();
    // The loop below uses the picture's coordinates for all three images, so their sizes have to
    // agree first.
    ASSERT_EQ(iconPixels.size(), picture.size());
    ASSERT_EQ(imagePixels.size(), picture.size());
    int differing = 0, inked = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const Pixel p = pixelAt(picture, x, y), q = pixelAt(imagePixels, x, y);
            EXPECT_TRUE(pixelNear(pixelAt(iconPixels, x, y), p, 0)) << "the icon is the picture: " << x << ", " << y;
            // The icon has to match exactly, but here a channel may be off by 2. Pixels are
            // counted, so that a picture with its rows reversed gives one failure and not one for
            // every pixel.
            if (std::abs(p.r - q.r) > 2 || std::abs(p.g - q.g) > 2 || std::abs(p.b - q.b) > 2 || std::abs(p.a - q.a) > 2)
                ++differing;
            inked += !isWhite(p);
        }
    }
    EXPECT_EQ(differing, 0) << "the ZVImage holds the picture's rows in the same order";
    EXPECT_GT(inked, picture.width() * picture.height() / 3) << "the page was drawn";
    // The top of the page is the first row: the master page's stripe lies near the foot.
    const int stripeRow = int((sample.pageRect().size.height - 24) * picture.height() / sample.pageRect().size.height);
    // The stripe runs from 30 to 18 points above the foot, so its middle is 24 above. With 792
    // points drawn in 256 rows that is row 768 * 256 / 792 = 248; upside down, this row would show
    // the head of the page.
    const Pixel stripe = pixelAt(picture, picture.width() / 2, stripeRow);
    EXPECT_GT(stripe.r, 200);
    EXPECT_LT(stripe.b, 90);
}

// Draws the same page with and without a transparent background, and compares places beside the
// square with its centre.
TEST_F(HVPageImagerTest, TransparencyLeavesUncoveredPixelsClear)
{
    const std::shared_ptr<Dodud> comic = Dodud::newDodud();
    auto page = comic->newPage();
    comic->addPage(page);
    page->setBoolValue(false, StyleFillEnabled);   // a page without a background fill
    comic->addElementToElement(probe(Rect(100, 100, 200, 200)), page);
    HVPageImager imager(Rect(0, 0, 400, 400), comic);
    // As large as the frame, so one pixel is one point and the positions below can be read as page
    // coordinates.
    imager.setIconRect(Rect(0, 0, 400, 400));

    const QImage clear = imager.nsimageForPage(page, true);
    const std::shared_ptr<ZVImage> clearImage = imager.zvimageForPage(page, true);
    const QImage white = imager.nsimageForPage(page, false);
    ASSERT_FALSE(clear.isNull() || white.isNull());
    ASSERT_TRUE(clearImage);
    // The square covers 100 to 300 both ways, so these three points lie outside it.
    for (const auto& [x, y] : {std::pair{10, 10}, {390, 390}, {50, 200}}) {
        EXPECT_EQ(pixelAt(clear, x, y).a, 0) << x << ", " << y;
        EXPECT_EQ(pixelAt(clearImage->CGImage(), x, y).a, 0) << x << ", " << y;
        EXPECT_TRUE(isWhite(pixelAt(white, x, y))) << x << ", " << y;
    }
    // The square is opaque, so at its centre the background makes no difference and both pictures
    // hold the same colour.
    EXPECT_TRUE(pixelNear(pixelAt(clear, 200, 200), tftest::premultiplied(200 / 255.0, 30 / 255.0, 30 / 255.0)));
    EXPECT_TRUE(pixelNear(pixelAt(white, 200, 200), tftest::premultiplied(200 / 255.0, 30 / 255.0, 30 / 255.0)));
    EXPECT_FALSE(imager.transparentBackground()) << "the setting lasts one rendering";
}

// Renders the page whole and then with a subset of two elements. The points that show fill,
// texture, stripe and photo in the first picture have to be plain white in the second.
TEST_F(HVPageImagerTest, ASubsetDrawsOnlyItsElements)
{
    imagertest::ImagerTestComic sample;
    const std::shared_ptr<Page>& page = sample.page;
    // A blue page fill (the background) and a grey paper texture over it (the foreground).
    page->setValueForKey(drawingtest::solid(rgb(190, 220, 255)), StyleFillGradient);
    const auto paper = sample.pictures.add(drawingtest::halves(64, 64, QColor(160, 160, 160), QColor(160, 160, 160),
                                                               QColor(160, 160, 160)),
                                           QStringLiteral("paper.png"));
    page->setValueForKey(Value(paper), StyleTextureImageID);
    page->setIntValue(1, StyleTextureBlendMode);   // multiply
    page->setBoolValue(true, StyleTextureEnabled);

    const Rect frame = sample.pageRect();
    HVPageImager imager(frame, sample.comic());
    imager.setIconRect(Rect(0, 0, frame.size.width, frame.size.height));   // one pixel per point
    const QImage whole = imager.nsimageForPage(page);
    imager.setElementSubset({sample.balloon, sample.lettering});
    const QImage subset = imager.nsimageForPage(page);
    ASSERT_FALSE(whole.isNull() || subset.isNull());

    // The lower panels end 60 points above the foot and the stripe starts 30 above it, so 50 above
    // is bare page.
    const Point gutter(frame.midX(), frame.size.height - 50);                // between the panels and the stripe
    const Point stripe(frame.midX(), frame.size.height - 24);                // the master page's
    // The sample adds a panel and then its photo, so index 1 is the first photo.
    const Rect photo = sample.page->elements()[1]->frame();                 // the top panel's photo
    const Point inPhoto(photo.maxX() - 40, photo.maxY() - 30);
    const Pixel wholeGutter = pixelAt(whole, int(gutter.x), int(gutter.y));
    EXPECT_LT(wholeGutter.r, 180) << "page fill under the texture";
    // Multiplying by the grey gives a red of 190 * 160 / 255 = 119 and a blue of 160. The fill
    // without its texture would have a red of 190 and fail the check above.
    EXPECT_GT(wholeGutter.b, wholeGutter.r + 20);
    EXPECT_GT(pixelAt(whole, int(stripe.x), int(stripe.y)).r, 100);
    // The texture lies over the master page too: the stripe's red of 230 comes down to about 144
    // and its blue of 40 to about 25.
    EXPECT_LT(pixelAt(whole, int(stripe.x), int(stripe.y)).b, 60);
    EXPECT_FALSE(isWhite(pixelAt(whole, int(inPhoto.x), int(inPhoto.y))));
    for (const Point p : {gutter, stripe, inPhoto})
        EXPECT_TRUE(isWhite(pixelAt(subset, int(p.x), int(p.y)))) << "only the subset: " << p.x << ", " << p.y;

    // The subset's own elements are there.
    const auto inkIn = [&](const QImage& picture, const Rect& r) {
        int ink = 0;
        for (int y = int(r.minY()); y < int(r.maxY()); ++y)
            for (int x = int(r.minX()); x < int(r.maxX()); ++x)
                ink += !isWhite(pixelAt(picture, x, y));
        return ink;
    };
    const Rect lettering = sample.lettering->styledExtent();
    EXPECT_GT(inkIn(subset, lettering), int(lettering.size.width * lettering.size.height / 10));
    EXPECT_GT(inkIn(subset, sample.balloon->styledExtent()), 100);
    EXPECT_EQ(inkIn(subset, sample.caption->styledExtent()), 0) << "the caption is not in the subset";
}

// Two opaque squares overlap from 160 to 220 both ways, and only their group is faded.
TEST_F(HVPageImagerTest, AFadedGroupDrawsThroughOneLayer)
{
    const std::shared_ptr<Dodud> comic = Dodud::newDodud();
    auto page = comic->newPage();
    comic->addPage(page);
    auto back = probe(Rect(100, 100, 120, 120), rgb(60, 130, 220));
    auto front = probe(Rect(160, 160, 120, 120), rgb(220, 50, 60));
    comic->addElementToElement(back, page);
    comic->addElementToElement(front, page);
    // The opacity belongs to the group and not to its members. Faded singly, the overlap's red
    // would be 157.5 after the back square and about 189 after the front one, far from the 237.5
    // expected below.
    page->groupElements({back, front})->setValueForKey(Value(0.5f), StyleCompositeOpacity);
    HVPageImager imager(Rect(0, 0, 400, 400), comic);
    imager.setIconRect(Rect(0, 0, 400, 400));
    const QImage picture = imager.nsimageForPage(page);
    ASSERT_FALSE(picture.isNull());
    // Where the front shape lies over the back one, the group shows the front one alone
    // at half opacity over white; members faded one by one would let the back one show.
    EXPECT_TRUE(pixelNear(pixelAt(picture, 190, 190), tftest::premultiplied(237.5 / 255, 152.5 / 255, 157.5 / 255), 3));
    // Here only the back square lies, at half opacity over white: its red is (60 + 255) / 2 =
    // 157.5.
    EXPECT_TRUE(pixelNear(pixelAt(picture, 130, 130), tftest::premultiplied(157.5 / 255, 192.5 / 255, 237.5 / 255), 3));
}

// Renders one probe as a picture, as a ZVImage and as PDF, then reads what it noted each time and
// checks that the imager is back at rest.
TEST_F(HVPageImagerTest, ElementsAreToldTheScaleAndThePageOnlyWhileTheyRender)
{
    const std::shared_ptr<Dodud> comic = Dodud::newDodud();
    auto page = comic->newPage();
    comic->addPage(page);
    auto e = probe(Rect(100, 100, 50, 50));
    comic->addElementToElement(e, page);
    HVPageImager imager(Rect(0, 0, 512, 512), comic);
    // A frame of 512 drawn into 256 pixels gives the scale of 0.5 expected below.
    ASSERT_TRUE(modeltest::near(imager.iconRect(), Rect(0, 0, 256, 256)));

    ASSERT_FALSE(imager.nsimageForPage(page).isNull());
    ASSERT_TRUE(imager.zvimageForPage(page, false));
    ASSERT_FALSE(imager.dataWithPDFInsideRect(Rect(0, 0, 512, 512), page).isEmpty());
    // Each rendering draws the element exactly once. The indexes below need the three entries,
    // hence ASSERT.
    ASSERT_EQ(e->scales.size(), 3u);
    EXPECT_EQ(e->scales[0], 0.5f);
    EXPECT_EQ(e->scales[1], 0.5f);
    EXPECT_EQ(e->scales[2], 1.0f) << "PDF stays in points";
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(e->pages[i], page);
        EXPECT_NE(e->contexts[i], nullptr);
    }
    EXPECT_EQ(imager.scale(), 1.0f);
    EXPECT_EQ(imager.currentPage(), nullptr);
    EXPECT_EQ(imager.currentContext(), nullptr);
}

// Makes rendering fail in three ways with one imager: no bitmap, an exception the imager handles,
// and an exception that reaches the caller.
TEST_F(HVPageImagerTest, AFailedRenderingLeavesEverythingAsItWas)
{
    const std::shared_ptr<Dodud> comic = Dodud::newDodud();
    auto page = comic->newPage();
    comic->addPage(page);
    auto e = probe(Rect(100, 100, 50, 50));
    comic->addElementToElement(e, page);
    HVPageImager imager(Rect(0, 0, 512, 512), comic);
    auto caller = platform::BitmapContext::create(10, 10);
    // The caller has a context of its own current throughout, so a rendering that did not put it
    // back would show.
    GraphicsContext::CurrentScope callersScope(caller.get());
    // Run after each failure: the caller's context is current with no saved states left on it, and
    // the imager has no page or context, a scale of 1 and no transparency.
    const auto unchanged = [&](const char* what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(GraphicsContext::current(), caller.get());
        EXPECT_EQ(caller->gStateDepth(), 0);
        EXPECT_EQ(imager.currentPage(), nullptr);
        EXPECT_EQ(imager.currentContext(), nullptr);
        EXPECT_EQ(imager.scale(), 1.0f);
        EXPECT_FALSE(imager.transparentBackground());
    };

    // A side of 40000 pixels: no bitmap.
    imager.setIconRect(Rect(0, 0, 40000, 300));
    Error error;
    // Asks for transparency, so that a flag left set by the early return would be seen.
    EXPECT_TRUE(imager.nsimageForPage(page, true, &error).isNull());
    EXPECT_EQ(error.domain(), GraphicsErrorDomain);
    EXPECT_EQ(imager.zvimageForPage(page, true), nullptr);
    EXPECT_TRUE(e->scales.empty()) << "nothing was drawn";
    unchanged("no bitmap");

    // Drawing that throws midway, inside the page's saved states.
    imager.setIconRect(Rect(0, 0, 256, 256));
    e->throws = true;
    {
        tftest::LogCapture log;
        // These three calls catch the exception, log it and return an empty result, unlike
        // drawRect further down.
        EXPECT_TRUE(imager.nsimageForPage(page, true).isNull());
        EXPECT_EQ(imager.zvimageForPage(page, true), nullptr);
        EXPECT_TRUE(imager.dataWithPDFInsideTransparentRect(Rect(0, 0, 512, 512), page).isEmpty());
        EXPECT_TRUE(log.contains(QStringLiteral("handling exception: the probe could not draw")));
    }
    // One entry for each of the three calls, which shows that the drawing was reached each time.
    EXPECT_EQ(e->scales.size(), 3u);
    unchanged("drawing threw");

    // The caller's own context, drawn into with drawRect: its state comes back.
    caller->setShouldAntialias(false);
    imager.setPage(page);
    // drawRect takes no page and draws the one set on the imager. It lets the exception through,
    // but has to undo its changes to the caller's context on the way out.
    EXPECT_THROW(imager.drawRect(Rect(0, 0, 512, 512), *caller), std::runtime_error);
    // The page was set by hand, so it is taken away by hand before the check that the imager has
    // none.
    imager.setPage(nullptr);
    EXPECT_FALSE(caller->shouldAntialias());
    unchanged("drawRect threw");

    // And the next rendering works.
    e->throws = false;
    EXPECT_FALSE(imager.nsimageForPage(page).isNull());
    unchanged("after");
}

}  // namespace
