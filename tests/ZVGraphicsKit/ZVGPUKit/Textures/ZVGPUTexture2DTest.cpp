/*
 * Checks textures made from pictures, raw data and files: which pixel format and size they get,
 * what reads back from them, and how drawing into them nests. Formats are plain numbers from 1 to
 * 9, and 0 asks for one to be chosen from the picture. Most tests upload known pixels, read them
 * back as RGBA bytes and compare them with what the format can hold. The tests share the thread's
 * GPU context, so settings changed on it have to be put back.
 */
#include <tests/support/GPUTestSupport.h>
#include <tests/support/LogCapture.h>

#include <ZVGraphicsKit/ZVGPUKit/Contexts/GPUScope.h>
#include <ZVGraphicsKit/ZVGPUKit/Contexts/ZVGPUContext.h>
#include <ZVGraphicsKit/ZVGPUKit/Textures/ZVGPUTexture2D.h>

#include <ZVGraphicsKit/Images/ZVImage.h>

#include <gtest/gtest.h>

#include <QPainter>

#include <cmath>
#include <functional>
#include <optional>
#include <cstring>
#include <stdexcept>

namespace {

// The colour goes to fill as a raw pixel value. That suits the 32-bit formats, while Grayscale8
// takes only the lowest byte, which is the right grey as long as all channels are equal.
QImage filled(int width, int height, QImage::Format format, QRgb colour)
{
    QImage picture(width, height, format);
    picture.fill(colour);
    return picture;
}

// Restores the thread's framebuffer-object answer after a test that pretends to have
// none.
struct WithoutFramebufferObjectExtension {
    WithoutFramebufferObjectExtension() { ZVGPUContext::sharedContext()->setHasARB_framebuffer_object(false); }
    // Sets the answer to true instead of a remembered value, so the tests rely on a context that
    // has the extension.
    ~WithoutFramebufferObjectExtension() { ZVGPUContext::sharedContext()->setHasARB_framebuffer_object(true); }
};

}  // namespace

TEST(ZVGPUTexture2D, TheFormatIsChosenFromThePicture)
{
    // Stored as ARGB32 like a colour picture, yet with equal channels throughout; it is expected
    // to get the grey format 9 and not format 1.
    QImage grey = filled(8, 8, QImage::Format_ARGB32, qRgba(90, 90, 90, 128));
    const struct {
        const char* kind;
        QImage picture;
        int format;
    } cases[] = {
        {"opaque colour", gputest::patternPicture(8, 8, false), 4},
        {"colour with alpha", gputest::patternPicture(8, 8, true), 1},
        {"16-bit opaque", gputest::patternPicture(8, 8, false).convertToFormat(QImage::Format_RGB555), 3},
        {"grey", filled(8, 8, QImage::Format_Grayscale8, qRgb(90, 90, 90)), 7},
        {"grey with alpha", grey, 9},
        {"mask", QImage(8, 8, QImage::Format_Alpha8), 8},
    };
    for (const auto& c : cases) {
        // Format 0 leaves the choice to the texture.
        const std::shared_ptr<ZVGPUTexture2D> texture = ZVGPUTexture2D::initWithCGImage(c.picture, false, 0);
        ASSERT_TRUE(texture) << c.kind;
        EXPECT_EQ(texture->pixelFormat(), c.format) << c.kind;
    }
}

