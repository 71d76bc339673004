#include <tests/support/FilterReferences.h>
#include <tests/support/GPUTestSupport.h>
#include <tests/support/TestPaths.h>

#include <ZVGraphicsKit/ZVGPUKit/Filters/ZVGPUFilter.h>
#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUImage.h>
#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUVector.h>

#include <gtest/gtest.h>

#include <functional>

using gputest::Picture;
using platform::Value;

namespace {

const int kWidth = 27;
const int kHeight = 21;

// A part of the astronaut portrait (face, suit and flag edges), with varying alpha in
// its lower rows so that premultiplied colour and transparency are covered too.
Picture photo()
{
    QImage part = gputest::photo(tftest::sourcePath(QStringLiteral("tests/fixtures/photos/astronaut-256.jpg")), 110, 50, kWidth, kHeight)
                      .convertToFormat(QImage::Format_ARGB32);
    for (int y = kHeight - 5; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            part.setPixel(x, y, (part.pixel(x, y) & 0xFFFFFF) | (uint((x * 37 + y * 11) % 256) << 24));
    part = part.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return Picture::fromBytes(gputest::rgbaBytes(part), kWidth, kHeight);
}

Picture rounded(const Picture& p)
{
    return Picture::fromBytes(p.bytes(), p.width, p.height);
}

// The photo in Lab as the GPU holds it (8-bit channels).
Picture labPhoto()
{
    return rounded(gputest::rgbToLab(photo()));
}

// The filter of the name run on the picture with the parameters, 8-bit results.
QByteArray run(const char* name, const Picture& input, const std::vector<std::pair<const char16_t*, Value>>& parameters)
{
    const std::shared_ptr<ZVGPUFilter> filter = ZVGPUFilter::filterWithName(QString::fromLatin1(name));
    if (!filter || !filter->isValid())
        return QByteArray();
    filter->setDefaults();
    filter->setValueForKey(Value(1), u"ZVPixelFormat");
    for (const auto& [key, value] : parameters)
        filter->setValueForKey(value, key);
    filter->setInputImage(gputest::uploadBytes(input.bytes(), input.width, input.height));
    return gputest::bytesOf(filter->outputImage());
}

}  // namespace

// Each filter of the graph against its reference; the tolerance is in levels of 8 bits.
TEST(RotoscopeStages, EachFilterMatchesItsReference)
{
    const Picture rgb = photo();
    const Picture lab = labPhoto();
    const Picture rows = rounded(gputest::dogPass(lab, 0, 0.657419f, 1.032925f, 0.966438f, 2, 0));
    const Picture edges = rounded(gputest::dogPass(rows, 1, 0.657419f, 1.032925f, 0.966438f, 2, 0));
    struct Case {
        const char* name;
        Picture input;
        std::vector<std::pair<const char16_t*, Value>> parameters;
        std::function<Picture()> reference;
        int tolerance;
    };
    const Case cases[] = {
        {"CIRGB2LAB", rgb, {}, [&] { return gputest::rgbToLab(rgb); }, 1},
        {"CILAB2RGB", lab, {}, [&] { return gputest::labToRGB(lab); }, 1},
        // The window by the spatial sigma: 3 x 3, 5 x 5, 7 x 7; a tiny one changes nothing.
        {"CIBilateralBlur3", lab, {{u"sd", Value(0.281962f)}, {u"sr", Value(0.07049f)}}, [&] { return gputest::bilateral(lab, 0.281962f, 0.07049f); }, 1},
        {"CIBilateralBlur3", lab, {{u"sd", Value(0.563924f)}, {u"sr", Value(0.07049f)}}, [&] { return gputest::bilateral(lab, 0.563924f, 0.07049f); }, 1},
        {"CIBilateralBlur3", lab, {{u"sd", Value(1.531501f)}, {u"sr", Value(0.032875f)}}, [&] { return gputest::bilateral(lab, 1.531501f, 0.032875f); }, 1},
        {"CIBilateralBlur3", lab, {{u"sd", Value(0.008397f)}, {u"sr", Value(0.002099f)}}, [&] { return lab; }, 0},
        // The rows' 16-bit values: within one unit of the low byte.
        {"CIDogSep", lab, {{u"pass", Value(0)}, {u"sigma_e", Value(0.657419f)}, {u"sigma_r", Value(1.032925f)}, {u"tau", Value(0.966438f)}},
         [&] { return gputest::dogPass(lab, 0, 0.657419f, 1.032925f, 0.966438f, 2, 0); }, 1},
        {"CIDogSep", rows, {{u"pass", Value(1)}, {u"sigma_e", Value(0.657419f)}, {u"sigma_r", Value(1.032925f)}, {u"tau", Value(0.966438f)}},
         [&] { return edges; }, 1},
        {"CIColorQuantificationToRGB", lab, {}, [&] { return gputest::quantiseToRGB(lab, 4, 3.4f); }, 2},
        {"CIColorQuantificationToRGB", lab, {{u"nbins", Value(8.0f)}, {u"phi_q", Value(1.0f)}}, [&] { return gputest::quantiseToRGB(lab, 8, 1); }, 2},
        {"CIPainted", lab, {{u"inputRadius", Value(10.0f)}}, [&] { return gputest::painted(lab, 10); }, 2},
        {"CIPainted", lab, {{u"inputRadius", Value(4.0f)}}, [&] { return gputest::painted(lab, 4); }, 2},
        // llvmpipe rounds the 2 x 2 means it filters to 8 bits.
        {"CIPainted10", lab, {}, [&] { return gputest::painted10(lab); }, 3},
    };
    for (const Case& c : cases) {
        const QByteArray expected = c.reference().bytes();
        const QByteArray actual = run(c.name, c.input, c.parameters);
        EXPECT_LE(gputest::worstDifference(actual, expected), c.tolerance)
            << c.name << " with " << c.parameters.size() << " parameters; " << gputest::countOver(actual, expected, c.tolerance)
            << " bytes over";
    }
}

TEST(RotoscopeStages, MultiplyKeepsThePicturesAlpha)
{
    const Picture rgb = photo();
    // Lines: grey levels, some transparent (counting as white).
    Picture lines(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            float* p = lines.at(x, y);
            const float grey = ((x + y) % 5) / 4.0f;
            const float alpha = x % 7 == 0 ? 0.0f : 1.0f;
            p[0] = p[1] = p[2] = grey * alpha;
            p[3] = alpha;
        }
    }
    for (const auto& [scale, strength] : {std::pair{1.0f, 1.0f}, std::pair{0.8f, 0.5f}}) {
        const std::shared_ptr<ZVGPUFilter> filter = ZVGPUFilter::filterWithName(QStringLiteral("CIMultiply"));
        ASSERT_TRUE(filter);
        filter->setDefaults();
        filter->setValueForKey(Value(1), u"ZVPixelFormat");
        filter->setValueForKey(Value(gputest::uploadBytes(lines.bytes(), kWidth, kHeight)), u"inputImage1");
        if (scale != 1.0f)
            filter->setValueForKey(Value(ZVGPUVector::vectorWithArray({Value(scale), Value(strength)})), u"factor");
        filter->setInputImage(gputest::uploadBytes(rgb.bytes(), kWidth, kHeight));
        const QByteArray expected = gputest::multiply(rgb, lines, scale, strength).bytes();
        EXPECT_LE(gputest::worstDifference(gputest::bytesOf(filter->outputImage()), expected), 1) << scale;
    }
}

// Lab and back: within two levels of the photo (the 8-bit Lab channels round).
TEST(RotoscopeStages, LabRoundTripKeepsTheColours)
{
    const Picture rgb = photo();
    const QByteArray lab = run("CIRGB2LAB", rgb, {});
    const QByteArray back = run("CILAB2RGB", Picture::fromBytes(lab, kWidth, kHeight), {});
    // Low alpha magnifies the rounding of the unpremultiplied colour; opaque rows only.
    const qsizetype opaque = qsizetype(kWidth) * (kHeight - 5) * 4;
    EXPECT_LE(gputest::worstDifference(back.left(opaque), rgb.bytes().left(opaque)), 3);
}
