// The page imager's PDF: a valid document of the frame's size that peer tools read,
// vector except for the photos, and that looks like the imager's own picture; the
// transparent form of a few elements as the clipboard's copy makes it; the same document
// whether the shadows' blurred masks come from the cache or not.

#include "ImagerTestComic.h"

#include <ZVDodudKit/Logic/Rendering/HVPageImager.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Balloons/Balloon.h>
#include <ZVDodudKit/Model/Balloons/Bubble.h>
#include <ZVDodudKit/Model/Elements/Element.h>
#include <ZVDodudKit/Model/Images/Image.h>
#include <ZVDodudKit/Model/Pictures/ImageHelper.h>
#include <ZVGraphicsKit/Images/ZVImage.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>

#include <tests/support/Files.h>
#include <tests/support/Pixels.h>
#include <tests/support/TestPaths.h>
#include <tests/support/ToolRun.h>

#include <Platform/Graphics/GraphicsError.h>
#include <Platform/Graphics/ShadowBlurCache.h>

#include <QDir>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <vector>
#include <limits>

using namespace platform;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// A peer tool the project installs; a failed test when it is missing or fails.
QByteArray run(const char* tool, const QStringList& arguments)
{
    const QString path = tftest::installedTool(QString::fromLatin1(tool));
    EXPECT_FALSE(path.isEmpty()) << tool << " is not installed (scripts/install-deps.sh installs it)";
    if (path.isEmpty())
        return QByteArray();
    QByteArray output;
    EXPECT_TRUE(tftest::ranSuccessfully(tftest::runTool(path, arguments), &output));
    return output;
}

// The PDF's first page rasterised by poppler at one pixel per point.
QImage rasterised(const QString& pdf)
{
    const QString prefix = tftest::temporaryPath(QFileInfo(pdf).completeBaseName() + QStringLiteral("-poppler"));
    run("pdftoppm", {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf,
                     prefix});
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// How far two pictures of one page are apart, over the area both cover: the mean
// difference of a channel (0..255), the share of pixels where some channel differs by
// more than 48, and the largest such share in a tile of 16 x 16 pixels (an element
// missing or misplaced in one of them fills tiles; resampling and antialiasing that
// differ only touch edges and photos thinly).
struct Difference {
    double mean = 0;
    double farShare = 0;
    double worstTile = 0;
};

Difference difference(const QImage& a, const QImage& b)
{
    constexpr int Tile = 16;
    const int w = std::min(a.width(), b.width()), h = std::min(a.height(), b.height());
    const int across = (w + Tile - 1) / Tile;
    std::vector<int> farInTile(std::size_t(across) * std::size_t((h + Tile - 1) / Tile));
    double sum = 0;
    long far = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const tftest::Pixel p = tftest::pixelAt(a, x, y), q = tftest::pixelAt(b, x, y);
            const int dr = std::abs(p.r - q.r), dg = std::abs(p.g - q.g), db = std::abs(p.b - q.b);
            sum += dr + dg + db;
            if (std::max({dr, dg, db}) > 48) {
                ++far;
                ++farInTile[std::size_t(y / Tile) * std::size_t(across) + std::size_t(x / Tile)];
            }
        }
    }
    const int worst = *std::max_element(farInTile.begin(), farInTile.end());
    return {sum / (3.0 * w * h), double(far) / (double(w) * h), double(worst) / (Tile * Tile)};
}

class HVPageImagerOutputTest : public modeltest::ModelTest {};

// A shadow blurred again from the same pixels comes from the kept masks: the page's PDF
// is the same with the masks kept and with them dropped, also after the balloon's shape
// changed (its new shadow is blurred afresh).
TEST_F(HVPageImagerOutputTest, KeptShadowMasksGiveTheSamePDF)
{
    imagertest::ImagerTestComic sample;
    sample.balloon->setBoolValue(true, StyleShadowEnabled);
    sample.balloon->setFloatValue(5, StyleShadowBlurRadius);
    const Rect frame = sample.pageRect();
    HVPageImager imager(frame, sample.comic());
    ShadowBlurCache& masks = ShadowBlurCache::forThisThread();
    struct Rendering {
        QByteArray pdf;
        std::uint64_t hits;
    };
    const auto render = [&](bool kept) {
        if (!kept)
            masks.clear();
        const std::uint64_t before = masks.hits();
        const QByteArray pdf = tftest::withoutPDFDates(imager.dataWithPDFInsideRect(frame, sample.page));
        return Rendering{pdf, masks.hits() - before};
    };
    const Rendering fresh = render(false);
    ASSERT_FALSE(fresh.pdf.isEmpty());
    EXPECT_EQ(fresh.hits, 0u);
    const Rendering kept = render(true);
    EXPECT_GT(kept.hits, 0u);
    EXPECT_EQ(kept.pdf, fresh.pdf);

    const auto balloon = std::dynamic_pointer_cast<Balloon>(sample.balloon);
    ASSERT_TRUE(balloon);
    const Point at = balloon->bubbles().back()->center();
    balloon->bubbles().back()->moveToPoint(Point(at.x + 25, at.y + 10));
    const Rendering edited = render(true);
    const Rendering editedFresh = render(false);
    EXPECT_EQ(edited.pdf, editedFresh.pdf);
    EXPECT_NE(edited.pdf, kept.pdf);
}