TEST(ZVGPUTexture2D, DimensionsAreRoundedAndLargePicturesScaledDown)
{
    // A limit of -1 leaves the size alone. Under a limit of 4096, a 5000 x 3000 picture becomes
    // 4096 wide and 3000 * 4096 / 5000 = 2457.6, so 2458, high. The texture sides are then rounded
    // up to a multiple of 4, as in 2458 to 2460 and 13 to 16. Without the extension they go to
    // powers of two, 600 becoming 1024.
    const struct {
        int width, height, limit;
        bool extension;
        double contentWidth, contentHeight;
        std::uint64_t pixelsWide, pixelsHigh;
    } cases[] = {
        {1000, 600, -1, true, 1000, 600, 1000, 600},
        {1000, 600, -1, false, 1000, 600, 1024, 1024},
        {5000, 3000, 4096, true, 4096, 2458, 4096, 2460},
        {13, 7, -1, true, 13, 7, 16, 8},
    };
    for (const auto& c : cases) {
        // Lives until the end of the round, so it covers both the creation and the reading back,
        // and the next case starts with the extension again.
        std::optional<WithoutFramebufferObjectExtension> without;
        if (!c.extension)
            without.emplace();
        const QImage picture = filled(c.width, c.height, QImage::Format_RGB32, qRgb(200, 40, 10));
        const std::shared_ptr<ZVGPUTexture2D> texture = ZVGPUTexture2D::initWithCGImage(picture, false, 0, c.limit);
        ASSERT_TRUE(texture) << c.width;
        EXPECT_EQ(texture->pixelFormat(), 4);
        EXPECT_EQ(texture->contentSize(), platform::Size(c.contentWidth, c.contentHeight)) << c.width;
        EXPECT_EQ(texture->pixelsWide(), c.pixelsWide) << c.width;
        EXPECT_EQ(texture->pixelsHigh(), c.pixelsHigh) << c.width;
        // The content fills only part of a rounded texture; for the 13 x 7 picture the limits are
        // 13 / 16 = 0.8125 and 7 / 8 = 0.875.
        EXPECT_FLOAT_EQ(texture->maxS(), float(c.contentWidth / double(c.pixelsWide))) << c.width;
        EXPECT_FLOAT_EQ(texture->maxT(), float(c.contentHeight / double(c.pixelsHigh))) << c.width;
        // The whole content reads back as the picture (5-6-5 keeps 200, 40, 10 as 206, 40, 8),
        // through the EXT entry points where the extension is said to be missing.
        const QByteArray bytes = gputest::readContent(*texture);
        ASSERT_EQ(bytes.size(), qsizetype(c.contentWidth * c.contentHeight * 4)) << c.width;
        // First, middle and last pixel. Dividing by 4 and multiplying again moves the middle to
        // the start of a pixel: 364 bytes give 182, then 180.
        for (qsizetype i : {qsizetype(0), bytes.size() / 2 / 4 * 4, bytes.size() - 4}) {
            EXPECT_EQ(quint8(bytes[i]), 206) << c.width << " at " << i;
            EXPECT_EQ(quint8(bytes[i + 1]), 40) << c.width << " at " << i;
            EXPECT_EQ(quint8(bytes[i + 2]), 8) << c.width << " at " << i;
            EXPECT_EQ(quint8(bytes[i + 3]), 255) << c.width << " at " << i;
        }
    }
}

