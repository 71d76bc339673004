// Drawing pictures: options, orientation, parts and tiles; drawing into a picture;
// sampling one pixel; colouring and colour-space conversion.

#include <tests/support/Files.h>
#include <tests/support/ImageTestSupport.h>
#include <tests/support/Pixels.h>

#include <ZVGraphicsKit/Images/ZVColorSpaceCreateRGB.h>
#include <ZVGraphicsKit/Images/ZVFileBitmapImageRep.h>
#include <ZVGraphicsKit/Images/ZVImage.h>
#include <ZVGraphicsKit/Images/ZVMemoryBitmapImageRep.h>

#include <Platform/Graphics/BitmapContext.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace imagetest;
using namespace tftest;
using platform::BitmapContext;
using platform::GraphicsContext;
using platform::Rect;
using platform::RGBAColor;
using platform::Size;
using platform::Value;
using platform::ValueMap;

namespace {

// A representation that records the state of the context it is asked to draw in.
class StateRecordingRep : public ZVImageRep {
public:
    // Needs a current context, since the pointer is dereferenced unchecked. The rect and the
    // options are ignored: what counts is the state the picture has set on the context before it
    // calls its representation.
    void drawInRect(const Rect&, const ValueMap&) override
    {
        const GraphicsContext& c = *GraphicsContext::current();
        interpolation = c.interpolationQuality();
        antialias = c.shouldAntialias();
        allowsAntialiasing = c.allowsAntialiasing();
        blendMode = c.blendMode();
        alpha = c.alpha();
    }
    platform::InterpolationQuality interpolation{};
    bool antialias = false;
    bool allowsAntialiasing = false;
    platform::BlendMode blendMode{};
    // No case expects -1, so a picture that never reaches this representation fails on alpha.
    double alpha = -1;
};

// Filling with a QColor premultiplies for the default format: qRgba(128, 0, 0, 128) is stored as
// (64, 0, 0, 128), because 128 × 128 / 255 is about 64.
QImage solid(int w, int h, QRgb colour, QImage::Format format = QImage::Format_ARGB32_Premultiplied)
{
    QImage image(w, h, format);
    image.fill(QColor::fromRgba(colour));
    return image;
}

// Draws the picture over a context filled with `background` and answers the pixels.
QImage drawOver(ZVImage& image, Size size, QRgb background, const ValueMap& options)
{
    // The casts cut fractions off, so callers pass whole sizes.
    auto context = BitmapContext::create(int(size.width), int(size.height));
    const QColor b = QColor::fromRgba(background);
    context->setFillColor(RGBAColor(b.redF(), b.greenF(), b.blueF(), b.alphaF()));
    context->fillRect(Rect(0, 0, size.width, size.height));
    {
        // The context is current only inside this block; the previous one is back before the
        // pixels are read.
        GraphicsContext::CurrentScope scope(context.get());
        image.drawInRect(Rect(0, 0, size.width, size.height), options);
    }
    // A deep copy, so that the answer does not depend on the context, which is destroyed on
    // return.
    return context->image().copy();
}

}  // namespace

