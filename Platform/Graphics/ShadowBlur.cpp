#include <Platform/Graphics/ShadowBlur.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// Widths of three box filters whose succession approximates a Gaussian of sigma.
void boxSizes(double sigma, int sizes[3])
{
    const int n = 3;
    const double ideal = std::sqrt(12 * sigma * sigma / n + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const double m = std::round((12 * sigma * sigma - n * lower * lower - 4 * n * lower - 3 * n) / (-4 * lower - 4));
    for (int i = 0; i < n; ++i)
        sizes[i] = i < m ? lower : upper;
}

// The mean of `size` samples, rounded, as a multiplication: sum * scale >> 24. For sums
// of at most 255 * size the product stays within 32 bits for any size below 65,000.
struct Mean {
    explicit Mean(int size) : scale(std::uint32_t(std::lround(double(1 << 24) / size))) {}
    std::uint8_t operator()(std::uint32_t sum) const { return std::uint8_t((sum * scale + (1u << 23)) >> 24); }
    std::uint32_t scale;
};

// One running-sum box blur of odd width `size` along a row, from `in` into `out` (not
// the same); samples beyond the ends count as 0.
void boxRow(const std::uint8_t* in, std::uint8_t* out, int count, int size)
{
    const int r = size / 2;
    const Mean mean(size);
    std::uint32_t sum = 0;
    for (int i = 0; i <= std::min(r, count - 1); ++i)
        sum += in[i];
    // The ends, where the window reaches past the row, take the checked path.
    const int safeBegin = std::min(r, count), safeEnd = std::max(safeBegin, count - r - 1);
    int i = 0;
    for (; i < safeBegin; ++i) {
        out[i] = mean(sum);
        if (i + r + 1 < count)
            sum += in[i + r + 1];
        if (i - r >= 0)
            sum -= in[i - r];
    }
    for (; i < safeEnd; ++i) {
        out[i] = mean(sum);
        sum += in[i + r + 1];
        sum -= in[i - r];
    }
    for (; i < count; ++i) {
        out[i] = mean(sum);
        if (i + r + 1 < count)
            sum += in[i + r + 1];
        if (i - r >= 0)
            sum -= in[i - r];
    }
}

// The same down the columns, all columns at once: one running sum per column, so that
// every step reads and writes whole rows (the inner loop vectorises).
void boxColumns(const std::uint8_t* in, std::ptrdiff_t inStride, std::uint8_t* out, std::ptrdiff_t outStride, int width,
                int height, int size, std::vector<std::uint32_t>& sums)
{
    const int r = size / 2;
    const Mean mean(size);
    sums.assign(std::size_t(width), 0);
    std::uint32_t* s = sums.data();
    for (int y = 0; y <= std::min(r, height - 1); ++y) {
        const std::uint8_t* row = in + y * inStride;
        for (int x = 0; x < width; ++x)
            s[x] += row[x];
    }
    for (int y = 0; y < height; ++y) {
        std::uint8_t* o = out + y * outStride;
        for (int x = 0; x < width; ++x)
            o[x] = mean(s[x]);
        if (y + r + 1 < height) {
            const std::uint8_t* add = in + (y + r + 1) * inStride;
            for (int x = 0; x < width; ++x)
                s[x] += add[x];
        }
        if (y - r >= 0) {
            const std::uint8_t* remove = in + (y - r) * inStride;
            for (int x = 0; x < width; ++x)
                s[x] -= remove[x];
        }
    }
}

}  // namespace

int ShadowBlur::margin(double radiusInPixels)
{
    if (!(radiusInPixels > 0))
        return 0;
    return int(std::ceil(1.5 * radiusInPixels)) + 2;   // 3 sigma
}

void ShadowBlur::blurAlpha(std::uint8_t* pixels, int width, int height, int stride, double radiusInPixels)
{
    if (!(radiusInPixels > 0) || width <= 0 || height <= 0)
        return;
    const double sigma = radiusInPixels / 2;
    int sizes[3];
    boxSizes(sigma, sizes);
    if (sizes[2] <= 1)
        return;   // boxes of one sample: nothing to blur
    // The three horizontal passes one row at a time (the row stays in the cache), then
    // the three vertical ones over a scratch copy of the mask.
    std::vector<std::uint8_t> a(static_cast<std::size_t>(width)), b(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = pixels + std::ptrdiff_t(y) * stride;
        boxRow(row, a.data(), width, sizes[0]);
        boxRow(a.data(), b.data(), width, sizes[1]);
        boxRow(b.data(), row, width, sizes[2]);
    }
    std::vector<std::uint8_t> scratch(std::size_t(width) * std::size_t(height));
    std::vector<std::uint32_t> sums;
    boxColumns(pixels, stride, scratch.data(), width, width, height, sizes[0], sums);
    boxColumns(scratch.data(), width, pixels, stride, width, height, sizes[1], sums);
    boxColumns(pixels, stride, scratch.data(), width, width, height, sizes[2], sums);
    for (int y = 0; y < height; ++y)
        std::memcpy(pixels + std::ptrdiff_t(y) * stride, scratch.data() + std::size_t(y) * std::size_t(width),
                    std::size_t(width));
}

}  // namespace platform