// Every format uploads a picture and reads it back within what the format keeps. The
// picture (7 × 5 in an 8 × 8 texture) also shows that rows keep their order and that
// nothing outside the content is read.
TEST(ZVGPUTexture2D, EveryPixelFormatRoundTripsWithinItsPrecision)
{
    // Both sides are smaller than the texture's, so a mistake in row length or padding would shift
    // the bytes.
    const QImage picture = gputest::patternPicture(7, 5, true);
    const QByteArray source = gputest::rgbaBytes(picture);
    // Keeps the top n bits and spreads them over 0 to 255 again. For 200 in 5 bits: 200 >> 3 = 25,
    // and 25 * 255 / 31 rounds to 206.
    auto bits = [](int v, int n) { return int(std::lround((v >> (8 - n)) * 255.0 / ((1 << n) - 1))); };
    // Qt's weighted grey, (11 r + 16 g + 5 b) / 32, so pure red gives 87.
    auto grey = [](int r, int g, int b) { return qGray(r, g, b); };
    const struct {
        int format;
        // The largest difference allowed in a channel. The packed formats get 1, since widening
        // few bits to 8 may round either way.
        int tolerance;
        std::function<void(int r, int g, int b, int a, int out[4])> expected;
    } cases[] = {
        {1, 0, [](int r, int g, int b, int a, int* o) { o[0] = r, o[1] = g, o[2] = b, o[3] = a; }},
        {2, 1, [&](int r, int g, int b, int a, int* o) { o[0] = bits(r, 4), o[1] = bits(g, 4), o[2] = bits(b, 4), o[3] = bits(a, 4); }},
        {3, 1, [&](int r, int g, int b, int, int* o) { o[0] = bits(r, 5), o[1] = bits(g, 5), o[2] = bits(b, 5), o[3] = 255; }},
        {4, 1, [&](int r, int g, int b, int, int* o) { o[0] = bits(r, 5), o[1] = bits(g, 6), o[2] = bits(b, 5), o[3] = 255; }},
        {5, 0, [](int r, int g, int b, int, int* o) { o[0] = r, o[1] = g, o[2] = b, o[3] = 255; }},
        {6, 0, [](int r, int g, int b, int a, int* o) { o[0] = r, o[1] = g, o[2] = b, o[3] = a; }},
        {7, 0, [&](int r, int g, int b, int, int* o) { o[0] = o[1] = o[2] = grey(r, g, b), o[3] = 255; }},
        {8, 0, [](int, int, int, int a, int* o) { o[0] = o[1] = o[2] = 0, o[3] = a; }},
        {9, 0, [](int r, int, int, int a, int* o) { o[0] = o[1] = o[2] = r, o[3] = a; }},
    };
    for (const auto& c : cases) {
        const std::shared_ptr<ZVGPUTexture2D> texture = ZVGPUTexture2D::initWithCGImage(picture, false, c.format);
        ASSERT_TRUE(texture) << c.format;
        EXPECT_EQ(texture->pixelFormat(), c.format);
        EXPECT_EQ(texture->pixelsWide(), 8u);
        EXPECT_EQ(texture->pixelsHigh(), 8u);
        // Only the content comes back, 7 * 5 * 4 = 140 bytes, without the texture's padding.
        const QByteArray bytes = gputest::readContent(*texture);
        ASSERT_EQ(bytes.size(), source.size()) << c.format;
        // Keeps the largest difference over all channels, so a bad format reports once and not for
        // each pixel.
        int worst = 0;
        for (qsizetype i = 0; i < source.size(); i += 4) {
            int want[4];
            c.expected(quint8(source[i]), quint8(source[i + 1]), quint8(source[i + 2]), quint8(source[i + 3]), want);
            for (int k = 0; k < 4; ++k)
                worst = std::max(worst, std::abs(quint8(bytes[i + k]) - want[k]));
        }
        EXPECT_LE(worst, c.tolerance) << "format " << c.format;
    }
}

// Raw uploads in every format, the way filter results and callers with their own bytes
// make textures.
TEST(ZVGPUTexture2D, RawDataOfEveryFormatReadsBack)
{
    // Four ordinary 32-bit floats, which is how format 6 is handed its raw data. They read back as
    // 255 times the value: 0.5 gives 127.5, which the tolerance of 1 lets round either way.
    const float halfFloats[4] = {1.0f, 0.5f, 0.25f, 0.75f};
    // The first component sits in the highest bits. Each 4-bit digit widens by a factor of 17, so
    // 8 becomes 136 and C becomes 204.
    const std::uint16_t rgba4444 = 0xF84C;       // F, 8, 4, C
    const std::uint16_t rgba5551 = 0xF83F;       // 11111 00000 11111 1
    const std::uint16_t rgb565 = 0x07E0;         // green only
    const std::uint8_t bytes1[4] = {10, 20, 30, 40}, bytes5[3] = {50, 60, 70}, bytes7[1] = {80}, bytes8[1] = {90},
                       bytes9[2] = {100, 110};
    const struct {
        int format;
        const void* data;
        int rgba[4];
    } cases[] = {
        {1, bytes1, {10, 20, 30, 40}},       {2, &rgba4444, {255, 136, 68, 204}}, {3, &rgba5551, {255, 0, 255, 255}},
        {4, &rgb565, {0, 255, 0, 255}},      {5, bytes5, {50, 60, 70, 255}},      {6, halfFloats, {255, 128, 64, 191}},
        {7, bytes7, {80, 80, 80, 255}},      {8, bytes8, {0, 0, 0, 90}},          {9, bytes9, {100, 100, 100, 110}},
    };
    for (const auto& c : cases) {
        const std::shared_ptr<ZVGPUTexture2D> texture = ZVGPUTexture2D::initWithData(c.data, c.format, 1, 1, platform::Size(1, 1));
        const QByteArray bytes = gputest::readContent(*texture);
        ASSERT_EQ(bytes.size(), 4) << c.format;
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(quint8(bytes[k]), c.rgba[k], 1) << "format " << c.format << " component " << k;
    }
}

