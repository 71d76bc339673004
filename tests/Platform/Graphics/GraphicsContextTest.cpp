/*
 * Draws into small bitmap contexts and compares single pixels and state getters with values worked
 * out by hand. The tests move from the coordinate map and the saved state through filling,
 * clipping, masks, alpha and dashes to bad input, bitmap memory, the stack of current contexts and
 * glyph runs. Samples count rows from the top while unflipped user space runs up, so at scale 1
 * user y falls in row height − 1 − y. The current-context stack and the glyph-run drawer are
 * static and outlive a bitmap, so the tests that change them put them back before they end.
 */
#include <tests/support/Pixels.h>
#include <tests/support/LogCapture.h>

#include <Platform/Graphics/BitmapContext.h>
#include <Platform/Graphics/GraphicsContext.h>
#include <Platform/Graphics/GraphicsError.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;
using namespace tftest;

// User space starts in points with y up (or y down when flipped); the scale turns
// points into pixels; ctm() answers the map to the y-up pixel grid.
TEST(GraphicsContext, CoordinateSystemsOfBitmapTargets)
{
    struct Case {
        double scale;
        bool flipped;
        int filledRowFirst, filledRowLast;   // rows (from the top) a 5 × 5 pt square at the origin covers
        AffineTransform ctm;
    };
    // The bitmap stays 20 pixels square at each scale, so 5 pt cover 5 or 10 pixels. Flipped
    // contexts map y to 20 − scale × y: there the square starts at the top edge, while in the
    // others it ends at the bottom.
    const Case cases[] = {
        {1, false, 15, 19, AffineTransform(1, 0, 0, 1, 0, 0)},
        {1, true, 0, 4, AffineTransform(1, 0, 0, -1, 0, 20)},
        {2, false, 10, 19, AffineTransform(2, 0, 0, 2, 0, 0)},
        {2, true, 0, 9, AffineTransform(2, 0, 0, -2, 0, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " flipped " << c.flipped);
        auto bitmap = makeBitmap(20, 20, c.scale, c.flipped);
        EXPECT_EQ(bitmap->ctm(), c.ctm);
        EXPECT_EQ(bitmap->isFlipped(), c.flipped);
        bitmap->setFillColor({1, 0, 0, 1});
        bitmap->fillRect(Rect(0, 0, 5, 5));
        EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 0, c.filledRowFirst), kRed));
        EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 0, c.filledRowLast), kRed));
        // Takes the row just past the square on its inner side, below it when flipped and above it
        // otherwise; on the other side the bitmap ends.
        const int outside = c.flipped ? c.filledRowLast + 1 : c.filledRowFirst - 1;
        EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 0, outside), kClear));
        EXPECT_TRUE(pixelNear(pixelAt(*bitmap, int(5 * c.scale), c.filledRowFirst), kClear));
    }
}

TEST(GraphicsContext, TransformationsConcatenateInUserSpace)
{
    auto bitmap = makeBitmap(40, 40);
    bitmap->translateCTM(10, 0);
    bitmap->scaleCTM(2, 2);
    // Each call acts on user coordinates before the earlier map does, so the scale leaves the
    // offset at 10; applied the other way round it would read 20.
    EXPECT_EQ(bitmap->ctm(), AffineTransform(2, 0, 0, 2, 10, 0));
    bitmap->rotateCTMByDegrees(90);   // counter-clockwise: user x now runs up the page
    const AffineTransform t = bitmap->ctm();
    EXPECT_NEAR(t.a, 0, 1e-12);
    EXPECT_NEAR(t.b, 2, 1e-12);
    EXPECT_NEAR(t.c, -2, 1e-12);
    EXPECT_NEAR(t.d, 0, 1e-12);
    bitmap->setFillColor({0, 0, 1, 1});
    // Base x is 10 − 2 y and base y is 2 x, so the rect's y from −2 to 0 gives columns 10 to 13,
    // and its x from 0 to 5 gives rows 0 to 9 counted from the bottom.
    bitmap->fillRect(Rect(0, -2, 5, 2));   // 5 along user x, 2 below: x 10..14, y 0..9 in base
    EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 12, 39 - 8), kBlue));
    EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 16, 39 - 8), kClear));
    EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 12, 39 - 11), kClear));
}

