// Additions to pictures, representations and pasteboards: upright thumbnails for every
// orientation (the 400 × 300 picture stored with orientation 6 gives 75 × 100), the
// orientation transforms, copies at an opacity, vector data on pasteboards, and the
// way between the system's pictures and the platform's.

#include <ZVAppKit/Additions/NSImage+ZVAdditions.h>
#include <ZVAppKit/Additions/NSImageRep+ZVAdditions.h>
#include <ZVAppKit/Additions/NSPasteboard+ZVAdditions.h>
#include <ZVAppKit/Additions/ZVImage+AppKitAdditions.h>

#include <ZVGraphicsKit/Images/ZVImage.h>

#include <Platform/Graphics/PDFContext.h>
#include <Platform/UI/Images/BitmapImageRep.h>
#include <Platform/UI/Images/Image.h>
#include <Platform/UI/Images/PDFImageRep.h>
#include <Platform/UI/Pasteboard/Pasteboard.h>

#include <tests/support/Files.h>
#include <tests/support/ImageTestSupport.h>
#include <tests/support/Screenshots.h>

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::Point;
using platform::Rect;
using platform::Size;
using namespace ZVAppKit;
namespace {

// The quadrants of imagetest::quadrants: red top left, green top right, blue bottom
// left, yellow bottom right.
enum Quadrant { TopLeft, TopRight, BottomLeft, BottomRight };

// Picks the nearest of the four colours by the sum of the channel differences, so values changed a
// little by scaling still match. (200, 10, 5) is 35 away from red and 395 from green, which gives
// TopLeft.
Quadrant quadrantOf(QRgb colour)
{
    // The order must match the Quadrant enum, because the index found is cast to it.
    const QRgb colours[] = {qRgb(220, 0, 0), qRgb(0, 200, 0), qRgb(0, 0, 230), qRgb(240, 240, 0)};
    // The start value lies above the largest possible distance, 3 × 255 = 765, so the first colour
    // is always taken.
    int best = 0, bestDistance = 1 << 30;
    for (int i = 0; i < 4; ++i) {
        const int d = std::abs(qRed(colours[i]) - qRed(colour)) + std::abs(qGreen(colours[i]) - qGreen(colour))
                      + std::abs(qBlue(colours[i]) - qBlue(colour));
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return Quadrant(best);
}

// Scale 1 gives one pixel per point, so tests can use point sizes as pixel positions.
QImage pixelsOf(const platform::Image& image)
{
    return image.CGImageForScale(1);
}

TEST(Thumbnails, UprightForEveryOrientation)
{
    QTemporaryDir folder;
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        // Stored 400 × 300 every time; the viewer sees it turned for 5 to 8.
        const QImage upright = orientation >= 5 ? imagetest::quadrants(300, 400) : imagetest::quadrants(400, 300);
        const QString path = QDir(folder.path()).filePath(QStringLiteral("photo%1.tiff").arg(orientation));
        // The file holds the upright picture turned into its stored form, with the orientation
        // that undoes this, so the same check fits all eight values.
        ASSERT_TRUE(tftest::writeFile(path, imagetest::orientedTIFF(upright, orientation)));
        const auto thumbnail = thumbnailForImageAtURL(QUrl::fromLocalFile(path), Size(100, 100));
        ASSERT_NE(thumbnail, nullptr);
        // 400 × 300 fits as 100 × 75; a quarter turn exchanges the sides.
        const Size expected = orientation >= 5 ? Size(75, 100) : Size(100, 75);
        // The factor is the smaller of the two ratios, 100 / 400 = 0.25, so the thumbnail fits the
        // box without distortion.
        EXPECT_NEAR(thumbnail->size().width, expected.width, 1e-9);
        EXPECT_NEAR(thumbnail->size().height, expected.height, 1e-9);
        const QImage pixels = pixelsOf(*thumbnail);
        // Each quadrant where the upright picture has it (pixels: first row at the top).
        const int w = pixels.width(), h = pixels.height();
        // Samples lie at a quarter and three quarters of each side, well away from the borders
        // where scaling mixes colours. At 75 × 100 these are columns 18 and 56 and rows 25 and 75.
        EXPECT_EQ(quadrantOf(pixels.pixel(w / 4, h / 4)), TopLeft);
        EXPECT_EQ(quadrantOf(pixels.pixel(3 * w / 4, h / 4)), TopRight);
        EXPECT_EQ(quadrantOf(pixels.pixel(w / 4, 3 * h / 4)), BottomLeft);
        EXPECT_EQ(quadrantOf(pixels.pixel(3 * w / 4, 3 * h / 4)), BottomRight);
        if (orientation == 6)
            tftest::saveScreenshot(pixels, QStringLiteral("ui-thumbnail-orientation6"));
    }
}

TEST(Thumbnails, NoPictureNoThumbnail)
{
    QTemporaryDir folder;
    const QString text = QDir(folder.path()).filePath(QStringLiteral("notes.tiff"));
    // The name says TIFF but the bytes do not, so the content has to decide.
    ASSERT_TRUE(tftest::writeFile(text, QByteArray("not a picture")));
    EXPECT_EQ(thumbnailForImageAtURL(QUrl::fromLocalFile(text), Size(100, 100)), nullptr);
    EXPECT_EQ(thumbnailForImageAtURL(QUrl::fromLocalFile(QDir(folder.path()).filePath(QStringLiteral("gone.png"))),
                                     Size(100, 100)),
              nullptr);
}

TEST(Orientation, TransformsTurnStoredPicturesUpright)
{
    // No transform is given for 1, where the picture is already upright, nor for values outside 1
    // to 8. An empty result thus means "draw as stored", not an error.
    EXPECT_FALSE(_transformForOrientation(1).has_value());
    EXPECT_FALSE(_transformForOrientation(0).has_value());
    EXPECT_FALSE(_transformForOrientation(9).has_value());
    // Where the stored picture's x axis (1, 0) goes, y up.
    const struct {
        int orientation;
        Point xAxis, yAxis;
    } cases[] = {
        {2, Point(-1, 0), Point(0, 1)},  {3, Point(-1, 0), Point(0, -1)}, {4, Point(1, 0), Point(0, -1)},
        {5, Point(0, -1), Point(-1, 0)}, {6, Point(0, -1), Point(1, 0)},  {7, Point(0, 1), Point(1, 0)},
        {8, Point(0, 1), Point(-1, 0)},
    };
    for (const auto& c : cases) {
        const auto t = _transformForOrientation(c.orientation);
        ASSERT_TRUE(t.has_value()) << c.orientation;
        // The expected points hold only for transforms without a shift; moving the picture back
        // into place is left to the caller.
        const Point x = t->apply(Point(1, 0)), y = t->apply(Point(0, 1));
        EXPECT_NEAR(x.x, c.xAxis.x, 1e-12) << c.orientation;
        EXPECT_NEAR(x.y, c.xAxis.y, 1e-12) << c.orientation;
        EXPECT_NEAR(y.x, c.yAxis.x, 1e-12) << c.orientation;
        EXPECT_NEAR(y.y, c.yAxis.y, 1e-12) << c.orientation;
    }
}

TEST(ImageAdditions, CopiesAtASizeAndAnOpacity)
{
    auto image = platform::Image::imageWithCGImage(imagetest::quadrants(40, 20));
    const auto half = imageWithAlpha(*image, 0.5f);
    EXPECT_EQ(half->size(), Size(40, 20));
    // Half of 255 is 127.5, which may round either way.
    EXPECT_NEAR(qAlpha(pixelsOf(*half).pixel(5, 5)), 128, 1);
    const auto small = scaledImageWithSize(*image, Size(20, 10), 1);
    const QImage pixels = pixelsOf(*small);
    EXPECT_EQ(pixels.size(), QSize(20, 10));
    // In the 20 × 10 copy the quadrants meet at (10, 5), so (2, 2) and (17, 8) fall clearly inside
    // opposite ones.
    EXPECT_EQ(quadrantOf(pixels.pixel(2, 2)), TopLeft);
    EXPECT_EQ(quadrantOf(pixels.pixel(17, 8)), BottomRight);
    EXPECT_FALSE(hasVectorRepresentation(*image));
    // Without vector data the best data is TIFF.
    const QByteArray best = bestRepresentation(*image);
    // TIFF data opens with its byte order, II or MM, and a writer may use either.
    EXPECT_TRUE(best.startsWith("II*") || best.startsWith("MM\0*"));
}

// Makes a small vector picture: a 60 × 40 page with a red rectangle that leaves a margin of 10 on
// each side.
QByteArray onePagePDF()
{
    auto pdf = platform::PDFContext::createForData(Rect(0, 0, 60, 40));
    pdf->beginPage();
    pdf->setFillColor({0.9, 0.1, 0.1, 1});
    pdf->fillRect(Rect(10, 10, 40, 20));
    pdf->endPage();
    // A PDF is complete only once its closing tables are written, so the data is taken after the
    // context is closed.
    pdf->close();
    return pdf->data();
}

QByteArray png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer writes straight into the byte array and has to be open before the image can be
    // saved to it.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST(PasteboardPictures, PDFIsVectorAndBitmapsBecomeTIFF)
{
    const QByteArray pdf = onePagePDF();
    // Pasteboards with unique names keep the tests apart from each other and from the user's
    // clipboard.
    auto withPDF = platform::Pasteboard::pasteboardWithUniqueName();
    withPDF->setDataForType(png(imagetest::quadrants(8, 8)), platform::PasteboardTypePNG);
    // The PDF is added after the PNG and must still win: the kind of data decides, not the order
    // it was put there.
    withPDF->setDataForType(pdf, platform::PasteboardTypePDF);
    const auto rep = bestImageRepWithPasteboard(*withPDF);
    ASSERT_NE(rep, nullptr);
    EXPECT_TRUE(isVector(*rep));
    // The size is that of the PDF page; the bitmap beside it is 8 × 8.
    EXPECT_EQ(rep->size(), Size(60, 40));
    EXPECT_TRUE(hasVectorImageData(*withPDF));
    // Vector data is handed on byte for byte, without being drawn or encoded again.
    EXPECT_EQ(bestImageData(*withPDF), pdf);

    auto withBitmap = platform::Pasteboard::pasteboardWithUniqueName();
    withBitmap->setDataForType(png(imagetest::quadrants(8, 6)), platform::PasteboardTypePNG);
    EXPECT_FALSE(hasVectorImageData(*withBitmap));
    // The PNG is re-encoded, so callers get TIFF whatever bitmap format was on the pasteboard.
    const QByteArray tiff = bestImageData(*withBitmap);
    ASSERT_TRUE(tiff.startsWith("II*") || tiff.startsWith("MM\0*"));
    const QImage back = QImage::fromData(tiff, "TIFF");
    ASSERT_EQ(back.size(), QSize(8, 6));
    // (7, 5) is the last pixel of the 8 × 6 picture, so a flipped or cut copy would show here.
    EXPECT_EQ(quadrantOf(back.pixel(7, 5)), BottomRight);

    // An empty pasteboard gives a null byte array and no representation, which callers must check
    // for.
    EXPECT_TRUE(bestImageData(*platform::Pasteboard::pasteboardWithUniqueName()).isNull());
    EXPECT_EQ(bestImageRepWithPasteboard(*platform::Pasteboard::pasteboardWithUniqueName()), nullptr);
}

TEST(PasteboardPictures, FilesAreReadForTheirPictures)
{
    QTemporaryDir folder;
    const QString pdfPath = QDir(folder.path()).filePath(QStringLiteral("art.pdf"));
    ASSERT_TRUE(tftest::writeFile(pdfPath, onePagePDF()));
    const QString pngPath = QDir(folder.path()).filePath(QStringLiteral("photo.png"));
    ASSERT_TRUE(tftest::writeFile(pngPath, png(imagetest::quadrants(10, 10))));
    auto files = platform::Pasteboard::pasteboardWithUniqueName();
    // The PNG is listed before the PDF. Unlike data placed directly on the pasteboard, a vector
    // file further down the list gets no preference.
    files->setPropertyListForType(platform::Value(platform::ValueList{platform::Value(pngPath), platform::Value(pdfPath)}),
                                  platform::FilenamesPboardType);
    // The first file is what counts.
    const auto rep = bestImageRepWithPasteboard(*files);
    ASSERT_NE(rep, nullptr);
    EXPECT_FALSE(isVector(*rep));
    EXPECT_EQ(rep->pixelsWide(), 10);
    // A bitmap representation has no vector data to give, and says so with a null array.
    EXPECT_TRUE(vectorRepresentation(*rep).isNull());
}

TEST(SystemPictures, ToAndFromThePlatformPicture)
{
    auto platformImage = platform::Image::imageWithCGImage(imagetest::quadrants(30, 20));
    const auto picture = imageFromNSImage(*platformImage);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->size(), Size(30, 20));
    const QImage pixels = picture->CGImage();
    // Opposite corners are checked, so a flip along either axis would show up.
    EXPECT_EQ(quadrantOf(pixels.pixel(2, 2)), TopLeft);
    EXPECT_EQ(quadrantOf(pixels.pixel(27, 17)), BottomRight);

    // The way back starts from the converted picture, so this covers the full round trip.
    const auto back = nsImage(*picture);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->size(), Size(30, 20));
    // The top right corner must be green; a vertical flip would put yellow there and a horizontal
    // one red.
    EXPECT_EQ(quadrantOf(pixelsOf(*back).pixel(27, 2)), TopRight);
}

}  // namespace
