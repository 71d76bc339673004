/*
 * Draws a source over a backdrop in each tested blend mode and compares single pixels with results
 * worked out here in floating point. The colour helpers build the blend functions, blendCases
 * pairs them with modes, drawOverBackdrop renders the actual pixels, and pixelFor turns a computed
 * colour into the same 0 to 255 form. The last two tests draw their own scenes to cover strokes,
 * pictures, layers and masks.
 */
#include <tests/support/Pixels.h>

#include <Platform/Graphics/BlendMode.h>
#include <Platform/Graphics/GraphicsContext.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

using namespace platform;
using namespace tftest;

namespace {

using RGB = std::array<double, 3>;

// The blend functions of the PDF and compositing definitions, for opaque colours.
double lum(const RGB& c) { return 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2]; }

// Shrinks each channel's distance from the luminosity until the colour fits 0 to 1, which leaves
// the luminosity unchanged. The luminosity must itself lie within 0 to 1. {1.2, 0.2, 0.2} has
// luminosity 0.5 and becomes about {1, 0.286, 0.286}.
RGB clipColor(RGB c)
{
    // Taken before the loop changes any channel, because all three must be scaled by the same
    // factors.
    const double l = lum(c);
    const double n = std::min({c[0], c[1], c[2]});
    const double x = std::max({c[0], c[1], c[2]});
    for (double& v : c) {
        if (n < 0)
            v = l + (v - l) * l / (l - n);
        if (x > 1)
            v = l + (v - l) * (1 - l) / (x - l);
    }
    return c;
}

// The luminosity weights add up to 1, so adding d to each channel moves the luminosity by d.
RGB setLum(RGB c, double l)
{
    const double d = l - lum(c);
    for (double& v : c)
        v += d;
    return clipColor(c);
}

double sat(const RGB& c) { return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}); }

// Stretches the channels so that the smallest becomes 0 and the largest s: {0.3, 0.6, 0.9} with s
// = 0.6 gives {0, 0.3, 0.6}. A grey gives black, which also avoids dividing by zero.
RGB setSat(RGB c, double s)
{
    const double mx = std::max({c[0], c[1], c[2]});
    const double mn = std::min({c[0], c[1], c[2]});
    RGB out{};
    for (int i = 0; i < 3; ++i) {
        if (mx == mn)
            out[i] = 0;
        else if (c[i] == mx)
            out[i] = s;
        else if (c[i] == mn)
            out[i] = 0;
        else
            out[i] = (c[i] - mn) * s / (mx - mn);
    }
    return out;
}

// Multiplies by 2s up to s = 0.5 and screens with 2s − 1 above it; both halves give b at 0.5.
double hardLight(double b, double s) { return s <= 0.5 ? b * 2 * s : b + (2 * s - 1) - b * (2 * s - 1); }

double softLight(double b, double s)
{
    if (s <= 0.5)
        return b - (1 - 2 * s) * b * (1 - b);
    // The two curves meet at b = 0.25, where both give 0.5.
    const double d = b <= 0.25 ? ((16 * b - 12) * b + 4) * b : std::sqrt(b);
    return b + (2 * s - 1) * (d - b);
}

RGB separable(const RGB& b, const RGB& s, double (*f)(double, double))
{
    return {f(b[0], s[0]), f(b[1], s[1]), f(b[2], s[2])};
}

// The channels run in opposite order, so Darken has to pick from both colours and gives {0.3, 0.4,
// 0.2}. The values also reach both branches of hardLight and both curves of softLight.
const RGB kBackdrop{0.8, 0.4, 0.2};
const RGB kSource{0.3, 0.6, 0.9};

struct BlendCase {
    BlendMode mode;
    std::function<RGB(const RGB& b, const RGB& s)> blend;
};

