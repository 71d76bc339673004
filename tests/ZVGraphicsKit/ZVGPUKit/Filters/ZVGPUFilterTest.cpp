/*
 * Creates GPU filters by name, runs pictures through them and compares the bytes read back with
 * references computed on the CPU. A picture goes through upload into the filter's input image,
 * outputBytes asks for the result and reads its texture, and worstDifference reduces the
 * comparison to one number. The tests also cover parameters set by key, lookups that find no
 * class, description or working shader, and programs used by several threads. Tests with fixture
 * shaders put a FixtureResources object in place before they look the filter up.
 */
#include <tests/support/GPUTestSupport.h>
#include <tests/support/LogCapture.h>
#include <tests/support/TestPaths.h>

#include <ZVGraphicsKit/ZVGPUKit/Filters/ZVGPUFilter.h>
#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUColor.h>
#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUImage.h>
#include <ZVGraphicsKit/ZVGPUKit/Textures/ZVGPUTexture2D.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <typeinfo>

using platform::Value;

namespace {

std::shared_ptr<ZVGPUImage> upload(const QImage& picture)
{
    return ZVGPUImage::initWithCGImage(picture, 1);
}

// Gives an empty array when there is no output image or no texture. Against a non-empty reference
// worstDifference then answers 256, so a failed render cannot pass as a match.
QByteArray outputBytes(ZVGPUFilter& filter)
{
    const std::shared_ptr<ZVGPUImage> output = filter.outputImage();
    return output && output->texture() ? gputest::readContent(*output->texture()) : QByteArray();
}

// The largest difference between two byte strings of one length.
int worstDifference(const QByteArray& a, const QByteArray& b)
{
    // 256 is one more than two bytes can differ, so arrays of unequal size fail at the tolerances
    // used here. The loop stops at the shorter one to stay in bounds. Two empty arrays give 0.
    int worst = a.size() == b.size() ? 0 : 256;
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
        worst = std::max(worst, std::abs(int(quint8(a[i])) - int(quint8(b[i]))));
    return worst;
}

// CPU references of the shipped filters, on premultiplied RGBA bytes.
QByteArray invertReference(const QByteArray& rgba)
{
    QByteArray out = rgba;
    // Inverting c / a and multiplying by a again gives a - c, so no division is needed: alpha 128
    // with red 100 becomes 28. This needs colour bytes no larger than alpha, otherwise the result
    // wraps when narrowed to a byte. Alpha keeps the value copied from the source.
    for (qsizetype i = 0; i < out.size(); i += 4)
        for (int k = 0; k < 3; ++k)
            out[i + k] = char(quint8(rgba[i + 3]) - quint8(rgba[i + k]));
    return out;
}

// Divides the alpha out, tints the luminance, mixes by intensity and multiplies the alpha in
// again. Opaque white with colour 0.6, 0.45, 0.3 at intensity 1 has luminance 1, so red becomes
// 153 and green 115 (114.75 rounded). A fully transparent pixel has no colour to recover and is
// taken as 0, which avoids a division by zero.
QByteArray monochromeReference(const QByteArray& rgba, const double colour[3], double intensity)
{
    QByteArray out = rgba;
    for (qsizetype i = 0; i < out.size(); i += 4) {
        const double a = quint8(rgba[i + 3]) / 255.0;
        double rgb[3];
        for (int k = 0; k < 3; ++k)
            rgb[k] = a > 0 ? quint8(rgba[i + k]) / 255.0 / a : 0;
        const double luminance = 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
        for (int k = 0; k < 3; ++k) {
            const double v = std::clamp(rgb[k] + (luminance * colour[k] - rgb[k]) * intensity, 0.0, 1.0);
            out[i + k] = char(std::lround(v * a * 255));
        }
    }
    return out;
}

// A filter of two passes of its own program, registered under "TestTwoPass".
class TestTwoPassFilter : public ZVGPUFilter {
public:
    static const platform::ClassInfo& staticClassInfo()
    {
        static const platform::ClassInfo info = platform::ClassBuilder<TestTwoPassFilter, ZVGPUFilter>("TestTwoPassFilter").build();
        return info;
    }
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    std::shared_ptr<ZVGPUImage> outputImage() override
    {
        // The result of the first pass is the input of the second, so the effect of the one
        // program is applied twice.
        const std::shared_ptr<ZVGPUImage> once = _renderImage(inputImage(), program(), parameters());
        return _renderImage(once, program(), parameters());
    }
};

}  // namespace

