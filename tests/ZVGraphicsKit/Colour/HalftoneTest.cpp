/*
 * Checks how a halftone turns the brightness of its gradient into a grid of dots, and how those
 * dots are painted. Some tests ask dotScreenForPath for centres, diameters and bounds and compare
 * them with arithmetic; the others call fillPath and measure the pixels or the PDF it leaves. The
 * halftone's own gradient sets the size of the dots, while the separate paint given to fillPath
 * sets their colour. fillPath takes no context, so a bitmap has to be made current before it is
 * called.
 */
#include <gtest/gtest.h>

#include "ColourTestSupport.h"

#include <tests/support/Pixels.h>

#include <Platform/Graphics/GraphicsContext.h>
#include <Platform/Graphics/PDFContext.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>
#include <ZVGraphicsKit/Colour/ZVHalftone.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <set>

using platform::Color;
using platform::Point;
using platform::Rect;
using platform::RGBAColor;

namespace {

// With one colour everywhere the dots have one size, so a test can look at their layout or at the
// paint alone.
std::shared_ptr<ZVGradient> solid(const Color& c)
{
    return ZVGradient::gradientWithSingleColor(c);
}

// In the rect tests the gradient runs from left to right, so on a path 100 wide the brightness at
// x is about x / 100.
std::shared_ptr<ZVGradient> blackToWhite()
{
    return ZVGradient::gradientWithStartingColor(Color::blackColor(), Color::whiteColor());
}

// Mean alpha of the pixels of columns [x0, x1).
double coverage(tftest::CurrentBitmap& canvas, int x0, int x1)
{
    double sum = 0;
    int n = 0;
    for (int x = x0; x < x1; ++x)
        for (int y = 0; y < canvas.context().pixelsHigh(); ++y, ++n)
            sum += canvas.color(x, y).a;
    // n has grown by one for each pixel, so 10 columns of 100 rows give 1000. An empty column
    // range would leave n at 0 and the mean NaN.
    return sum / n;
}

}  // namespace

TEST(Halftone, SizeAndDefaults)
{
    // A requested size of 3 is raised to 5, while 7.5 is kept as it is.
    EXPECT_EQ(ZVHalftone(blackToWhite(), 3, false).size(), 5);
    EXPECT_EQ(ZVHalftone(blackToWhite(), 7.5, true).size(), 7.5);
    const ZVHalftone standard;
    EXPECT_EQ(standard.size(), 10);
    EXPECT_FALSE(standard.stagger());
    EXPECT_TRUE(standard.gradient()->isEqual(*blackToWhite()));
}

TEST(Halftone, DotSizesFollowTheDarknessAtTheSpacing)
{
    const double s = 10;
    ZVHalftone halftone(blackToWhite(), s, false);
    const auto screen = halftone.dotScreenForPath(*ZVBezierPath::bezierPathWithRect(Rect(0, 0, 100, 20)));
    ASSERT_FALSE(screen.dots.empty());
    // Each row is met once per dot in it; the set drops the repeats and sorts the rows for the
    // comparison.
    std::set<double> rows;
    for (const auto& dot : screen.dots) {
        // The sample's pixel under the dot (clamped to the bounds) is read at its centre.
        const double x = std::clamp(dot.center.x, 0.0, 99.0);
        // A dot at x = 50 reads pixel 50, whose centre has brightness 0.505, so its diameter is
        // 0.495 * 10 = 4.95. A dot at x = -10 reads pixel 0 and gets 9.95.
        const double brightness = (std::floor(x) + 0.5) / 100;
        EXPECT_NEAR(dot.diameter, (1 - brightness) * s, 0.1) << dot.center.x;
        // fmod keeps the sign of its first argument, but columns left of the middle still pass
        // because -0 equals 0.
        EXPECT_EQ(std::fmod(dot.center.x - 50, s), 0) << dot.center.x;   // columns from the middle, s apart
        rows.insert(dot.center.y);
    }
    // Rows half a spacing apart from one spacing below to one above the bounds.
    EXPECT_EQ(rows, (std::set<double>{-10, -5, 0, 5, 10, 15, 20, 25, 30}));
    // Nothing lighter than 0.95 gets a dot of more than half a point.
    for (const auto& dot : screen.dots)
        EXPECT_LT(dot.center.x, 96);
}