TEST(ZVImageDrawing, OptionsSetTheContextWhileThePictureDraws)
{
    const struct {
        const char* name;
        ValueMap options;
        platform::InterpolationQuality interpolation;
        // Expected for both antialiasing switches of the context: high quality has to turn on the
        // permission as well as the setting.
        bool antialias;
        platform::BlendMode blendMode;
        // Alpha passes through a float on its way to the context. 0.1 therefore arrives as 0.1f,
        // about 0.1000000015, while 0.25 is exact in both precisions.
        double alpha;
    } cases[] = {
        {"none", {}, platform::InterpolationQuality::Low, false, platform::BlendMode::Normal, 1.0},
        {"high quality",
         {{ZVImageDrawingHighQualityKey, Value(true)}},
         platform::InterpolationQuality::High, true, platform::BlendMode::Normal, 1.0},
        {"blend mode and alpha",
         {{ZVImageDrawingBlendModeKey, Value(26)}, {ZVImageDrawingAlphaKey, Value(0.25)}},
         platform::InterpolationQuality::Low, false, platform::BlendMode::PlusDarker, 0.25},
        {"alpha in single precision", {{ZVImageDrawingAlphaKey, Value(0.1)}}, platform::InterpolationQuality::Low, false,
         platform::BlendMode::Normal, double(0.1f)},
        {"auto flip has no effect",
         {{ZVImageDrawingAutoFlipKey, Value(true)}},
         platform::InterpolationQuality::Low, false, platform::BlendMode::Normal, 1.0},
    };
    for (const auto& c : cases) {
        auto context = BitmapContext::create(4, 4);
        // The context starts in a state that differs from what some cases expect. Antialiasing is
        // off, so the high quality case has to switch it on.
        context->setShouldAntialias(false);
        context->setAllowsAntialiasing(false);
        // Options replace the context's alpha and do not multiply it: with 0.5 set here, the
        // option 0.25 has to arrive as 0.25, not 0.125, and no option at all gives 1.
        context->setAlpha(0.5);
        const auto rep = std::make_shared<StateRecordingRep>();
        const auto image = ZVImage::initWithCGSize(Size(4, 4));
        // The recorder takes the place of the picture's own representation, so drawInRect ends in
        // it and paints nothing.
        image->setImageRep(rep);
        {
            GraphicsContext::CurrentScope scope(context.get());
            image->drawInRect(Rect(0, 0, 4, 4), c.options);
        }
        EXPECT_EQ(rep->interpolation, c.interpolation) << c.name;
        EXPECT_EQ(rep->antialias, c.antialias) << c.name;
        EXPECT_EQ(rep->allowsAntialiasing, c.antialias) << c.name;
        EXPECT_EQ(rep->blendMode, c.blendMode) << c.name;
        EXPECT_EQ(rep->alpha, c.alpha) << c.name;
        // The state is the caller's again afterwards.
        EXPECT_EQ(context->alpha(), 0.5) << c.name;
        EXPECT_EQ(context->blendMode(), platform::BlendMode::Normal) << c.name;
        EXPECT_FALSE(context->shouldAntialias()) << c.name;
    }
}

TEST(ZVImageDrawing, BlendModeAndAlphaReachThePixels)
{
    const auto red = ZVImage::initWithCGImage(solid(4, 4, qRgb(255, 0, 0)));
    const auto halfRed = ZVImage::initWithCGImage(solid(4, 4, qRgba(128, 0, 0, 128)));
    const struct {
        const char* name;
        std::shared_ptr<ZVImage> image;
        ValueMap options;
        // Over opaque blue, half-opaque red gives (128, 0, 127), and multiplying red by blue
        // leaves black. Copy ignores the blue and stores the source as it is. Destination-in keeps
        // the blue scaled by the source's alpha: 255 × 128 / 255 is 128, in colour and in alpha.
        QRgb expected;
    } cases[] = {
        {"normal", red, {}, qRgb(255, 0, 0)},
        {"alpha", red, {{ZVImageDrawingAlphaKey, Value(0.5)}}, qRgb(128, 0, 127)},
        {"multiply", red, {{ZVImageDrawingBlendModeKey, Value(1)}}, qRgb(0, 0, 0)},
        // (Pixels of premultiplied pictures read as stored.)
        {"copy", halfRed, {{ZVImageDrawingBlendModeKey, Value(17)}}, qRgba(64, 0, 0, 128)},
        {"destination in", halfRed, {{ZVImageDrawingBlendModeKey, Value(22)}}, qRgba(0, 0, 128, 128)},
    };
    for (const auto& c : cases) {
        const QRgb got = drawOver(*c.image, Size(4, 4), qRgb(0, 0, 255), c.options).pixel(2, 2);
        // The tolerance of 2 per channel allows for rounding in the blending.
        EXPECT_TRUE(rgbNear(got, c.expected, 2)) << c.name << " " << std::hex << got;
    }
}