TEST(ZVGPUFilter, ANameWithoutClassOrDescriptionCopiesItsInput)
{
    const std::shared_ptr<ZVGPUFilter> filter = ZVGPUFilter::filterWithName(QStringLiteral("NoSuchFilter"));
    ASSERT_TRUE(filter);
    EXPECT_TRUE(filter->isValid());
    EXPECT_EQ(typeid(*filter), typeid(ZVGPUFilter));
    EXPECT_TRUE(filter->inputKeys().isEmpty());
    EXPECT_TRUE(filter->attributes().isEmpty());
    const QImage picture = gputest::patternPicture(11, 5, true);
    filter->setInputImage(upload(picture));
    const std::shared_ptr<ZVGPUImage> output = filter->outputImage();
    ASSERT_TRUE(output && output->texture());
    EXPECT_NE(output, filter->inputImage());
    // llvmpipe renders into half floats.
    EXPECT_EQ(ZVGPUFilter::defaultPixelFormat(), 6);
    EXPECT_EQ(output->pixelFormat(), 6);
    EXPECT_EQ(output->extent(), platform::Rect(0, 0, 11, 5));
    // Sides are rounded up to multiples of 4, 11 to 12 and 5 to 8, while the extent keeps the
    // picture's own size. readContent returns just that content, which is why it can be compared
    // with the picture directly.
    EXPECT_EQ(output->textureSize(), platform::Size(12, 8));
    EXPECT_EQ(gputest::readContent(*output->texture()), gputest::rgbaBytes(picture));
    EXPECT_EQ(ZVGPUFilter::filterWithName(QString()), nullptr);
}

TEST(ZVGPUFilter, ADisabledFilterAnswersItsVeryInput)
{
    const std::shared_ptr<ZVGPUFilter> filter = ZVGPUFilter::filterWithName(QStringLiteral("CIColorInvert"));
    ASSERT_TRUE(filter);
    const std::shared_ptr<ZVGPUImage> input = upload(gputest::patternPicture(4, 4, false));
    filter->setValueForKey(Value(input), u"inputImage");
    filter->setValueForKey(Value(true), u"disable");
    EXPECT_EQ(filter->valueForKey(u"outputImage").objectAs<ZVGPUImage>(), input);
    // An empty Value takes the setting away again, so the filter renders and answers a new image.
    filter->setValueForKey(Value(), u"disable");
    EXPECT_NE(filter->outputImage(), input);
    filter->setValueForKey(Value(), u"inputImage");
    EXPECT_EQ(filter->inputImage(), nullptr);
}

TEST(ZVGPUFilter, ColorInvertMatchesItsReference)
{
    const std::shared_ptr<ZVGPUFilter> filter = ZVGPUFilter::filterWithName(QStringLiteral("CIColorInvert"));
    ASSERT_TRUE(filter);
    EXPECT_EQ(filter->inputKeys(), QStringList{QStringLiteral("inputImage")});
    EXPECT_EQ(filter->description().contains(QStringLiteral("CIColorInvert CIColorInvert")), true);
    const QImage picture = gputest::patternPicture(13, 9, true);
    filter->setInputImage(upload(picture));
    EXPECT_EQ(worstDifference(outputBytes(*filter), invertReference(gputest::rgbaBytes(picture))), 0);
}

