/*
 * Uploads pictures as GPU images and reads them back whole, in part and as a single pixel,
 * checking sizes and bytes on the way. The size of the content and that of the texture are checked
 * apart, because a texture may be padded. The context is shared, so a setting changed there has to
 * be put back for the tests that follow.
 */
#include <tests/support/GPUTestSupport.h>
#include <tests/support/LogCapture.h>

#include <ZVGraphicsKit/ZVGPUKit/Contexts/ZVGPUContext.h>
#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUImage.h>
#include <ZVGraphicsKit/ZVGPUKit/Textures/ZVGPUTexture2D.h>

#include <ZVGraphicsKit/Images/ZVImage.h>

#include <gtest/gtest.h>

TEST(ZVGPUImage, TheExtentIsThePictureAndTheTextureSizeIsRounded)
{
    const QImage picture = gputest::patternPicture(300, 200, false);
    const std::shared_ptr<ZVGPUImage> image = ZVGPUImage::initWithCGImage(picture);
    EXPECT_EQ(image->extent(), platform::Rect(0, 0, 300, 200));
    EXPECT_EQ(image->textureSize(), platform::Size(300, 200));
    EXPECT_EQ(image->pixelFormat(), 4);
    EXPECT_NE(image->textureName(), 0u);

    // Without this capability sides are padded to powers of two, 300 to 512 and 200 to 256. The
    // flag is put back right after the upload, before any check can fail; the size was settled
    // when the image was made.
    ZVGPUContext::sharedContext()->setHasARB_framebuffer_object(false);
    const std::shared_ptr<ZVGPUImage> powers = ZVGPUImage::initWithCGImage(picture, 1);
    ZVGPUContext::sharedContext()->setHasARB_framebuffer_object(true);
    EXPECT_EQ(powers->extent(), platform::Rect(0, 0, 300, 200));
    EXPECT_EQ(powers->textureSize(), platform::Size(512, 256));
    EXPECT_EQ(gputest::rgbaBytes(powers->CGImage()), gputest::rgbaBytes(picture));
}

TEST(ZVGPUImage, PicturesRoundTripThroughTheGPU)
{
    const QImage picture = gputest::patternPicture(9, 6, true);
    const std::shared_ptr<ZVImage> source = ZVImage::initWithCGImage(picture);
    const std::shared_ptr<ZVGPUImage> image = ZVGPUImage::initWithZVImage(*source, 1);
    const std::shared_ptr<ZVImage> back = image->ZVImage();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->size(), platform::Size(9, 6));
    EXPECT_EQ(gputest::rgbaBytes(back->CGImage()), gputest::rgbaBytes(picture));

    const platform::Color pixel = image->colorAtX(4, 2);
    const QRgb expected = picture.pixel(4, 2);   // premultiplied, as the texture holds it
    EXPECT_DOUBLE_EQ(pixel.redComponent(), qRed(expected) / 255.0);
    EXPECT_DOUBLE_EQ(pixel.alphaComponent(), qAlpha(expected) / 255.0);

    // A part of it, and the whole of it.
    const QImage part = ZVGPUContext::sharedContext()->createCGImage(*image, platform::Rect(2, 1, 3, 4));
    EXPECT_EQ(gputest::rgbaBytes(part), gputest::rgbaBytes(picture.copy(2, 1, 3, 4)));
    EXPECT_EQ(ZVGPUContext::sharedContext()->createCGImage(*image, image->extent()).size(), QSize(9, 6));
}

TEST(ZVGPUImage, AMissingPictureGivesAnImageWithoutTexture)
{
    tftest::LogCapture log;
    const std::shared_ptr<ZVGPUImage> image = ZVGPUImage::initWithCGImage(QImage());
    // The result is an object without texture, not a null pointer, so callers have to look at
    // texture().
    EXPECT_EQ(image->texture(), nullptr);
    EXPECT_EQ(image->extent(), platform::Rect(0, 0, 0, 0));
    EXPECT_EQ(image->ZVImage(), nullptr);
    EXPECT_TRUE(image->CGImage().isNull());
    // The calls above are captured too, so asking the empty image for its pictures must not log
    // the message again.
    EXPECT_EQ(log.lines().filter(QStringLiteral("Trying to init a texture with a NULL image")).size(), 1);
}
