/*
 * Draws gradients and images into small bitmaps and compares single pixels with colours worked out
 * by hand. Stop order and colour lookup are checked on the Gradient itself first, then axial and
 * radial gradients through drawGradient, and last whole, partial, tiled and converted pictures.
 * Samples lie at pixel centres with rows counted from the top, while user space runs up unless a
 * bitmap is flipped, so row 49 of a 100-pixel bitmap is at y = 50.5.
 */
#include <tests/support/Pixels.h>

#include <Platform/Graphics/Gradient.h>
#include <Platform/Graphics/GraphicsContext.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;
using namespace tftest;

namespace {

Pixel pixelFor(const RGBAColor& c) { return premultiplied(c.r, c.g, c.b, c.a); }

const std::vector<Gradient::ColorStop> kRedToBlue{{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 1}}};

}  // namespace

TEST(Gradient, StopsSortByOffsetKeepingTheOrderOfEqualOnes)
{
    Gradient g = Gradient::axial({0, 0}, {1, 0});
    g.addColorStop(1, {0, 0, 1, 1});
    g.addColorStop(0, {1, 0, 0, 1});
    g.addColorStop(0.5, {0, 1, 0, 1});
    g.addColorStop(0.5, {1, 1, 1, 1});
    g.addColorStop(7, {0, 0, 0, 1});   // limited to 1
    ASSERT_EQ(g.colorStops().size(), 5u);
    EXPECT_EQ(g.colorStops()[0].color, RGBAColor(1, 0, 0, 1));
    EXPECT_EQ(g.colorStops()[1].color, RGBAColor(0, 1, 0, 1));
    EXPECT_EQ(g.colorStops()[2].color, RGBAColor(1, 1, 1, 1));
    // The black stop given at 7 sorts after the blue one already at 1, as it was added later.
    EXPECT_EQ(g.colorStops()[4].offset, 1);
    // A quarter lies halfway between red at 0 and the first stop at 0.5, green, so white has no
    // part in it.
    EXPECT_EQ(g.colorAt(0.25), RGBAColor(0.5, 0.5, 0, 1));
    EXPECT_EQ(g.colorAt(0.5), RGBAColor(0, 1, 0, 1));
    EXPECT_EQ(g.colorAt(-1), RGBAColor(1, 0, 0, 1));
}

TEST(Gradient, AxialRunsBetweenItsPointsAndExtendsOnlyTheEndsAsked)
{
    struct Case {
        bool extendStart, extendEnd;
    };
    const Case cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "extends " << c.extendStart << " " << c.extendEnd);
        auto bitmap = makeBitmap(100, 4);
        bitmap->drawGradient(Gradient::axial({20, 0}, {80, 0}, kRedToBlue, c.extendStart, c.extendEnd));
        // Pixel 21 has its centre at 21.5, where t = 1.5 / 60 = 0.025; the expected colour uses 1
        // / 60, a difference of about 2 in 255 that the tolerance of 3 takes in.
        EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 21, 2), pixelFor({59 / 60.0, 0, 1 / 60.0, 1}), 3));
        EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 50, 2), pixelFor({0.5, 0, 0.5, 1}), 3));
        EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 5, 2), c.extendStart ? kRed : kClear));
        EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 95, 2), c.extendEnd ? kBlue : kClear));
    }
}

TEST(Gradient, RadialRunsBetweenTwoCircles)
{
    auto bitmap = makeBitmap(100, 100);
    // Start circle of radius 10 at (30, 50), end circle of radius 40 at (50, 50).
    bitmap->drawGradient(Gradient::radial({30, 50}, 10, {50, 50}, 40, kRedToBlue, true, false));
    // The inside of the start circle is painted only because the first extend flag is set.
    EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 30, 49), kRed));       // inside the start circle
    EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 95, 49), kClear));      // beyond the end circle, not extended
    // Along y = 50 to the right the circle of t reaches x = 40 + 50 t: pixel 65 is at
    // t = 0.51.
    const Pixel mid = pixelAt(*bitmap, 65, 49);
    // The circle at t is centred at x = 30 + 20 t with radius 10 + 30 t, which gives the right
    // edge used here. At t = 0.51 red is about 125 and blue about 130, both within 6 of 128.
    EXPECT_NEAR(mid.r, 128, 6);
    EXPECT_NEAR(mid.b, 128, 6);
}