TEST(GraphicsContext, SaveAndRestoreBringBackEveryPartOfTheState)
{
    auto bitmap = makeBitmap(10, 10);
    const AffineTransform startCTM = bitmap->ctm();
    bitmap->saveGState();
    bitmap->translateCTM(3, 4);
    bitmap->setFillColor({1, 0, 0, 1});
    bitmap->setStrokeColor({0, 1, 0, 1});
    bitmap->setAlpha(0.3);
    bitmap->setBlendMode(BlendMode::Multiply);
    bitmap->setShadow(Shadow({2, 2}, 1, {0, 0, 0, 1}));
    bitmap->setLineWidth(7);
    bitmap->setLineCap(LineCap::Round);
    bitmap->setLineJoin(LineJoin::Bevel);
    bitmap->setMiterLimit(3);
    bitmap->setLineDash(1, {2, 3});
    bitmap->setFlatness(0.7);
    bitmap->setShouldAntialias(false);
    bitmap->setInterpolationQuality(InterpolationQuality::High);
    // The clip is given in the moved space, so the comparison with the full box after the restore
    // needs both the clip and the transformation back.
    bitmap->clipToRect(Rect(0, 0, 1, 1));
    EXPECT_EQ(bitmap->gStateDepth(), 1);
    bitmap->restoreGState();

    EXPECT_EQ(bitmap->gStateDepth(), 0);
    EXPECT_EQ(bitmap->ctm(), startCTM);
    EXPECT_EQ(bitmap->fillColor(), RGBAColor::black());
    EXPECT_EQ(bitmap->strokeColor(), RGBAColor::black());
    EXPECT_EQ(bitmap->alpha(), 1);
    EXPECT_EQ(bitmap->blendMode(), BlendMode::Normal);
    EXPECT_FALSE(bitmap->shadow().has_value());
    EXPECT_EQ(bitmap->strokeStyle(), StrokeStyle());
    EXPECT_EQ(bitmap->flatness(), 0);
    EXPECT_TRUE(bitmap->shouldAntialias());
    EXPECT_EQ(bitmap->interpolationQuality(), InterpolationQuality::Default);
    EXPECT_EQ(bitmap->clipBoundingBox(), Rect(0, 0, 10, 10));
}

TEST(GraphicsContext, FillRulesDecideTheInnerSquare)
{
    // Two squares, the inner one turning the same way or the other way.
    struct Case {
        bool innerReversed;
        FillRule rule;
        bool centreFilled;
    };
    // The outer square winds once around the centre. A second one turning the same way makes 2,
    // filled by non-zero; a reversed one brings it to 0. Even-odd sees two crossings either way
    // and leaves a hole.
    const Case cases[] = {
        {false, FillRule::NonZero, true},
        {false, FillRule::EvenOdd, false},
        {true, FillRule::NonZero, false},
        {true, FillRule::EvenOdd, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "reversed " << c.innerReversed << " rule " << int(c.rule));
        Path path = Path::rect(Rect(0, 0, 30, 30));
        if (c.innerReversed) {
            // Goes up first, then right, against the direction in which addRect goes round.
            path.moveTo({10, 10});
            path.lineTo({10, 20});
            path.lineTo({20, 20});
            path.lineTo({20, 10});
            path.closeSubpath();
        } else {
            path.addRect(Rect(10, 10, 10, 10));
        }
        auto bitmap = makeBitmap(30, 30);
        bitmap->setFillColor({1, 0, 0, 1});
        bitmap->fillPath(path, c.rule);
        EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 15, 15), c.centreFilled ? kRed : kClear));
        EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 5, 5), kRed));
    }
}

TEST(GraphicsContext, ClipToPathNarrowsUntilRestored)
{
    auto bitmap = makeBitmap(20, 20);
    bitmap->saveGState();
    // A triangle clipped with the even-odd rule over a second, overlapping one.
    Path clip = Path::rect(Rect(0, 0, 10, 20));
    // Lies wholly inside the first rect, so its area is counted twice and even-odd drops it.
    clip.addRect(Rect(0, 0, 10, 10));
    bitmap->clipToPath(clip, FillRule::EvenOdd);   // leaves x 0..10, y 10..20
    EXPECT_EQ(bitmap->clipBoundingBox(), Rect(0, 10, 10, 10));
    bitmap->setFillColor({1, 0, 0, 1});
    bitmap->fillRect(Rect(0, 0, 20, 20));
    bitmap->restoreGState();
    EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 5, 5), kRed));      // y 14 in user space
    EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 5, 15), kClear));   // y 4: cut out by the rule
    EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 15, 5), kClear));

    bitmap->setFillColor({0, 0, 1, 1});
    bitmap->fillRect(Rect(10, 0, 10, 20));
    EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 15, 5), kBlue));
}

