#include <tests/support/FilterReferences.h>
#include <tests/support/GPUTestSupport.h>
#include <tests/support/TestPaths.h>

#include <ZVGraphicsKit/ZVGPUKit/Blur/ZVCIGaussianBlurFilter.h>
#include <ZVGraphicsKit/ZVGPUKit/Blur/ZVCIGloomFilter.h>
#include <ZVGraphicsKit/ZVGPUKit/Blur/ZVCISharpenLuminanceFilter.h>
#include <ZVGraphicsKit/ZVGPUKit/Blur/ZVCIUnsharpMaskFilter.h>
#include <ZVGraphicsKit/ZVGPUKit/Contexts/GPUScope.h>
#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUImage.h>
#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUVector.h>
#include <ZVGraphicsKit/ZVGPUKit/Textures/ZVGPUTexture2D.h>

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

using gputest::Picture;
using platform::Value;

namespace {

const QString kPhoto = tftest::sourcePath(QStringLiteral("tests/fixtures/photos/coffee-240.jpg"));

class BlurFilters : public ::testing::Test {
protected:
    // A photo-like test picture: a part of the coffee photo (with its wood grain, rim
    // highlights and shadow), and a version with varying alpha.
    static QByteArray photoBytes(int width, int height, bool withAlpha)
    {
        QImage part = gputest::photo(kPhoto, 80, 40, width, height);
        if (withAlpha) {
            const QImage alpha = gputest::patternPicture(width, height, true);
            part = part.convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    part.setPixel(x, y, (part.pixel(x, y) & 0xFFFFFF) | (qAlpha(alpha.pixel(x, y)) << 24));
            part = part.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        }
        return gputest::rgbaBytes(part);
    }

    static std::shared_ptr<ZVGPUFilter> make(const QString& name)
    {
        std::shared_ptr<ZVGPUFilter> filter = ZVGPUFilter::filterWithName(name);
        if (filter)
            filter->setDefaults();
        return filter;
    }
};

// The textures the work leaves bound to units 0 and 1 of the thread's context.
struct UnitState {
    GLint unit0 = -1;
    GLint unit1 = -1;
};

UnitState stateAfter(const std::function<void()>& work)
{
    UnitState state;
    zvgpu::GPUScope scope;
    work();
    glActiveTexture(GL_TEXTURE1);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &state.unit1);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &state.unit0);
    return state;
}

}  // namespace

TEST_F(BlurFilters, EachNameMakesItsClass)
{
    EXPECT_EQ(typeid(*make(QStringLiteral("CIGaussianBlur"))), typeid(ZVCIGaussianBlurFilter));
    EXPECT_EQ(typeid(*make(QStringLiteral("CIGloom"))), typeid(ZVCIGloomFilter));
    EXPECT_EQ(typeid(*make(QStringLiteral("CIUnsharpMask"))), typeid(ZVCIUnsharpMaskFilter));
    EXPECT_EQ(typeid(*make(QStringLiteral("CISharpenLuminance"))), typeid(ZVCISharpenLuminanceFilter));
    const std::shared_ptr<ZVGPUFilter> blur = make(QStringLiteral("CIGaussianBlur"));
    EXPECT_TRUE(blur->isValid());
    EXPECT_EQ(blur->valueForKey(u"inputRadius"), Value(10.0));
    EXPECT_EQ(make(QStringLiteral("CIGloom"))->valueForKey(u"inputIntensity"), Value(0.5));
    EXPECT_EQ(make(QStringLiteral("CIUnsharpMask"))->valueForKey(u"inputRadius"), Value(2.5));
    EXPECT_EQ(make(QStringLiteral("CISharpenLuminance"))->valueForKey(u"inputSharpness"), Value(0.4));
}

TEST_F(BlurFilters, GaussianBlurBelowHalfAPixelAnswersItsVeryInput)
{
    const std::shared_ptr<ZVGPUFilter> blur = make(QStringLiteral("CIGaussianBlur"));
    const std::shared_ptr<ZVGPUImage> input = gputest::uploadBytes(photoBytes(8, 8, false), 8, 8);
    blur->setInputImage(input);
    for (const Value& radius : {Value(0.4f), Value(0), Value(-3.0), Value()}) {
        blur->setValueForKey(radius, u"inputRadius");
        EXPECT_EQ(blur->outputImage(), input) << radius.toString().toStdString();
    }
    EXPECT_TRUE(blur->valueForKey(u"direction").isNil());
}

