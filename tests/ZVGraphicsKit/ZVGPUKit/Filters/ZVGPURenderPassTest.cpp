/*
 * Checks render passes by what they leave in pixels and GL state. One test sets values of many
 * kinds on a filter whose shader writes its uniforms into the output, then compares the pixels
 * with values worked out on the CPU and looks at the texture bindings left behind. The other calls
 * _renderImage directly to show where the size of a result comes from and what program 0 and the
 * copy program do. Parameters are set before outputImage is asked for, as that call runs the pass.
 */
#include <tests/support/GPUTestSupport.h>
#include <tests/support/TestPaths.h>

#include <ZVGraphicsKit/ZVGPUKit/Contexts/GPUScope.h>
#include <ZVGraphicsKit/ZVGPUKit/Filters/ZVGPUFilter.h>
#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUColor.h>
#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUImage.h>
#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUVector.h>
#include <ZVGraphicsKit/ZVGPUKit/Textures/ZVGPUTexture2D.h>

#include <gtest/gtest.h>

#include <cmath>

using platform::Value;

namespace {

// One colour everywhere, so whatever point of the picture the shader samples, it reads the same
// value.
QImage filled(int width, int height, QRgb colour)
{
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    picture.fill(colour);
    return picture;
}

// Maps a shader value to the byte an 8-bit channel stores: 0.25 gives 63.75 and so 64, while
// values outside 0 to 1 are cut off.
int byte(double v)
{
    return int(std::lround(std::clamp(v, 0.0, 1.0) * 255));
}

}  // namespace

// The probe filter writes the uniforms it received, one group per column of a picture
// 7 pixels wide (texture 8 × 4, content 7 × 1).
TEST(ZVGPURenderPass, ParametersBecomeUniformsByTheirKind)
{
    const gputest::FixtureResources resources(tftest::sourcePath(QStringLiteral("tests/fixtures/gpu")));
    const std::shared_ptr<ZVGPUFilter> filter = ZVGPUFilter::filterWithName(QStringLiteral("TestUniformProbe"));
    ASSERT_TRUE(filter && filter->isValid());
    filter->setInputImage(ZVGPUImage::initWithCGImage(filled(7, 1, qRgb(0, 0, 204)), 1));
    filter->setValueForKey(Value(0.25f), u"inputF");                  // float: glUniform1f
    filter->setValueForKey(Value(3), u"inputI");                      // int: glUniform1i
    filter->setValueForKey(Value(true), u"inputB");                   // BOOL: glUniform1i
    filter->setValueForKey(Value(0.75), u"inputD");                   // double: glUniform1f
    filter->setValueForKey(Value(ZVGPUVector::vectorWithString(QStringLiteral("[0.2 0.4 0.6]"))), u"inputCenter");   // a position: vec2
    filter->setValueForKey(Value(ZVGPUVector::vectorWithString(QStringLiteral("[0.1 0.3 0.5]"))), u"inputTriple");   // vec3
    filter->setValueForKey(Value(ZVGPUVector::vectorWithString(QStringLiteral("[1 1 1 1 1]"))), u"inputFive");       // five: nothing
    filter->setValueForKey(Value(ZVGPUColor::colorWithString(QStringLiteral("[0.1 0.2 0.3 0.4]"))), u"inputColour");
    filter->setValueForKey(Value(0.0f), u"inputAngle");
    // The input, the mask and the other picture each fill a different channel, so mixed-up texture
    // units would change the last column.
    filter->setValueForKey(Value(ZVGPUImage::initWithCGImage(filled(7, 1, qRgb(255, 0, 0)), 1)), u"inputMask");
    filter->setValueForKey(Value(ZVGPUImage::initWithCGImage(filled(7, 1, qRgb(0, 255, 0)), 1)), u"inputOther");
    filter->setValueForKey(Value(12), u"inputNotInTheShader");
    filter->setValueForKey(Value(1), u"ZVPixelFormat");

    // The units the pass used have nothing bound afterwards, and unit 0 is active.
    std::shared_ptr<ZVGPUImage> output;
    // -1 differs from the expected 0, so a query that wrote nothing would be noticed.
    GLint bound[3] = {-1, -1, -1};
    GLint active = 0;
    {
        zvgpu::GPUScope scope;
        output = filter->outputImage();
        for (int unit = 2; unit >= 0; --unit) {
            // The binding query answers for the active unit only, so each unit has to be selected
            // first.
            glActiveTexture(GLenum(GL_TEXTURE0 + unit));
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound[unit]);
        }
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    }
    EXPECT_EQ(bound[0], 0);
    EXPECT_EQ(bound[1], 0);
    EXPECT_EQ(bound[2], 0);
    EXPECT_EQ(active, GL_TEXTURE0);

    ASSERT_TRUE(output && output->texture());
    EXPECT_EQ(output->textureSize(), platform::Size(8, 4));
    const QByteArray bytes = gputest::readContent(*output->texture());
    // Only the content is read back, without the padding of the texture, so a column starts at
    // byte column * 4.
    ASSERT_EQ(bytes.size(), 7 * 4);
    const float theta = 0.0f + 286.4789f;
    const double s = std::sin(theta), c = std::cos(theta);
    // One row per column of the picture. Signed values are stored as v * 0.5 + 0.5, so -1 becomes
    // 0, 0 becomes 128 and 1 becomes 255. Sizes are divided by 16 to fit: a texture width of 8
    // gives 128 and a content width of 7 gives 112.
    const int expected[7][4] = {
        {byte(0.25), byte(3 / 4.0), 255, byte(0.75)},
        {byte(0.2), byte(0.4), byte(0.5), 0},
        {byte(0.5), 255, 0, 255},                                      // sin 0, cos 1, rot0 = (0, -1, 1, 0)
        {byte(s * 0.5 + 0.5), byte(-c * 0.5 + 0.5), byte(c * 0.5 + 0.5), byte(s * 0.5 + 0.5)},
        {byte(8 / 16.0), byte(4 / 16.0), byte(7 / 16.0), byte(1 / 16.0)},
        {byte(7 / 8.0), byte(1 / 4.0), byte(0.3), byte(0.4)},
        {255, 255, 204, 255},                                          // unit 1 red, unit 2 green, unit 0 blue
    };
    for (int column = 0; column < 7; ++column)
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(quint8(bytes[column * 4 + k]), expected[column][k], 1) << "column " << column << " component " << k;
}

