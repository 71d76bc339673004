/*
 * Drives the processor from a picture through a transaction to its output and checks which pixels
 * turn transparent. A synthetic scene with four known regions serves most tests: its output is
 * reduced to one removed-or-kept flag per region and compared with an expected set. The tests
 * follow the order of calls: begin at a seed, optionally change the tolerance, then commit or roll
 * back, with the output read during and after. Masks are also compared by pointer, to tell a kept
 * mask from a newly merged one. The last test runs a photo and leaves pictures for viewing.
 */
#include <tests/support/GPUTestSupport.h>
#include <tests/support/TestPaths.h>

#include <ZVGraphicsKit/ZVInstantAlphaProcessor/ZVInstantAlphaProcessor.h>

#include <ZVGraphicsKit/Images/ZVImage.h>
#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUImage.h>
#include <ZVGraphicsKit/ZVGPUKit/Textures/ZVGPUTexture2D.h>

#include <QDir>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdio>

using platform::Point;

namespace {

// A sky-blue picture with a red block, a hole of the same blue inside the block (not
// connected to the rest of the sky), and a band of a slightly different blue along the
// bottom (CIE76 difference about 6 from the sky).
constexpr QRgb kSky = qRgb(50, 100, 200);
// The tolerances 2 and 12 used below lie on either side of this difference, so 2 stops at the band
// and 12 takes it in.
constexpr QRgb kBand = qRgb(62, 108, 204);
constexpr QRgb kBlock = qRgb(200, 40, 40);
constexpr int kWidth = 40;
constexpr int kHeight = 30;

// The values index the counters in removedRegions, whose results fill Removed by position, so this
// order must match the order of its fields.
enum class Region { Sky, Band, Block, Hole };

// The order of the checks matters: the hole lies within the block's ranges and must be tested
// first. For example, (20, 15) meets both conditions and is Hole, while (12, 10) meets just the
// second and is Block.
Region regionAt(int x, int y)
{
    if (x >= 17 && x < 23 && y >= 12 && y < 18)
        return Region::Hole;
    if (x >= 10 && x < 30 && y >= 8 && y < 22)
        return Region::Block;
    return y >= 26 ? Region::Band : Region::Sky;
}

// Sky and hole share the last colour, so colour alone can't tell them apart. The format is opaque,
// so a pixel of the input never equals 0, the value that counts as removed.
QImage scene()
{
    QImage picture(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Region region = regionAt(x, y);
            picture.setPixel(x, y, region == Region::Block ? kBlock : region == Region::Band ? kBand : kSky);
        }
    }
    return picture;
}

std::shared_ptr<ZVInstantAlphaProcessor> processorOf(const QImage& picture)
{
    return ZVInstantAlphaProcessor::initWithImage(ZVImage::initWithCGImage(picture));
}

// One common format makes whole pictures comparable with ==. A null image becomes a null QImage,
// which then fails the size checks instead of crashing.
QImage pictureOf(const std::shared_ptr<ZVImage>& image)
{
    return image ? image->CGImage().convertToFormat(QImage::Format_RGBA8888_Premultiplied) : QImage();
}

// Which regions the output has removed (alpha 0 over the whole region) and kept
// (exactly the input's pixels); a region in between fails the test.
struct Removed {
    bool sky = false, band = false, block = false, hole = false;
    friend bool operator==(const Removed&, const Removed&) = default;
};

// Lets a failed comparison print the regions by name.
std::ostream& operator<<(std::ostream& out, const Removed& r)
{
    return out << "{sky " << r.sky << ", band " << r.band << ", block " << r.block << ", hole " << r.hole << "}";
}

// Returns a value, so it has to use EXPECT, as gtest's ASSERT macros need a void function. An
// output of the wrong size is reported and the loops still stay within the output's own bounds.
Removed removedRegions(const QImage& output)
{
    EXPECT_EQ(output.size(), QSize(kWidth, kHeight));
    const QImage input = scene().convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    int removed[4] = {0, 0, 0, 0};
    int total[4] = {0, 0, 0, 0};
    for (int y = 0; y < output.height(); ++y) {
        for (int x = 0; x < output.width(); ++x) {
            const int region = int(regionAt(x, y));
            ++total[region];
            // In this premultiplied format a removed pixel has its colour cleared too, so the
            // whole value is 0. Anything else must equal the input exactly, which also catches
            // partly transparent pixels.
            const QRgb pixel = output.pixel(x, y);
            if (pixel == 0)
                ++removed[region];
            else
                EXPECT_EQ(pixel, input.pixel(x, y)) << "at " << x << ", " << y;
        }
    }
    for (int region = 0; region < 4; ++region)
        EXPECT_TRUE(removed[region] == 0 || removed[region] == total[region])
            << "region " << region << ": " << removed[region] << " of " << total[region] << " removed";
    return {removed[0] > 0, removed[1] > 0, removed[2] > 0, removed[3] > 0};
}