// EXIF orientations 5 to 8 exchange width and height, 2 to 4 mirror or turn within the same frame.
// The same upright picture is expected from all eight, so size, drawing and sampling must all
// apply the tag.
TEST(ZVImageDrawing, EveryOrientationDrawsUpright)
{
    QTemporaryDir dir;
    const QImage upright = quadrants(6, 4);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const QString file = dir.filePath(QStringLiteral("o%1.tif").arg(orientation));
        ASSERT_TRUE(writeFile(file, orientedTIFF(upright, orientation)));
        const auto image = ZVImage::initByReferencingFile(file);
        ASSERT_TRUE(image);
        // Asserted before drawing, because a wrong size would make the pixel comparison below
        // meaningless. The query also reads the file's header; the next test covers drawing
        // without it.
        ASSERT_EQ(image->size(), Size(6, 4)) << orientation;
        EXPECT_EQ(image->orientation(), orientation);
        // QImage equality compares formats too, so the drawing is converted before it is compared.
        const QImage drawn = render(*image, Size(6, 4)).convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(drawn, upright) << "orientation " << orientation;
        // Sampling follows the upright picture too.
        EXPECT_EQ(image->colorAtX(5, 0).g, 200.0f / 255) << orientation;
    }
}

TEST(ZVImageDrawing, AFilePictureDrawnBeforeAnySizeQueryIsUpright)
{
    QTemporaryDir dir;
    const QImage upright = quadrants(6, 4);
    const QString file = dir.filePath(QStringLiteral("turned.tif"));
    ASSERT_TRUE(writeFile(file, orientedTIFF(upright, 6)));
    const auto image = ZVImage::initByReferencingFile(file);
    auto context = BitmapContext::create(6, 4);
    {
        GraphicsContext::CurrentScope scope(context.get());
        // Calls the representation directly, with no size() or orientation() before it. The
        // representation has to find the orientation by itself; otherwise the stored, turned
        // pixels would be drawn.
        image->imageRep()->drawInRect(Rect(0, 0, 6, 4), {});
    }
    EXPECT_EQ(context->image().convertToFormat(QImage::Format_RGB32), upright);
}

TEST(ZVImageDrawing, PartsAndTiles)
{
    const QImage q = quadrants(4, 4);
    const auto image = ZVImage::initWithCGImage(q);
    // The top-right quadrant (pixels, origin top-left) into the whole target.
    auto part = BitmapContext::create(2, 2);
    {
        GraphicsContext::CurrentScope scope(part.get());
        // The second rect selects the part in bitmap pixels. x 2 to 3 and y 0 to 1 fill the 2 × 2
        // target one to one, so both corners checked below show the colour of pixel (3, 0).
        image->drawInRect(Rect(0, 0, 2, 2), Rect(2, 0, 2, 2), {});
    }
    EXPECT_EQ(part->image().pixel(0, 0), q.pixel(3, 0));
    EXPECT_EQ(part->image().pixel(1, 1), q.pixel(3, 0));

    // At 144 dpi a 4 × 4 bitmap is a tile of 2 × 2 points; the first tile's top-left
    // corner is the rect's top-left corner.
    std::static_pointer_cast<ZVBitmapImageRep>(image->imageRep())->setDpiX(144);
    // Both axes are needed for a square tile: 4 pixels × 72 / 144 gives 2 points each way.
    std::static_pointer_cast<ZVBitmapImageRep>(image->imageRep())->setDpiY(144);
    // 6 pixels at 2 per point are 3 points, which is one and a half tiles. The test thus covers
    // cut-off tiles at the right and bottom edges as well as a whole one.
    auto tiled = BitmapContext::create(6, 6, 2);   // 2 pixels per point: one per bitmap pixel
    {
        GraphicsContext::CurrentScope scope(tiled.get());
        // Without the rounding the tiles would start 0.4 pixels to the right, and the exact
        // comparison below would fail.
        image->tileWithRect(Rect(0.2, 0, 3, 3), {});   // rounded to (0, 0, 3, 3)
    }
    // Tiles start at the rect's top-left corner: the target's pixel (x, y), counted from
    // the top, shows the bitmap's (x mod 4, y mod 4).
    const QImage t = tiled->image();
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ(t.pixel(x, y), q.pixel(x % 4, y % 4)) << x << ", " << y;
}

