#include <tests/support/GPUTestSupport.h>

#include <ZVGraphicsKit/ZVGPUKit/Filters/ZVGPUFilter.h>
#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUImage.h>
#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUVector.h>
#include <ZVGraphicsKit/ZVGPUKit/Textures/ZVGPUTexture2D.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

using platform::Value;

// The background remover's filters, each against a CPU computation of what the remover
// relies on.

namespace {

// Deterministic bytes that cover the whole range.
std::uint8_t noise(int x, int y, int channel)
{
    std::uint32_t v = std::uint32_t(x) * 73856093u ^ std::uint32_t(y) * 19349663u ^ std::uint32_t(channel) * 83492791u;
    v ^= v >> 13;
    v *= 0x5bd1e995u;
    v ^= v >> 15;
    return std::uint8_t(v);
}

// A picture of the given premultiplied RGBA bytes, uploaded in format 1 (opaque pixels
// and masks pass the upload unchanged).
std::shared_ptr<ZVGPUImage> uploadRGBA(const std::vector<std::uint8_t>& rgba, int width, int height)
{
    QImage picture(rgba.data(), width, height, width * 4, QImage::Format_RGBA8888_Premultiplied);
    return ZVGPUImage::initWithCGImage(picture.copy(), 1);
}

// A mask picture of alpha bytes (format 8).
std::shared_ptr<ZVGPUImage> uploadMask(const std::vector<std::uint8_t>& alpha, int width, int height)
{
    QImage mask(alpha.data(), width, height, width, QImage::Format_Alpha8);
    return ZVGPUImage::initWithCGImage(mask.copy(), 8);
}

std::vector<std::uint8_t> bytesOf(const std::shared_ptr<ZVGPUImage>& image)
{
    const QByteArray bytes = image && image->texture() ? gputest::readContent(*image->texture()) : QByteArray();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

std::shared_ptr<ZVGPUFilter> filterNamed(const char* name, int pixelFormat)
{
    std::shared_ptr<ZVGPUFilter> filter = ZVGPUFilter::filterWithName(QString::fromLatin1(name));
    if (filter)
        filter->setValueForKey(Value(pixelFormat), u"ZVPixelFormat");
    return filter;
}

Value vector(std::initializer_list<float> values)
{
    platform::ValueList list;
    for (float v : values)
        list.push_back(Value(v));
    return Value(ZVGPUVector::vectorWithArray(list));
}

constexpr int kWidth = 37;
constexpr int kHeight = 23;

}  // namespace

// Red 0 exactly where the CIE76 difference, in Lab units of the 8-bit channels
// (L = red / 2.55, a and b = green and blue - 128), is within the tolerance.
TEST(InstantAlphaFilters, ColorMaskOpensThePixelsWithinTheToleranceOfTheSeed)
{
    const std::shared_ptr<ZVGPUFilter> filter = filterNamed("ColorMask", 5);
    ASSERT_TRUE(filter && filter->isValid());
    // Lab bytes near the seed's, so that both sides of the threshold are well filled.
    const int seed[3] = {140, 120, 150};
    std::vector<std::uint8_t> lab(kWidth * kHeight * 4);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* p = &lab[std::size_t((y * kWidth + x) * 4)];
            for (int k = 0; k < 3; ++k)
                p[k] = std::uint8_t(std::clamp(seed[k] + noise(x, y, k) % 61 - 30, 0, 255));
            p[3] = 255;
        }
    }
    lab[0] = std::uint8_t(seed[0]), lab[1] = std::uint8_t(seed[1]), lab[2] = std::uint8_t(seed[2]);

    for (const float tolerance : {0.0f, 8.0f, 20.0f}) {
        SCOPED_TRACE(tolerance);
        filter->setInputImage(uploadRGBA(lab, kWidth, kHeight));
        filter->setValueForKey(Value(tolerance * tolerance), u"tolerance");
        filter->setValueForKey(vector({seed[0] / 255.0f, seed[1] / 255.0f, seed[2] / 255.0f}), u"color");
        const std::shared_ptr<ZVGPUImage> output = filter->outputImage();
        ASSERT_TRUE(output);
        EXPECT_EQ(output->pixelFormat(), 5);
        const std::vector<std::uint8_t> bytes = bytesOf(output);
        ASSERT_EQ(bytes.size(), lab.size());
        int open = 0, compared = 0;
        for (std::size_t i = 0; i < lab.size(); i += 4) {
            const double dL = (lab[i] - seed[0]) / 2.55, da = lab[i + 1] - seed[1], db = lab[i + 2] - seed[2];
            const double distance = std::sqrt(dL * dL + da * da + db * db);
            if (std::abs(distance - tolerance) < 0.01 && tolerance > 0)
                continue;   // on the threshold rounding decides
            ++compared;
            const bool similar = distance <= tolerance;
            open += similar;
            ASSERT_EQ(bytes[i], similar ? 0 : 255) << "pixel " << i / 4 << " at distance " << distance;
            ASSERT_EQ(bytes[i + 3], 255);
        }
        EXPECT_GT(open, 0);
        EXPECT_GT(compared - open, tolerance < 20 ? 100 : 0);
    }
}