TEST(ZVGPUFilter, ColorMonochromeTakesItsDefaultsAndMatchesItsReference)
{
    const std::shared_ptr<ZVGPUFilter> filter = ZVGPUFilter::filterWithName(QStringLiteral("CIColorMonochrome"));
    ASSERT_TRUE(filter);
    const std::shared_ptr<ZVGPUColor> colour = filter->valueForKey(u"inputColor").objectAs<ZVGPUColor>();
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->values(), (std::vector<float>{0.6f, 0.45f, 0.3f, 1.0f}));
    EXPECT_EQ(filter->valueForKey(u"inputIntensity"), Value(1.0));

    const QImage picture = gputest::patternPicture(10, 6, true);
    const QByteArray source = gputest::rgbaBytes(picture);
    filter->setInputImage(upload(picture));
    const double defaults[3] = {0.6, 0.45, 0.3};
    // A difference of 1 is allowed because the reference rounds a double-precision result, and the
    // shader's arithmetic need not round the same way.
    EXPECT_LE(worstDifference(outputBytes(*filter), monochromeReference(source, defaults, 1.0)), 1);

    const double blue[3] = {0.2, 0.4, 1.0};
    filter->setValueForKey(Value(ZVGPUColor::colorWithString(QStringLiteral("[0.2 0.4 1 1]"))), u"inputColor");
    filter->setValueForKey(Value(0.5f), u"inputIntensity");
    filter->setValueForKey(Value(1), u"ZVPixelFormat");
    const std::shared_ptr<ZVGPUImage> output = filter->outputImage();
    EXPECT_EQ(output->pixelFormat(), 1);
    EXPECT_LE(worstDifference(gputest::readContent(*output->texture()), monochromeReference(source, blue, 0.5)), 1);

    // Defaults overwrite what has one and keep the rest.
    filter->setValueForKey(Value(7), u"inputOther");
    filter->setDefaults();
    EXPECT_EQ(filter->valueForKey(u"inputIntensity"), Value(1.0));
    EXPECT_EQ(filter->valueForKey(u"inputOther"), Value(7));
    EXPECT_EQ(filter->valueForKey(u"ZVPixelFormat"), Value(1));
}

TEST(ZVGPUFilter, NamesComeFromClassNames)
{
    // A leading ZVGPU becomes CI, and a leading ZV before CI is dropped. The prefix counts only at
    // the start, so MyZVGPUFilter stays whole, as does a name without any prefix.
    const struct {
        const char* className;
        const char* name;
    } cases[] = {
        {"ZVCIGloomFilter", "CIGloomFilter"},
        {"ZVGPURotoscopeFilter", "CIRotoscopeFilter"},
        {"ZVGPUFilter", "CIFilter"},
        {"MyZVGPUFilter", "MyZVGPUFilter"},
        {"PenFilter", "PenFilter"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZVGPUFilter::filterNameForClassName(QString::fromLatin1(c.className)), QString::fromLatin1(c.name));
    const std::shared_ptr<TestTwoPassFilter> made = ZVGPUFilter::init<TestTwoPassFilter>();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name(), QStringLiteral("TestTwoPassFilter"));
}

// A name that is not a plain file name reads no file: the filter is a plain copy.
TEST(ZVGPUFilter, NamesThatAreNoFileNamesReadNoDescription)
{
    const std::shared_ptr<ZVGPUFilter> filter = ZVGPUFilter::filterWithName(QStringLiteral("../Filters/CIColorInvert"));
    ASSERT_TRUE(filter);
    // CIColorInvert itself has the key inputImage, so an empty list shows that its description was
    // not picked up through the path. The unchanged bytes below show that nothing was inverted
    // either.
    EXPECT_TRUE(filter->inputKeys().isEmpty());
    const QImage picture = gputest::patternPicture(4, 4, false);
    filter->setInputImage(upload(picture));
    EXPECT_EQ(outputBytes(*filter), gputest::rgbaBytes(picture));
}

TEST(ZVGPUFilter, RegisteredClassesAnswerTheirNameAndChainPasses)
{
    const gputest::FixtureResources resources(tftest::sourcePath(QStringLiteral("tests/fixtures/gpu")));
    // The factory passes the name it is given on to the new filter, so the filter is not named
    // after its class.
    ZVGPUFilter::registerFilterName(
        QStringLiteral("TestTwoPass"),
        [](const QString& name) -> std::shared_ptr<ZVGPUFilter> { return ZVGPUFilter::initWithName<TestTwoPassFilter>(name); },
        {});
    const std::shared_ptr<ZVGPUFilter> filter = ZVGPUFilter::filterWithName(QStringLiteral("TestTwoPass"));
    ASSERT_TRUE(filter);
    EXPECT_EQ(typeid(*filter), typeid(TestTwoPassFilter));
    const QImage picture = gputest::patternPicture(8, 4, false).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage dark = picture;
    // 0.2 of 255 is 51, so one pass would turn red 10 into 61 and two give 112. Starting dark
    // keeps the sum below 255, where clamping could hide how many passes ran.
    dark.fill(qRgb(10, 20, 30));
    filter->setInputImage(upload(dark));
    // Two passes of its .frag (red + 0.2 each).
    const QByteArray bytes = outputBytes(*filter);
    ASSERT_EQ(bytes.size(), 8 * 4 * 4);
    EXPECT_NEAR(quint8(bytes[0]), 10 + 102, 1);
    EXPECT_EQ(quint8(bytes[1]), 20);
    EXPECT_EQ(quint8(bytes[2]), 30);
}