// Photos drawn again at the same size come from their kept scaled pictures: the page's
// PDF is the same with them kept and with them dropped, also after a photo was resized.
TEST_F(HVPageImagerOutputTest, KeptScaledPhotosGiveTheSamePDF)
{
    imagertest::ImagerTestComic sample;
    std::vector<std::shared_ptr<Image>> photos;
    for (const std::shared_ptr<Element>& element : sample.page->elementsToDraw())
        if (auto photo = std::dynamic_pointer_cast<Image>(element))
            photos.push_back(photo);
    ASSERT_EQ(int(photos.size()), sample.photoCount);
    // Smaller than their pictures, so that each is scaled down.
    for (const std::shared_ptr<Image>& photo : photos)
        photo->setSize(Size(photo->width() / 4, photo->height() / 4));
    const Rect frame = sample.pageRect();
    HVPageImager imager(frame, sample.comic());
    const auto render = [&](bool kept) {
        if (!kept)
            for (const std::shared_ptr<Image>& photo : photos)
                photo->purge();
        return tftest::withoutPDFDates(imager.dataWithPDFInsideRect(frame, sample.page));
    };
    const QByteArray fresh = render(false);
    ASSERT_FALSE(fresh.isEmpty());
    std::vector<std::shared_ptr<ZVImage>> scaled;
    for (const std::shared_ptr<Image>& photo : photos)
        scaled.push_back(photo->currentImageHelper()->scaledImageFromCache());
    const QByteArray kept = render(true);
    EXPECT_EQ(kept, fresh);
    for (std::size_t i = 0; i < photos.size(); ++i) {
        ASSERT_TRUE(scaled[i]);
        EXPECT_EQ(photos[i]->currentImageHelper()->scaledImageFromCache(), scaled[i]) << "photo " << i << " kept";
    }

    photos.front()->setSize(Size(photos.front()->width() / 2, photos.front()->height() / 2));
    const QByteArray edited = render(true);
    EXPECT_NE(photos.front()->currentImageHelper()->scaledImageFromCache(), scaled.front()) << "scaled again";
    EXPECT_EQ(edited, render(false));
    EXPECT_NE(edited, kept);
}

TEST_F(HVPageImagerOutputTest, ThePagesPDFIsValidVectorAndLooksLikeItsPicture)
{
    imagertest::ImagerTestComic sample;
    const Rect frame = sample.pageRect();
    HVPageImager imager(frame, sample.comic());
    imager.setHighRes(true);
    Error error;
    const QByteArray pdf = imager.dataWithPDFInsideRect(frame, sample.page, &error);
    ASSERT_FALSE(pdf.isEmpty()) << error.localizedDescription().toStdString();
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    const QString path = tftest::testOutputPath(QStringLiteral("imager/page.pdf"));
    ASSERT_TRUE(tftest::writeFile(path, pdf));
    std::printf("page imager PDF: %s\n", qPrintable(path));

    run("qpdf", {QStringLiteral("--check"), path});
    const QByteArray info = run("pdfinfo", {path});
    EXPECT_TRUE(info.contains("Pages:           1")) << info.toStdString();
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(QString::fromLatin1(info));
    ASSERT_TRUE(size.hasMatch()) << info.toStdString();
    EXPECT_NEAR(size.captured(1).toDouble(), frame.size.width, 0.01);
    EXPECT_NEAR(size.captured(2).toDouble(), frame.size.height, 0.01);

    // Only the photos are pictures: panels, balloons, text and shapes stayed vectors.
    const QList<QByteArray> lines = run("pdfimages", {QStringLiteral("-list"), path}).trimmed().split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.size() - 2, sample.photoCount) << lines.join('\n').toStdString();
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QList<QByteArray> columns = lines[i].simplified().split(' ');
        ASSERT_GT(columns.size(), 4);
        EXPECT_EQ(columns[2], "image") << lines[i].toStdString();
        EXPECT_LE(columns[3].toInt(), 256) << "no picture is larger than the largest photo: " << lines[i].toStdString();
    }

    // poppler's rendering of the PDF and the imager's own picture at one pixel per point.
    imager.setIconRect(Rect(0, 0, frame.size.width, frame.size.height));
    const QImage picture = imager.nsimageForPage(sample.page);
    const QImage poppler = rasterised(path);
    ASSERT_FALSE(picture.isNull() || poppler.isNull());
    EXPECT_LE(std::abs(poppler.width() - picture.width()), 1);
    EXPECT_LE(std::abs(poppler.height() - picture.height()), 1);
    const Difference d = difference(picture, poppler);
    EXPECT_LT(d.mean, 4.0);
    EXPECT_LT(d.farShare, 0.02);
    EXPECT_LT(d.worstTile, 0.3);
    std::printf("PDF against picture: mean difference %.2f, %.2f %% of pixels far apart, at most %.0f %% in a tile\n", d.mean,
                100 * d.farShare, 100 * d.worstTile);
}

