/*
 * Tests the bucket fill from its smallest part to the whole. Tables of alphas are turned into
 * packed words and run through floodfill() on the CPU, and the expected output, marked input and
 * bounds are worked out beside it. The colour mask filter, which turns a picture into such marks
 * by distance from a seed colour, is compared with its formula pixel by pixel. Last, a drawn ring
 * goes through floodFillTexture() as a texture and is judged by distance from its centre.
 */
#include "EffectTestSupport.h"

#include <ZVGraphicsKit/ZVGPUKit/Contexts/GPUScope.h>
#include <ZVGraphicsKit/ZVGPUKit/Effects/ZVFloodFiller.h>
#include <ZVGraphicsKit/ZVGPUKit/Filters/ZVGPUFilter.h>
#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUColor.h>
#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUImage.h>

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using platform::Color;
using platform::Rect;
using platform::Value;

namespace {

// Red sits in the low byte and alpha in the high one, so opaque red is 0xFF0000FF. Each value is
// made unsigned before its shift, because an alpha of 128 or more shifted by 24 would not fit an
// int. Nothing is masked: arguments must lie within 0 to 255.
std::uint32_t word(int r, int g, int b, int a)
{
    return std::uint32_t(r) | std::uint32_t(g) << 8 | std::uint32_t(b) << 16 | std::uint32_t(a) << 24;
}

// A mark of the colour test: grey ink of that alpha.
std::uint32_t ink(int alpha)
{
    return word(alpha / 2, alpha / 2, alpha / 2, alpha);
}

const Color kRed = Color::colorWithCalibratedRed(1, 0, 0, 1);
const std::uint32_t kRedWord = word(255, 0, 0, 255);

// The mark composited over the opaque red fill.
std::uint32_t overRed(std::uint32_t v)
{
    // The mark is premultiplied, so its components are added as they are and only the red fill is
    // scaled by 1 - a. The results are truncated and later compared for equality, so the order of
    // the arithmetic counts: a sum just below 1 would give 254 and not 255.
    const double a = double(v >> 24) / 255;
    auto channel = [](double value) { return int(value * 255); };
    return word(channel((1 - a) + double(v & 0xFF) / 255), channel(double(v >> 8 & 0xFF) / 255),
                channel(double(v >> 16 & 0xFF) / 255), channel((1 - a) + a));
}

// A picture of marks, and its expected fill: rows of alphas (0 the transparent reference,
// 255 opaque ink), with the pixels the fill takes listed.
struct FillCase {
    // alphas is indexed by row, then column. All rows of a case need the same length, since the
    // test takes the width from the first one.
    const char* name;
    std::vector<std::vector<int>> alphas;
    int seedX;
    int seedY;
    std::vector<std::pair<int, int>> filled;
    // The size is the last pixel minus the first, not a count: columns 1 to 5 and rows 1 to 3 give
    // Rect(1, 1, 4, 2), and a single pixel has size 0. A fill that takes nothing has the null
    // rectangle.
    Rect bounds;
};

// Both ends are included, so span(2, 4, 5) is two pixels.
std::vector<std::pair<int, int>> span(int y, int from, int to)
{
    std::vector<std::pair<int, int>> pixels;
    for (int x = from; x <= to; ++x)
        pixels.push_back({x, y});
    return pixels;
}

std::vector<std::pair<int, int>> operator+(std::vector<std::pair<int, int>> a, const std::vector<std::pair<int, int>>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const int O = 255;

// Together the cases fix when a neighbour is entered. Rising or equal alphas are, up to but not
// including 255; a fall from 61 to 59 stops the fill, while falls among marks of 49 and less do
// not. A fall to full transparency is entered as well: the seed on 120 goes on through 121 to 0.
// In the second case the lone ink pixel at (3, 2) is left out and the fill passes around it.
const FillCase kFillCases[] = {
    {"a seed on opaque ink fills nothing", {{0, O, 0}, {0, O, 0}}, 1, 0, {}, Rect::null()},
    {"a transparent area bounded by ink fills completely, the ink stays out",
     {{O, O, O, O, O, O, O}, {O, 0, 0, 0, 0, 0, O}, {O, 0, 0, O, 0, 0, O}, {O, 0, 0, 0, 0, 0, O}, {O, O, O, O, O, O, O}},
     2, 1, span(1, 1, 5) + span(2, 1, 2) + span(2, 4, 5) + span(3, 1, 5), Rect(1, 1, 4, 2)},
    {"a soft edge rising 10, 60, 61, 61, 200 is entered up to 200", {{0, 10, 60, 61, 61, 200, O, 0}}, 0, 0, span(0, 0, 5),
     Rect(0, 0, 5, 0)},
    {"a step from 61 down to 59 stops the fill", {{0, 10, 60, 61, 59, 200}}, 0, 0, span(0, 0, 3), Rect(0, 0, 3, 0)},
    {"the same going down a column", {{0}, {10}, {60}, {61}, {59}, {200}}, 0, 0,
     {{0, 0}, {0, 1}, {0, 2}, {0, 3}}, Rect(0, 0, 0, 3)},
    {"faint marks are entered freely, however they fall", {{0, 40, 20, 45, 1, 0, 49}}, 0, 0, span(0, 0, 6), Rect(0, 0, 6, 0)},
    {"a seed on a soft mark fills from there", {{O, 120, 121, 0, O}}, 1, 0, span(0, 1, 3), Rect(1, 0, 2, 0)},
    {"a fill of one pixel has bounds of no size at it", {{O, O, O}, {O, 0, O}, {O, O, O}}, 1, 1, {{1, 1}}, Rect(1, 1, 0, 0)},
    {"a seed outside the picture fills nothing", {{0, 0}}, 2, 0, {}, Rect::null()},
};

}  // namespace

TEST(ZVFloodFiller, FillsTheAreaOfTheSeedThroughSoftEdges)
{
    // One filler serves all the cases, so state carried over from one fill to the next would show
    // up as a failure.
    const auto filler = std::make_shared<ZVFloodFiller>();
    for (const FillCase& c : kFillCases) {
        SCOPED_TRACE(c.name);
        const int height = int(c.alphas.size());
        const int width = int(c.alphas.front().size());
        // Output rows wider than the picture, as the texture's are.
        const int outputWidth = width + 2;
        std::vector<std::uint32_t> data;
        for (const auto& row : c.alphas)
            for (int alpha : row)
                data.push_back(alpha ? ink(alpha) : 0);
        // floodfill() writes its markers into the input, so the marks are kept here for working
        // out the expected words.
        const std::vector<std::uint32_t> original = data;
        std::vector<std::uint32_t> output(std::size_t(outputWidth * height), 0);
        // Starts as a rectangle that no case lists, so that bounds left unwritten do not match by
        // chance.
        Rect bounds(-1, -1, -1, -1);
        // The row strides are in bytes although the pointers are to 32-bit words, hence the factor
        // 4; width, height and seed are in pixels.
        filler->floodfill(data.data(), width * 4, output.data(), outputWidth * 4, width, height, c.seedX, c.seedY, kRed,
                          Color::clearColor(), &bounds);

        std::vector<std::uint32_t> expected(output.size(), 0);
        std::vector<std::uint32_t> expectedData = original;
        for (const auto& [x, y] : c.filled) {
            const std::uint32_t v = original[std::size_t(y * width + x)];
            // A transparent mark takes the plain fill colour, any other mark is laid over it. The
            // two extra columns of each output row stay 0 in the expectation, so a write past the
            // picture's width is caught too.
            expected[std::size_t(y * outputWidth + x)] = v == 0 ? kRedWord : overRed(v);
            expectedData[std::size_t(y * width + x)] = ZVFloodFiller::kVisitedMarker;
        }
        EXPECT_EQ(output, expected);
        EXPECT_EQ(data, expectedData);
        if (c.bounds.isNull())
            EXPECT_TRUE(bounds.isNull()) << bounds.origin.x << " " << bounds.size.width;
        else
            EXPECT_EQ(bounds, c.bounds);
    }
}

// The figures noted below include the half added for rounding: 0.5 × 0.5 × 255 + 0.5 = 64.25 for
// red. Alpha gets no such half, and 127.5 is cut to 127.
TEST(ZVFloodFiller, PacksColoursPremultiplied)
{
    EXPECT_EQ(ZVFloodFiller::packedColor(Color::clearColor()), 0u);
    EXPECT_EQ(ZVFloodFiller::packedColor(kRed), kRedWord);
    // Red, green and blue rounded, alpha truncated: 64.25, 32.375, 128, 127.5.
    EXPECT_EQ(ZVFloodFiller::packedColor(Color::colorWithCalibratedRed(0.5, 0.25, 1, 0.5)), word(64, 32, 128, 127));
    EXPECT_EQ(ZVFloodFiller::packedColor(Color::colorWithCalibratedWhite(1, 1)), word(255, 255, 255, 255));
}

// The colour test against a CPU computation: transparent where the largest difference of
// a premultiplied component from the seed's is within the tolerance's root, else the
// pixel's ink: coverage k rising from there to 1, the seed's share taken out.
TEST(ZVFloodFiller, TheSmartColorMaskMarksInkByItsDifferenceFromTheSeed)
{
    zvgpu::GPUScope scope;
    const std::shared_ptr<ZVGPUFilter> filter = ZVGPUFilter::filterWithName(QStringLiteral("ZVSmartColorMask"));
    ASSERT_TRUE(filter && filter->isValid());
    const int side = 16;
    std::vector<std::uint8_t> picture(side * side * 4);
    for (int i = 0; i < side * side; ++i) {
        // Near the seed (pale yellow paper) for a third, anything for the rest.
        const bool near = i % 3 == 0;
        // Near pixels have an alpha of 249 to 255. For the others the factor 37 is odd, so i * 37
        // takes each value modulo 256 once over the 256 pixels and the alphas are widely spread.
        const int alpha = near ? 255 - i % 7 : (i * 37) % 256;
        const int paper[3] = {250, 240, 200};
        // Near colours lie at most 8 below the paper colour and are held to the alpha; the others
        // use the remainder by alpha + 1. Either way the bytes stay premultiplied.
        for (int k = 0; k < 3; ++k)
            picture[std::size_t(i * 4 + k)] = std::uint8_t(near ? std::min(alpha, paper[k] - (i * (k + 1)) % 9)
                                                               : (i * (k + 5) * 29) % (alpha + 1));
        picture[std::size_t(i * 4 + 3)] = std::uint8_t(alpha);
    }
    const double seed[4] = {250 / 255.0, 240 / 255.0, 200 / 255.0, 1};
    // This is the square of the allowed difference: its root is 0.05, or 12.75 byte steps. The
    // near pixels differ by 8 steps at most and so fall within it.
    const double tolerance = 0.0025;
    filter->setInputImage(ZVGPUImage::initWithTexture(effecttest::textureOf(picture, side, side)));
    filter->setValueForKey(Value(float(tolerance)), u"tolerance");
    filter->setValueForKey(Value(ZVGPUColor::colorWithArray({Value(float(seed[0])), Value(float(seed[1])),
                                                             Value(float(seed[2])), Value(float(seed[3]))})),
                           u"color");
    const std::vector<std::uint8_t> marks = effecttest::bytesOf(*filter->outputImage()->texture());
    ASSERT_EQ(marks.size(), picture.size());
    int similar = 0;
    for (std::size_t i = 0; i < marks.size(); i += 4) {
        double difference = 0;
        // The seed is premultiplied by its own alpha before the comparison, and alpha counts as a
        // fourth component.
        for (int k = 0; k < 4; ++k)
            difference = std::max(difference, std::abs(picture[i + std::size_t(k)] / 255.0 - seed[k] * seed[3]));
        if (std::abs(difference * difference - tolerance) < 1e-4)
            continue;   // on the threshold rounding decides
        double expected[4] = {0, 0, 0, 0};
        if (difference * difference > tolerance) {
            const double threshold = std::sqrt(tolerance);
            // Coverage runs from 0 at the threshold to 1 at the largest possible difference: a
            // difference of 0.525 gives 0.475 / 0.95 = 0.5. The seed's remaining share of 1 - k is
            // then subtracted, and the clamp to k keeps the ink premultiplied.
            const double k = std::clamp((difference - threshold) / (1 - threshold), 0.0, 1.0);
            for (int c = 0; c < 3; ++c)
                expected[c] = std::clamp(picture[i + std::size_t(c)] / 255.0 - (1 - k) * seed[c] * seed[3], 0.0, k);
            expected[3] = k;
        } else {
            ++similar;
        }
        for (int c = 0; c < 4; ++c)
            ASSERT_NEAR(marks[i + std::size_t(c)], expected[c] * 255, 1.0) << "pixel " << i / 4 << " channel " << c;
        // Words the fill enters freely must be exactly the reference.
        if (expected[3] == 0) {
            // The tolerance above would let a stray 1 pass, so zero is demanded exactly here.
            ASSERT_EQ(marks[i] | marks[i + 1] | marks[i + 2] | marks[i + 3], 0);
        }
    }
    // Makes sure that the transparent branch was really exercised; 86 of the 256 pixels were made
    // near the seed.
    EXPECT_GT(similar, 20);
}

// Line art: a black ring, anti-aliased, on white paper; the bucket inside it fills the
// inside blue up to the ring's soft inner edge and leaves the ring and the outside alone.
TEST(ZVFloodFiller, FillsTheInsideOfARing)
{
    zvgpu::GPUScope scope;
    const int side = 40;
    QImage art(side, side, QImage::Format_RGBA8888_Premultiplied);
    art.fill(Qt::white);
    {
        QPainter painter(&art);
        painter.setRenderHint(QPainter::Antialiasing);
        // The pen is centred on the radius of 13, so the ink reaches from 11.5 to 14.5 before
        // smoothing. The radii tested below follow from this.
        painter.setPen(QPen(Qt::black, 3));
        painter.drawEllipse(QPointF(20, 20), 13, 13);
    }
    const std::shared_ptr<ZVGPUTexture2D> texture = ZVGPUTexture2D::initWithCGImage(art, false, 1);
    ASSERT_TRUE(texture);
    const auto filler = std::make_shared<ZVFloodFiller>();
    Rect bounds;
    const std::shared_ptr<ZVGPUTexture2D> filled =
        filler->floodFillTexture(texture, platform::Point(20.5, 20.5), Color::colorWithCalibratedRed(0, 0, 1, 1), &bounds);
    ASSERT_TRUE(filled);
    EXPECT_EQ(filled->pixelFormat(), 1);
    EXPECT_EQ(filled->contentSize(), platform::Size(side, side));
    EXPECT_EQ(filled->pixelsWide(), texture->pixelsWide());
    const std::vector<std::uint8_t> bytes = effecttest::bytesOf(*filled);
    // Indexes rows by the picture's side, which works because 40 is a multiple of 4 and the
    // texture has no extra columns.
    auto at = [&](int x, int y) { return &bytes[std::size_t((y * side + x) * 4)]; };
    const std::uint8_t blue[4] = {0, 0, 255, 255};
    EXPECT_TRUE(std::equal(blue, blue + 4, at(20, 20)));
    EXPECT_TRUE(std::equal(blue, blue + 4, at(12, 20)));
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // Measured from the pixel's centre, hence the half. Below 10.5 a pixel lies a full
            // unit inside the ink's inner edge and must be pure blue; between 10.5 and 13 it may
            // be empty or darkened by ink.
            const double r = std::hypot(x + 0.5 - 20, y + 0.5 - 20);
            const std::uint8_t* p = at(x, y);
            if (r > 13) {   // the ring's middle and the outside
                ASSERT_EQ(p[3], 0) << x << ", " << y;
            } else if (r < 10.5) {
                ASSERT_TRUE(std::equal(blue, blue + 4, p)) << x << ", " << y;
            } else if (p[3] != 0) {   // the soft inner edge: ink over the blue, never lighter than it
                ASSERT_LE(p[0] + p[1], 40) << x << ", " << y;
            }
        }
    }
    // The pure blue disc alone spans columns 10 to 29, a width of 19, so more than 20 requires
    // that soft edge pixels were taken. Reaching the ring's middle would give columns 7 to 32, a
    // width of 25.
    EXPECT_GT(bounds.size.width, 20);
    EXPECT_LT(bounds.size.width, 26);
    // The bounds count pixel indices, and the circle's centre at 20 lies between pixels 19 and 20:
    // columns 7 to 32 have their middle at 19.5.
    EXPECT_NEAR(bounds.origin.x + bounds.size.width / 2, 19.5, 1);
    EXPECT_NEAR(bounds.origin.y + bounds.size.height / 2, 19.5, 1);
}