TEST(GraphicsContext, ClipToMaskUsesAlphaOrGreyLevel)
{
    // Two-pixel masks stretched over the bitmap: left half and right half.
    QImage alphaMask(2, 1, QImage::Format_ARGB32);
    // Black is opaque and white transparent here, so reading grey levels instead of alpha would
    // swap the two halves.
    alphaMask.setPixel(0, 0, qRgba(0, 0, 0, 255));
    alphaMask.setPixel(1, 0, qRgba(255, 255, 255, 0));
    // This format has no alpha channel, so the grey level is the coverage: 128 gives 128 / 255,
    // about half.
    QImage greyMask(2, 1, QImage::Format_Grayscale8);
    greyMask.setPixel(0, 0, qRgb(128, 128, 128));
    greyMask.setPixel(1, 0, qRgb(255, 255, 255));
    struct Case {
        QImage mask;
        double leftCoverage, rightCoverage;
    };
    const Case cases[] = {{alphaMask, 1, 0}, {greyMask, 128 / 255.0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask.format());
        auto bitmap = makeBitmap(40, 10);
        bitmap->setInterpolationQuality(InterpolationQuality::None);
        bitmap->saveGState();
        bitmap->clipToMask(Rect(0, 0, 40, 10), c.mask);
        bitmap->setFillColor({1, 0, 0, 1});
        bitmap->fillRect(Rect(0, 0, 40, 10));
        bitmap->restoreGState();
        EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 2, 5), premultiplied(1, 0, 0, c.leftCoverage)));
        EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 37, 5), premultiplied(1, 0, 0, c.rightCoverage)));
    }
}

TEST(GraphicsContext, MaskClipsIntersectAndLimitToTheirRect)
{
    QImage opaque(1, 1, QImage::Format_ARGB32_Premultiplied);
    opaque.fill(Qt::black);
    QImage half(1, 1, QImage::Format_ARGB32_Premultiplied);
    half.fill(QColor(0, 0, 0, 128));
    auto bitmap = makeBitmap(20, 20);
    bitmap->clipToMask(Rect(0, 0, 10, 20), opaque);   // left half
    // Clips multiply: where both rects overlap the coverage is 1 × 128 / 255, and outside either
    // rect it is 0.
    bitmap->clipToMask(Rect(0, 0, 20, 10), half);     // bottom half, at half strength
    EXPECT_EQ(bitmap->clipBoundingBox(), Rect(0, 0, 10, 10));
    bitmap->setFillColor({0, 0, 1, 1});
    bitmap->fillRect(Rect(0, 0, 20, 20));
    EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 5, 15), premultiplied(0, 0, 1, 128 / 255.0)));
    EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 15, 15), kClear));
    EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 5, 5), kClear));
}

TEST(GraphicsContext, AlphaScalesWhatIsDrawn)
{
    auto bitmap = makeBitmap(4, 4);
    bitmap->setAlpha(0.25);
    bitmap->setFillColor({1, 1, 1, 0.5});
    // Colour alpha and context alpha multiply: 0.5 × 0.25 = 0.125.
    bitmap->fillRect(Rect(0, 0, 4, 4));
    EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 1, 1), premultiplied(1, 1, 1, 0.125)));
    bitmap->setAlpha(7);   // limited to 1
    EXPECT_EQ(bitmap->alpha(), 1);
}

TEST(GraphicsContext, DashPhaseShiftsThePattern)
{
    // 4 on, 4 off; samples at x = 1.5, 3.5 and 5.5, and 9.5 one period after the first.
    struct Case {
        double phase;
        bool on[3];
    };
    // A point is on when (x + phase) mod 8 is below 4. With phase 2, x = 1.5 gives 3.5, on, and x
    // = 3.5 gives 5.5, off. Phase −4 acts as 4 and phase 10 as 2, since the pattern repeats every
    // 8.
    const Case cases[] = {{0, {true, true, false}}, {2, {true, false, false}}, {4, {false, false, true}},
                          {-4, {false, false, true}}, {10, {true, false, false}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        auto bitmap = makeBitmap(40, 10);
        bitmap->setShouldAntialias(false);
        bitmap->setStrokeColor({1, 0, 0, 1});
        bitmap->setLineWidth(4);
        bitmap->setLineDash(c.phase, {4, 4});
        Path line;
        line.moveTo({0, 5});
        line.lineTo({40, 5});
        bitmap->strokePath(line);
        EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 1, 5), c.on[0] ? kRed : kClear));
        EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 3, 5), c.on[1] ? kRed : kClear));
        EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 5, 5), c.on[2] ? kRed : kClear));
        EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 9, 5), c.on[0] ? kRed : kClear));
    }
}

