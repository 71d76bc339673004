// The shadow blur: its columns are blurred row by row, which must give exactly what
// blurring each column down its own length gives; masks kept by their pixels give what
// blurring again gives; and the drawn shadow against a true Gaussian.

#include <tests/support/Pixels.h>

#include <Platform/Graphics/BitmapContext.h>
#include <Platform/Graphics/Path.h>
#include <Platform/Graphics/ShadowBlur.h>
#include <Platform/Graphics/ShadowBlurCache.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <vector>

namespace {

// One box blur of odd width `size` along a line (samples beyond the ends count as 0),
// written plainly, and the whole blur with it: the reference the blur must equal.
void referenceLine(std::uint8_t* line, int count, std::ptrdiff_t step, int size)
{
    const int r = size / 2;
    if (r <= 0)
        return;
    std::vector<int> in(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        in[std::size_t(i)] = line[i * step];
    for (int i = 0; i < count; ++i) {
        int sum = 0;
        for (int j = i - r; j <= i + r; ++j)
            if (j >= 0 && j < count)
                sum += in[std::size_t(j)];
        line[i * step] = std::uint8_t((sum + size / 2) / size);
    }
}

void referenceBlur(std::uint8_t* pixels, int width, int height, int stride, double radius)
{
    const double sigma = radius / 2;
    const double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const double m = std::round((12 * sigma * sigma - 3 * lower * lower - 12 * lower - 9) / (-4 * lower - 4));
    for (int pass = 0; pass < 3; ++pass) {
        const int size = pass < m ? lower : lower + 2;
        for (int y = 0; y < height; ++y)
            referenceLine(pixels + std::ptrdiff_t(y) * stride, width, 1, size);
        for (int x = 0; x < width; ++x)
            referenceLine(pixels + x, height, stride, size);
    }
}

TEST(ShadowBlur, EqualsBlurringEveryLineByItself)
{
    struct Case {
        int width, height, padding;   // padding: bytes past each row that must stay as they are
        double radius;
    };
    const Case cases[] = {
        {1, 1, 0, 3}, {7, 3, 1, 2.5}, {3, 40, 5, 8}, {64, 64, 0, 1}, {101, 57, 3, 16.6}, {30, 200, 2, 40},
    };
    std::mt19937 random(51);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " radius " << c.radius);
        const int stride = c.width + c.padding;
        std::vector<std::uint8_t> mask(std::size_t(stride) * std::size_t(c.height));
        for (auto& v : mask)
            v = std::uint8_t(random() % 4 == 0 ? 255 : random() % 256);
        std::vector<std::uint8_t> expected = mask;
        referenceBlur(expected.data(), c.width, c.height, stride, c.radius);
        platform::ShadowBlur::blurAlpha(mask.data(), c.width, c.height, stride, c.radius);
        EXPECT_EQ(mask, expected);
    }
}

// A kept mask is used only for the same pixels, layout and radius: every variation of
// a blurred mask is a miss, and every answer equals blurring afresh, padding included.
TEST(ShadowBlurCache, KeptMasksEqualFreshBlursAndOnlyForTheSameMask)
{
    const int width = 37, height = 23, stride = 40;
    std::mt19937 random(7);
    std::vector<std::uint8_t> mask(std::size_t(stride) * height);
    for (auto& v : mask)
        v = std::uint8_t(random() % 3 == 0 ? 255 : random() % 256);
    const auto fresh = [](std::vector<std::uint8_t> m, int w, int h, int s, double radius) {
        platform::ShadowBlur::blurAlpha(m.data(), w, h, s, radius);
        return m;
    };
    platform::ShadowBlurCache cache;
    const auto viaCache = [&](std::vector<std::uint8_t> m, int w, int h, int s, double radius) {
        cache.blurAlpha(m.data(), w, h, s, radius);
        return m;
    };
    EXPECT_EQ(viaCache(mask, width, height, stride, 6), fresh(mask, width, height, stride, 6));
    EXPECT_EQ(cache.hits(), 0u);
    EXPECT_EQ(viaCache(mask, width, height, stride, 6), fresh(mask, width, height, stride, 6));
    EXPECT_EQ(cache.hits(), 1u);

    std::vector<std::uint8_t> onePixel = mask;
    onePixel[std::size_t(11 * stride + 30)] ^= 1;
    std::vector<std::uint8_t> padding = mask;
    padding[std::size_t(5 * stride + width)] ^= 0x80;
    struct Variation {
        const char* name;
        std::vector<std::uint8_t> mask;
        int width, height, stride;
        double radius;
    };
    const Variation variations[] = {
        {"one pixel changed", onePixel, width, height, stride, 6},
        {"padding changed", padding, width, height, stride, 6},
        {"another radius", mask, width, height, stride, 6.5},
        {"narrower", mask, width - 1, height, stride, 6},
        {"rows regrouped", mask, 20, 46, 20, 6},
    };
    for (const Variation& v : variations) {
        SCOPED_TRACE(v.name);
        const std::uint64_t hits = cache.hits();
        EXPECT_EQ(viaCache(v.mask, v.width, v.height, v.stride, v.radius), fresh(v.mask, v.width, v.height, v.stride, v.radius));
        EXPECT_EQ(cache.hits(), hits);
    }
    // All still kept: each is a hit now.
    for (const Variation& v : variations) {
        SCOPED_TRACE(v.name);
        const std::uint64_t hits = cache.hits();
        EXPECT_EQ(viaCache(v.mask, v.width, v.height, v.stride, v.radius), fresh(v.mask, v.width, v.height, v.stride, v.radius));
        EXPECT_EQ(cache.hits(), hits + 1);
    }
}

