/*
 * Reduces an ARGB32 picture to a palette and one index per pixel, with pixels under the alpha
 * threshold sharing a transparent index. A first pass looks for such pixels, a second collects the
 * distinct colours, and when these fit they are used unchanged. Otherwise the opaque pixels are
 * counted in a coarse histogram, and its occupied cells are divided into boxes, the one with the
 * largest error first. Each box becomes one palette entry, and a table from cell to box gives the
 * pixels their indices. The boxes are ranges in one shared cell list, so sorting must stay within
 * the range being split.
 */
#include <Platform/Graphics/detail/PaletteQuantizer.h>

#include <QHash>

#include <algorithm>
#include <array>
#include <cstdint>

namespace platform::detail {

namespace {

constexpr int kLevelBits = 5;
constexpr int kCellCount = 1 << (3 * kLevelBits);

// Packs the top five bits of each channel, red highest, and ignores alpha: 255, 255, 255 gives 31
// × 1024 + 31 × 32 + 31 = 32767, the last cell.
int cellOf(QRgb rgb)
{
    constexpr int shift = 8 - kLevelBits;
    return ((qRed(rgb) >> shift) << (2 * kLevelBits)) | ((qGreen(rgb) >> shift) << kLevelBits) | (qBlue(rgb) >> shift);
}

// The pixels of one histogram cell: how many, and the sums of their real channel values.
struct Cell {
    // The cell's histogram index, kept because sorting moves the cells about.
    int key = 0;
    std::uint64_t count = 0;
    std::array<std::uint64_t, 3> sum{};

    // Needs a nonzero count; empty cells are dropped before anything asks for a mean.
    double mean(int channel) const { return double(sum[channel]) / double(count); }
};

// A run of cells in the cell list, with what choosing and splitting it needs.
struct Box {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::uint64_t count = 0;
    double error = 0;   // sum over its pixels of the squared distance to the box's mean
    int widest = 0;     // the channel with the largest spread

    bool splittable() const { return end - begin > 1; }
};

// The range must not be empty, or the mean divides by zero. Each cell's pixels count as if they
// all had the cell's mean, so a box of one cell has no error.
Box measure(const std::vector<Cell>& cells, std::size_t begin, std::size_t end)
{
    Box box{begin, end};
    std::array<double, 3> total{};
    for (std::size_t i = begin; i < end; ++i) {
        box.count += cells[i].count;
        for (int c = 0; c < 3; ++c)
            total[c] += double(cells[i].sum[c]);
    }
    std::array<double, 3> spread{};
    for (int c = 0; c < 3; ++c) {
        const double mean = total[c] / double(box.count);
        for (std::size_t i = begin; i < end; ++i) {
            const double d = cells[i].mean(c) - mean;
            spread[c] += double(cells[i].count) * d * d;
        }
    }
    box.error = spread[0] + spread[1] + spread[2];
    box.widest = int(std::max_element(spread.begin(), spread.end()) - spread.begin());
    return box;
}

// Splits the box at the median pixel of its widest channel; both halves keep a cell.
std::pair<Box, Box> split(std::vector<Cell>& cells, const Box& box)
{
    const int c = box.widest;
    std::sort(cells.begin() + std::ptrdiff_t(box.begin), cells.begin() + std::ptrdiff_t(box.end),
              [c](const Cell& a, const Cell& b) { return a.mean(c) < b.mean(c); });
    std::uint64_t seen = 0;
    // The loop stops short of the last cell, which leaves the second half at least one. Counts 5,
    // 3, 2 cut after the first cell (2 × 5 ≥ 10); counts 1, 1, 8 never reach half and cut after
    // the second.
    std::size_t cut = box.begin + 1;
    for (std::size_t i = box.begin; i + 1 < box.end; ++i) {
        seen += cells[i].count;
        cut = i + 1;
        if (2 * seen >= box.count)
            break;
    }
    return {measure(cells, box.begin, cut), measure(cells, cut, box.end)};
}

QRgb meanColour(const std::vector<Cell>& cells, const Box& box)
{
    std::array<std::uint64_t, 3> total{};
    for (std::size_t i = box.begin; i < box.end; ++i)
        for (int c = 0; c < 3; ++c)
            total[c] += cells[i].sum[c];
    // Adding half the count rounds to nearest: a sum of 5 over 2 pixels gives 3.
    auto channel = [&](int c) { return int((total[c] + box.count / 2) / box.count); };
    return qRgb(channel(0), channel(1), channel(2));
}

}  // namespace

PaletteQuantizer::Result PaletteQuantizer::quantize(const QImage& image, int maxColors, int alphaThreshold)
{
    Q_ASSERT(image.format() == QImage::Format_ARGB32);
    Q_ASSERT(maxColors >= 2 && maxColors <= 256);
    const int width = image.width();
    const int height = image.height();
    Result result;
    result.indices.resize(std::size_t(width) * std::size_t(height));

    // The indices are packed without row padding, while the picture's rows are reached through
    // their scan lines.
    auto forEachPixel = [&](auto&& visit) {
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            uchar* out = result.indices.data() + std::size_t(y) * std::size_t(width);
            for (int x = 0; x < width; ++x)
                visit(row[x], out[x]);
        }
    };

