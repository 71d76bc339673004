/*
 * Checks how transparency layers and shadows are composited, by drawing flat rectangles and
 * sampling pixels. Beginning a layer sets aside alpha, blend mode and shadow; the fills inside go
 * in as plain drawing, and ending it puts the result onto the bitmap once with the settings set
 * aside. Drawing the same shapes without a layer shows the difference, since there the overlap is
 * counted twice. Shadow offsets are in base space, so those tests place their shapes by base rects
 * turned into user space.
 */
#include <tests/support/Pixels.h>

#include <Platform/Graphics/GraphicsContext.h>

#include <gtest/gtest.h>

using namespace platform;
using namespace tftest;

namespace {

// Two overlapping 50 %-red squares: x 0..20 and 10..30, y 0..10.
void fillTwoSquares(GraphicsContext& context)
{
    // Colour and alpha come from the caller's context. The squares overlap at x 10 to 20, where x
    // = 15 is sampled.
    context.fillRect(Rect(0, 0, 20, 10));
    context.fillRect(Rect(10, 0, 20, 10));
}

}  // namespace

TEST(TransparencyLayer, OverlappingShapesDoNotDarkenEachOther)
{
    auto separate = makeBitmap(30, 10);
    separate->setAlpha(0.5);
    separate->setFillColor({1, 0, 0, 1});
    fillTwoSquares(*separate);
    EXPECT_TRUE(pixelNear(pixelAt(*separate, 5, 5), premultiplied(1, 0, 0, 0.5)));
    // The second square covers half of what the first left open: 0.5 + 0.5 × 0.5 = 0.75.
    EXPECT_TRUE(pixelNear(pixelAt(*separate, 15, 5), premultiplied(1, 0, 0, 0.75)));

    auto layered = makeBitmap(30, 10);
    layered->setAlpha(0.5);
    layered->setFillColor({1, 0, 0, 1});
    layered->beginTransparencyLayer();
    EXPECT_EQ(layered->alpha(), 1);   // inside the layer drawing is opaque
    fillTwoSquares(*layered);
    layered->endTransparencyLayer();
    EXPECT_EQ(layered->alpha(), 0.5);
    EXPECT_TRUE(pixelNear(pixelAt(*layered, 5, 5), premultiplied(1, 0, 0, 0.5)));
    EXPECT_TRUE(pixelNear(pixelAt(*layered, 15, 5), premultiplied(1, 0, 0, 0.5)));
    EXPECT_TRUE(pixelNear(pixelAt(*layered, 25, 5), premultiplied(1, 0, 0, 0.5)));
}

TEST(TransparencyLayer, IsCompositedWithTheBlendModeBoundsAndMaskOfItsBeginning)
{
    QImage leftHalf(2, 1, QImage::Format_Alpha8);
    leftHalf.scanLine(0)[0] = 0xff;
    leftHalf.scanLine(0)[1] = 0;
    auto bitmap = makeBitmap(40, 10);
    bitmap->setInterpolationQuality(InterpolationQuality::None);
    bitmap->setFillColor({0.5, 0.5, 1, 1});
    bitmap->fillRect(Rect(0, 0, 40, 10));
    bitmap->saveGState();
    bitmap->clipToMask(Rect(0, 0, 40, 10), leftHalf);
    bitmap->setBlendMode(BlendMode::Multiply);
    bitmap->beginTransparencyLayer(Rect(0, 0, 30, 10));
    EXPECT_EQ(bitmap->blendMode(), BlendMode::Normal);
    bitmap->setFillColor({1, 0.5, 0, 1});
    bitmap->fillRect(Rect(0, 0, 40, 10));
    bitmap->saveGState();   // left open: ends with the layer
    bitmap->endTransparencyLayer();
    // The one save left is the one made before the layer; the layer's own state and the save
    // opened inside it are gone.
    EXPECT_EQ(bitmap->gStateDepth(), 1);
    bitmap->restoreGState();
    // Multiply works channel by channel on fill and backdrop: 1 × 0.5, 0.5 × 0.5 and 0 × 1.
    EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 5, 5), premultiplied(0.5, 0.25, 0)));   // multiplied
    EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 25, 5), premultiplied(0.5, 0.5, 1)));   // masked away
    EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 35, 5), premultiplied(0.5, 0.5, 1)));   // outside the bounds
}

TEST(TransparencyLayer, RestoreCannotLeaveAnOpenLayer)
{
    auto bitmap = makeBitmap(10, 10);
    bitmap->beginTransparencyLayer();
    bitmap->restoreGState();   // would pop the layer's own state: ignored
    // The open layer counts as one level, which restoreGState() may not take; it goes only with
    // endTransparencyLayer().
    EXPECT_EQ(bitmap->gStateDepth(), 1);
    bitmap->setFillColor({1, 0, 0, 1});
    bitmap->fillRect(Rect(0, 0, 10, 10));
    bitmap->endTransparencyLayer();
    EXPECT_EQ(bitmap->gStateDepth(), 0);
    EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 5, 5), premultiplied(1, 0, 0)));
}