// The cache holds at most its capacity, letting the least recently used masks go, and
// blurs a mask of more than a quarter of it without keeping it. The masks are noise, which
// run-length coding cannot shrink, so each takes about what the first one takes.
TEST(ShadowBlurCache, BoundedByBytes)
{
    platform::ShadowBlurCache cache;
    const int side = 64;
    std::mt19937 random(11);
    const auto noise = [&] {
        std::vector<std::uint8_t> m(std::size_t(side) * side);
        for (auto& v : m)
            v = std::uint8_t(random() % 256);
        return m;
    };
    std::vector<std::vector<std::uint8_t>> masks;
    for (int i = 0; i < 10; ++i)
        masks.push_back(noise());
    const std::size_t perMask = [&] {
        platform::ShadowBlurCache one;
        std::vector<std::uint8_t> m = masks[0];
        one.blurAlpha(m.data(), side, side, side, 4);
        return one.bytes();
    }();
    ASSERT_GT(perMask, std::size_t(side) * side);   // the unblurred noise at least
    cache.setCapacityBytes(8 * perMask + perMask / 2);
    for (int i = 0; i < 10; ++i) {
        std::vector<std::uint8_t> m = masks[std::size_t(i)];
        cache.blurAlpha(m.data(), side, side, side, 4);
        EXPECT_LE(cache.bytes(), cache.capacityBytes());
    }
    EXPECT_EQ(cache.count(), 8u);
    // The oldest went first: the newest is kept, the first is not.
    std::vector<std::uint8_t> m = masks[9];
    cache.blurAlpha(m.data(), side, side, side, 4);
    EXPECT_EQ(cache.hits(), 1u);
    m = masks[0];
    cache.blurAlpha(m.data(), side, side, side, 4);
    EXPECT_EQ(cache.hits(), 1u);

    const std::uint64_t count = cache.count();
    std::vector<std::uint8_t> large(std::size_t(256) * 256, 255);
    cache.blurAlpha(large.data(), 256, 256, 256, 4);
    EXPECT_EQ(cache.count(), count);
    cache.setCapacityBytes(perMask);
    EXPECT_LE(cache.bytes(), perMask);
}

// A kept result's number names its pixels in a PDF: the same unblurred mask and radius
// give the same number, in this cache and never in another; a result not kept gives 0.
TEST(ShadowBlurCache, KeptResultsAreNumberedByWhatWasBlurred)
{
    const int side = 32;
    const auto mask = [&](std::uint8_t corner) {
        std::vector<std::uint8_t> m(std::size_t(side) * side, 0);
        for (int y = 8; y < 24; ++y)
            for (int x = 8; x < 24; ++x)
                m[std::size_t(y) * side + x] = 200;
        m[0] = corner;
        return m;
    };
    platform::ShadowBlurCache cache, other;
    auto blur = [&](platform::ShadowBlurCache& c, std::vector<std::uint8_t> m, double radius) {
        return c.blurAlpha(m.data(), side, side, side, radius);
    };
    const std::uint64_t first = blur(cache, mask(0), 3);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(blur(cache, mask(0), 3), first);   // answered from the cache
    struct Case {
        const char* what;
        std::uint64_t id;
    } const cases[] = {
        {"one pixel differs", blur(cache, mask(1), 3)},
        {"another radius", blur(cache, mask(0), 4)},
        {"another cache", blur(other, mask(0), 3)},
    };
    std::set<std::uint64_t> seen{first};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(c.id, 0u);
        EXPECT_TRUE(seen.insert(c.id).second);
    }
    // Nothing kept (a cache too small for it): no number.
    platform::ShadowBlurCache none;
    none.setCapacityBytes(0);
    EXPECT_EQ(blur(none, mask(0), 3), 0u);
    // Let go and blurred again: a number of its own, never the old one again.
    cache.clear();
    const std::uint64_t again = blur(cache, mask(0), 3);
    EXPECT_NE(again, 0u);
    EXPECT_TRUE(seen.insert(again).second);
}