TEST(Halftone, StaggeredRowsSitHalfASpacingAside)
{
    // Black gives every grid position a dot, so no row has gaps that would hide the column
    // pattern.
    ZVHalftone halftone(solid(Color::blackColor()), 8, true);
    const auto screen = halftone.dotScreenForPath(*ZVBezierPath::bezierPathWithRect(Rect(0, 0, 40, 16)));
    // Columns are kept relative to the middle of the path, x = 20, modulo the spacing. The added
    // 80 is ten spacings and keeps fmod's argument positive: a centre at -8 gives fmod(52, 8) = 4,
    // where fmod(-28, 8) would give -4 and a second value for the same row.
    std::map<double, std::set<double>> columnsByRow;
    for (const auto& dot : screen.dots)
        columnsByRow[dot.center.y].insert(std::fmod(dot.center.x - 20 + 80, 8));
    // Rows lie 4 apart from -8 to 24, one spacing beyond the bounds on both sides: 32 / 4 + 1 = 9.
    ASSERT_EQ(columnsByRow.size(), 9u);
    // The map runs from the lowest y upwards, so counting rows is enough to tell them apart: even
    // ones are aligned with the middle, odd ones shifted by 4.
    int row = 0;
    for (const auto& [y, columns] : columnsByRow)
        EXPECT_EQ(columns, (std::set<double>{row++ % 2 ? 4.0 : 0.0})) << y;
}

TEST(Halftone, PlainGradientsAndThinOutlines)
{
    // An alpha of 0 counts as full darkness even when the colour is white. The last row pairs
    // white with an outline too thin to sample, which gives full dots as well.
    const struct {
        std::shared_ptr<ZVGradient> gradient;
        Rect outline;
        std::size_t dots;   // 0: none; otherwise every dot is full size
        const char* what;
    } cases[] = {
        {solid(Color::whiteColor()), Rect(0, 0, 50, 50), 0, "white: no dots"},
        {solid(Color::blackColor()), Rect(0, 0, 50, 50), 1, "black: full dots"},
        {solid(Color::clearColor()), Rect(0, 0, 50, 50), 1, "transparent: full dots"},
        {ZVGradient::gradientWithStartingColor(Color::colorWithCalibratedWhite(1, 0), Color::colorWithCalibratedWhite(1, 0)),
         Rect(0, 0, 50, 50), 1, "transparent white: full dots"},
        {solid(Color::whiteColor()), Rect(0, 0, 0.5, 50), 1, "less than a point wide: brightness 0"},
    };
    for (const auto& c : cases) {
        ZVHalftone halftone(c.gradient, 10, false);
        const auto screen = halftone.dotScreenForPath(*ZVBezierPath::bezierPathWithRect(c.outline));
        if (c.dots == 0) {
            EXPECT_TRUE(screen.dots.empty()) << c.what;
            // The assertion below would end the whole test on an empty screen, so the case without
            // dots has to leave here.
            continue;
        }
        // Without this check an empty screen would pass, because the loop after it would compare
        // nothing.
        ASSERT_FALSE(screen.dots.empty()) << c.what;
        for (const auto& dot : screen.dots)
            EXPECT_EQ(dot.diameter, 10) << c.what;
    }
}

TEST(Halftone, PaintedDotsFollowTheDarkness)
{
    tftest::CurrentBitmap canvas(100, 100);
    ZVHalftone halftone(blackToWhite(), 6, true);
    halftone.fillPath(*ZVBezierPath::bezierPathWithRect(Rect(0, 0, 100, 100)), *solid(Color::blackColor()));
    // Near the dark edge the dots measure about 5.7, while the nearest neighbour, one row up and
    // half a spacing aside, is only sqrt(3 * 3 + 3 * 3) = 4.24 away. They overlap and leave small
    // gaps.
    EXPECT_GT(coverage(canvas, 0, 10), 0.85);
    // At brightness 0.5 a dot is 3 wide and covers 7.07. Each 6 by 6 square holds two of them, so
    // 14.14 / 36 = 0.39 is covered.
    EXPECT_NEAR(coverage(canvas, 45, 55), 0.39, 0.1);   // dots of half the spacing, two rows a spacing
    EXPECT_LT(coverage(canvas, 90, 100), 0.05);
    EXPECT_TRUE(tftest::colorNear(canvas.color(1, 50), RGBAColor(0, 0, 0, 1), 0.03));
    EXPECT_EQ(canvas.context().gStateDepth(), 0);
}