// lockFocus makes a context of the picture's own current, and unlockFocus moves the drawing into
// the picture and brings the previous context back. The two must be paired, as every part of this
// test does.
TEST(ZVImageDrawing, DrawingIntoAPicture)
{
    // Fractional sizes round up for the context; the picture keeps its size.
    const auto small = ZVImage::initWithCGSize(Size(10.2, 0.5));
    small->lockFocus();
    const auto* context = dynamic_cast<BitmapContext*>(GraphicsContext::current());
    ASSERT_TRUE(context);
    EXPECT_EQ(context->pixelsWide(), 11);
    EXPECT_EQ(context->pixelsHigh(), 1);
    // 11 pixels × 4 bytes are 44 bytes, padded to 48, the next multiple of 16.
    EXPECT_EQ(context->bytesPerRow(), 48);
    small->unlockFocus();
    // Nothing was current before lockFocus, so nothing is current after the pair.
    EXPECT_EQ(GraphicsContext::current(), nullptr);
    EXPECT_EQ(small->size(), Size(10.2, 0.5));
    EXPECT_EQ(small->CGImage().size(), QSize(11, 1));

    // Drawing lands in the picture, and a second drawing keeps the first; the previous
    // current context comes back; the flipped flag marks the context.
    auto outer = BitmapContext::create(2, 2);
    // Stays current to the end of the test, so each unlockFocus below has a context to return to.
    GraphicsContext::CurrentScope scope(outer.get());
    const auto canvas = ZVImage::initWithCGSize(Size(4, 4));
    canvas->setFlipped(true);
    canvas->lockFocus();
    EXPECT_TRUE(GraphicsContext::current()->isFlipped());
    GraphicsContext::current()->setFillColor(RGBAColor(1, 0, 0));
    GraphicsContext::current()->fillRect(Rect(0, 0, 2, 4));   // left half (y up)
    canvas->unlockFocus();
    EXPECT_EQ(GraphicsContext::current(), outer.get());
    // The second lock has to start from the pixels of the first. A fresh context here would lose
    // the red half.
    canvas->lockFocus();
    GraphicsContext::current()->setFillColor(RGBAColor(0, 0, 1));
    // The flipped flag does not turn the coordinates: y still counts from the bottom, so this rect
    // covers rows 2 and 3 from the top and reaches pixel (3, 3).
    GraphicsContext::current()->fillRect(Rect(2, 0, 2, 2));   // bottom right
    canvas->unlockFocus();
    const QImage pixels = canvas->CGImage();
    EXPECT_EQ(pixels.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(pixels.pixel(3, 3), qRgb(0, 0, 255));
    // The top right was never filled and stays transparent.
    EXPECT_EQ(pixels.pixel(3, 0), 0u);
    // Zero shows that none of the fills reached the outer context while the canvas had the focus.
    EXPECT_EQ(outer->image().pixel(0, 0), 0u);

    // A picture without pixels answers a transparent bitmap of its size.
    const QImage empty = ZVImage::initWithCGSize(Size(2.5, 0))->CGImage();
    // The width 2.5 rounds up to 3, and a height of 0 still gives one row.
    EXPECT_EQ(empty.size(), QSize(3, 1));
    EXPECT_EQ(empty.pixel(0, 0), 0u);
}

// Once a file picture has been drawn into, its pixels no longer match the file. A memory bitmap
// takes over, and the link to the file goes with the old representation.
TEST(ZVImageDrawing, DrawingIntoAFilePictureReplacesItsRepresentation)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("photo.tif"));
    ASSERT_TRUE(writeFile(file, encode(quadrants(6, 4), "tiff", 300)));
    const auto image = ZVImage::initByReferencingFile(file);
    // 300 dpi makes 6 × 4 pixels 1.44 × 0.96 points. This confirms that the picture starts with
    // the file's resolution, which the drawing below replaces.
    ASSERT_EQ(image->pointSize(), Size(6 * 72.0 / 300, 4 * 72.0 / 300));
    // Locking and unlocking without drawing is enough to replace the representation.
    image->lockFocus();
    image->unlockFocus();
    const auto memory = std::dynamic_pointer_cast<ZVMemoryBitmapImageRep>(image->imageRep());
    ASSERT_TRUE(memory);
    // The new bitmap counts one pixel per point; the file's 300 dpi is not carried over.
    EXPECT_EQ(memory->dpiX(), 72);
    EXPECT_TRUE(image->URL().isEmpty());
    // The pixels passed through the context unchanged.
    EXPECT_EQ(image->CGImage().convertToFormat(QImage::Format_RGB32), quadrants(6, 4));
}