// The offset lives in base space: a positive y offset moves the shadow up the bitmap
// whether the context is flipped, scaled or turned.
TEST(Shadow, OffsetIsInBaseSpaceWhateverTheTransformation)
{
    struct Case {
        const char* name;
        double scale;
        bool flipped;
        double rotateDegrees;
        double extraScale;
        double blur = 0;
    };
    const Case cases[] = {
        {"plain", 1, false, 0, 1},
        {"flipped", 1, true, 0, 1},
        {"scale 2 flipped", 2, true, 0, 1},
        {"turned and scaled", 1, false, 90, 3},
        {"flipped and blurred", 1, true, 0, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bitmap = makeBitmap(40, 40, c.scale, c.flipped);
        bitmap->rotateCTMByDegrees(c.rotateDegrees);
        bitmap->scaleCTM(c.extraScale, c.extraScale);
        // Moves the shadow to columns 21 to 30 and rows 9 to 18. Because the square sits in the
        // middle of the 40 pixels, it takes the same rows whichever way y runs, and only the
        // shadow could tell a wrong direction.
        bitmap->setShadow(Shadow({6, 6}, c.blur, {0, 0, 1, 1}));
        bitmap->setFillColor({1, 0, 0, 1});
        // The square covers pixels 15..24 in both directions.
        bitmap->fillRect(baseRectToUser(*bitmap, Rect(15, 15, 10, 10)));
        EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 20, 20), premultiplied(1, 0, 0)));
        // Right of and above the square: the shadow; left of and below it: nothing.
        EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 28, 12), premultiplied(0, 0, 1), c.blur > 0 ? 6 : 2));
        EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 12, 28), kClear));
        // Here the shadow would fall if the offset followed a flipped y axis.
        EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 28, 28), kClear));
    }
}

TEST(Shadow, BlurSoftensTheEdgeAndTakesTheAlphaOfTheDrawing)
{
    auto bitmap = makeBitmap(60, 30);
    bitmap->setShadow(Shadow({0, -15}, 4, {0, 0, 0, 1}));
    bitmap->setAlpha(0.5);
    bitmap->setFillColor({1, 0, 0, 1});
    bitmap->fillRect(baseRectToUser(*bitmap, Rect(10, 20, 40, 10)));   // rows 0..9; shadow rows 15..24
    const Pixel deep = pixelAt(*bitmap, 30, 20);
    const Pixel edge = pixelAt(*bitmap, 30, 15);
    const Pixel outside = pixelAt(*bitmap, 30, 28);
    EXPECT_TRUE(pixelNear(deep, Pixel{128, 0, 0, 0}, 6));   // half alpha: the drawing's
    // Row 15 is the first row of the shadow, where the blur leaves about half of its 128, near 64;
    // the limits only ask for a soft edge.
    EXPECT_GT(edge.a, 30);
    EXPECT_LT(edge.a, 100);
    EXPECT_LT(outside.a, 10);
    EXPECT_LT(pixelAt(*bitmap, 30, 11).a, 10);   // between drawing and shadow
}

TEST(Shadow, ALayerCastsOneShadowForOverlappingShapes)
{
    auto layered = makeBitmap(40, 30);
    layered->setShadow(Shadow({0, -15}, 0, {0, 0, 0, 0.5}));
    // The shadow waits for the whole layer, so the two shapes cast it as one and the overlap stays
    // at 0.5 × 255, about 128.
    layered->beginTransparencyLayer();
    layered->setFillColor({1, 0, 0, 1});
    layered->fillRect(baseRectToUser(*layered, Rect(0, 20, 20, 10)));
    layered->fillRect(baseRectToUser(*layered, Rect(10, 20, 20, 10)));
    layered->endTransparencyLayer();
    // Shadow rows 15..24; x 10..19 lies under both shapes.
    EXPECT_TRUE(pixelNear(pixelAt(*layered, 15, 20), Pixel{128, 0, 0, 0}));
    EXPECT_TRUE(pixelNear(pixelAt(*layered, 5, 20), Pixel{128, 0, 0, 0}));

    auto separate = makeBitmap(40, 30);
    separate->setShadow(Shadow({0, -15}, 0, {0, 0, 0, 0.5}));
    separate->setFillColor({1, 0, 0, 1});
    separate->fillRect(baseRectToUser(*separate, Rect(0, 20, 20, 10)));
    separate->fillRect(baseRectToUser(*separate, Rect(10, 20, 20, 10)));
    // Two shadows on top of each other give 0.5 + 0.5 × 0.5 = 0.75, and 0.75 × 255 is about 191.
    EXPECT_TRUE(pixelNear(pixelAt(*separate, 15, 20), Pixel{191, 0, 0, 0}));
}