TEST(ZVGPUTexture2D, FractionalRectsReadTheirIntegralRect)
{
    const QImage picture = gputest::patternPicture(16, 8, true);
    const std::shared_ptr<ZVGPUTexture2D> texture = ZVGPUTexture2D::initWithCGImage(picture, false, 1);
    std::size_t size = 0;
    // The rect spans 0.5 to 10.9 across and 0.5 to 4.1 down, so it grows outwards to 11 x 5
    // pixels, or 11 * 5 * 4 = 220 bytes.
    const std::unique_ptr<std::uint8_t[]> buffer = texture->copyRGBA8FromRect(platform::Rect(0.5, 0.5, 10.4, 3.6), &size);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(size, 220u);
    const QByteArray all = gputest::rgbaBytes(picture);
    // The buffer's rows are 11 pixels long and the picture's 16, so each side steps by its own row
    // length.
    for (int y = 0; y < 5; ++y)
        EXPECT_EQ(std::memcmp(buffer.get() + y * 11 * 4, all.constData() + y * 16 * 4, 11 * 4), 0) << "row " << y;

    // An offset rect reads from its own origin.
    const QByteArray part = texture->dataFromRect(platform::Rect(3, 2, 4, 2));
    ASSERT_EQ(part.size(), 32);
    // Pixel (3, 2) of the 16-wide picture starts at byte (2 * 16 + 3) * 4 = 140.
    EXPECT_EQ(part.mid(0, 16), all.mid((2 * 16 + 3) * 4, 16));
    EXPECT_EQ(part.mid(16, 16), all.mid((3 * 16 + 3) * 4, 16));

    // The picture of a rect has its size and its pixels.
    const std::shared_ptr<ZVImage> image = texture->contentFromRect(platform::Rect(3, 2, 4, 2));
    ASSERT_TRUE(image);
    const QImage bitmap = image->CGImage();
    EXPECT_EQ(bitmap.size(), QSize(4, 2));
    EXPECT_EQ(gputest::rgbaBytes(bitmap), part);
}

TEST(ZVGPUTexture2D, ColorAtAPointIsThatPixelsBytes)
{
    // Full red beside half alpha: red has to come back as 1.0, which shows that the components are
    // neither multiplied nor divided by alpha.
    const std::uint8_t pixel[4] = {255, 0, 0, 128};
    std::uint8_t data[4 * 4 * 4];
    for (int i = 0; i < 16; ++i)
        std::memcpy(data + i * 4, pixel, 4);
    // Row times width plus column gives the pixel, and the final 1 picks green. The value 51 reads
    // back as 51 / 255 = 0.2.
    data[(1 * 4 + 2) * 4 + 1] = 51;   // (2, 1) has some green
    const std::shared_ptr<ZVGPUTexture2D> texture = ZVGPUTexture2D::initWithData(data, 1, 4, 4, platform::Size(4, 4));
    const platform::Color red = texture->colorAtX(0, 0);
    EXPECT_EQ(red.colorSpaceName(), platform::NSCalibratedRGBColorSpace);
    EXPECT_DOUBLE_EQ(red.redComponent(), 1.0);
    EXPECT_DOUBLE_EQ(red.greenComponent(), 0.0);
    EXPECT_DOUBLE_EQ(red.blueComponent(), 0.0);
    EXPECT_DOUBLE_EQ(red.alphaComponent(), 128.0 / 255);
    // A fractional point takes the first pixel of its 2 × 2 rect.
    EXPECT_DOUBLE_EQ(texture->colorAtX(2.5f, 1.5f).greenComponent(), 51.0 / 255);
}