const std::vector<BlendCase>& blendCases()
{
    // Each function takes the backdrop first. Overlay is hardLight with its arguments swapped, so
    // the backdrop picks the branch. The last four modes mix channels and cannot go through
    // separable: Hue gives the source the backdrop's saturation, {0, 0.3, 0.6}, then its
    // luminosity of 0.498, {0.255, 0.555, 0.855}.
    static const std::vector<BlendCase> cases = {
        {BlendMode::Multiply, [](const RGB& b, const RGB& s) { return separable(b, s, [](double x, double y) { return x * y; }); }},
        {BlendMode::Screen, [](const RGB& b, const RGB& s) { return separable(b, s, [](double x, double y) { return x + y - x * y; }); }},
        {BlendMode::Overlay, [](const RGB& b, const RGB& s) { return separable(b, s, [](double x, double y) { return hardLight(y, x); }); }},
        {BlendMode::Darken, [](const RGB& b, const RGB& s) { return separable(b, s, [](double x, double y) { return std::min(x, y); }); }},
        {BlendMode::Lighten, [](const RGB& b, const RGB& s) { return separable(b, s, [](double x, double y) { return std::max(x, y); }); }},
        {BlendMode::ColorDodge, [](const RGB& b, const RGB& s) { return separable(b, s, [](double x, double y) { return y >= 1 ? 1.0 : std::min(1.0, x / (1 - y)); }); }},
        {BlendMode::ColorBurn, [](const RGB& b, const RGB& s) { return separable(b, s, [](double x, double y) { return y <= 0 ? 0.0 : 1 - std::min(1.0, (1 - x) / y); }); }},
        {BlendMode::SoftLight, [](const RGB& b, const RGB& s) { return separable(b, s, softLight); }},
        {BlendMode::HardLight, [](const RGB& b, const RGB& s) { return separable(b, s, hardLight); }},
        {BlendMode::Difference, [](const RGB& b, const RGB& s) { return separable(b, s, [](double x, double y) { return std::fabs(x - y); }); }},
        {BlendMode::Exclusion, [](const RGB& b, const RGB& s) { return separable(b, s, [](double x, double y) { return x + y - 2 * x * y; }); }},
        {BlendMode::Hue, [](const RGB& b, const RGB& s) { return setLum(setSat(s, sat(b)), lum(b)); }},
        {BlendMode::Saturation, [](const RGB& b, const RGB& s) { return setLum(setSat(b, sat(s)), lum(b)); }},
        {BlendMode::Color, [](const RGB& b, const RGB& s) { return setLum(s, lum(b)); }},
        {BlendMode::Luminosity, [](const RGB& b, const RGB& s) { return setLum(b, lum(s)); }},
    };
    return cases;
}

// Fills the whole bitmap with the backdrop, then the left half with the source in the
// mode; the right half must keep the backdrop.
Pixel drawOverBackdrop(BlendMode mode, double sourceAlpha, Pixel* untouched = nullptr)
{
    auto bitmap = makeBitmap(20, 10);
    bitmap->setFillColor({kBackdrop[0], kBackdrop[1], kBackdrop[2], 1});
    bitmap->fillRect(Rect(0, 0, 20, 10));
    // Set only once the backdrop is in place; otherwise the backdrop too would be drawn in the
    // mode under test, and Clear would leave nothing to blend with.
    bitmap->setBlendMode(mode);
    bitmap->setFillColor({kSource[0], kSource[1], kSource[2], sourceAlpha});
    bitmap->fillRect(Rect(0, 0, 10, 10));
    if (untouched)
        *untouched = pixelAt(*bitmap, 15, 5);
    return pixelAt(*bitmap, 5, 5);
}

// The colour must already be multiplied by alpha, as it is only clamped and scaled here. Alpha
// comes first in the pixel.
Pixel pixelFor(const RGB& premultipliedColor, double alpha)
{
    auto c = [](double v) { return int(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return {c(alpha), c(premultipliedColor[0]), c(premultipliedColor[1]), c(premultipliedColor[2])};
}

}  // namespace

TEST(BlendMode, NumbersAreThePlatformsAndOthersAreRejected)
{
    for (int n = 0; n <= 27; ++n)
        EXPECT_EQ(int(blendModeFromNumber(n).value()), n);
    // The loop would still pass if two enumerators had swapped numbers, so these lines tie names
    // to their numbers.
    EXPECT_EQ(blendModeFromNumber(14), BlendMode::Color);
    EXPECT_EQ(blendModeFromNumber(26), BlendMode::PlusDarker);
    EXPECT_FALSE(blendModeFromNumber(-1));
    EXPECT_FALSE(blendModeFromNumber(28));
}

TEST(BlendMode, SeparableAndNonSeparableModesFollowTheirFormulas)
{
    const Pixel backdrop = pixelFor(kBackdrop, 1);
    for (const BlendCase& c : blendCases()) {
        for (double as : {1.0, 0.5}) {
            SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " source alpha " << as);
            // With an opaque backdrop: co = (1 − αs)·Cb + αs·B(Cb, Cs).
            const RGB b = c.blend(kBackdrop, kSource);
            // Multiply at alpha 0.5, for example, gives red 0.5 · 0.8 + 0.5 · 0.24 = 0.52.
            RGB expected;
            for (int i = 0; i < 3; ++i)
                expected[i] = (1 - as) * kBackdrop[i] + as * b[i];
            Pixel right;
            EXPECT_TRUE(pixelNear(drawOverBackdrop(c.mode, as, &right), pixelFor(expected, 1), 3));
            EXPECT_TRUE(pixelNear(right, backdrop, 1));
        }
    }
}

