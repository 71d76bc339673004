#include "DrawingTestSupport.h"

#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <Platform/Graphics/GraphicsContext.h>

using namespace platform;
using drawingtest::Canvas;
using drawingtest::PictureComic;
using drawingtest::plainStyle;
using tftest::Pixel;
using tftest::pixelNear;
using tftest::premultiplied;

namespace {

class OvalElement : public Element {
public:
    using Element::Element;
    std::shared_ptr<Object> copy() const override { return copyElement(*this); }
    std::shared_ptr<ZVBezierPath> outlinePathSimple(bool) const override { return ZVBezierPath::bezierPathWithOvalInRect(frame()); }
};

class ShadowTextureDrawingTest : public modeltest::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        style = plainStyle(Color::greenColor(), Color::blueColor(), 2);
        style->changeBoolValue(false, StyleStrokeEnabled);
        style->changeBoolValue(true, StyleShadowEnabled);
        style->changeValue(Color::blackColor().toValue(), StyleShadowColor);
        style->changeFloatValue(0, StyleShadowXOffset);
        style->changeFloatValue(10, StyleShadowYOffset);
        element = std::make_shared<Element>(Size(40, 40), style);
        element->moveToPoint(Point(60, 60));   // frame (40, 40, 40, 40)
    }
    std::shared_ptr<StyleDef> style;
    std::shared_ptr<Element> element;
};

}  // namespace

TEST_F(ShadowTextureDrawingTest, ShadowOffsetsFollowTheTargetsOriginAndScale)
{
    const Pixel Black = premultiplied(0, 0, 0);
    // 10 right and 10 up in the target's y-up space. The styled extent (which the shadow
    // is clipped to) reaches 10 right and 10 towards smaller page y.
    element->setFloatValue(10, StyleShadowXOffset);
    Canvas page(120, 120);
    element->drawWithContext(page.context());
    EXPECT_TRUE(pixelNear(page.pixel(85, 35), Black)) << "a positive offset casts upwards on a y-up target";
    EXPECT_EQ(page.alpha(85, 75), 0);

    Canvas layer(120, 120);
    layer.context().upperLeftOrigin = true;
    element->drawWithContext(layer.context());
    EXPECT_EQ(layer.alpha(85, 35), 0);
    EXPECT_TRUE(pixelNear(layer.pixel(85, 75), Black)) << "turned over on an upper-left-origin context";
    element->setFloatValue(0, StyleShadowXOffset);

    // At scale 2 the offset is 20 device pixels: the frame's top is at device row 80.
    Canvas sharp(120, 120, 2);
    element->drawWithContext(sharp.context());
    EXPECT_TRUE(pixelNear(sharp.pixel(120, 62), Black));
    EXPECT_EQ(sharp.alpha(120, 58), 0);

    // The blur is scaled too: its soft edge is twice as wide in device pixels.
    element->setFloatValue(6, StyleShadowBlurRadius);
    element->setFloatValue(0, StyleShadowYOffset);
    element->setFloatValue(30, StyleShadowXOffset);
    const auto softColumns = [&](const Canvas& canvas, int row, int from, int to) {
        int n = 0;
        for (int x = from; x < to; ++x)
            if (const int a = canvas.alpha(x, row); a > 10 && a < 245)
                ++n;
        return n;
    };
    Canvas one(160, 120), two(160, 120, 2);
    element->drawWithContext(one.context());
    element->drawWithContext(two.context());
    const int n1 = softColumns(one, 60, 81, 160), n2 = softColumns(two, 120, 161, 320);
    EXPECT_GT(n1, 4);
    EXPECT_NEAR(double(n2) / n1, 2.0, 0.5) << n1 << " and " << n2;
}

TEST_F(ShadowTextureDrawingTest, TheFillAndStrokeCastOneShadowAndFadeAsOne)
{
    element->setBoolValue(true, StyleStrokeEnabled);
    element->setFloatValue(10, StyleStrokeWidth);
    element->setFloatValue(20, StyleShadowXOffset);
    element->setFloatValue(-20, StyleShadowYOffset);   // right and down on the page
    element->setFloatValue(0.5f, StyleShadowOpacity);
    Canvas canvas(120, 120);
    element->drawWithContext(canvas.context());
    // Below the element: the stroke's and the fill's shadows overlap at column 62, the
    // stroke's alone at 57. One layer, so both are half dark.
    EXPECT_TRUE(pixelNear(canvas.pixel(62, 95), premultiplied(0, 0, 0, 0.5), 3));
    EXPECT_TRUE(pixelNear(canvas.pixel(57, 95), premultiplied(0, 0, 0, 0.5), 3));

    // The element's opacity fades fill and stroke together: the stroke over the fill
    // shows no green.
    element->setBoolValue(false, StyleShadowEnabled);
    element->setFloatValue(0.5f, StyleCompositeOpacity);
    Canvas faded(120, 120);
    element->drawWithContext(faded.context());
    EXPECT_TRUE(pixelNear(faded.pixel(42, 60), premultiplied(0, 0, 1, 0.5), 3));
    EXPECT_TRUE(pixelNear(faded.pixel(60, 60), premultiplied(0, 1, 0, 0.5), 3));
}

