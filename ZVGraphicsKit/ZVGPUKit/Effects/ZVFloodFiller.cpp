/*
 * Fills a connected area by combining a GPU colour test with a CPU span fill. floodFillTexture
 * samples the seed colour, runs the mask filter, reads the marks back as words, passes them to
 * floodfill and uploads the result. floodfill overwrites the marks as it goes, so they serve as
 * both input and visited map. Pending pixels sit in the member m_queue, which successive fills on
 * one object share.
 */
#include <ZVGraphicsKit/ZVGPUKit/Effects/ZVFloodFiller.h>

#include <ZVGraphicsKit/ZVGPUKit/Contexts/GPUScope.h>
#include <ZVGraphicsKit/ZVGPUKit/Filters/ZVGPUFilter.h>
#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUColor.h>
#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUImage.h>
#include <ZVGraphicsKit/ZVGPUKit/Textures/ZVGPUTexture2D.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <vector>

// alphaOf and the channel shifts take alpha from the top byte and red from the lowest, which
// matches R, G, B, A memory order only on a little-endian machine.
static_assert(std::endian::native == std::endian::little, "pixel words are read little-endian");

namespace {

std::uint32_t alphaOf(std::uint32_t word)
{
    return word >> 24;
}

std::uint32_t* rowOf(std::uint32_t* words, int rowBytes, int row)
{
    // The row length is in bytes, hence the step through char*. Widening before the multiplication
    // keeps a large offset from overflowing int.
    return reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(words) + std::ptrdiff_t(row) * rowBytes);
}

// The colour's calibrated RGB components and alpha (black when it cannot be converted).
void rgbaOf(const platform::Color& color, double rgba[4])
{
    const std::optional<platform::Color> rgb = color.colorUsingColorSpaceName(platform::NSCalibratedRGBColorSpace);
    rgba[0] = rgb ? rgb->redComponent() : 0;
    rgba[1] = rgb ? rgb->greenComponent() : 0;
    rgba[2] = rgb ? rgb->blueComponent() : 0;
    rgba[3] = color.alphaComponent();
}

}  // namespace

const platform::ClassInfo& ZVFloodFiller::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<ZVFloodFiller, platform::Object>("ZVFloodFiller").build();
    return info;
}

std::uint32_t ZVFloodFiller::packedColor(const platform::Color& color)
{
    double c[4];
    rgbaOf(color, c);
    const double alpha = c[3];
    // Alpha is truncated while the colour channels are rounded, so pure red at alpha 0.5 packs as
    // 0x7F000080: alpha 127, red 128. Zero alpha gives the word 0 whatever the colour.
    std::uint32_t word = std::uint32_t(int(alpha * 255)) << 24;
    for (int k = 0; k < 3; ++k)
        word |= (std::uint32_t(int(c[k] * 255 * alpha + 0.5)) & 0xFFu) << (8 * k);
    return word;
}

std::shared_ptr<ZVGPUTexture2D> ZVFloodFiller::floodFillTexture(const std::shared_ptr<ZVGPUTexture2D>& texture, platform::Point point,
                                                               const platform::Color& color, platform::Rect* floodedBounds)
{
    // Cleared before the first early return, so a failed call does not leave the caller with old
    // bounds.
    if (floodedBounds)
        *floodedBounds = platform::Rect::null();
    const std::shared_ptr<ZVGPUFilter> filter = ZVGPUFilter::filterWithName(QStringLiteral("ZVSmartColorMask"));
    if (!filter || !texture || texture->name() == 0)
        return nullptr;
    // Held until the method returns, because the colour sample, the filter, the read-back and the
    // final upload are GPU work.
    zvgpu::GPUScope scope;
    filter->setInputImage(ZVGPUImage::initWithTexture(texture));

    // The test compares unpremultiplied colours.
    double seed[4];
    rgbaOf(texture->colorAtX(float(point.x), float(point.y)), seed);
    // Dividing by alpha restores the plain colour: a stored red of 0.25 at alpha 0.5 becomes 0.5.
    // A fully transparent seed has no colour to restore and would divide by zero, so it is set to
    // zeros.
    if (seed[3] != 0) {
        for (int k = 0; k < 3; ++k)
            seed[k] /= seed[3];
    } else {
        std::fill(seed, seed + 4, 0.0);
    }
    filter->setValueForKey(platform::Value(0.0025f), u"tolerance");
    filter->setValueForKey(platform::Value(ZVGPUColor::colorWithArray({platform::Value(float(seed[0])), platform::Value(float(seed[1])),
                                                                       platform::Value(float(seed[2])), platform::Value(float(seed[3]))})),
                           u"color");
    const std::shared_ptr<ZVGPUImage> marks = filter->outputImage();
    // Cleared only after the output has been obtained, so that the filter does not keep the source
    // image as its input.
    filter->setInputImage(nullptr);
    if (!marks || !marks->texture())
        return nullptr;

    const platform::Size extent = marks->extent().size;
    const int width = int(extent.width);
    const int height = int(extent.height);
    std::unique_ptr<std::uint8_t[]> bytes = marks->texture()->copyRGBA8FromRect(platform::Rect(0, 0, width, height), nullptr);
    if (!bytes)
        return nullptr;
    const std::uint64_t outputWidth = texture->pixelsWide();
    const std::uint64_t outputHeight = marks->texture()->pixelsHigh();
    // Zeroed words are transparent, which is what pixels outside the filled area must stay.
    std::vector<std::uint32_t> output(std::size_t(outputWidth * outputHeight), 0);
    std::vector<std::uint32_t> words(std::size_t(width) * std::size_t(height));
    // Reads width × height × 4 bytes, so the copied rows must be packed without padding.
    std::memcpy(words.data(), bytes.get(), words.size() * 4);
    bytes.reset();
    // The two row lengths can differ: a picture 300 pixels wide in a texture 512 wide has
    // 1200-byte mark rows and 2048-byte output rows. The clear reference colour packs to 0, so
    // words of 0 count as open area.
    floodfill(words.data(), width * 4, output.data(), int(outputWidth * 4), width, height, int(point.x), int(point.y), color,
              platform::Color::clearColor(), floodedBounds);
    return ZVGPUTexture2D::initWithData(output.data(), 1, marks->texture()->pixelsWide(), marks->texture()->pixelsHigh(), extent);
}

