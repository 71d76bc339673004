// The shadow blur: its columns are blurred row by row, which must give exactly what
// blurring each column down its own length gives.

#include <Platform/Graphics/ShadowBlur.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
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

}  // namespace
