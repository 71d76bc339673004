// PDF pictures: page boxes and rotation, drawing into bitmaps and PDF, bitmap and PDF
// forms, which files are taken, the cache, failures and the coded form.

#include "PDFTestSupport.h"

#include <tests/support/Files.h>
#include <tests/support/Pixels.h>
#include <tests/support/ToolRun.h>

#include <ZVGraphicsKit/Images/ZVImage.h>
#include <ZVGraphicsKit/PDF/ZVPDFImageRep.h>

#include <ZVFoundation/XML/ZVXMLArchiver.h>
#include <ZVFoundation/XML/ZVXMLUnarchiver.h>

#include <Platform/Core/SystemLog.h>
#include <Platform/Graphics/BitmapContext.h>
#include <Platform/Graphics/PDFContext.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace pdftest;
using namespace tftest;
using platform::BitmapContext;
using platform::GraphicsContext;
using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

constexpr double kPageWidth = 612, kPageHeight = 792;
// The split is the centre of the page, so each quadrant is 306 × 396 points; y counts up from the
// bottom edge.
constexpr Point kSplit{306, 396};

class PDFPictureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The cache belongs to the class and outlives a single test, so entries of an earlier one
        // are dropped first.
        ZVImageRep::clearImageRepCache();
        ASSERT_TRUE(dir.isValid());
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    QString quadrantPage(const QString& name) const
    {
        const QString p = path(name);
        EXPECT_TRUE(writeQuadrantPage(p, kPageWidth, kPageHeight, kSplit));
        return p;
    }
    QTemporaryDir dir;
};

// The colour the test page has at a point of its own space.
QRgb pageColourAt(double x, double y)
{
    if (y < kSplit.y)
        return x < kSplit.x ? kBottomLeft : kBottomRight;
    return x < kSplit.x ? kTopLeft : kTopRight;
}

// Where a point of the shown page (fractions u from the left, v from the bottom) lies
// in the page's crop box (fractions, y up) when the page is turned clockwise by `angle`.
Point unturned(double u, double v, int angle)
{
    // At 90 the bottom left corner of the shown page, (0, 0), comes from (1, 0), the bottom right
    // corner of the page as written; (0.3, 0.05) comes from (0.95, 0.3). Values other than the
    // three count as no turn, so -90 must be passed as 270.
    switch (angle) {
    case 90: return {1 - v, u};
    case 180: return {1 - u, 1 - v};
    case 270: return {v, 1 - u};
    default: return {u, v};
    }
}

// Draws the picture into the whole of a w × h point bitmap at the scale; the pixels.
QImage drawn(ZVImage& image, double w, double h, double scale)
{
    // Width and height are in points, and the pixels are their product with the scale, cut to
    // whole numbers: 160 × 100 at 2 gives 320 × 200 pixels, and 79.2 × 61.2 at 1 gives 79 × 61.
    // The rect drawn stays in points.
    auto context = BitmapContext::create(int(w * scale), int(h * scale), scale);
    {
        GraphicsContext::CurrentScope scope(context.get());
        image.drawInRect(Rect(0, 0, w, h), {});
    }
    // copy() takes the pixels out of the context, which goes away when the function returns.
    return context->image().copy();
}

// The pixel at fractions (u from the left, v from the bottom) of a picture.
QRgb pixelAtFraction(const QImage& image, double u, double v)
{
    // Rows count from the top, so v is turned over: v = 0.25 in a picture 100 pixels high is row
    // 75. u must stay below 1 and v above 0, or the column or row falls just outside.
    return image.pixel(int(u * image.width()), int((1 - v) * image.height()));
}

}  // namespace