TEST_F(HVPageImagerOutputTest, TheTransparentPDFOfAFewElementsIsTheirExtent)
{
    // As the clipboard copies selected elements: the subset, its extent as the frame.
    imagertest::ImagerTestComic sample;
    const Element::ElementList copied = {sample.balloon, sample.lettering};
    // Whole points, so that poppler's pixels and the picture's fall on one grid.
    const Rect extent = Element::styledExtentOfElementsInArray(copied).integral();
    ASSERT_GT(extent.minX(), 50) << "a frame away from the page's origin";
    ASSERT_GT(extent.minY(), 50);
    HVPageImager imager(extent, sample.comic());
    imager.setHighRes(true);
    imager.setElementSubset(copied);
    const QByteArray pdf = imager.dataWithPDFInsideTransparentRect(extent, sample.page);
    ASSERT_FALSE(pdf.isEmpty());
    const QString path = tftest::writeTemporaryFile(QStringLiteral("copied.pdf"), pdf);
    run("qpdf", {QStringLiteral("--check"), path});
    const QByteArray info = run("pdfinfo", {path});
    EXPECT_TRUE(info.contains(QByteArray::number(extent.size.width, 'g', 5))) << info.toStdString();
    EXPECT_TRUE(run("pdfimages", {QStringLiteral("-list"), path}).trimmed().split('\n').size() == 2)
        << "balloon and lettering are vectors";

    // The picture of the same frame (white behind it) agrees with poppler's rendering
    // (white paper behind it): the frame is the elements' extent wherever it lies.
    imager.setIconRect(Rect(0, 0, extent.size.width, extent.size.height));
    const QImage picture = imager.nsimageForPage(sample.page);
    const QImage poppler = rasterised(path);
    ASSERT_FALSE(picture.isNull() || poppler.isNull());
    const Difference d = difference(picture, poppler);
    EXPECT_LT(d.mean, 4.0);
    EXPECT_LT(d.farShare, 0.02);
    EXPECT_LT(d.worstTile, 0.3);
    std::printf("copied elements' PDF against picture: mean difference %.2f, %.2f %% far apart, at most %.0f %% in a tile\n",
                d.mean, 100 * d.farShare, 100 * d.worstTile);
    int ink = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ink += tftest::pixelAt(picture, x, y).r < 128;
    EXPECT_GT(ink, 2000) << "the elements are in the picture";
}

TEST_F(HVPageImagerOutputTest, AnUnusableRectGivesNoPDF)
{
    imagertest::ImagerTestComic sample;
    HVPageImager imager(sample.pageRect(), sample.comic());
    for (const Rect& rect : {Rect(0, 0, 0, 100), Rect(0, 0, -10, 100), Rect(NaN, 0, 100, 100), Rect(0, 0, 100, NaN),
                             Rect(0, 0, std::numeric_limits<double>::infinity(), 100)}) {
        SCOPED_TRACE(testing::Message() << rect.origin.x << " " << rect.size.width << " x " << rect.size.height);
        Error error;
        EXPECT_TRUE(imager.dataWithPDFInsideRect(rect, sample.page, &error).isEmpty());
        EXPECT_EQ(error.code(), GraphicsErrorInvalidSize);
        EXPECT_EQ(imager.currentPage(), nullptr);
    }
    // No page: a page of the rect's size all the same.
    const QByteArray blank = imager.dataWithPDFInsideRect(Rect(0, 0, 100, 50), nullptr);
    ASSERT_FALSE(blank.isEmpty());
    EXPECT_EQ(rasterised(tftest::writeTemporaryFile(QStringLiteral("blank.pdf"), blank)).size(), QSize(100, 50));
}

}  // namespace