TEST_F(ShadowTextureDrawingTest, ATurnedElementTurnsItsDrawingAndKeepsItsShadowOnThePage)
{
    // A bar of 80 × 20 stood upright; its shadow 10 to the right on the page.
    auto bar = std::make_shared<Element>(Size(80, 20), style);
    bar->moveToPoint(Point(60, 60));
    bar->setAngle(90);
    bar->setFloatValue(10, StyleShadowXOffset);
    bar->setFloatValue(0, StyleShadowYOffset);
    Canvas canvas(120, 120);
    bar->drawWithContext(canvas.context());
    EXPECT_TRUE(pixelNear(canvas.pixel(60, 25), premultiplied(0, 1, 0)));
    EXPECT_EQ(canvas.alpha(40, 60), 0);
    EXPECT_TRUE(pixelNear(canvas.pixel(75, 60), premultiplied(0, 0, 0))) << "the shadow, not cut by the layer's clip";
    EXPECT_TRUE(pixelNear(canvas.pixel(75, 95), premultiplied(0, 0, 0)));
    EXPECT_EQ(canvas.alpha(75, 105), 0);
}

TEST_F(ShadowTextureDrawingTest, TexturesArePageSizedFromTheElementsCornerAndClippedToIt)
{
    PictureComic pictures;
    // A page-sized texture: grey on the left half, white on the right.
    const auto texture = pictures.add(drawingtest::halves(200, 200, QColor(128, 128, 128), Qt::white, QColor(128, 128, 128)),
                                      QStringLiteral("paper.png"));
    auto page = std::make_shared<Page>(Size(200, 200), style);
    auto e = std::make_shared<Element>(Size(100, 60), plainStyle(Color::whiteColor(), Color::blackColor(), 1));
    e->moveToPoint(Point(100, 90));   // frame (50, 60, 100, 60)
    e->setBoolValue(false, StyleStrokeEnabled);
    e->setPage(page);
    e->setValueForKey(Value(texture), StyleTextureImageID);
    e->setIntValue(1, StyleTextureBlendMode);   // multiply
    EXPECT_FALSE(e->isTextured()) << "not enabled";

    e->setBoolValue(true, StyleTextureEnabled);
    ASSERT_TRUE(e->isTextured());
    Canvas canvas(200, 200), other(200, 200);
    {
        GraphicsContext::CurrentScope scope(&other.bitmap());
        e->drawWithContext(canvas.context());
    }
    const Pixel Grey = premultiplied(128 / 255.0, 128 / 255.0, 128 / 255.0);
    EXPECT_TRUE(pixelNear(canvas.pixel(60, 90), Grey, 3));
    EXPECT_TRUE(pixelNear(canvas.pixel(140, 90), Grey, 3)) << "the texture is not squeezed into the element";
    EXPECT_EQ(canvas.alpha(160, 90), 0) << "nor drawn beyond it";
    EXPECT_EQ(canvas.alpha(100, 50), 0);
    EXPECT_EQ(other.paintedPixels(0, 0, 200, 200), 0) << "drawn into the drawing context's graphics context";

    // Only where the element paints: not in the corners of an oval's extent.
    auto oval = std::make_shared<OvalElement>(Size(100, 60), e->styleDef());
    oval->moveToPoint(Point(100, 90));
    oval->setPage(page);
    for (const QString& key : e->styleOverrides().keys())
        oval->setValueForKey(e->styleOverrides().value(key), key);
    Canvas ovalCanvas(200, 200);
    oval->drawWithContext(ovalCanvas.context());
    EXPECT_EQ(ovalCanvas.alpha(53, 63), 0) << "the corner stays empty";
    EXPECT_TRUE(pixelNear(ovalCanvas.pixel(100, 90), Grey, 3));

    e->setBoolValue(false, StyleTextureEnabled);
    Canvas plain(200, 200);
    e->drawWithContext(plain.context());
    EXPECT_TRUE(pixelNear(plain.pixel(140, 90), premultiplied(1, 1, 1)));
}