Removed removedRegions(ZVInstantAlphaProcessor& processor)
{
    return removedRegions(pictureOf(processor.outputImage()));
}

// The values are in the order sky, band, block, hole.
const Removed kNothing{};
const Removed kSkyOnly{true, false, false, false};
const Removed kSkyAndBand{true, true, false, false};

}  // namespace

TEST(ZVInstantAlphaProcessor, RemovesTheAreaConnectedToTheSeedWithinTheTolerance)
{
    const auto processor = processorOf(scene());
    ASSERT_TRUE(processor->inputImage() && processor->labImage());
    // Before any transaction the output is the picture unchanged.
    EXPECT_EQ(removedRegions(*processor), kNothing);

    processor->beginTransactionAtLocation(Point(3, 4), 2);
    EXPECT_TRUE(processor->isInTransaction());
    EXPECT_EQ(processor->location(), Point(3, 4));
    // The hole has the sky's colour but is not connected to it.
    EXPECT_EQ(removedRegions(*processor), kSkyOnly);
    // The seed stays at (3, 4) and the area is worked out again: the band differs by about 6,
    // which is within 12, and it touches the sky.
    processor->updateTolerance(12);
    EXPECT_EQ(removedRegions(*processor), kSkyAndBand);
    // An open transaction shows in the output alone; the mask appears at the commit.
    EXPECT_EQ(processor->currentMask(), nullptr);

    processor->commitTransaction();
    EXPECT_FALSE(processor->isInTransaction());
    ASSERT_TRUE(processor->currentMask());
    // A first commit has nothing to merge with, so its mask keeps format 8; later merges give
    // format 2.
    EXPECT_EQ(processor->currentMask()->pixelFormat(), 8);
    EXPECT_EQ(removedRegions(*processor), kSkyAndBand);
    // Each call reads back anew.
    EXPECT_NE(processor->outputImage(), processor->outputImage());
}

TEST(ZVInstantAlphaProcessor, RollingBackTheFirstTransactionGivesTheInputUnchanged)
{
    const auto processor = processorOf(scene());
    processor->beginTransactionAtLocation(Point(3, 4), 12);
    EXPECT_EQ(removedRegions(*processor), kSkyAndBand);
    processor->rollbackTransaction();
    EXPECT_EQ(processor->currentMask(), nullptr);
    EXPECT_EQ(pictureOf(processor->outputImage()), scene().convertToFormat(QImage::Format_RGBA8888_Premultiplied));
}

TEST(ZVInstantAlphaProcessor, ALaterAreaJoinsTheCommittedOnes)
{
    const auto processor = processorOf(scene());
    processor->beginTransactionAtLocation(Point(3, 4), 2);
    processor->commitTransaction();
    const std::shared_ptr<ZVGPUImage> firstMask = processor->currentMask();

    // The open transaction shows the committed area and its own.
    processor->beginTransactionAtLocation(Point(19.5, 14.25), 2);
    EXPECT_EQ(removedRegions(*processor), (Removed{true, false, false, true}));
    // The new tolerance applies to the open transaction's seed alone. Were the committed sky area
    // recomputed with 12, the band would go too; the hole can't spread because the block around it
    // is far outside the tolerance.
    processor->updateTolerance(12);
    EXPECT_EQ(removedRegions(*processor), (Removed{true, false, false, true}));
    processor->rollbackTransaction();
    // Compares pointers: a rollback leaves the very same committed mask in place.
    EXPECT_EQ(processor->currentMask(), firstMask);
    EXPECT_EQ(removedRegions(*processor), kSkyOnly);

    // The last row lies in the band. At tolerance 2 the fill doesn't cross into the sky, so the
    // sky's removal here comes from the earlier commit.
    processor->beginTransactionAtLocation(Point(20, 30 - 1), 2);
    processor->commitTransaction();
    EXPECT_EQ(removedRegions(*processor), kSkyAndBand);
    processor->beginTransactionAtLocation(Point(12, 10), 2);
    processor->commitTransaction();
    EXPECT_EQ(removedRegions(*processor), (Removed{true, true, true, false}));
    // Merged masks come from "MultiplyAlpha" (RGBA, 4 bits each).
    EXPECT_EQ(processor->currentMask()->pixelFormat(), 2);
}