// Kept masks are run-length coded: runs of every length about the coder's limits, runs
// broken by single bytes, and a shape's mask come back as the fresh blur to the byte,
// padding included, and a shape's mask takes far fewer bytes than its pixels.
TEST(ShadowBlurCache, CodedMasksComeBackToTheByte)
{
    const int width = 300, height = 41, stride = 304;
    struct Case {
        const char* name;
        std::function<std::uint8_t(int x, int y)> pixel;
        bool compact;
    };
    const Case cases[] = {
        {"a disc", [](int x, int y) { return std::uint8_t((x - 150) * (x - 150) + (y - 20) * (y - 20) < 400 ? 255 : 0); }, true},
        {"all clear", [](int, int) { return std::uint8_t(0); }, true},
        {"all opaque", [](int, int) { return std::uint8_t(255); }, true},
        {"runs of 2", [](int x, int) { return std::uint8_t((x / 2) % 2 ? 200 : 7); }, false},
        {"runs of 3", [](int x, int) { return std::uint8_t((x / 3) % 2 ? 200 : 7); }, false},
        {"runs of 129 to 132", [](int x, int y) { return std::uint8_t((x + y * 304) / (129 + y % 4) % 2 ? 255 : 0); }, true},
        {"single bytes between runs", [](int x, int) { return std::uint8_t(x % 131 == 0 ? 9 : 0); }, true},
        {"a ramp", [](int x, int y) { return std::uint8_t(x + y); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> mask(std::size_t(stride) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < stride; ++x)
                mask[std::size_t(y * stride + x)] = x < width ? c.pixel(x, y) : std::uint8_t(x % 5);
        std::vector<std::uint8_t> expected = mask;
        platform::ShadowBlur::blurAlpha(expected.data(), width, height, stride, 3);
        platform::ShadowBlurCache cache;
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<std::uint8_t> m = mask;
            cache.blurAlpha(m.data(), width, height, stride, 3);
            EXPECT_EQ(m, expected) << "pass " << pass;
        }
        EXPECT_EQ(cache.hits(), 1u);
        if (c.compact)
            EXPECT_LT(cache.bytes(), mask.size() / 2);
    }
}

}  // namespace

using namespace platform;
using namespace tftest;

namespace {

// A balloon-like outline in points: an oval with a pointed tail, curves and a corner.
Path balloonOutline(double dx = 0, double dy = 0)
{
    Path path = Path::ellipse(Rect(20 + dx, 30 + dy, 90, 50));
    path.moveTo(Point(45 + dx, 40 + dy));
    path.lineTo(Point(30 + dx, 12 + dy));
    path.lineTo(Point(62 + dx, 36 + dy));
    path.closeSubpath();
    return path;
}

std::vector<double> alphaOf(BitmapContext& bitmap)
{
    const QImage image = bitmap.image();
    std::vector<double> alpha;
    alpha.reserve(std::size_t(image.width()) * std::size_t(image.height()));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            alpha.push_back(qAlpha(image.pixel(x, y)) / 255.0);
    return alpha;
}

// An exact Gaussian of standard deviation sigma (pixels), both directions, zero outside.
std::vector<double> gaussianBlur(const std::vector<double>& in, int w, int h, double sigma)
{
    const int r = int(std::ceil(4 * sigma));
    std::vector<double> kernel(std::size_t(2 * r + 1));
    double total = 0;
    for (int i = -r; i <= r; ++i)
        total += kernel[std::size_t(i + r)] = std::exp(-0.5 * i * i / (sigma * sigma));
    for (double& k : kernel)
        k /= total;
    std::vector<double> across(in.size()), out(in.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double sum = 0;
            for (int i = std::max(-r, -x); i <= std::min(r, w - 1 - x); ++i)
                sum += kernel[std::size_t(i + r)] * in[std::size_t(y * w + x + i)];
            across[std::size_t(y * w + x)] = sum;
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double sum = 0;
            for (int i = std::max(-r, -y); i <= std::min(r, h - 1 - y); ++i)
                sum += kernel[std::size_t(i + r)] * across[std::size_t((y + i) * w + x)];
            out[std::size_t(y * w + x)] = sum;
        }
    return out;
}

}  // namespace