TEST(ZVImageDrawing, APictureTooLargeToDrawIntoDrawsNowhere)
{
    auto outer = BitmapContext::create(2, 2);
    GraphicsContext::CurrentScope scope(outer.get());
    const auto huge = ZVImage::initWithCGSize(Size(40000, 10));
    // No context can be made for this size, so the lock sets the current context to null. Leaving
    // the outer one current would send the caller's drawing to the wrong place.
    huge->lockFocus();
    EXPECT_EQ(GraphicsContext::current(), nullptr);
    // A failed lock still has to be paired with an unlock, which restores the outer context.
    huge->unlockFocus();
    EXPECT_EQ(GraphicsContext::current(), outer.get());
    EXPECT_TRUE(huge->imageRep()->isEmpty());
}

TEST(ZVImageDrawing, ColourOfOnePixel)
{
    // 3 × 2: row 0 red, green, half-transparent blue; row 1 white, transparent, grey.
    QImage pixels(3, 2, QImage::Format_ARGB32);
    pixels.setPixel(0, 0, qRgb(255, 0, 0));
    pixels.setPixel(1, 0, qRgb(0, 255, 0));
    pixels.setPixel(2, 0, qRgba(0, 0, 255, 128));
    pixels.setPixel(0, 1, qRgb(255, 255, 255));
    pixels.setPixel(1, 1, qRgba(255, 0, 255, 0));
    pixels.setPixel(2, 1, qRgb(51, 51, 51));
    // Premultiplying clears the colour of the fully transparent magenta pixel, which is why zeros
    // are expected there. The half-transparent blue is stored as 128, and sampling divides by
    // alpha to give 1 again.
    const auto image = ZVImage::initWithCGImage(pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    // Coordinates are pixels from the top left, and 51 / 255 is 0.2. The last row lies just
    // outside the picture, where x equal to the width, y equal to the height and a negative x all
    // answer transparent.
    const struct {
        double x, y;
        RGBAColor colour;
    } cases[] = {
        {0, 0, {1, 0, 0, 1}},   {1, 0, {0, 1, 0, 1}}, {2, 0, {0, 0, 1, 128.0 / 255}},
        {0, 1, {1, 1, 1, 1}},   {1, 1, {0, 0, 0, 0}}, {2, 1, {0.2, 0.2, 0.2, 1}},
        {3, 0, {0, 0, 0, 0}},   {0, 2, {0, 0, 0, 0}}, {-1, 0, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const RGBAColor got = image->colorAtX(c.x, c.y);
        EXPECT_NEAR(got.r, c.colour.r, 1e-6) << c.x << ", " << c.y;
        EXPECT_NEAR(got.g, c.colour.g, 1e-6) << c.x << ", " << c.y;
        EXPECT_NEAR(got.b, c.colour.b, 1e-6) << c.x << ", " << c.y;
        EXPECT_NEAR(got.a, c.colour.a, 1e-6) << c.x << ", " << c.y;
    }
    // A picture that draws nothing answers transparent, not the last sample.
    const auto nothing = ZVImage::initWithCGSize(Size(3, 3));
    // A representation with a size but no pixels: the point lies inside the picture, yet nothing
    // is drawn for it.
    nothing->setImageRep(ZVMemoryBitmapImageRep::initWithCGSize(Size(3, 3)));
    EXPECT_EQ(nothing->colorAtX(1, 1), RGBAColor::clear());
}

TEST(ZVImageDrawing, ColourisingKeepsThePicturesCoverage)
{
    // White, black and transparent pixels, tinted red.
    QImage pixels(3, 1, QImage::Format_ARGB32_Premultiplied);
    pixels.setPixel(0, 0, qRgb(255, 255, 255));
    pixels.setPixel(1, 0, qRgb(0, 0, 0));
    pixels.setPixel(2, 0, 0);
    const auto tinted = ZVImage::initWithCGImage(pixels)->colorizeWithColor(RGBAColor(1, 0, 0));
    ASSERT_EQ(tinted->size(), Size(3, 1));
    const QImage t = tinted->CGImage();
    // The tint works at half strength: red stays 255, while green and blue fall halfway from 255
    // to 0, to about 128. Black has nothing to lose and stays black.
    EXPECT_TRUE(rgbNear(t.pixel(0, 0), qRgb(255, 128, 128), 2)) << std::hex << t.pixel(0, 0);
    EXPECT_TRUE(rgbNear(t.pixel(1, 0), qRgb(0, 0, 0), 2)) << std::hex << t.pixel(1, 0);
    // Exactly zero: the tint must not colour what the picture leaves transparent.
    EXPECT_EQ(t.pixel(2, 0), 0u);
}

TEST(ZVImageDrawing, ColourSpaces)
{
    QImage pixels(4, 1, QImage::Format_ARGB32_Premultiplied);
    pixels.setPixel(0, 0, qRgb(255, 0, 0));
    pixels.setPixel(1, 0, qRgb(0, 255, 0));
    pixels.setPixel(2, 0, qRgb(0, 0, 255));
    pixels.setPixel(3, 0, 0);   // transparent becomes black: there is no alpha
    const auto image = ZVImage::initWithCGImage(pixels);

    // Grey by luminance: green brightest, blue darkest.
    const auto grey = image->grayscaleImage();
    const QImage g = grey->CGImage();
    // The grey format has no alpha channel, so the transparent pixel has to become a definite
    // value, black.
    EXPECT_EQ(g.format(), QImage::Format_Grayscale8);
    // Only the order of the greys is checked, so the test does not depend on exact luminance
    // weights.
    EXPECT_GT(qGray(g.pixel(1, 0)), qGray(g.pixel(0, 0)));
    EXPECT_GT(qGray(g.pixel(0, 0)), qGray(g.pixel(2, 0)));
    EXPECT_GT(qGray(g.pixel(2, 0)), 0);
    EXPECT_EQ(qGray(g.pixel(3, 0)), 0);
    // The same object comes back, not an equal copy; callers must not expect a picture of their
    // own.
    EXPECT_EQ(grey->grayscaleImage(), grey);   // already grey

    const auto rgb = grey->rgbImage();
    EXPECT_NE(rgb, grey);
    EXPECT_EQ(rgb->CGImage().format(), QImage::Format_RGB32);
    // A premultiplied picture with alpha already counts as RGB, so it is returned as it is and
    // keeps its transparency. The explicit conversion below does make an opaque copy.
    EXPECT_EQ(image->rgbImage(), image);      // already RGB

    const auto converted = image->imageWithColorSpace(*ZVColorSpaceCreateRGB());
    EXPECT_EQ(converted->CGImage().pixel(0, 0), qRgb(255, 0, 0));
    // qRgb has alpha 255, so this expects opaque black and not merely zero channels.
    EXPECT_EQ(converted->CGImage().pixel(3, 0), qRgb(0, 0, 0));
    EXPECT_EQ(ZVColorSpaceCreateRGB()->model(), platform::ColorSpaceModel::RGB);

    // A space the pictures cannot convert to gives an empty memory bitmap.
    const platform::ColorSpace cmyk(platform::ColorSpaceModel::CMYK, QStringLiteral("cmyk"));
    EXPECT_TRUE(image->imageWithColorSpace(cmyk)->imageRep()->isEmpty());
}

TEST(ZVImageDrawing, NormalizedPicturesAreUpright)
{
    QTemporaryDir dir;
    const QImage upright = quadrants(6, 4);
    const QString file = dir.filePath(QStringLiteral("n.tif"));
    ASSERT_TRUE(writeFile(file, orientedTIFF(upright, 8)));
    const auto image = ZVImage::initWithContentsOfFile(file);
    // Makes sure that there is something to normalize; an upright picture would be returned
    // unchanged.
    ASSERT_EQ(image->orientation(), 8);
    const auto normalized = image->normalizedImage();
    ASSERT_NE(normalized, image);
    // The turn is now in the pixels, so the orientation has to be cleared. Keeping 8 would turn
    // the picture a second time when it is drawn.
    EXPECT_EQ(normalized->orientation(), 0);
    EXPECT_EQ(normalized->size(), Size(6, 4));
    EXPECT_EQ(normalized->CGImage().convertToFormat(QImage::Format_RGB32), upright);

    // The same rule one level down: the representation's own normalized form also has upright
    // pixels and an upright size.
    const auto bitmap = std::static_pointer_cast<ZVBitmapImageRep>(image->imageRep())->normalizedImageRep();
    EXPECT_EQ(bitmap->pixelSize(), Size(6, 4));
    EXPECT_EQ(bitmap->CGImage().convertToFormat(QImage::Format_RGB32), upright);

    const auto plain = ZVImage::initWithCGImage(upright);
    // Without an orientation there is nothing to do, and the picture itself is returned.
    EXPECT_EQ(plain->normalizedImage(), plain);
}