    bool transparent = false;
    forEachPixel([&](QRgb p, uchar&) { transparent = transparent || qAlpha(p) < alphaThreshold; });
    // The transparent index takes one of the places, so with 256 the last index is still 255 and
    // fits a byte.
    const int room = transparent ? maxColors - 1 : maxColors;

    // Few enough colours: every one of them, in the order they first appear.
    QHash<QRgb, int> exact;
    bool fits = true;
    forEachPixel([&](QRgb p, uchar&) {
        if (!fits || qAlpha(p) < alphaThreshold)
            return;
        // Colours differing only in alpha share one entry.
        const QRgb rgb = p | 0xff000000u;
        if (exact.contains(rgb))
            return;
        // Tested after the lookup, so exactly as many colours as there is room for still fit.
        if (exact.size() == room) {
            fits = false;
            return;
        }
        exact.insert(rgb, int(result.palette.size()));
        result.palette.push_back(rgb);
    });
    if (fits) {
        if (transparent)
            result.transparentIndex = int(result.palette.size());
        QRgb last = 0;
        int lastIndex = -1;
        forEachPixel([&](QRgb p, uchar& out) {
            if (qAlpha(p) < alphaThreshold) {
                out = uchar(result.transparentIndex);
                return;
            }
            const QRgb rgb = p | 0xff000000u;
            // A run of one colour costs a single hash lookup.
            if (lastIndex < 0 || rgb != last) {
                last = rgb;
                lastIndex = exact.value(rgb);
            }
            out = uchar(lastIndex);
        });
        return result;
    }

    // Too many: a median cut over the histogram.
    std::vector<Cell> histogram(kCellCount);
    forEachPixel([&](QRgb p, uchar&) {
        if (qAlpha(p) < alphaThreshold)
            return;
        Cell& cell = histogram[std::size_t(cellOf(p))];
        ++cell.count;
        cell.sum[0] += uint(qRed(p));
        cell.sum[1] += uint(qGreen(p));
        cell.sum[2] += uint(qBlue(p));
    });
    std::vector<Cell> cells;
    for (int key = 0; key < kCellCount; ++key) {
        if (histogram[std::size_t(key)].count) {
            cells.push_back(histogram[std::size_t(key)]);
            cells.back().key = key;
        }
    }
    // More distinct colours than room were found, so there is at least one cell here.
    std::vector<Box> boxes{measure(cells, 0, cells.size())};
    while (int(boxes.size()) < room) {
        auto worst = boxes.end();
        for (auto b = boxes.begin(); b != boxes.end(); ++b)
            if (b->splittable() && (worst == boxes.end() || b->error > worst->error))
                worst = b;
        // Only one-cell boxes are left, so the palette ends up shorter than the room.
        if (worst == boxes.end())
            break;
        auto [first, second] = split(cells, *worst);
        *worst = first;
        // This may reallocate and invalidate the iterator, so the first half is stored before it.
        boxes.push_back(second);
    }

    // The exact attempt left its first colours here.
    result.palette.clear();
    std::vector<uchar> indexOfCell(kCellCount, 0);
    for (std::size_t b = 0; b < boxes.size(); ++b) {
        result.palette.push_back(meanColour(cells, boxes[b]));
        for (std::size_t i = boxes[b].begin; i < boxes[b].end; ++i)
            indexOfCell[std::size_t(cells[i].key)] = uchar(b);
    }
    if (transparent)
        result.transparentIndex = int(result.palette.size());
    forEachPixel([&](QRgb p, uchar& out) {
        out = qAlpha(p) < alphaThreshold ? uchar(result.transparentIndex) : indexOfCell[std::size_t(cellOf(p))];
    });
    return result;
}

}  // namespace platform::detail