// The format changes from 8 to 2, which shows that a merge took place, while the output must not
// change: full values merged with themselves stay full and zeros stay zero.
TEST(ZVInstantAlphaProcessor, CommittingTwiceAtOnePointMergesTheSameAreaTwice)
{
    const auto processor = processorOf(scene());
    processor->beginTransactionAtLocation(Point(3, 4), 12);
    processor->commitTransaction();
    EXPECT_EQ(processor->currentMask()->pixelFormat(), 8);
    const QImage once = pictureOf(processor->outputImage());
    processor->beginTransactionAtLocation(Point(3, 4), 12);
    processor->commitTransaction();
    EXPECT_EQ(processor->currentMask()->pixelFormat(), 2);
    EXPECT_EQ(pictureOf(processor->outputImage()), once);
    EXPECT_EQ(removedRegions(once), kSkyAndBand);
}

TEST(ZVInstantAlphaProcessor, ASeedOutsideThePictureKeepsTheCommittedState)
{
    const auto processor = processorOf(scene());
    processor->beginTransactionAtLocation(Point(3, 4), 2);
    processor->commitTransaction();
    const std::shared_ptr<ZVGPUImage> mask = processor->currentMask();
    // One point beyond each side. The right and bottom limits are exclusive, so x = 40 is already
    // outside, and y = -0.5 would land in row 0 if it were truncated to an integer before the
    // check. The tolerance of 50 would take in the band too if a fill did start.
    for (const Point outside : {Point(-1, 5), Point(5, -0.5), Point(kWidth, 5), Point(5, kHeight)}) {
        processor->beginTransactionAtLocation(outside, 50);
        EXPECT_EQ(removedRegions(*processor), kSkyOnly);
        processor->commitTransaction();
        // The same pointer as before: an empty area is not merged in, so the mask isn't replaced.
        EXPECT_EQ(processor->currentMask(), mask);
        EXPECT_EQ(removedRegions(*processor), kSkyOnly);
    }
}

TEST(ZVInstantAlphaProcessor, WithoutAPictureEveryResultIsNull)
{
    // Covers both a missing image object and an image object around a null picture. The calls of a
    // transaction must be harmless in either case.
    for (const std::shared_ptr<ZVImage>& image : {std::shared_ptr<ZVImage>(), ZVImage::initWithCGImage(QImage())}) {
        const auto processor = ZVInstantAlphaProcessor::instantAlphaProcessorWithImage(image);
        EXPECT_EQ(processor->inputImage(), nullptr);
        EXPECT_EQ(processor->labImage(), nullptr);
        EXPECT_EQ(processor->outputImage(), nullptr);
        processor->beginTransactionAtLocation(Point(1, 1), 10);
        EXPECT_EQ(processor->outputImage(), nullptr);
        processor->commitTransaction();
        EXPECT_EQ(processor->currentMask(), nullptr);
        EXPECT_EQ(processor->outputImage(), nullptr);
    }
}