// The union of two masks: what either removes is removed, partial values combine as
// 1 - (1 - a)(1 - b); at the remover's 4-bit format the full values stay exact.
TEST(InstantAlphaFilters, MultiplyAlphaMergesTwoMasks)
{
    std::vector<std::uint8_t> first(kWidth * kHeight), second(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            first[std::size_t(y * kWidth + x)] = x < 15 ? 255 : x < 25 ? noise(x, y, 0) : 0;
            second[std::size_t(y * kWidth + x)] = y < 8 ? 255 : y < 16 ? noise(x, y, 1) : 0;
        }
    }
    for (const int pixelFormat : {1, 2}) {
        SCOPED_TRACE(pixelFormat);
        const std::shared_ptr<ZVGPUFilter> filter = filterNamed("MultiplyAlpha", pixelFormat);
        ASSERT_TRUE(filter && filter->isValid());
        filter->setValueForKey(vector({1, 1}), u"factor");
        filter->setInputImage(uploadMask(first, kWidth, kHeight));
        filter->setValueForKey(Value(uploadMask(second, kWidth, kHeight)), u"inputImage1");
        const std::vector<std::uint8_t> bytes = bytesOf(filter->outputImage());
        ASSERT_EQ(bytes.size(), first.size() * 4);
        for (std::size_t i = 0; i < first.size(); ++i) {
            const double a = first[i] / 255.0, b = second[i] / 255.0;
            const double expected = (1 - (1 - a) * (1 - b)) * 255;
            const bool full = (first[i] == 0 || first[i] == 255) && (second[i] == 0 || second[i] == 255);
            if (pixelFormat == 2 && !full)
                continue;   // 4 bits hold only the remover's 0 and 255 exactly
            ASSERT_NEAR(bytes[i * 4 + 3], expected, 1.0) << "pixel " << i;
        }
    }
}

// The picture with the mask's pixels transparent and the rest as it was (premultiplied:
// every channel scales with the kept part).
TEST(InstantAlphaFilters, CopyAlphaClearsThePixelsTheMaskMarks)
{
    const std::shared_ptr<ZVGPUFilter> filter = filterNamed("CopyAlpha", 1);
    ASSERT_TRUE(filter && filter->isValid());
    const QImage picture = gputest::patternPicture(kWidth, kHeight, true);
    const QByteArray rgba = gputest::rgbaBytes(picture);
    std::vector<std::uint8_t> mask(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            mask[std::size_t(y * kWidth + x)] = (x + y) % 3 == 0 ? 255 : (x + y) % 3 == 1 ? 0 : noise(x, y, 2);
    filter->setInputImage(ZVGPUImage::initWithCGImage(picture, 1));
    filter->setValueForKey(Value(uploadMask(mask, kWidth, kHeight)), u"inputImage1");
    const std::vector<std::uint8_t> bytes = bytesOf(filter->outputImage());
    ASSERT_EQ(bytes.size(), std::size_t(rgba.size()));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const double kept = 1 - mask[i / 4] / 255.0;
        const int original = quint8(rgba[qsizetype(i)]);
        if (mask[i / 4] == 0 || mask[i / 4] == 255)
            ASSERT_EQ(bytes[i], mask[i / 4] ? 0 : original) << "byte " << i;
        else
            ASSERT_NEAR(bytes[i], original * kept, 1.0) << "byte " << i;
    }
}