TEST(Gradient, NegativeRadiusShowsWhatThePlatformShows)
{
    // Concentric circles from radius −1 to 10: a point at distance d has
    // t = (d + 1) / 11, so the centre shows the colour at t = 1/11.
    const Gradient g = Gradient::radial({50, 50}, -1, {50, 50}, 10, kRedToBlue, true, true);
    auto bitmap = makeBitmap(100, 100);
    bitmap->drawGradient(g);
    // The middle of this pixel is half a pixel off the circles' centre in x and in y, so d ≈ 0.707
    // and t ≈ 0.155.
    EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 50, 49), pixelFor(g.colorAt((0.5 * std::sqrt(2.0) + 1) / 11)), 4));
    EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 55, 49), pixelFor(g.colorAt((std::hypot(5.5, 0.5) + 1) / 11)), 4));
    EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 90, 49), kBlue));   // extended beyond the end
    // Both radii negative: nothing shows.
    bitmap->drawGradient(Gradient::radial({50, 50}, -3, {50, 50}, -1, kRedToBlue, true, true));
    EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 90, 49), kBlue));
    EXPECT_EQ(Gradient::radial({0, 0}, -3, {0, 0}, -1, kRedToBlue).createPattern(), nullptr);
    EXPECT_EQ(Gradient::axial({0, 0}, {1, 0}).createPattern(), nullptr);   // no stops
}

TEST(Gradient, FillsOnlyTheClip)
{
    auto bitmap = makeBitmap(20, 20);
    bitmap->saveGState();
    bitmap->clipToPath(Path::ellipse(Rect(0, 0, 20, 20)));
    // A single stop extended both ways paints one colour everywhere, so the clip alone decides
    // which pixels change.
    bitmap->drawGradient(Gradient::axial({0, 0}, {20, 0}, {{0, {0, 1, 0, 1}}}, true, true));
    bitmap->restoreGState();
    EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 10, 10), premultiplied(0, 1, 0)));
    EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 0, 0), kClear));
}

TEST(Image, IsDrawnUprightInYUpSpaceAndUpsideDownWhenFlipped)
{
    QImage picture(2, 2, QImage::Format_ARGB32_Premultiplied);
    picture.setPixel(0, 0, qRgb(255, 0, 0));
    picture.setPixel(1, 0, qRgb(255, 0, 0));
    picture.setPixel(0, 1, qRgb(0, 0, 255));
    picture.setPixel(1, 1, qRgb(0, 0, 255));
    for (bool flipped : {false, true}) {
        SCOPED_TRACE(flipped);
        auto bitmap = makeBitmap(8, 8, 1, flipped);
        bitmap->setInterpolationQuality(InterpolationQuality::None);
        // The picture's top row goes to the side of larger y. That is the top of the bitmap when y
        // runs up and the bottom when it is flipped.
        bitmap->drawImage(Rect(0, 0, 8, 8), picture);
        EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 4, 1), flipped ? kBlue : kRed));
        EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 4, 6), flipped ? kRed : kBlue));
    }
}

TEST(Image, PartsTilesAndOtherFormats)
{
    QImage strip(4, 1, QImage::Format_RGB32);
    const QRgb colors[4] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};
    for (int i = 0; i < 4; ++i)
        strip.setPixel(i, 0, colors[i]);

    auto part = makeBitmap(2, 1);
    part->setInterpolationQuality(InterpolationQuality::None);
    part->drawImage(Rect(0, 0, 2, 1), strip, Rect(1, 0, 2, 1));
    EXPECT_TRUE(pixelNear(pixelAt(*part, 0, 0), premultiplied(0, 1, 0)));
    EXPECT_TRUE(pixelNear(pixelAt(*part, 1, 0), premultiplied(0, 0, 1)));

    // Bilinear filtering of a part never reaches the pixels beside it.
    auto stretched = makeBitmap(40, 1);
    stretched->setInterpolationQuality(InterpolationQuality::Low);
    stretched->drawImage(Rect(0, 0, 40, 1), strip, Rect(1, 0, 1, 1));
    EXPECT_TRUE(pixelNear(pixelAt(*stretched, 0, 0), premultiplied(0, 1, 0)));
    EXPECT_TRUE(pixelNear(pixelAt(*stretched, 39, 0), premultiplied(0, 1, 0)));

    auto tiled = makeBitmap(16, 2);
    tiled->setInterpolationQuality(InterpolationQuality::None);
    // The rect sets the size and phase of one tile: columns 2 to 5 in the lower row. Red therefore
    // returns at 2 + 4 k, and row 0 belongs to the repeat above.
    tiled->drawTiledImage(Rect(2, 0, 4, 1), strip);
    for (int x : {2, 6, 10, 14})
        EXPECT_TRUE(pixelNear(pixelAt(*tiled, x, 1), premultiplied(1, 0, 0))) << x;
    EXPECT_TRUE(pixelNear(pixelAt(*tiled, 5, 0), premultiplied(1, 1, 1)));
    EXPECT_TRUE(pixelNear(pixelAt(*tiled, 1, 0), premultiplied(1, 1, 1)));   // tiles run both ways

    // Despite its name this picture has no colour table; it is packed 24-bit RGB.
    QImage indexed = strip.convertToFormat(QImage::Format_RGB888);
    auto converted = makeBitmap(4, 1);
    converted->setInterpolationQuality(InterpolationQuality::None);
    converted->setAlpha(0.5);
    converted->drawImage(Rect(0, 0, 4, 1), indexed);
    EXPECT_TRUE(pixelNear(pixelAt(*converted, 2, 0), premultiplied(0, 0, 1, 0.5)));
}