// A picture above the maximum texture size is uploaded scaled down; the seed follows.
TEST(ZVInstantAlphaProcessor, TheSeedIsMappedOntoTheUploadedPicture)
{
    const int previous = ZVGPUTexture2D::maxTextureSize();
    ZVGPUTexture2D::setMaxTextureSize(20);
    const auto processor = processorOf(scene());
    // The limit is static and would affect later tests, so it is restored before the first ASSERT
    // can leave the test early. It needs to be low just while the processor is created.
    ZVGPUTexture2D::setMaxTextureSize(previous);
    ASSERT_TRUE(processor->labImage());
    EXPECT_EQ(processor->labImage()->extent(), platform::Rect(0, 0, 20, 15));
    // On the block, which the upload scales to columns 5 to 14 and rows 4 to 10.
    processor->beginTransactionAtLocation(Point(25, 17), 2);
    // The picture is halved from 40 x 30 to 20 x 15, so (25, 17) becomes (12.5, 8.5), and
    // location() reports the mapped point.
    EXPECT_EQ(processor->location(), Point(12.5, 8.5));
    const QImage preview = pictureOf(processor->outputImage());
    processor->commitTransaction();
    for (const QImage& output : {preview, pictureOf(processor->outputImage())}) {
        ASSERT_EQ(output.size(), QSize(20, 15));
        EXPECT_EQ(qAlpha(output.pixel(12, 8)), 0);
        // On the other side of the hole from the seed, so the fill had to go round it.
        EXPECT_EQ(qAlpha(output.pixel(7, 5)), 0);
        EXPECT_EQ(qAlpha(output.pixel(1, 1)), 255);
        // Source columns 34 to 35 and rows 24 to 25, which is sky just above the band.
        EXPECT_EQ(qAlpha(output.pixel(17, 12)), 255);
    }
}

// The sky of a photo removed at a few tolerances, written with their alpha for the eye
// (and on a checkerboard, side by side) into the build folder.
TEST(ZVInstantAlphaProcessor, RemovesTheSkyOfAPhoto)
{
    const QImage photo(tftest::sourcePath(QStringLiteral("tests/fixtures/instantalpha/rocket.jpg")));
    ASSERT_FALSE(photo.isNull());
    const QString folder = tftest::buildPath(QStringLiteral("contact-sheets/instant-alpha"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const Point seed(330, 60);   // evening sky right of the rocket's nose
    const float tolerances[] = {4, 10, 20};

    // Two by two tiles: the photo is tile 0 at the top left, and tiles 1 to 3 take the outputs. A
    // fourth tolerance would be drawn below the sheet.
    QImage sheet(photo.width() * 2, photo.height() * 2, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&sheet);
    for (int y = 0; y < sheet.height(); y += 16)
        for (int x = 0; x < sheet.width(); x += 16)
            painter.fillRect(x, y, 16, 16, (x / 16 + y / 16) % 2 ? QColor(205, 205, 205) : QColor(255, 255, 255));
    painter.drawImage(0, 0, photo);

    int previousRemoved = 0;
    int tile = 1;
    for (const float tolerance : tolerances) {
        SCOPED_TRACE(tolerance);
        // A new processor for each tolerance, since commits on a shared one would add up and the
        // counts would no longer be independent.
        const auto processor = processorOf(photo);
        processor->beginTransactionAtLocation(seed, tolerance);
        processor->commitTransaction();
        const QImage output = pictureOf(processor->outputImage());
        ASSERT_EQ(output.size(), photo.size());
        const QString file = folder + QStringLiteral("/rocket-tolerance-%1.png").arg(tolerance);
        ASSERT_TRUE(output.save(file));
        std::printf("removal: %s\n", file.toLocal8Bit().constData());
        // The column is tile % 2 and the row tile / 2, so tile 2 goes to the bottom left. The
        // checkerboard shows through where the output is transparent.
        painter.drawImage(photo.width() * (tile % 2), photo.height() * (tile / 2), output);
        ++tile;

        int removed = 0;
        for (int y = 0; y < output.height(); ++y)
            for (int x = 0; x < output.width(); ++x)
                removed += qAlpha(output.pixel(x, y)) == 0;
        EXPECT_EQ(qAlpha(output.pixel(int(seed.x), int(seed.y))), 0);
        // The rocket's body and the floodlit ground stay.
        EXPECT_EQ(qAlpha(output.pixel(322, 250)), 255);
        EXPECT_EQ(qAlpha(output.pixel(320, 415)), 255);
        // Relies on the tolerances being listed in ascending order; starting from 0, it also
        // requires the smallest one to remove something.
        EXPECT_GT(removed, previousRemoved);
        previousRemoved = removed;
    }
    // Painting has to be finished before the sheet is saved.
    painter.end();
    const QString file = folder + QStringLiteral("/rocket-sheet.png");
    ASSERT_TRUE(sheet.save(file));
    std::printf("removal sheet: %s\n", file.toLocal8Bit().constData());
}
