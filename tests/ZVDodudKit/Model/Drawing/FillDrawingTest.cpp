/*
 * Checks the pixels that an element's fill leaves on a canvas: plain gradients, halftone dots,
 * placed pictures and pictures blended with a gradient. Each test sets fill values on the
 * fixture's element, has draw() paint it on a fresh canvas and probes single pixels or counts
 * them. Stroke and shadow are off in the shared style, so what is painted comes from the fill.
 * Values set on the element stay there for the later steps of the same test, so the order of the
 * steps matters.
 */
#include "DrawingTestSupport.h"

#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVGraphicsKit/Colour/ZVGradient.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

using namespace platform;
using drawingtest::Canvas;
using drawingtest::PictureComic;
using drawingtest::plainStyle;
using drawingtest::solid;
using tftest::Pixel;
using tftest::pixelNear;
using tftest::premultiplied;

namespace {

// An element that cannot be transparent (as a page).
class OpaqueElement : public Element {
public:
    using Element::Element;
    std::shared_ptr<Object> copy() const override { return copyElement(*this); }
    bool canBeTransparent() const override { return false; }
};

const Pixel Red = premultiplied(1, 0, 0);
const Pixel Blue = premultiplied(0, 0, 1);
const Pixel Green = premultiplied(0, 1, 0);

class FillDrawingTest : public modeltest::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        style = plainStyle(Color::redColor(), Color::blackColor(), 1);
        style->changeBoolValue(false, StyleStrokeEnabled);
        // The frame covers the default canvas exactly, so element coordinates and pixel positions
        // are the same numbers.
        element = std::make_shared<Element>(Size(100, 100), style);   // frame (0, 0, 100, 100)
    }
    Canvas draw(Element& e, int size = 100)
    {
        Canvas canvas(size, size);
        e.drawWithContext(canvas.context());
        // Drawing has to restore each graphics state it saves; a state left open would carry its
        // clip or transform into later drawing.
        EXPECT_EQ(canvas.bitmap().gStateDepth(), 0);
        return canvas;
    }

    std::shared_ptr<StyleDef> style;
    std::shared_ptr<Element> element;
};

}  // namespace

TEST_F(FillDrawingTest, GradientFillsWithTheirOpacity)
{
    EXPECT_TRUE(pixelNear(draw(*element).pixel(50, 50), Red));

    // The pixels are premultiplied, so at half opacity the red channel is halved along with the
    // alpha.
    element->setFloatValue(0.5f, StyleFillOpacity);
    EXPECT_TRUE(pixelNear(draw(*element).pixel(50, 50), premultiplied(1, 0, 0, 0.5)));

    // A fill of no kind draws nothing, whatever its opacity layer.
    element->setIntValue(0, StyleFillType);
    EXPECT_EQ(draw(*element).paintedPixels(0, 0, 100, 100), 0);
    element->setIntValue(9, StyleFillType);
    EXPECT_EQ(draw(*element).paintedPixels(0, 0, 100, 100), 0);

    // Turned off before the type goes back to 1, so that the empty result is owed to this flag and
    // not to the type.
    element->setBoolValue(false, StyleFillEnabled);
    element->setIntValue(1, StyleFillType);
    EXPECT_EQ(draw(*element).paintedPixels(0, 0, 100, 100), 0);

    // What cannot be transparent is filled with the gradient made opaque.
    auto opaque = std::make_shared<OpaqueElement>(Size(100, 100), style);
    // Built from the shared style, this element has none of the values set on `element` above. An
    // alpha of 0.3 that got through would show as about 77 instead of 255.
    opaque->setValueForKey(solid(Color::blueColor().colorWithAlphaComponent(0.3)), StyleFillGradient);
    EXPECT_TRUE(pixelNear(draw(*opaque).pixel(50, 50), Blue));
}