TEST(ZVGPUFilter, AShaderThatDoesNotCompileGivesNoFilter)
{
    const gputest::FixtureResources resources(tftest::sourcePath(QStringLiteral("tests/fixtures/gpu")));
    // Capturing starts before the lookup, since the compile error is logged while the filter is
    // being made.
    tftest::LogCapture log;
    EXPECT_EQ(ZVGPUFilter::filterWithName(QStringLiteral("TestBrokenShader")), nullptr);
    EXPECT_EQ(log.lines().filter(QStringLiteral("[TestBrokenShader] Failed to compile frag shader:")).size(), 1)
        << log.lines().join(QLatin1Char('\n')).toStdString();
}

// The second thread's filter of a name uses the program the first thread built.
TEST(ZVGPUFilter, AProgramBuiltOnOneThreadServesTheOthers)
{
    // Must come before the other thread's lookup, so that the program already exists by then. The
    // filter is held to the end, where its program is compared.
    const std::shared_ptr<ZVGPUFilter> first = ZVGPUFilter::filterWithName(QStringLiteral("CIColorInvert"));
    ASSERT_TRUE(first);
    const QImage picture = gputest::patternPicture(6, 6, true);
    GLuint program = 0;
    QByteArray bytes;
    gputest::onThread([&] {
        const std::shared_ptr<ZVGPUFilter> second = ZVGPUFilter::filterWithName(QStringLiteral("CIColorInvert"));
        program = second->program();
        EXPECT_EQ(second->_sharedProgram(), program);
        second->setInputImage(upload(picture));
        bytes = outputBytes(*second);
    });
    EXPECT_EQ(program, first->program());
    EXPECT_EQ(bytes, invertReference(gputest::rgbaBytes(picture)));
}

// Threads filtering with one program at once each get their own parameters.
TEST(ZVGPUFilter, ConcurrentFiltersOfOneNameKeepTheirOwnUniforms)
{
    const QImage picture = gputest::patternPicture(32, 32, false);
    const QByteArray source = gputest::rgbaBytes(picture);
    std::atomic<int> wrong{0};
    // Each thread makes its own filter. The picture and its source bytes are shared but only read,
    // and wrong is atomic because both threads add to it.
    auto work = [&](double r, double g, double b) {
        const std::shared_ptr<ZVGPUFilter> filter = ZVGPUFilter::filterWithName(QStringLiteral("CIColorMonochrome"));
        filter->setInputImage(upload(picture));
        filter->setValueForKey(Value(ZVGPUColor::colorWithArray({Value(r), Value(g), Value(b), Value(1.0)})), u"inputColor");
        const double colour[3] = {r, g, b};
        // Pure red leaves green and blue at 0 in the reference, pure blue leaves red and green at
        // 0. A colour taken from the other thread's filter is therefore far beyond the tolerance
        // of 1 on any bright pixel.
        const QByteArray expected = monochromeReference(source, colour, 1.0);
        // Many rounds give the two threads many chances to interleave between setting uniforms and
        // drawing.
        for (int i = 0; i < 100; ++i)
            if (worstDifference(outputBytes(*filter), expected) > 1)
                ++wrong;
    };
    std::thread red(work, 1.0, 0.0, 0.0);
    std::thread blue(work, 0.0, 0.0, 1.0);
    // Both joins come before wrong is read, and before the locals that the lambda captured by
    // reference go away.
    red.join();
    blue.join();
    EXPECT_EQ(wrong, 0);
}