TEST(GraphicsContext, BadInputNeverStopsTheContextFromDrawing)
{
    LogCapture log;
    auto bitmap = makeBitmap(10, 10);
    bitmap->setFillColor({1, 0, 0, 1});
    bitmap->setStrokeColor({1, 0, 0, 1});

    Path bad;
    bad.moveTo({0, 0});
    bad.lineTo({NAN, 5});
    bad.lineTo({10, 10});
    // Neither call may leave a mark at the pixel sampled below, which has to be clear until the
    // last fill.
    bitmap->fillPath(bad);
    bitmap->strokePath(bad);
    bitmap->setLineDash(0, {-1, 2});       // cairo would fail the context for ever
    bitmap->setLineDash(0, {0, 0});
    bitmap->setLineWidth(NAN);
    bitmap->setBlendMode(99);
    EXPECT_EQ(bitmap->blendMode(), BlendMode::Normal);
    bitmap->concatCTM(AffineTransform(NAN, 0, 0, 1, 0, 0));
    bitmap->restoreGState();               // no save: ignored
    bitmap->endTransparencyLayer();        // no layer: ignored
    bitmap->setFillColor({NAN, 2, -1, 1}); // clamped
    // NaN reads as 0, 2 is limited to 1 and −1 to 0, which makes this the green expected of the
    // last fill.
    EXPECT_EQ(bitmap->fillColor(), RGBAColor(0, 1, 0, 1));
    EXPECT_TRUE(bitmap->strokeStyle().dash.empty());
    EXPECT_EQ(bitmap->strokeStyle().lineWidth, 1);

    // A singular transformation draws nothing until it is restored away.
    bitmap->saveGState();
    // Collapses x to nothing, so the map has no inverse. The save around it is needed because no
    // later scale could undo a zero.
    bitmap->scaleCTM(0, 1);
    bitmap->fillRect(Rect(0, 0, 10, 10));
    EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 5, 5), kClear));
    bitmap->restoreGState();

    // Runs on the same context after all the refused calls, so a failure that stuck to the context
    // would show as a missing fill.
    bitmap->fillRect(Rect(0, 0, 10, 10));
    EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 5, 5), premultiplied(0, 1, 0)));
    EXPECT_FALSE(log.lines().isEmpty());
}

TEST(GraphicsContext, ClipThatCannotBeComputedShowsNothing)
{
    LogCapture log;
    auto bitmap = makeBitmap(10, 10);
    Path bad = Path::rect(Rect(0, 0, INFINITY, 5));
    bitmap->saveGState();
    // A clip that fails counts as empty rather than as no clip, so drawing is lost instead of
    // spilling outside the region meant.
    bitmap->clipToPath(bad);
    bitmap->fillRect(Rect(0, 0, 10, 10));
    EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 5, 5), kClear));
    bitmap->clipToMask(Rect(0, 0, 10, 10), QImage());
    bitmap->restoreGState();
    bitmap->fillRect(Rect(0, 0, 10, 10));
    EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 5, 5), premultiplied(0, 0, 0)));
}

TEST(GraphicsContext, ClearRectIgnoresAlphaAndBlendMode)
{
    auto bitmap = makeBitmap(10, 10);
    bitmap->setFillColor({1, 0, 0, 1});
    bitmap->fillRect(Rect(0, 0, 10, 10));
    bitmap->setAlpha(0.1);
    // With these settings an ordinary fill would leave much of the red; clearRect still has to
    // bring the pixels to zero.
    bitmap->setBlendMode(BlendMode::Multiply);
    bitmap->clearRect(Rect(0, 0, 5, 10));
    EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 2, 5), kClear));
    EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 7, 5), kRed));
}

TEST(GraphicsContext, BitmapSizesOutsideTheLimitsAreRefused)
{
    struct Case {
        int w, h;
        double scale;
    };
    // The sizes are in pixels. The cases are a zero side, a negative one, one that is too long, a
    // scale of zero or NaN, and a total of 32767 × 32767 × 4, about 4.3 billion bytes.
    const Case cases[] = {{0, 10, 1}, {10, -1, 1}, {40000, 10, 1}, {10, 10, 0}, {10, 10, NAN}, {32767, 32767, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " @" << c.scale);
        Error error;
        EXPECT_FALSE(BitmapContext::create(c.w, c.h, c.scale, false, &error));
        EXPECT_EQ(error.domain(), GraphicsErrorDomain);
        EXPECT_EQ(error.code(), GraphicsErrorInvalidSize);
    }
    EXPECT_FALSE(BitmapContext::createWithImage(QImage()));
}