TEST_F(FillDrawingTest, AHalftoneScreenGrowsItsDotsTowardsTheDarkEnd)
{
    element->setIntValue(5, StyleFillType);
    element->setValueForKey(solid(Color::whiteColor()), StyleFillGradient);
    // This gradient steers the size of the dots, from white on the left to black on the right;
    // their colour is the red set below.
    element->setValueForKey(drawingtest::twoColours(Color::whiteColor(), Color::blackColor()), StyleFillHalftoneGradient);
    element->setValueForKey(solid(Color::redColor()), StyleFillHalftoneColor);
    element->setFloatValue(10, StyleFillHalftoneDotSize);
    const Canvas canvas = draw(*element);
    // Counts the clearly red pixels in a band of columns. The limit on green leaves out the white
    // fill, which is just as strong in red, and the pale edges of the dots.
    const auto reds = [&](int x0, int x1) {
        int n = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = x0; x < x1; ++x)
                if (const Pixel p = canvas.pixel(x, y); p.r > 200 && p.g < 80)
                    ++n;
        return n;
    };
    EXPECT_LT(reds(0, 30), reds(70, 100) / 2) << "small dots on the light side";
    // At least a quarter of the band must be red: more than 750 of its 3000 pixels.
    EXPECT_GT(reds(70, 100), 30 * 100 / 4);
    EXPECT_TRUE(pixelNear(canvas.pixel(1, 50), premultiplied(1, 1, 1))) << "the fill shows between the dots";
    EXPECT_EQ(canvas.alpha(50, 50), 255);
}

TEST_F(FillDrawingTest, PicturesArePlacedByTheirModeAndDrawnUpright)
{
    PictureComic pictures;
    // 40 × 20: red left, blue right, the top row green.
    const auto handle = pictures.add(drawingtest::halves(40, 20, Qt::red, Qt::blue, Qt::green), QStringLiteral("halves.png"));
    element->setIntValue(2, StyleFillType);
    element->setValueForKey(Value(handle), StyleFillImageID);

    // The rects follow from a 40 × 20 picture in a 100 × 100 frame. Fit takes the smaller scale,
    // 100 / 40 = 2.5, giving 100 × 50; fill takes the larger, 100 / 20 = 5, giving 200 × 100, cut
    // off at both sides. An empty Pixel expects nothing painted. Green probes at the top edge
    // would fail if the picture were drawn upside down.
    const struct {
        int mode;
        const char* what;
        std::vector<std::pair<Point, Pixel>> pixels;
    } modes[] = {
        {3, "natural size, centred: (30, 40, 40, 20)",
         {{{35, 41}, Red}, {{65, 55}, Blue}, {{35, 40}, premultiplied(0, 1, 0)}, {{50, 35}, {}}, {{25, 50}, {}}}},
        {0, "fit: (0, 25, 100, 50)", {{{25, 50}, Red}, {{75, 50}, Blue}, {{50, 20}, {}}, {{50, 80}, {}}}},
        {1, "fill: (-50, 0, 200, 100)", {{{45, 50}, Red}, {{55, 50}, Blue}, {{5, 95}, Red}, {{95, 95}, Blue}}},
        {2, "stretch: (0, 0, 100, 100)", {{{25, 50}, Red}, {{75, 50}, Blue}, {{50, 1}, premultiplied(0, 1, 0)}}},
        {7, "any other: natural size at (0, 0)", {{{10, 10}, Red}, {{30, 10}, Blue}, {{50, 10}, {}}, {{10, 30}, {}}}},
    };
    for (const auto& m : modes) {
        element->setIntValue(m.mode, StyleFillImageMode);
        const Canvas canvas = draw(*element);
        for (const auto& [at, expected] : m.pixels)
            EXPECT_TRUE(pixelNear(canvas.pixel(int(at.x), int(at.y)), expected, 8))
                << m.what << " at (" << at.x << ", " << at.y << ")";
    }

    // Tiles repeat at the picture's size over the whole outline.
    element->setIntValue(4, StyleFillImageMode);
    const Canvas tiled = draw(*element);
    EXPECT_EQ(tiled.paintedPixels(0, 0, 100, 100), 100 * 100);
    for (int y : {5, 33, 77})
        for (int x : {10, 50, 90}) {
            // Pixels one tile width (40) apart must match: 10 with 50, 50 with 10, 90 with 50.
            // Only pixels are compared, so this does not pin down where the first tile starts.
            EXPECT_TRUE(pixelNear(tiled.pixel(x, y), tiled.pixel(x - 40 < 0 ? x + 40 : x - 40, y), 8)) << x << ", " << y;
            // Half a tile (20) away lies the other colour, which rules out a plain fill that would
            // pass the check above.
            EXPECT_FALSE(pixelNear(tiled.pixel(x, y), tiled.pixel(x < 80 ? x + 20 : x - 20, y), 8)) << x << ", " << y;
        }
}