// The probe shader writes each pass's "direction", scaled to texels of 1024 x 512, into
// blue and alpha, shifting the previous pass's into red and green.
TEST_F(BlurFilters, TwoPassesStepOneTexelAcrossThenDown)
{
    const gputest::FixtureResources resources(tftest::sourcePath(QStringLiteral("tests/fixtures/gpu")));
    ZVGPUFilter::registerFilterName(
        QStringLiteral("TestBlurDirection"),
        [](const QString& name) -> std::shared_ptr<ZVGPUFilter> { return ZVGPUFilter::initWithName<ZVCIGaussianBlurFilter>(name); },
        {});
    const std::shared_ptr<ZVGPUFilter> blur = ZVGPUFilter::filterWithName(QStringLiteral("TestBlurDirection"));
    ASSERT_TRUE(blur && blur->isValid());
    // A picture of 1021 x 509 has a texture of 1024 x 512: the steps are texels.
    const std::shared_ptr<ZVGPUImage> input =
        gputest::uploadBytes(QByteArray(1021 * 509 * 4, '\0'), 1021, 509);
    ASSERT_EQ(input->textureSize(), platform::Size(1024, 512));
    blur->setInputImage(input);
    blur->setValueForKey(Value(0.5f), u"inputRadius");
    const std::shared_ptr<ZVGPUImage> output = blur->outputImage();
    ASSERT_TRUE(output);
    EXPECT_NE(output, input);
    EXPECT_EQ(output->textureSize(), platform::Size(1024, 512));
    EXPECT_EQ(output->extent(), platform::Rect(0, 0, 1021, 509));
    const QByteArray bytes = gputest::bytesOf(output);
    ASSERT_EQ(bytes.size(), 1021 * 509 * 4);
    // First pass (1/1024, 0), second (0, 1/512).
    EXPECT_EQ(bytes.left(4), QByteArray("\xff\x00\x00\xff", 4));
    EXPECT_EQ(bytes.count(QByteArray("\xff\x00\x00\xff", 4)), 1021 * 509);

    const std::shared_ptr<ZVGPUVector> direction = blur->valueForKey(u"direction").objectAs<ZVGPUVector>();
    ASSERT_TRUE(direction);
    EXPECT_EQ(direction->values(), (std::vector<float>{0.0f, 0.001953125f}));
}

// Against the exact kernel, within a level: llvmpipe filters 8-bit textures with 8-bit
// weights, so paired taps may land a little off. Below radius 5 (and on pictures under 16
// pixels) the blur is the plain separable one; from 5 it runs on a coarser grid (steps of
// 2, then 4), also near the edges, which extend outwards; on the pattern picture's hard
// steps from pixel to pixel its linear interpolation across may add a level.
TEST_F(BlurFilters, GaussianBlurMatchesItsReference)
{
    struct Case {
        int width, height;
        std::vector<float> radii;
        bool pattern;
    };
    const Case cases[] = {
        {37, 23, {0.5f, 1.3f, 4.0f, 10.0f, 30.0f}, false},
        {64, 45, {0.5f, 2.5f, 4.9f, 5.0f, 7.5f, 10.0f, 14.0f, 30.0f, 100.0f}, false},
        {101, 18, {10.0f, 40.0f}, false},
        {64, 45, {3.0f, 5.0f, 10.0f}, true},
    };
    for (const Case& c : cases) {
        for (bool withAlpha : {false, true}) {
            const QByteArray bytes = c.pattern ? gputest::rgbaBytes(gputest::patternPicture(c.width, c.height, withAlpha))
                                               : photoBytes(c.width, c.height, withAlpha);
            const Picture picture = Picture::fromBytes(bytes, c.width, c.height);
            for (float radius : c.radii) {
                const std::shared_ptr<ZVGPUFilter> blur = make(QStringLiteral("CIGaussianBlur"));
                blur->setValueForKey(Value(radius), u"inputRadius");
                blur->setInputImage(gputest::uploadBytes(bytes, c.width, c.height));
                const QByteArray expected = gputest::gaussianBlur(picture, radius).bytes();
                const QByteArray actual = gputest::bytesOf(blur->outputImage());
                EXPECT_LE(gputest::worstDifference(actual, expected), c.pattern ? 2 : 1)
                    << c.width << " x " << c.height << ", radius " << radius << (withAlpha ? " with alpha" : "") << (c.pattern ? " (pattern)" : "") << ": "
                    << gputest::countOver(actual, expected, 1) << " bytes over 1";
            }
        }
    }
}

