/*
 * Checks the colour, exposure and halftone filters on the GPU against the same formulas worked out
 * on the CPU. A generated pattern picture goes two ways: through run, which sets a filter up by
 * name and reads its output back, and through a Picture of floats that the test maps pixel by
 * pixel. Both results meet as 8-bit RGBA bytes and may differ slightly from rounding. Colour
 * controls and halftone work on colour without its alpha, while exposure scales the premultiplied
 * values directly.
 */
#include <tests/support/FilterReferences.h>
#include <tests/support/GPUTestSupport.h>

#include <ZVGraphicsKit/ZVGPUKit/Filters/ZVGPUFilter.h>
#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUImage.h>
#include <ZVGraphicsKit/ZVGPUKit/Textures/ZVGPUTexture2D.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using gputest::Picture;
using platform::Value;

namespace {

// The filter of the name with its defaults and the parameters, over the picture, read
// back as 8-bit RGBA.
QByteArray run(const char* name, const QImage& picture, std::initializer_list<std::pair<const char16_t*, float>> parameters)
{
    const std::shared_ptr<ZVGPUFilter> filter = ZVGPUFilter::filterWithName(QString::fromLatin1(name));
    // An unknown name ends in an empty array, as does a filter without output below, so a caller
    // can tell failure by the size.
    if (!filter)
        return {};
    filter->setDefaults();
    for (const auto& [key, value] : parameters)
        filter->setValueForKey(Value(value), key);
    filter->setValueForKey(Value(1), u"ZVPixelFormat");
    filter->setInputImage(gputest::uploadBytes(gputest::rgbaBytes(picture), picture.width(), picture.height()));
    const std::shared_ptr<ZVGPUImage> output = filter->outputImage();
    return output ? gputest::bytesOf(output) : QByteArray();
}

// The picture with each pixel's colour (without its alpha) mapped, premultiplied again.
Picture perPixel(const Picture& picture, const std::function<void(float* rgb, int x, int y)>& map)
{
    Picture out = picture;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            float* p = out.at(x, y);
            const float a = p[3];
            float rgb[3] = {0, 0, 0};
            // A fully transparent pixel has no colour to recover, so map gets black instead of a
            // division by zero, and its result is multiplied by 0 again below.
            if (a > 0)
                for (int i = 0; i < 3; ++i)
                    rgb[i] = p[i] / a;
            map(rgb, x, y);
            for (int i = 0; i < 3; ++i)
                p[i] = std::clamp(rgb[i], 0.0f, 1.0f) * a;
        }
    return out;
}

float luminance(const float* rgb)
{
    return 0.2126f * rgb[0] + 0.7152f * rgb[1] + 0.0722f * rgb[2];
}

float smoothstep(float e0, float e1, float x)
{
    // The edges must differ or this divides by zero; the halftone keeps them at least 0.04 apart.
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

}  // namespace

// The photo corrections of the chains against their CPU references.
TEST(ChainFilterDescriptions, ColorControlsAndExposureMatchTheirReferences)
{
    const QImage picture = gputest::patternPicture(20, 12, true);
    const Picture source = Picture::fromBytes(gputest::rgbaBytes(picture), 20, 12);
    const struct {
        float saturation, brightness, contrast;
    } controls[] = {{1, 0, 1}, {0, 0, 1}, {1.6f, 0.05f, 1.2f}, {0.5f, -0.1f, 0.7f}};
    for (const auto& c : controls) {
        SCOPED_TRACE(::testing::Message() << c.saturation << " " << c.brightness << " " << c.contrast);
        // With the last set, a channel of 0.8 at luminance 0.5 becomes 0.5 + 0.3 * 0.5 - 0.1 =
        // 0.55, then (0.55 - 0.5) * 0.7 + 0.5 = 0.535.
        const Picture expected = perPixel(source, [&](float* rgb, int, int) {
            const float l = luminance(rgb);
            for (int i = 0; i < 3; ++i)
                rgb[i] = ((l + (rgb[i] - l) * c.saturation + c.brightness) - 0.5f) * c.contrast + 0.5f;
        });
        const QByteArray output = run("CIColorControls", picture,
                                      {{u"inputSaturation", c.saturation}, {u"inputBrightness", c.brightness},
                                       {u"inputContrast", c.contrast}});
        EXPECT_LE(gputest::worstDifference(output, expected.bytes()), 1);
    }
    for (float ev : {0.0f, 0.5f, -1.0f}) {
        SCOPED_TRACE(ev);
        Picture expected = source;
        // Capping a premultiplied channel at its alpha equals capping the plain colour at 1: 0.4
        // at alpha 0.5 and EV 0.5 would reach about 0.57 and is held at 0.5.
        for (std::size_t i = 0; i < expected.values.size(); i += 4)
            for (int c = 0; c < 3; ++c)
                expected.values[i + c] = std::min(expected.values[i + c] * std::exp2(ev), expected.values[i + 3]);
        EXPECT_LE(gputest::worstDifference(run("CIExposureAdjust", picture, {{u"inputEV", ev}}), expected.bytes()), 1);
    }
}

// The halftone: dots of the ink colour on a 45-degree screen, mixed in by the level.
TEST(ChainFilterDescriptions, HalftoneMatchesItsReference)
{
    const QImage picture = gputest::patternPicture(40, 28, true);
    const Picture source = Picture::fromBytes(gputest::rgbaBytes(picture), 40, 28);
    for (const auto& [level, dotWidth] : {std::pair{1.0f, 3.0f}, std::pair{0.5f, 5.0f}, std::pair{0.0f, 3.0f}}) {
        SCOPED_TRACE(::testing::Message() << level << " " << dotWidth);
        const Picture expected = perPixel(source, [&](float* rgb, int x, int y) {
            const float l = luminance(rgb);
            const float spacing = std::max(2 * dotWidth, 2.0f);
            const float px = x + 0.5f, py = y + 0.5f;
            const float qx = (0.70710678f * px + 0.70710678f * py) / spacing;
            const float qy = (-0.70710678f * px + 0.70710678f * py) / spacing;
            // Runs from 0 in the middle of a dot, where both cosines are 1, to 1 where both are
            // -1. A pixel is inked where its darkness, 1 - l, exceeds this threshold, so darker
            // areas get larger dots.
            const float screen = 0.5f - 0.25f * (std::cos(6.28318531f * qx) + std::cos(6.28318531f * qy));
            const float edge = std::clamp(1.5f / spacing, 0.02f, 0.5f);
            const float inked = smoothstep(screen - edge, screen + edge, 1 - l);
            for (int i = 0; i < 3; ++i) {
                // Removes the grey share from the colour: pure red gives ink (1, 0, 0) and any
                // darker grey gives black. Near white the divisor would approach 0, so the ink is
                // set to white.
                const float ink = l < 0.999f ? std::clamp((rgb[i] - l) / (1 - l), 0.0f, 1.0f) : 1.0f;
                const float printed = 1 + (ink - 1) * inked;
                rgb[i] = rgb[i] + (printed - rgb[i]) * level;
            }
        });
        const QByteArray output = run("CIHalftone", picture, {{u"level", level}, {u"dotWidth", dotWidth}});
        // A failed run gives no bytes, so the size is settled before the contents are compared.
        ASSERT_EQ(output.size(), expected.bytes().size());
        // Pixels right on a dot's edge may round to the other side.
        EXPECT_LE(gputest::countOver(output, expected.bytes(), 3), output.size() / 100);
        if (level == 0.0f)
            EXPECT_LE(gputest::worstDifference(output, gputest::rgbaBytes(picture)), 1);
    }
}