void ZVFloodFiller::floodfill(std::uint32_t* data, int dataRowBytes, std::uint32_t* output, int outputRowBytes, int width,
                              int height, int x, int y, const platform::Color& fillColor,
                              const platform::Color& referenceColor, platform::Rect* bounds)
{
    if (bounds)
        *bounds = platform::Rect::null();
    // The coordinates become array indices without further checks, and both sides must stay within
    // what the fill stack accepts.
    if (!data || !output || x < 0 || y < 0 || x >= width || y >= height || width > zvgpu::FillStack::kMaximumSide ||
        height > zvgpu::FillStack::kMaximumSide)
        return;
    const std::uint32_t reference = packedColor(referenceColor);
    const std::uint32_t fill = packedColor(fillColor);
    const double fillChannel[4] = {double(fill & 0xFF) / 255, double(fill >> 8 & 0xFF) / 255, double(fill >> 16 & 0xFF) / 255,
                                   double(fill >> 24) / 255};

    auto seedTest = [reference](std::uint32_t n) {
        const std::uint32_t a = alphaOf(n);
        // The marker has alpha 1 and would pass as a faint pixel, hence the explicit comparison.
        // Its green and blue of 255 exceed that alpha, so it does not look like an ordinary
        // premultiplied word.
        return n != kVisitedMarker && (n == reference || (a >= 1 && a <= 254));
    };
    // Faint pixels are entered freely, stronger ones while the edge keeps rising.
    auto neighbourTest = [reference](std::uint32_t n, std::uint32_t from) {
        const std::uint32_t a = alphaOf(n);
        // From alpha 120 a pixel of 119 is entered and one of 118 is not. This lets the fill climb
        // into a soft edge but not come down on its far side.
        return n != kVisitedMarker &&
               (n == reference || (a >= 1 && a <= 49) || (a >= 50 && a <= 254 && alphaOf(from) <= a + 1));
    };

    // maxX stays at -1 until a span is taken, which is how the end of the method knows whether
    // there are bounds to report.
    int minX = std::numeric_limits<int>::max(), maxX = -1, minY = std::numeric_limits<int>::max(), maxY = -1;
    m_queue.start();
    m_queue.push(x, y);
    int px = 0;
    int py = 0;
    while (m_queue.pop(&px, &py)) {
        std::uint32_t* row = rowOf(data, dataRowBytes, py);
        // A pixel can be pushed more than once before it is popped; repeats are already marked and
        // drop out here. The rising-edge rule is not repeated, since it was checked against the
        // neighbour when the pixel was pushed.
        if (!seedTest(row[px]))
            continue;
        int left = px;
        // Each step compares with the pixel just passed, not with the seed. Nothing in the span is
        // marked until both ends are known, so the comparisons see the real alphas.
        while (left > 0 && neighbourTest(row[left - 1], row[left]))
            --left;
        int right = px;
        while (right < width - 1 && neighbourTest(row[right + 1], row[right]))
            ++right;

        std::uint32_t* out = rowOf(output, outputRowBytes, py);
        std::uint32_t* above = py > 0 ? rowOf(data, dataRowBytes, py - 1) : nullptr;
        std::uint32_t* below = py < height - 1 ? rowOf(data, dataRowBytes, py + 1) : nullptr;
        for (int i = left; i <= right; ++i) {
            // Kept because the row is overwritten below. Testing the rows above and below against
            // the marker's alpha of 1 would let in any edge pixel from 50 to 254.
            const std::uint32_t v = row[i];
            if (v != kVisitedMarker) {
                if (alphaOf(v) == 0) {
                    out[i] = fill;
                } else {
                    // The mark over the fill colour, so that soft edges stay soft.
                    const double a = double(alphaOf(v)) / 255;
                    auto channel = [](double value) { return std::uint32_t(std::clamp(int(value * 255), 0, 255)); };
                    // The mark is premultiplied, so its channels are added unscaled. A black mark
                    // of alpha 128 over the opaque fill 0xFF000080 gives red int(127 / 255 × 128)
                    // = 63 and alpha 255.
                    std::uint32_t word = channel((1 - a) * fillChannel[3] + a) << 24;
                    for (int k = 0; k < 3; ++k)
                        word |= channel((1 - a) * fillChannel[k] + double(v >> (8 * k) & 0xFF) / 255) << (8 * k);
                    out[i] = word;
                }
            }
            row[i] = kVisitedMarker;
            // Open pixels are pushed one by one, not as runs. The first one popped fills its whole
            // span, and the others it covered are then skipped.
            if (above && neighbourTest(above[i], v))
                m_queue.push(i, py - 1);
            if (below && neighbourTest(below[i], v))
                m_queue.push(i, py + 1);
        }
        minX = std::min(minX, left);
        maxX = std::max(maxX, right);
        minY = std::min(minY, py);
        maxY = std::max(maxY, py);
    }
    // Pairs with start() above; the early return comes before both, so a rejected call leaves the
    // stack untouched.
    m_queue.release();
    if (bounds && maxX >= 0)
        *bounds = platform::Rect(minX, minY, maxX - minX, maxY - minY);
}