TEST_F(FillDrawingTest, ColourisedTintedAndLightenedPicturesLayTheGradientOverThePicture)
{
    PictureComic pictures;
    // Dark grey left, white right; the picture is fitted, so it leaves the top and bottom free.
    const auto handle = pictures.add(drawingtest::halves(40, 20, QColor(64, 64, 64), Qt::white, QColor(64, 64, 64)),
                                     QStringLiteral("greys.png"));
    element->setValueForKey(Value(handle), StyleFillImageID);
    element->setIntValue(0, StyleFillImageMode);
    // The channels differ, so a blend shows in the numbers: red is left at full strength while
    // green and blue are halved.
    element->setValueForKey(solid(Color::colorWithCalibratedRed(1, 0.5, 0.5)), StyleFillGradient);

    // Colourised: the gradient's hue over the picture's lightness; a trace of black lets
    // it show over the whole outline.
    element->setIntValue(3, StyleFillType);
    {
        const Canvas canvas = draw(*element);
        const Pixel dark = canvas.pixel(25, 50), light = canvas.pixel(75, 50);
        EXPECT_GT(dark.r, dark.g + 10) << "red hue";
        EXPECT_LT(dark.r, light.r) << "the dark half stays darker";
        // The fitted picture covers rows 25 to 74, so row 10 has only the gradient's part of the
        // drawing.
        EXPECT_EQ(canvas.alpha(50, 10), 255) << "coloured outside the picture too";
    }
    // Tinted: multiplied at the tint opacity.
    element->setIntValue(4, StyleFillType);
    element->setFloatValue(1, StyleFillImageTintOpacity);
    {
        const Canvas canvas = draw(*element);
        EXPECT_TRUE(pixelNear(canvas.pixel(75, 50), premultiplied(1, 0.5, 0.5), 4)) << "white times the tint";
        // Multiplying by the tint keeps the red of the dark grey at 64 and halves green and blue
        // to 32.
        EXPECT_TRUE(pixelNear(canvas.pixel(25, 50), premultiplied(64 / 255.0, 32 / 255.0, 32 / 255.0), 4));
    }
    // Lightened: the lighter of the two.
    element->setIntValue(6, StyleFillType);
    {
        const Canvas canvas = draw(*element);
        // The lighter value wins in each channel: the tint beats 64 on the dark half, and white
        // beats the tint on the other.
        EXPECT_TRUE(pixelNear(canvas.pixel(25, 50), premultiplied(1, 0.5, 0.5), 4));
        EXPECT_TRUE(pixelNear(canvas.pixel(75, 50), premultiplied(1, 1, 1), 4));
    }

    // Without a picture the tint is laid on in normal blending at its opacity.
    element->setValueForKey(Value(), StyleFillImageID);
    // The picture is cleared in the style as well as on the element, so that neither supplies one.
    style->changeValue(Value(), StyleFillImageID);
    element->setIntValue(4, StyleFillType);
    element->setFloatValue(0.5f, StyleFillImageTintOpacity);
    // The fill opacity is not touched in this test, so the half alpha comes from the tint opacity.
    EXPECT_TRUE(pixelNear(draw(*element).pixel(50, 50), premultiplied(1, 0.5, 0.5, 0.5), 3));
}