TEST(Halftone, TranslucentPaintDoesNotAddUpWhereDotsOverlap)
{
    tftest::CurrentBitmap canvas(100, 20);
    // Full dots of diameter 10 in rows only 5 apart are certain to overlap.
    ZVHalftone halftone(solid(Color::blackColor()), 10, false);
    halftone.fillPath(*ZVBezierPath::bezierPathWithRect(Rect(0, 0, 100, 20)),
                      *solid(Color::colorWithCalibratedRed(0, 0, 1, 0.5)));
    // (50, 2) lies in the dots of the rows at y 0 and 5.
    EXPECT_TRUE(tftest::colorNear(canvas.color(50, 2), RGBAColor(0, 0, 1, 0.5), 0.01));
    // Dots painted one after another would reach 0.5 + 0.5 * 0.5 = 0.75 where two overlap. The
    // limit of 0.52 leaves room for rounding only.
    double most = 0;
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 20; ++y)
            most = std::max(most, canvas.color(x, y).a);
    EXPECT_LT(most, 0.52);
}

TEST(Halftone, GradientPaintSpansAllTheDots)
{
    tftest::CurrentBitmap canvas(100, 20);
    ZVHalftone halftone(solid(Color::blackColor()), 10, false);
    auto paint = ZVGradient::gradientWithStartingColor(Color::colorWithCalibratedRed(1, 0, 0, 1),
                                                       Color::colorWithCalibratedRed(0, 0, 1, 1));
    halftone.fillPath(*ZVBezierPath::bezierPathWithRect(Rect(0, 0, 100, 20)), *paint);
    // The dots reach from -15 to 115: the paint runs over those 130 points.
    EXPECT_TRUE(tftest::colorNear(canvas.color(50, 0), RGBAColor(0.5, 0, 0.5, 1), 0.03));
    // Colours are expected at pixel centres: pixel 2 is at 2.5, which is 17.5 from the start at
    // -15, and pixel 97 is at 97.5, which is 112.5 from it.
    EXPECT_TRUE(tftest::colorNear(canvas.color(2, 0), RGBAColor(1 - 17.5 / 130, 0, 17.5 / 130, 1), 0.03));
    EXPECT_TRUE(tftest::colorNear(canvas.color(97, 0), RGBAColor(1 - 112.5 / 130, 0, 112.5 / 130, 1), 0.03));
    // Neither a changed blend mode nor a saved state may be left behind, or later drawing in the
    // same context would be affected.
    EXPECT_EQ(canvas.context().blendMode(), platform::BlendMode::Normal);
    EXPECT_EQ(canvas.context().gStateDepth(), 0);
}

TEST(Halftone, DotsOutsideTheClipAreLeftOutButCountForThePaint)
{
    ZVHalftone halftone(solid(Color::blackColor()), 10, false);
    const auto path = ZVBezierPath::bezierPathWithRect(Rect(0, 0, 1000, 1000));
    const auto all = halftone.dotScreenForPath(*path);
    const auto some = halftone.dotScreenForPath(*path, Rect(0, 0, 50, 50));
    // The clip covers 1/400 of the path's area, so a factor of 50 leaves ample room for extra dots
    // along its border.
    EXPECT_LT(some.dots.size() * 50, all.dots.size());
    // A gradient paint is spread over these bounds. If they shrank to the dots that were kept, the
    // colours would change with the clip.
    EXPECT_EQ(some.bounds, all.bounds);
    // Centres run from -10 to 1010 and the radius adds 5 on both sides, so the screen reaches from
    // -15 to 1015.
    EXPECT_EQ(all.bounds, Rect(-15, -15, 1030, 1030));
}