TEST(GraphicsContext, BitmapPixelsAreSharedWithItsImage)
{
    auto bitmap = makeBitmap(10, 3, 2);
    EXPECT_EQ(bitmap->bytesPerRow() % 16, 0);
    QImage image = bitmap->image();
    EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
    // constBits() reads the address without detaching; bits() could give the image a copy of its
    // own and hide the sharing.
    EXPECT_EQ(image.constBits(), bitmap->pixels());
    EXPECT_EQ(image.devicePixelRatio(), 2);
    bitmap->setFillColor({0, 0, 1, 1});
    bitmap->fillRect(Rect(0, 0, 5, 1.5));
    // Drawing after the image was taken shows in it: no copy was made.
    EXPECT_TRUE(pixelNear(pixelAt(bitmap->image(), 9, 2), kBlue));
    EXPECT_EQ(image.constBits(), bitmap->pixels());

    // A picture drawn into keeps its own content and memory.
    QImage picture(4, 4, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::red);
    const uchar* memory = picture.constBits();
    // The move hands over the caller's reference. If the caller kept one, QImage could copy the
    // pixels on the first write and the address would change.
    auto into = BitmapContext::createWithImage(std::move(picture));
    ASSERT_TRUE(into);
    EXPECT_EQ(into->pixels(), memory);
    into->setFillColor({0, 0, 1, 1});
    into->fillRect(Rect(0, 0, 2, 4));
    EXPECT_TRUE(pixelNear(pixelAt(*into, 0, 0), kBlue));
    EXPECT_TRUE(pixelNear(pixelAt(*into, 3, 0), kRed));
}

TEST(GraphicsContext, CurrentContextStackIsPerThreadAndNeverDangles)
{
    EXPECT_EQ(GraphicsContext::current(), nullptr);
    auto a = makeBitmap(1, 1);
    auto b = makeBitmap(1, 1);
    GraphicsContext::pushCurrent(a.get());
    {
        GraphicsContext::CurrentScope scope(b.get());
        EXPECT_EQ(GraphicsContext::current(), b.get());
        // A null entry is allowed and hides the contexts under it, so code can run with no current
        // context until the matching pop.
        GraphicsContext::pushCurrent(nullptr);
        EXPECT_EQ(GraphicsContext::current(), nullptr);
        GraphicsContext::popCurrent();
        EXPECT_EQ(GraphicsContext::current(), b.get());
    }
    EXPECT_EQ(GraphicsContext::current(), a.get());
    {
        LogCapture log;
        a.reset();   // destroyed while current: the stack answers "no context"
        EXPECT_EQ(GraphicsContext::current(), nullptr);
        GraphicsContext::popCurrent();
        GraphicsContext::popCurrent();   // more pops than pushes: ignored
        EXPECT_EQ(GraphicsContext::current(), nullptr);
    }
}

TEST(GraphicsContext, GlyphRunsGoToTheInstalledDrawer)
{
    auto bitmap = makeBitmap(10, 10);
    GlyphRun run;
    run.glyphs = {3, 4};
    run.positions = {Point(1, 1), Point(5, 1)};
    {
        LogCapture log;
        bitmap->drawGlyphRun(run);   // nothing installed yet
        EXPECT_EQ(log.lines().size(), 1);
    }
    int calls = 0;
    // The drawer is static and so serves other contexts too. This one captures locals by
    // reference, so it must be taken out before the test returns.
    GraphicsContext::setGlyphRunDrawer([&](GraphicsContext& context, const GlyphRun& r) {
        ++calls;
        for (const Point& p : r.positions)
            context.fillRect(Rect(p.x, p.y, 2, 2));
    });
    bitmap->setFillColor({1, 0, 0, 1});
    bitmap->drawGlyphRun(run);
    GraphicsContext::setGlyphRunDrawer(nullptr);
    EXPECT_EQ(calls, 1);
    // The second glyph's square covers x 5 to 7 and y 1 to 3; row 7 is y = 2.5, and column 4 falls
    // in the gap after the first square's end at 3.
    EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 6, 7), kRed));
    EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 4, 7), kClear));
}