TEST_F(PDFPictureTest, PageBoxesAndRotationGiveTheSizeAndTheDrawing)
{
    // PDF boxes are written as two corners, so "100 100 400 600" is 300 × 500 at (100, 100). A
    // crop box reaching past the media box is cut to it: 800 becomes 792. An angle of -90 shows as
    // 270.
    const struct {
        const char* name;
        QByteArray cropBox;   // inserted into the page dictionary when not empty
        int rotation;         // as written in the file
        Rect shownBox;        // crop box within the media box
        int effectiveAngle;
    } cases[] = {
        {"upright", {}, 0, {0, 0, 612, 792}, 0},
        {"crop box taller than the media box", "0 0 500 800", 0, {0, 0, 500, 792}, 0},
        {"crop box inside the media box", "100 100 400 600", 0, {100, 100, 300, 500}, 0},
        {"turned by 90", {}, 90, {0, 0, 612, 792}, 90},
        {"turned by 180", {}, 180, {0, 0, 612, 792}, 180},
        {"turned by -90", {}, -90, {0, 0, 612, 792}, 270},
        {"turned by 90 with a crop box", "100 100 400 600", 90, {100, 100, 300, 500}, 90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = quadrantPage(QStringLiteral("%1.pdf").arg(c.name));
        if (!c.cropBox.isEmpty()) {
            ASSERT_TRUE(editPDFText(file, "/MediaBox", "/CropBox [ " + c.cropBox + " ]\n  /MediaBox"));
        }
        if (c.rotation != 0) {
            // qpdf writes the angle it is given as a whole turn; a negative one by hand.
            const QString turned = file + QStringLiteral(".turned");
            // qpdf does not write over its input unless told to, hence the second file.
            // QFile::rename fails when the target exists, so the original is removed first.
            ASSERT_EQ(runTool(QStringLiteral("qpdf"), {QStringLiteral("--rotate=%1").arg(std::abs(c.rotation)), file, turned}).exitCode, 0);
            ASSERT_TRUE(QFile::remove(file) && QFile::rename(turned, file));
            if (c.rotation < 0) {
                ASSERT_TRUE(editPDFText(file, "/Rotate 90", "/Rotate -90"));
            }
        }
        // The cache is emptied after the edits, so that the picture is made from the file as it
        // now stands.
        ZVImageRep::clearImageRepCache();

        const auto image = ZVImage::initWithContentsOfFile(file);
        ASSERT_TRUE(image);
        const auto rep = std::dynamic_pointer_cast<ZVPDFImageRep>(image->imageRep());
        ASSERT_TRUE(rep);
        // The size is the shown box, never turned.
        EXPECT_EQ(rep->pixelSize(), c.shownBox.size);
        EXPECT_EQ(rep->pointSize(), c.shownBox.size);
        EXPECT_EQ(image->size(), c.shownBox.size);
        EXPECT_TRUE(image->isVector());
        EXPECT_FALSE(rep->isEmpty());

        // Drawn into a rect of another shape, the turned page fills it exactly.
        for (const double scale : {1.0, 2.0}) {
            const QImage pixels = drawn(*image, 160, 100, scale);
            for (const double u : {0.05, 0.3, 0.55, 0.8, 0.95}) {
                for (const double v : {0.05, 0.3, 0.55, 0.8, 0.95}) {
                    const Point f = unturned(u, v, c.effectiveAngle);
                    // For the turned page with a crop box, u = 0.3 and v = 0.05 give f = (0.95,
                    // 0.3), so x = 100 + 0.95 · 300 = 385 and y = 100 + 0.3 · 500 = 250. That is
                    // right of 306 and below 396, and the bottom right colour is expected.
                    const double x = c.shownBox.minX() + f.x * c.shownBox.width();
                    const double y = c.shownBox.minY() + f.y * c.shownBox.height();
                    // At scale 1 a pixel covers up to 7.92 points of the page (792 over 100 rows),
                    // so 12 points keep a sample clear of pixels in which two quadrants blend.
                    if (std::abs(x - kSplit.x) < 12 || std::abs(y - kSplit.y) < 12)
                        continue;   // too near an edge between quadrants
                    EXPECT_TRUE(rgbNear(pixelAtFraction(pixels, u, v), pageColourAt(x, y), 8))
                        << "scale " << scale << " at " << u << ", " << v << ": " << std::hex << pixelAtFraction(pixels, u, v);
                }
            }
        }
    }
}

// Vector drawing: at twice the scale a one-point line is two pixels wide with sharp edges.
TEST_F(PDFPictureTest, DrawsAtTheTargetResolution)
{
    const QString file = path(QStringLiteral("line.pdf"));
    {
        auto pdf = platform::PDFContext::createForFile(file, Rect(0, 0, 100, 100));
        pdf->beginPage();
        pdf->setFillColor(platform::RGBAColor::black());
        // One point wide, from x 40 to 41, on whole coordinates, so at a whole scale its edges
        // fall between pixels.
        pdf->fillRect(Rect(40, 0, 1, 100));
        pdf->endPage();
        ASSERT_TRUE(pdf->close());
    }
    const auto image = ZVImage::initWithContentsOfFile(file);
    ASSERT_TRUE(image);
    for (const int scale : {1, 2, 4}) {
        const QImage pixels = drawn(*image, 100, 100, scale);
        const int row = 50 * scale;
        // At scale 4 the columns 152 to 171 are looked at, and 160 to 163 must be opaque. Alpha is
        // compared exactly: a page drawn small and then enlarged with smoothing would leave
        // half-covered columns beside the line.
        for (int x = 38 * scale; x < 43 * scale; ++x) {
            const bool inLine = x >= 40 * scale && x < 41 * scale;
            EXPECT_EQ(qAlpha(pixels.pixel(x, row)), inLine ? 255 : 0) << "scale " << scale << " x " << x;
        }
    }
}

TEST_F(PDFPictureTest, StaysVectorInPDFOutput)
{
    const QString page = quadrantPage(QStringLiteral("page.pdf"));
    const QString turned = path(QStringLiteral("turned.pdf"));
    ASSERT_EQ(runTool(QStringLiteral("qpdf"), {QStringLiteral("--rotate=90"), page, turned}).exitCode, 0);
    const auto image = ZVImage::initWithContentsOfFile(turned);
    ASSERT_TRUE(image);

    // Placed into a PDF export.
    const QString exported = path(QStringLiteral("export.pdf"));
    {
        auto pdf = platform::PDFContext::createForFile(exported, Rect(0, 0, 400, 400));
        pdf->beginPage();
        GraphicsContext::CurrentScope scope(pdf.get());
        image->drawInRect(Rect(50, 50, 300, 200), {{ZVImageDrawingHighQualityKey, platform::Value(true)}});
        pdf->endPage();
        ASSERT_TRUE(pdf->close());
    }
    // Its own PDF form: the page as it shows, turned.
    const QByteArray own = image->imageRep()->PDFRepresentation();
    ASSERT_FALSE(own.isEmpty());
    const QString ownFile = path(QStringLiteral("own.pdf"));
    ASSERT_TRUE(writeFile(ownFile, own));
    // Written again, within a different second perhaps.
    EXPECT_EQ(withoutPDFDates(image->bestRepresentation()), withoutPDFDates(own));

    for (const QString& file : {exported, ownFile}) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_EQ(runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), file}).exitCode, 0);
        const ToolResult images = runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file});
        ASSERT_EQ(images.exitCode, 0);
        // Only the two header lines: no picture in the file.
        EXPECT_EQ(images.output.trimmed().split('\n').size(), 2) << images.output.constData();
    }
    EXPECT_TRUE(runTool(QStringLiteral("pdfinfo"), {ownFile}).output.contains("Page size:       792 x 612 pts"));
    const auto reread = ZVImage::initWithData(own);
    ASSERT_TRUE(reread);
    // Sizes ignore a page's angle, as the first test shows, so 792 × 612 means that the PDF form
    // has the turn worked into its page and not kept as an angle.
    EXPECT_EQ(reread->size(), Size(792, 612));
    const QImage pixels = drawn(*reread, 79.2, 61.2, 1);
    // Turned clockwise by 90, the page has its bottom left corner at the top left and its top
    // right corner at the bottom right. By unturned(), (0.1, 0.9) comes from (0.1, 0.1).
    EXPECT_TRUE(rgbNear(pixelAtFraction(pixels, 0.1, 0.9), kBottomLeft, 8));
    EXPECT_TRUE(rgbNear(pixelAtFraction(pixels, 0.9, 0.1), kTopRight, 8));
}