TEST(BlendMode, PorterDuffAndPlusModesChangeOnlyWhatTheShapeCovers)
{
    // Opaque backdrop b, source s of alpha αs (premultiplied cs = αs·s).
    struct Case {
        BlendMode mode;
        // Gives the premultiplied result; unlike in blendCases, the source comes before the
        // backdrop.
        std::function<RGB(double as, const RGB& cs, const RGB& cb)> color;
        std::function<double(double as)> alpha;
    };
    auto each = [](const RGB& x, const RGB& y, const std::function<double(double, double)>& f) {
        return RGB{f(x[0], y[0]), f(x[1], y[1]), f(x[2], y[2])};
    };
    // With an opaque backdrop, terms in 1 − αb vanish: SourceOut leaves nothing, DestinationOver
    // leaves the backdrop, and SourceIn equals Copy. Modes that only scale the backdrop pass cb
    // twice to each and ignore the second value. PlusDarker at alpha 0.5 gives red 0.15 + 0.8 −
    // 0.5 = 0.45.
    const Case cases[] = {
        {BlendMode::Normal, [&](double as, const RGB& cs, const RGB& cb) { return each(cs, cb, [as](double s, double d) { return s + d * (1 - as); }); }, [](double) { return 1.0; }},
        {BlendMode::Clear, [](double, const RGB&, const RGB&) { return RGB{}; }, [](double) { return 0.0; }},
        {BlendMode::Copy, [](double, const RGB& cs, const RGB&) { return cs; }, [](double as) { return as; }},
        {BlendMode::SourceIn, [](double, const RGB& cs, const RGB&) { return cs; }, [](double as) { return as; }},
        {BlendMode::SourceOut, [](double, const RGB&, const RGB&) { return RGB{}; }, [](double) { return 0.0; }},
        {BlendMode::SourceAtop, [&](double as, const RGB& cs, const RGB& cb) { return each(cs, cb, [as](double s, double d) { return s + d * (1 - as); }); }, [](double) { return 1.0; }},
        {BlendMode::DestinationOver, [](double, const RGB&, const RGB& cb) { return cb; }, [](double) { return 1.0; }},
        {BlendMode::DestinationIn, [&](double as, const RGB&, const RGB& cb) { return each(cb, cb, [as](double d, double) { return d * as; }); }, [](double as) { return as; }},
        {BlendMode::DestinationOut, [&](double as, const RGB&, const RGB& cb) { return each(cb, cb, [as](double d, double) { return d * (1 - as); }); }, [](double as) { return 1 - as; }},
        {BlendMode::DestinationAtop, [&](double as, const RGB&, const RGB& cb) { return each(cb, cb, [as](double d, double) { return d * as; }); }, [](double as) { return as; }},
        {BlendMode::XOR, [&](double as, const RGB&, const RGB& cb) { return each(cb, cb, [as](double d, double) { return d * (1 - as); }); }, [](double as) { return 1 - as; }},
        {BlendMode::PlusLighter, [&](double, const RGB& cs, const RGB& cb) { return each(cs, cb, [](double s, double d) { return std::min(1.0, s + d); }); }, [](double) { return 1.0; }},
        // max(0, αo − (αs − cs) − (αb − cb)) with αb = αo = 1.
        {BlendMode::PlusDarker, [&](double as, const RGB& cs, const RGB& cb) { return each(cs, cb, [as](double s, double d) { return std::max(0.0, s + d - as); }); }, [](double) { return 1.0; }},
    };
    const Pixel backdrop = pixelFor(kBackdrop, 1);
    for (const Case& c : cases) {
        for (double as : {1.0, 0.5}) {
            SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " source alpha " << as);
            RGB cs;
            for (int i = 0; i < 3; ++i)
                cs[i] = kSource[i] * as;
            Pixel right;
            const Pixel left = drawOverBackdrop(c.mode, as, &right);
            EXPECT_TRUE(pixelNear(left, pixelFor(c.color(as, cs, kBackdrop), c.alpha(as)), 3));
            // Catches a mode that also acts outside the filled rectangle, where an empty source
            // would erase the backdrop.
            EXPECT_TRUE(pixelNear(right, backdrop, 1));
        }
    }
}