TEST(Halftone, PrintedGradientPaintStaysVector)
{
    const QByteArray pdf = pdfOfDrawing([] {
        ZVHalftone halftone(blackToWhite(), 10, true);
        halftone.fillPath(*ZVBezierPath::bezierPathWithRect(Rect(0, 0, 100, 100)),
                          *ZVGradient::gradientWithStartingColor(Color::colorWithCalibratedRed(1, 0, 0, 1),
                                                                 Color::colorWithCalibratedRed(0, 0, 1, 1)));
    });
    // An image object would mean that the dots were rasterised, and /ShadingType is the key of a
    // PDF shading, so its presence shows the gradient written as one.
    EXPECT_FALSE(pdf.contains("/Subtype /Image"));
    EXPECT_TRUE(pdf.contains("/ShadingType"));
}

TEST(Halftone, CoverageMaskMatchesTheDotsDrawnAsPaths)
{
    // On an upright bitmap the dots are rasterised into one coverage mask; a state with
    // a shadow (here an invisible one) draws them as paths. Both must give the same
    // picture, flipped or not, for each kind of paint.
    const struct {
        std::shared_ptr<ZVGradient> paint;
        const char* what;
    } paints[] = {
        {solid(Color::blackColor()), "opaque colour"},
        {solid(Color::colorWithCalibratedRed(0, 0, 1, 0.5)), "translucent colour"},
        {ZVGradient::gradientWithStartingColor(Color::colorWithCalibratedRed(1, 0, 0, 1),
                                               Color::colorWithCalibratedRed(0, 0, 1, 1)),
         "gradient"},
    };
    // Each call draws on a bitmap of its own. For a given paint and flip, the shadow is the only
    // difference between the two pictures.
    auto render = [](const ZVGradient& paint, bool flipped, bool asPaths) {
        auto bitmap = platform::BitmapContext::create(120, 80, 2, flipped);
        // Declared after the bitmap, the scope ends before the bitmap is freed, so no dead context
        // stays current.
        platform::GraphicsContext::CurrentScope scope(bitmap.get());
        if (asPaths)
            bitmap->setShadow(platform::Shadow({0, 0}, 0, RGBAColor(0, 0, 0, 0)));
        ZVHalftone halftone(blackToWhite(), 5, true);
        // The rectangle sits off centre in both directions, so a mask placed upside down or
        // shifted would miss the dots drawn as paths.
        halftone.fillPath(*ZVBezierPath::bezierPathWithRect(Rect(3, 2, 50, 35)), paint);
        // copy() detaches the pixels from the bitmap, which is freed when the lambda returns.
        return bitmap->image().copy();
    };
    for (const auto& p : paints) {
        for (bool flipped : {false, true}) {
            const QImage mask = render(*p.paint, flipped, false);
            const QImage paths = render(*p.paint, flipped, true);
            double sum = 0, worst = 0;
            for (int y = 0; y < mask.height(); ++y) {
                for (int x = 0; x < mask.width(); ++x) {
                    const QColor a = mask.pixelColor(x, y), b = paths.pixelColor(x, y);
                    // Channels are weighted by alpha because the colour of a nearly clear pixel
                    // hardly shows: red 1 against 0 at alpha 0.01 counts as 0.01. Green is left
                    // out since no paint here contains any.
                    const double d = std::max({std::abs(a.alphaF() - b.alphaF()), std::abs(a.redF() * a.alphaF() - b.redF() * b.alphaF()),
                                               std::abs(a.blueF() * a.alphaF() - b.blueF() * b.alphaF())});
                    sum += d;
                    worst = std::max(worst, d);
                }
            }
            // The mean catches a slight difference spread over the picture, the worst pixel a
            // single dot that is missing or misplaced.
            EXPECT_LT(sum / (mask.width() * mask.height()), 0.01) << p.what << (flipped ? ", flipped" : "");
            EXPECT_LT(worst, 0.35) << p.what << (flipped ? ", flipped" : "");   // edge pixels only
        }
    }
}