TEST_F(PDFPictureTest, BitmapFormsShowThePageOnWhite)
{
    const QString file = path(QStringLiteral("partial.pdf"));
    {
        auto pdf = platform::PDFContext::createForFile(file, Rect(0, 0, 40, 30));
        pdf->beginPage();
        pdf->setFillColor(platform::RGBAColor(0, 0, 1, 1));
        pdf->fillRect(Rect(0, 0, 20, 30));   // the right half stays transparent
        pdf->endPage();
        ASSERT_TRUE(pdf->close());
    }
    const auto image = ZVImage::initWithContentsOfFile(file);
    ASSERT_TRUE(image);
    const struct {
        const char* name;
        QByteArray data;
        // PNG keeps the pixels exactly, while JPEG changes them a little, hence 0 and 12.
        int tolerance;
    } forms[] = {
        {"PNG", image->PNGRepresentation(), 0},
        {"JPEG", image->JPEGRepresentation(), 12},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.name);
        const QImage decoded = QImage::fromData(form.data);
        ASSERT_FALSE(decoded.isNull());
        EXPECT_EQ(decoded.size(), QSize(40, 30));
        EXPECT_TRUE(rgbNear(decoded.pixel(5, 15), qRgb(0, 0, 255), form.tolerance));
        // Column 35 lies in the half that was not painted, so its white can only come from the
        // background put under the page. Both columns stay away from the edge at 20, where JPEG
        // may smear the colours.
        EXPECT_TRUE(rgbNear(decoded.pixel(35, 15), qRgb(255, 255, 255), form.tolerance));
    }
    // The picture's bitmap is the page on white too.
    const QImage bitmap = image->CGImage();
    ASSERT_EQ(bitmap.size(), QSize(40, 30));
    EXPECT_TRUE(rgbNear(bitmap.pixel(35, 15), qRgb(255, 255, 255), 8));
}