// The drawn shadow against the shape's own alpha blurred by a true Gaussian (standard
// deviation half the radius): at the scales of icons, screens, PDF masks and 300-dpi
// exports, with an opaque shadow colour so that any difference shows in full.
TEST(Shadow, BlurredShadowMatchesAGaussianAtEveryScale)
{
    struct Case {
        double scale;        // pixels per point
        double blurPoints;   // the shadow's radius in points
        double worst = 6;    // levels of 255
    };
    // A radius of two pixels leaves the three boxes one box of three pixels: the edge
    // is coarser than a Gaussian's, at every resolution of the mask alike.
    const Case cases[] = {{1, 2, 20}, {2, 2, 10}, {300.0 / 72, 2}, {6, 2}, {2, 6}, {300.0 / 72, 8}, {1, 0.6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << ", blur " << c.blurPoints << " pt");
        const int w = int(std::ceil(140 * c.scale)), h = int(std::ceil(110 * c.scale));
        const double offset = 3;   // points, right and down
        auto drawn = makeBitmap(w, h, c.scale);
        drawn->setShadow(Shadow({offset * c.scale, -offset * c.scale}, c.blurPoints * c.scale, {0, 0, 0, 1}));
        drawn->setFillColor({1, 0, 0, 1});
        drawn->fillPath(balloonOutline());

        auto content = makeBitmap(w, h, c.scale);
        content->setFillColor({1, 0, 0, 1});
        content->fillPath(balloonOutline());
        auto moved = makeBitmap(w, h, c.scale);
        moved->setFillColor({0, 0, 0, 1});
        moved->fillPath(balloonOutline(offset, -offset));

        const std::vector<double> ours = alphaOf(*drawn), shape = alphaOf(*content);
        const std::vector<double> shadow = gaussianBlur(alphaOf(*moved), w, h, c.blurPoints * c.scale / 2);
        double total = 0, worst = 0;
        for (std::size_t i = 0; i < ours.size(); ++i) {
            const double expected = shape[i] + shadow[i] * (1 - shape[i]);
            const double difference = std::abs(ours[i] - expected) * 255;
            total += difference;
            worst = std::max(worst, difference);
        }
        const double mean = total / double(ours.size());
        EXPECT_LT(mean, 1.0) << "max " << worst;
        EXPECT_LT(worst, c.worst) << "mean " << mean;
    }
}

// Masks blurred directly at any radius, wide boxes (32-bit sums) as well as narrow ones,
// on a mask whose rows are padded.
TEST(ShadowBlur, BlurAlphaComesNearAGaussianAtSmallAndLargeRadii)
{
    for (const double radius : {5.0, 12.0, 40.0}) {
        SCOPED_TRACE(testing::Message() << "radius " << radius);
        const int w = 201, h = 151, stride = 208;
        std::vector<std::uint8_t> mask(std::size_t(stride) * h, 0);
        std::vector<double> square(std::size_t(w) * h, 0);
        for (int y = 50; y < 100; ++y)
            for (int x = 70; x < 130; ++x) {
                mask[std::size_t(y * stride + x)] = 255;
                square[std::size_t(y * w + x)] = 1;
            }
        ShadowBlur::blurAlpha(mask.data(), w, h, stride, radius);
        const std::vector<double> expected = gaussianBlur(square, w, h, radius / 2);
        double total = 0, worst = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const double difference = std::abs(mask[std::size_t(y * stride + x)] - 255 * expected[std::size_t(y * w + x)]);
                total += difference;
                worst = std::max(worst, difference);
            }
        EXPECT_LT(total / (w * h), 1.0);
        EXPECT_LT(worst, 6.0);
    }
}