// A pass over another picture than the filter's input keeps the input's pixel size and
// takes the drawn picture's content size.
TEST(ZVGPURenderPass, ResultsHaveThePixelSizeOfTheFiltersInput)
{
    const std::shared_ptr<ZVGPUFilter> filter = ZVGPUFilter::filterWithName(QStringLiteral("CIColorInvert"));
    ASSERT_TRUE(filter);
    filter->setInputImage(ZVGPUImage::initWithCGImage(gputest::patternPicture(30, 20, false), 1));
    const QImage small = gputest::patternPicture(5, 3, true);
    const std::shared_ptr<ZVGPUImage> part = ZVGPUImage::initWithCGImage(small, 1);
    const std::shared_ptr<ZVGPUImage> result = filter->_renderImage(part, filter->program(), filter->parameters());
    // 30 is rounded up to 32, and 20 is already a multiple of 4. The 5 × 3 picture on its own
    // would need just 8 × 4, so the numbers tell the two sources of the size apart.
    EXPECT_EQ(result->textureSize(), platform::Size(32, 20));
    EXPECT_EQ(result->extent(), platform::Rect(0, 0, 5, 3));

    // Program 0 answers the picture itself; the copy program copies it.
    EXPECT_EQ(filter->_renderImage(part, 0, {}), part);
    const std::shared_ptr<ZVGPUImage> copy = filter->_renderImage(part, ZVGPUFilter::CopyProgram, filter->parameters());
    EXPECT_NE(copy, part);
    EXPECT_EQ(gputest::readContent(*copy->texture()), gputest::rgbaBytes(small));
}