TEST_F(PDFPictureTest, TakesPDFFilesByExactExtensionOrContent)
{
    const QByteArray pdfBytes = [&] {
        QFile f(quadrantPage(QStringLiteral("source.pdf")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_TRUE(pdfBytes.startsWith("%PDF"));
    // The extensions "pdf" and "PDF" are enough by themselves, even when the content is something
    // else or there is no file. Other names, "Pdf" among them, need a file that starts with
    // "%PDF-"; the four bytes "%PDF" are too few.
    const struct {
        const char* name;
        QByteArray content;   // null: no file
        bool accepted;
    } cases[] = {
        {"a.pdf", {}, true},
        {"b.PDF", "not a pdf", true},
        {"c.Pdf", pdfBytes, true},
        {"d.Pdf", "not a pdf", false},
        {"noextension", pdfBytes, true},
        {"four", "%PDF", false},
        {"five", "%PDF-", true},
        {"missing", {}, false},
    };
    for (const auto& c : cases) {
        const QString file = path(QString::fromLatin1(c.name));
        if (!c.content.isNull()) {
            ASSERT_TRUE(writeFile(file, c.content));
        }
        EXPECT_EQ(ZVPDFImageRep::canInitWithURL(QUrl::fromLocalFile(file)), c.accepted) << c.name;
    }
    EXPECT_EQ(ZVPDFImageRep::supportedExtensions(), QStringList({QStringLiteral("pdf"), QStringLiteral("PDF")}));
    // The picture chooses the PDF page for a PDF file without a telling name.
    const auto image = ZVImage::initByReferencingFile(path(QStringLiteral("noextension")));
    ASSERT_TRUE(image);
    EXPECT_TRUE(std::dynamic_pointer_cast<ZVPDFImageRep>(image->imageRep()));
    // No file x.PDF was written, so the name alone decides.
    EXPECT_TRUE(ZVImage::isImageFile(path(QStringLiteral("x.PDF"))));
}

TEST_F(PDFPictureTest, PictureFromDataKeepsDrawingWhenTheCacheLetsGo)
{
    QFile source(quadrantPage(QStringLiteral("source.pdf")));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    source.close();
    // With the file gone, the bytes handed to the picture are the only source of the page.
    ASSERT_TRUE(QFile::remove(source.fileName()));

    const auto image = ZVImage::initWithData(bytes);
    ASSERT_TRUE(image);
    ASSERT_TRUE(std::dynamic_pointer_cast<ZVPDFImageRep>(image->imageRep()));
    EXPECT_EQ(image->size(), Size(kPageWidth, kPageHeight));
    EXPECT_TRUE(image->URL().isEmpty()) << "no file stands behind it";
    // The copy is taken before the cache is emptied and the original purged; drawing it later
    // shows that it depends on neither.
    const auto copy = std::static_pointer_cast<ZVImage>(image->copy());

    auto drawsThePage = [](ZVImage& picture) {
        const QImage pixels = drawn(picture, 61.2, 79.2, 1);
        return rgbNear(pixelAtFraction(pixels, 0.1, 0.1), kBottomLeft, 8) && rgbNear(pixelAtFraction(pixels, 0.9, 0.9), kTopRight, 8);
    };
    EXPECT_TRUE(drawsThePage(*image));
    ZVImageRep::clearImageRepCache();
    EXPECT_TRUE(drawsThePage(*image));
    // Evicted by other entries.
    for (int i = 0; i < 2 * int(ZVImageRep::imageRepCacheCapacity); ++i)
        ZVImageRep::cacheImage({{QStringLiteral("image"), platform::Value(i)}},
                               QUrl::fromLocalFile(path(QStringLiteral("other%1.png").arg(i))));
    EXPECT_TRUE(drawsThePage(*image));
    image->purge();
    EXPECT_TRUE(drawsThePage(*copy));
    EXPECT_TRUE(drawsThePage(*image));
}

TEST_F(PDFPictureTest, RepresentationGoingAwayTakesTheDocumentFromTheCache)
{
    const QString file = quadrantPage(QStringLiteral("shared.pdf"));
    const QUrl url = QUrl::fromLocalFile(file);
    auto first = ZVPDFImageRep::initWithContentsOfURL(url);
    const auto second = ZVPDFImageRep::initWithContentsOfURL(url);
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(ZVImageRep::cachedImageWithKey(url));
    // `first` is the sole owner, so reset() destroys the representation, and the cache entry goes
    // although `second` still refers to the same file.
    first.reset();
    EXPECT_FALSE(ZVImageRep::cachedImageWithKey(url));
    // The other one parses the file again when it next needs it.
    EXPECT_TRUE(second->PDFDocument());
    EXPECT_TRUE(ZVImageRep::cachedImageWithKey(url));
    second->setPDFDocument(nullptr);
    EXPECT_FALSE(ZVImageRep::cachedImageWithKey(url));
    // A copy refers to the same file and starts without a size.
    const auto copy = std::static_pointer_cast<ZVPDFImageRep>(second->copy());
    EXPECT_EQ(copy->URL(), url);
    // The size was not taken over, so this question makes the copy read the page from the file.
    EXPECT_EQ(copy->pixelSize(), Size(kPageWidth, kPageHeight));
}

TEST_F(PDFPictureTest, UnreadableFilesGiveAnEmptyRepresentationThatDrawsNothing)
{
    QStringList lines;
    // The sink refers to `lines`, a local of this test, so the former sink must be back before the
    // test ends.
    const platform::SystemLogSink old = platform::setSystemLogSink([&](const QString& line) { lines.append(line); });
    const struct {
        const char* name;
        QByteArray content;
        const char* logged;
    } cases[] = {
        {"junk.pdf", "%PDF-1.4 but nothing more", "Couldn't create PDF document from data provider"},
        {"missing.pdf", {}, "Couldn't create data provider"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lines.clear();
        const QString file = path(QString::fromLatin1(c.name));
        if (!c.content.isNull()) {
            ASSERT_TRUE(writeFile(file, c.content));
        }
        // initByReferencingFile answers a picture even for the missing file, so the failure shows
        // in the representation and in isValid() and not as a null pointer.
        const auto image = ZVImage::initByReferencingFile(file);
        ASSERT_TRUE(image);
        const auto rep = std::dynamic_pointer_cast<ZVPDFImageRep>(image->imageRep());
        ASSERT_TRUE(rep);
        EXPECT_TRUE(rep->isEmpty());
        EXPECT_EQ(rep->pixelSize(), Size());
        EXPECT_FALSE(image->isValid());
        EXPECT_TRUE(rep->PDFRepresentation().isEmpty());
        // The bitmap starts out transparent, so alpha 0 in the middle means that nothing was
        // drawn, not even a white page.
        EXPECT_EQ(qAlpha(pixelAtFraction(drawn(*image, 10, 10, 1), 0.5, 0.5)), 0);
        // Every request tries again, and says so again.
        EXPECT_GE(lines.filter(QString::fromLatin1(c.logged)).size(), 3) << lines.join(u'\n').toStdString();
    }
    platform::setSystemLogSink(old);
}

TEST_F(PDFPictureTest, CodedFormKeepsOnlyTheURL)
{
    const QString file = quadrantPage(QStringLiteral("coded.pdf"));
    const auto image = ZVImage::initWithContentsOfFile(file);
    ASSERT_TRUE(image);
    const QString archive = path(QStringLiteral("picture.xml"));
    ASSERT_TRUE(ZVXMLArchiver::archiveRootObject(platform::Value(image), archive));
    QFile written(archive);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray xml = written.readAll();
    EXPECT_TRUE(xml.contains("ZVPDFImageRep")) << xml.constData();

    QList<ZVXMLUnarchiver::Warning> warnings;
    const platform::Value decoded = ZVXMLUnarchiver::unarchiveObjectWithFile(archive, &warnings);
    const auto picture = decoded.objectAs<ZVImage>();
    ASSERT_TRUE(picture);
    const auto rep = std::dynamic_pointer_cast<ZVPDFImageRep>(picture->imageRep());
    ASSERT_TRUE(rep);
    EXPECT_EQ(rep->URL(), QUrl::fromLocalFile(file));
    // The archive holds no page, so the size and the colour below are read from coded.pdf, which
    // must still be in place.
    EXPECT_EQ(rep->pixelSize(), Size(kPageWidth, kPageHeight));
    EXPECT_TRUE(rgbNear(pixelAtFraction(drawn(*picture, 61.2, 79.2, 1), 0.1, 0.9), kTopLeft, 8));
}