TEST(ZVGPUTexture2D, AFormatOutsideTheTableRaisesWithTheLockReleased)
{
    ZVGPUContext::enableLocking(true);
    // Both neighbours of the valid range 1 to 9 are tried. For raw data 0 is an error too, as
    // there is no picture to choose a format from.
    EXPECT_THROW(ZVGPUTexture2D::initWithData(nullptr, 10, 4, 4, platform::Size(4, 4)), std::invalid_argument);
    EXPECT_THROW(ZVGPUTexture2D::initWithData(nullptr, 0, 4, 4, platform::Size(4, 4)), std::invalid_argument);
    // Caught by hand because the message is checked as well; reaching the line after the call
    // means that nothing was thrown.
    try {
        ZVGPUTexture2D::initWithCGImage(gputest::patternPicture(4, 4, false), false, 10);
        ADD_FAILURE() << "format 10 was taken";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Invalid pixel format");
    }
    bool taken = false;
    // Tried from another thread, since a lock that its owner may take again would not show on this
    // one that it was still held.
    gputest::onThread([&] {
        taken = ZVGPUContext::tryLock();
        if (taken)
            ZVGPUContext::unlock();
    });
    EXPECT_TRUE(taken);
}

// Focusing a texture while another is focused reuses the bound framebuffer and gives it
// its texture back afterwards, so drawing lands where each bracket says.
TEST(ZVGPUTexture2D, NestedFocusDrawsIntoEachTexture)
{
    const std::shared_ptr<ZVGPUTexture2D> red = ZVGPUTexture2D::initWithCGImage(filled(4, 4, QImage::Format_RGB32, qRgb(255, 0, 0)), false, 1);
    const std::shared_ptr<ZVGPUTexture2D> blue = ZVGPUTexture2D::initWithCGImage(filled(4, 4, QImage::Format_RGB32, qRgb(0, 0, 255)), false, 1);
    // No data is given, so what the texture holds at the end comes from the drawing.
    const std::shared_ptr<ZVGPUTexture2D> outer = ZVGPUTexture2D::initWithData(nullptr, 1, 4, 4, platform::Size(4, 4));
    const std::shared_ptr<ZVGPUTexture2D> inner = ZVGPUTexture2D::initWithData(nullptr, 1, 4, 4, platform::Size(4, 4));
    // Blue is drawn while the inner texture has the focus, red after it was given up. If the outer
    // texture were not attached again, red would miss it and the first comparison would fail.
    outer->lockFocus();
    inner->lockFocus();
    blue->renderWithMatrix(nullptr, 0);
    inner->unlockFocus();
    red->renderWithMatrix(nullptr, 0);
    outer->unlockFocus();
    EXPECT_EQ(gputest::readContent(*outer), gputest::rgbaBytes(filled(4, 4, QImage::Format_RGB32, qRgb(255, 0, 0))));
    EXPECT_EQ(gputest::readContent(*inner), gputest::rgbaBytes(filled(4, 4, QImage::Format_RGB32, qRgb(0, 0, 255))));
    // Nothing is left bound or current on the thread.
    EXPECT_EQ(ZVGPUContext::currentContext(), nullptr);
}

TEST(ZVGPUTexture2D, PicturesAreReadFromResourcesAndFiles)
{
    // A bare file name is found among the resources, whereas the path below is absolute.
    const std::shared_ptr<ZVGPUTexture2D> placeholder = ZVGPUTexture2D::initWithImagePath(QStringLiteral("placeholder.png"));
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->contentSize(), platform::Size(32, 32));
    // Begins before the failing load, so that its message is caught. A missing file gives null and
    // a log line, not an exception.
    tftest::LogCapture log;
    EXPECT_EQ(ZVGPUTexture2D::initWithImagePath(QStringLiteral("/nonexistent/picture.png")), nullptr);
    EXPECT_FALSE(log.lines().filter(QStringLiteral("Failed loading image at path \"/nonexistent/picture.png\"")).isEmpty())
        << log.lines().join(QLatin1Char('\n')).toStdString();
}