TEST(BlendMode, UnboundedModesStayInsideAStrokeAndAPicture)
{
    // Destination-in would clear everything the drawing leaves uncovered if cairo's
    // own rule applied.
    auto bitmap = makeBitmap(30, 10);
    bitmap->setFillColor({1, 0, 0, 1});
    bitmap->fillRect(Rect(0, 0, 30, 10));
    bitmap->setBlendMode(BlendMode::DestinationIn);
    // Destination-in uses only the source's alpha, so the black does not show: the red under the
    // stroke is halved.
    bitmap->setStrokeColor({0, 0, 0, 0.5});
    // Centred on y = 5, the stroke covers 3 to 7, so row 5 lies inside it and row 1 outside.
    bitmap->setLineWidth(4);
    Path line;
    line.moveTo({0, 5});
    line.lineTo({10, 5});
    bitmap->strokePath(line);
    QImage picture(1, 1, QImage::Format_ARGB32_Premultiplied);
    // Fully transparent, so destination-in must clear the whole rectangle the picture is stretched
    // over, and nothing beyond it.
    picture.fill(QColor(0, 0, 0, 0));
    bitmap->drawImage(Rect(20, 0, 10, 10), picture);
    EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 5, 5), premultiplied(1, 0, 0, 0.5)));
    EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 5, 1), premultiplied(1, 0, 0)));    // beside the stroke
    EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 15, 5), premultiplied(1, 0, 0)));   // between the two
    EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 25, 5), Pixel{}));                   // under the picture
}

// The layer starts empty and gets its own 0.6 grey, which PlusDarker must combine with instead of
// the 0.8 below: that would give 0.8 + 0.7 − 1 = 0.5, not 0.3.
TEST(BlendMode, PlusDarkerComposesInsideLayersAndThroughMasks)
{
    QImage halfMask(1, 1, QImage::Format_Alpha8);
    // The mask is fully opaque; the half it lets through comes from the rectangle given to
    // clipToMask.
    halfMask.fill(QColor(0, 0, 0, 255));
    auto bitmap = makeBitmap(20, 10);
    bitmap->setFillColor({0.8, 0.8, 0.8, 1});
    bitmap->fillRect(Rect(0, 0, 20, 10));
    bitmap->beginTransparencyLayer();
    bitmap->setFillColor({0.6, 0.6, 0.6, 1});
    bitmap->fillRect(Rect(0, 0, 20, 10));
    bitmap->setBlendMode(BlendMode::PlusDarker);
    bitmap->setFillColor({0.7, 0.7, 0.7, 1});
    bitmap->saveGState();
    bitmap->clipToMask(Rect(0, 0, 10, 10), halfMask);
    bitmap->fillRect(Rect(0, 0, 20, 10));   // inside the layer: 0.6 + 0.7 − 1
    bitmap->restoreGState();
    bitmap->endTransparencyLayer();
    // The finished layer has to cover the 0.8 grey normally; adding it with PlusDarker would give
    // 0.8 + 0.3 − 1 = 0.1.
    EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 5, 5), premultiplied(0.3, 0.3, 0.3), 3));
    EXPECT_TRUE(pixelNear(pixelAt(*bitmap, 15, 5), premultiplied(0.6, 0.6, 0.6), 2));
}