TEST_F(BlurFilters, SecondTextureFiltersMatchTheirReferences)
{
    const int width = 31, height = 19;
    const QByteArray bytes = photoBytes(width, height, true);
    const Picture picture = Picture::fromBytes(bytes, width, height);
    using Reference = std::function<Picture(const Picture&, const Picture&)>;
    struct Case {
        const char* name;
        std::vector<std::pair<const char16_t*, Value>> parameters;
        float blurRadius;   // of the blurred picture the reference gets; 0: the input itself
        Reference reference;
    };
    const Case cases[] = {
        {"CIGloom", {}, 10.0f, [](auto& p, auto& b) { return gputest::gloom(p, b, 0.5f); }},
        {"CIGloom", {{u"inputRadius", Value(3.0f)}, {u"inputIntensity", Value(1.0f)}}, 3.0f,
         [](auto& p, auto& b) { return gputest::gloom(p, b, 1.0f); }},
        // A radius of 0 (and one of 0.4, below the blur's half pixel) glooms against the
        // unblurred picture.
        {"CIGloom", {{u"inputRadius", Value(0.0f)}}, 0.0f, [](auto& p, auto& b) { return gputest::gloom(p, b, 0.5f); }},
        {"CIGloom", {{u"inputRadius", Value(0.4f)}}, 0.0f, [](auto& p, auto& b) { return gputest::gloom(p, b, 0.5f); }},
        {"CIUnsharpMask", {}, 2.5f, [](auto& p, auto& b) { return gputest::unsharpMask(p, b, 0.5f); }},
        {"CIUnsharpMask", {{u"inputRadius", Value(6.0f)}, {u"inputIntensity", Value(2.0f)}}, 6.0f,
         [](auto& p, auto& b) { return gputest::unsharpMask(p, b, 2.0f); }},
        // Radius 0 or none: nothing to sharpen against, the picture comes back as it was.
        {"CIUnsharpMask", {{u"inputRadius", Value(0.0f)}}, 0.0f, [](auto& p, auto&) { return p; }},
        {"CIUnsharpMask", {{u"inputRadius", Value()}}, 0.0f, [](auto& p, auto&) { return p; }},
        {"CISharpenLuminance", {}, 2.0f, [](auto& p, auto& b) { return gputest::sharpenLuminance(p, b, 0.4f); }},
        {"CISharpenLuminance", {{u"inputSharpness", Value(1.5f)}}, 2.0f,
         [](auto& p, auto& b) { return gputest::sharpenLuminance(p, b, 1.5f); }},
        // The sharpen filter's blur has its own radius.
        {"CISharpenLuminance", {{u"inputRadius", Value(10.0f)}}, 2.0f,
         [](auto& p, auto& b) { return gputest::sharpenLuminance(p, b, 0.4f); }},
    };
    for (const Case& c : cases) {
        const std::shared_ptr<ZVGPUFilter> filter = make(QString::fromLatin1(c.name));
        ASSERT_TRUE(filter && filter->isValid()) << c.name;
        for (const auto& [key, value] : c.parameters)
            filter->setValueForKey(value, key);
        filter->setInputImage(gputest::uploadBytes(bytes, width, height));
        const Picture blurred = c.blurRadius > 0 ? gputest::gaussianBlur(picture, c.blurRadius) : picture;
        const QByteArray expected = c.reference(picture, blurred).bytes();
        const QByteArray actual = gputest::bytesOf(filter->outputImage());
        // Unpremultiplying at low alpha magnifies the blur's rounding; the filters take
        // the blurred picture in half floats.
        EXPECT_LE(gputest::worstDifference(actual, expected), 2) << c.name << " with " << c.parameters.size() << " parameters";
    }
}

TEST_F(BlurFilters, SecondTextureFiltersLeaveNoTextureBound)
{
    for (const char* name : {"CIGloom", "CIUnsharpMask", "CISharpenLuminance"}) {
        const std::shared_ptr<ZVGPUFilter> filter = make(QString::fromLatin1(name));
        filter->setInputImage(gputest::uploadBytes(photoBytes(9, 7, false), 9, 7));
        GLint active = 0;
        const UnitState state = stateAfter([&] {
            filter->outputImage();
            glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        });
        EXPECT_EQ(active, GL_TEXTURE0) << name;
        EXPECT_EQ(state.unit0, 0) << name;
        EXPECT_EQ(state.unit1, 0) << name;
    }
}

// Without a blur filter the second texture stays unbound and the final pass still runs.
TEST_F(BlurFilters, ASecondTextureFilterWithoutBlurStillRendersItsPass)
{
    ZVGPUFilter::registerFilterName(
        QStringLiteral("CIGaussianBlur"), [](const QString&) { return std::shared_ptr<ZVGPUFilter>(); }, {});
    const std::shared_ptr<ZVGPUFilter> filter = make(QStringLiteral("CIUnsharpMask"));
    const std::shared_ptr<ZVGPUImage> input = gputest::uploadBytes(photoBytes(9, 7, false), 9, 7);
    filter->setInputImage(input);
    std::shared_ptr<ZVGPUImage> output;
    GLint active = 0;
    const UnitState state = stateAfter([&] {
        output = filter->outputImage();
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    });
    ZVCIGaussianBlurFilter::initialize();
    ASSERT_TRUE(output);
    EXPECT_NE(output, input);
    EXPECT_EQ(output->extent(), platform::Rect(0, 0, 9, 7));
    EXPECT_EQ(active, GL_TEXTURE0);
    EXPECT_EQ(state.unit1, 0);
}
