#include <Platform/Graphics/ShadowBlur.h>

#include <algorithm>
#include <cmath>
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

// One running-sum box blur of odd width `size` along a line of `count` samples spaced
// `step` apart; samples beyond the ends count as 0.
void boxLine(std::uint8_t* line, int count, std::ptrdiff_t step, int size, std::vector<int>& scratch)
{
    const int r = size / 2;
    if (r <= 0)
        return;
    scratch.resize(count);
    for (int i = 0; i < count; ++i)
        scratch[i] = line[i * step];
    int sum = 0;
    for (int i = 0; i <= std::min(r, count - 1); ++i)
        sum += scratch[i];
    for (int i = 0; i < count; ++i) {
        line[i * step] = std::uint8_t((sum + size / 2) / size);
        const int add = i + r + 1;
        const int remove = i - r;
        if (add < count)
            sum += scratch[add];
        if (remove >= 0)
            sum -= scratch[remove];
    }
}

// The same box blur down every column at once: the mask is walked row by row (a column
// at a time strides through memory and misses the cache on every sample), with one
// running sum per column over a copy of the rows as they were.
void boxColumns(std::uint8_t* pixels, int width, int height, int stride, int size, std::vector<std::uint8_t>& rows,
                std::vector<int>& sums)
{
    const int r = size / 2;
    if (r <= 0)
        return;
    rows.resize(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y)
        std::copy_n(pixels + std::ptrdiff_t(y) * stride, width, rows.data() + std::ptrdiff_t(y) * width);
    const auto row = [&](int y) { return rows.data() + std::ptrdiff_t(y) * width; };
    sums.assign(std::size_t(width), 0);
    for (int y = 0; y <= std::min(r, height - 1); ++y) {
        const std::uint8_t* in = row(y);
        for (int x = 0; x < width; ++x)
            sums[std::size_t(x)] += in[x];
    }
    for (int y = 0; y < height; ++y) {
        std::uint8_t* out = pixels + std::ptrdiff_t(y) * stride;
        for (int x = 0; x < width; ++x)
            out[x] = std::uint8_t((sums[std::size_t(x)] + size / 2) / size);
        if (const int add = y + r + 1; add < height) {
            const std::uint8_t* in = row(add);
            for (int x = 0; x < width; ++x)
                sums[std::size_t(x)] += in[x];
        }
        if (const int remove = y - r; remove >= 0) {
            const std::uint8_t* in = row(remove);
            for (int x = 0; x < width; ++x)
                sums[std::size_t(x)] -= in[x];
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
    std::vector<int> scratch;
    std::vector<std::uint8_t> rows;
    for (int size : sizes) {
        for (int y = 0; y < height; ++y)
            boxLine(pixels + std::ptrdiff_t(y) * stride, width, 1, size, scratch);
        boxColumns(pixels, width, height, stride, size, rows, scratch);
    }
}

}  // namespace platform
