#include <Platform/Graphics/ShadowBlur.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The running sums of narrow boxes (of 3 to 15 samples) fit 16 bits, and their rounded mean is then exact as
// a high-half multiplication, which vectorises (sums of at most 255 * 15 + 7 and a
// fraction below 14/15 + 0.06). Wider boxes take 32-bit sums.
constexpr int NarrowBox = 15;

struct NarrowMean {
    explicit NarrowMean(int size) : half(std::uint16_t(size / 2)), scale(std::uint16_t((65536 + size - 1) / size)) {}
    std::uint8_t operator()(std::uint16_t sum) const
    {
        return std::uint8_t((std::uint32_t(std::uint16_t(sum + half)) * scale) >> 16);
    }
    std::uint16_t half, scale;
};

struct WideMean {
    explicit WideMean(int size) : half(std::uint32_t(size / 2)), size(std::uint32_t(size)) {}
    std::uint8_t operator()(std::uint32_t sum) const { return std::uint8_t((sum + half) / size); }
    std::uint32_t half, size;
};

// One running-sum box blur of odd width `size` down the columns of `in` into `out` (not
// the same), all columns at once: one running sum per column, so that every step reads
// and writes whole rows. Samples beyond the ends count as 0.
template<typename Sum, typename Mean>
void boxColumns(const std::uint8_t* in, std::ptrdiff_t inStride, std::uint8_t* out, std::ptrdiff_t outStride, int width,
                int height, int size, std::vector<Sum>& sums)
{
    const int r = size / 2;
    const Mean mean(size);
    sums.assign(std::size_t(width), 0);
    Sum* __restrict s = sums.data();
    for (int y = 0; y <= std::min(r, height - 1); ++y) {
        const std::uint8_t* __restrict row = in + y * inStride;
        for (int x = 0; x < width; ++x)
            s[x] = Sum(s[x] + row[x]);
    }
    for (int y = 0; y < height; ++y) {
        std::uint8_t* __restrict o = out + y * outStride;
        const std::uint8_t* __restrict add = y + r + 1 < height ? in + (y + r + 1) * inStride : nullptr;
        const std::uint8_t* __restrict remove = y - r >= 0 ? in + (y - r) * inStride : nullptr;
        if (add && remove) {
            for (int x = 0; x < width; ++x) {
                o[x] = mean(s[x]);
                s[x] = Sum(s[x] + add[x] - remove[x]);
            }
            continue;
        }
        for (int x = 0; x < width; ++x)
            o[x] = mean(s[x]);
        if (add)
            for (int x = 0; x < width; ++x)
                s[x] = Sum(s[x] + add[x]);
        if (remove)
            for (int x = 0; x < width; ++x)
                s[x] = Sum(s[x] - remove[x]);
    }
}

// One box blur down the columns of `pixels`, through `scratch` (width * height).
void boxColumnsOnce(std::uint8_t* pixels, std::ptrdiff_t stride, std::uint8_t* scratch, int width, int height, int size)
{
    if (size <= 1)
        return;   // one sample: the mean is the sample
    if (size <= NarrowBox) {
        std::vector<std::uint16_t> sums;
        boxColumns<std::uint16_t, NarrowMean>(pixels, stride, scratch, width, width, height, size, sums);
    } else {
        std::vector<std::uint32_t> sums;
        boxColumns<std::uint32_t, WideMean>(pixels, stride, scratch, width, width, height, size, sums);
    }
    for (int y = 0; y < height; ++y)
        std::memcpy(pixels + y * stride, scratch + std::ptrdiff_t(y) * width, std::size_t(width));
}

// Rows become columns, in tiles that stay in the cache.
#if defined(__SSE2__)
// One 16 x 16 block turned round in registers: four rounds of interleaving, each doubling
// the width of what is interleaved (bytes, pairs, quads, eights).
void transposeBlock16(const std::uint8_t* in, std::ptrdiff_t inStride, std::uint8_t* out, std::ptrdiff_t outStride)
{
    __m128i r[16], t[16];
    for (int i = 0; i < 16; ++i)
        r[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i * inStride));
    for (int i = 0; i < 8; ++i) {
        t[2 * i] = _mm_unpacklo_epi8(r[2 * i], r[2 * i + 1]);
        t[2 * i + 1] = _mm_unpackhi_epi8(r[2 * i], r[2 * i + 1]);
    }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 2; ++j) {
            r[4 * i + 2 * j] = _mm_unpacklo_epi16(t[4 * i + j], t[4 * i + j + 2]);
            r[4 * i + 2 * j + 1] = _mm_unpackhi_epi16(t[4 * i + j], t[4 * i + j + 2]);
        }
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 4; ++j) {
            t[8 * i + 2 * j] = _mm_unpacklo_epi32(r[8 * i + j], r[8 * i + j + 4]);
            t[8 * i + 2 * j + 1] = _mm_unpackhi_epi32(r[8 * i + j], r[8 * i + j + 4]);
        }
    for (int j = 0; j < 8; ++j) {
        r[2 * j] = _mm_unpacklo_epi64(t[j], t[j + 8]);
        r[2 * j + 1] = _mm_unpackhi_epi64(t[j], t[j + 8]);
    }
    for (int i = 0; i < 16; ++i)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * outStride), r[i]);
}
#endif

void transpose(const std::uint8_t* in, std::ptrdiff_t inStride, std::uint8_t* out, std::ptrdiff_t outStride, int width,
               int height)
{
    int fullHeight = 0, fullWidth = 0;
#if defined(__SSE2__)
    // Whole 16 x 16 blocks in registers; the right and bottom rests one byte at a time.
    fullHeight = height - height % 16;
    fullWidth = width - width % 16;
    for (int y0 = 0; y0 < fullHeight; y0 += 16)
        for (int x0 = 0; x0 < fullWidth; x0 += 16)
            transposeBlock16(in + y0 * inStride + x0, inStride, out + x0 * outStride + y0, outStride);
#endif
    for (int y = 0; y < fullHeight; ++y)
        for (int x = fullWidth; x < width; ++x)
            out[x * outStride + y] = in[y * inStride + x];
    constexpr int Tile = 32;
    for (int y0 = fullHeight; y0 < height; y0 += Tile)
        for (int x0 = 0; x0 < width; x0 += Tile)
            for (int y = y0; y < std::min(y0 + Tile, height); ++y)
                for (int x = x0; x < std::min(x0 + Tile, width); ++x)
                    out[x * outStride + y] = in[y * inStride + x];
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
    // Every pass runs down the columns, where it works on whole rows at a time: the
    // horizontal ones over the mask turned on its side. Each box goes across and then
    // down before the next, with every mean rounded as it is made.
    const std::size_t area = std::size_t(width) * std::size_t(height);
    std::vector<std::uint8_t> turned(area), scratch(area);
    for (int size : sizes) {
        if (size <= 1)
            continue;
        transpose(pixels, stride, turned.data(), height, width, height);
        boxColumnsOnce(turned.data(), height, scratch.data(), height, width, size);
        transpose(turned.data(), height, pixels, stride, height, width);
        boxColumnsOnce(pixels, stride, scratch.data(), width, height, size);
    }
}

}  // namespace platform
