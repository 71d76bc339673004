/*
 * Draws the sample comic twice through the same page routine, first into bitmaps that are checked
 * by pixel and joined on a contact sheet, then into a PDF. The PDF is closed before command-line
 * tools inspect it for its page count and for the size of its embedded images. Both results stay
 * on disk for a person to look at.
 */
#include "SampleComic.h"

#include <tests/support/TestPaths.h>
#include <tests/support/ToolRun.h>

#include <Platform/Graphics/PDFContext.h>

#include <QDir>
#include <QPainter>

using namespace platform;

namespace {

class PageOutputTest : public modeltest::ModelTest {
protected:
    // A page as the page imager draws it: background, elements, foreground.
    static void drawPage(Page& page, const ZVDodudModel::PlainDrawingContext& context)
    {
        // The three steps must run in this order, since each paints over the one before. The whole
        // frame is passed to each, so no element is skipped for lying outside the rect.
        const Rect frame = page.frame();
        page.drawBackgroundInRect(frame, context);
        // Groups draw as their members, as the comic view's layers do.
        page.drawElements(page.elementsToDraw(), frame, context);
        page.drawForegroundInRect(frame, context);
    }
};

}  // namespace

TEST_F(PageOutputTest, TheSampleComicDrawsToPicturesAndToAVectorPDF)
{
    pagetest::SampleComic sample;
    ASSERT_TRUE(QDir().mkpath(tftest::buildPath(QStringLiteral("contact-sheets"))));

    // The three pages side by side, half size.
    QImage sheet(3 * 306 + 40, 396 + 20, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(120, 120, 120));
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (std::size_t i = 0; i < sample.pages.size(); ++i) {
        drawingtest::Canvas canvas(612, 792);
        drawPage(*sample.pages[i], canvas.context());
        // A depth of zero shows that each saved graphics state was restored, so a clip set for one
        // panel cannot leak into later drawing.
        ASSERT_EQ(canvas.bitmap().gStateDepth(), 0);
        // The expected colour follows the page's own flag: the stripe where the master page is
        // used, plain white where it is not.
        const bool master = sample.pages[i]->useMasterPage();
        EXPECT_NEAR(canvas.pixel(300, 762).r, master ? 230 : 255, 3) << "page " << i << ": the master page's stripe";
        EXPECT_NEAR(canvas.pixel(300, 762).g, master ? 120 : 255, 3) << "page " << i;
        // The copy has its own pixels and ratio, so setting the ratio to 1 does not touch the
        // canvas.
        QImage page = canvas.bitmap().image().copy();
        page.setDevicePixelRatio(1);
        // Pages are 306 wide with gaps of 10, so they start at x 10, 326 and 642. The last ends at
        // 948, which leaves a margin of 10 on the sheet's 958.
        painter.drawImage(QRectF(10 + double(i) * 316, 10, 306, 396), page);
        if (i == 0) {
            EXPECT_EQ(canvas.pixel(25, 150).r, 255) << "the photo is clipped to its panel";
            EXPECT_EQ(canvas.pixel(25, 150).b, 255);
            const tftest::Pixel photo = canvas.pixel(300, 200);
            EXPECT_FALSE(photo.r == 255 && photo.g == 255 && photo.b == 255) << "inside the panel: the photo";
        }
    }
    // Painting has to be finished before the image is saved.
    painter.end();
    const QString png = tftest::contactSheetPath(QStringLiteral("sample-comic.png"));
    ASSERT_TRUE(sheet.save(png));
    std::printf("sample comic: %s\n", png.toLocal8Bit().constData());

    const QString pdfPath = tftest::contactSheetPath(QStringLiteral("sample-comic.pdf"));
    Error error;
    std::unique_ptr<PDFContext> pdf = PDFContext::createForFile(pdfPath, Rect(0, 0, 612, 792), true, &error);
    ASSERT_TRUE(pdf) << error.localizedDescription().toStdString();
    // One context serves all the pages; beginPage and endPage around each drawing split the
    // output.
    ZVDodudModel::PlainDrawingContext context(pdf.get());
    context.printing = true;
    context.drawsHighQuality = true;
    for (const auto& page : sample.pages) {
        pdf->beginPage();
        drawPage(*page, context);
        pdf->endPage();
    }
    ASSERT_TRUE(pdf->close(&error)) << error.localizedDescription().toStdString();
    std::printf("sample comic: %s\n", pdfPath.toLocal8Bit().constData());

    // The tool checks are passed over when the helper returns no result.
    if (const std::optional<tftest::ToolResult> info = tftest::runInstalledTool(QStringLiteral("pdfinfo"), {pdfPath}))
        EXPECT_TRUE(info->output.contains("Pages:           3")) << info->output.toStdString();
    if (const std::optional<tftest::ToolResult> images =
            tftest::runInstalledTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdfPath})) {
        // Vector output: the only pictures are the photo's draws, none larger than the photo.
        const QList<QByteArray> lines = images->output.trimmed().split('\n');
        // The listing opens with two header lines, so more than two lines means that at least one
        // image was embedded, and the count below leaves the headers out.
        ASSERT_GT(lines.size(), 2);
        EXPECT_LE(lines.size() - 2, 7);
        for (qsizetype i = 2; i < lines.size(); ++i) {
            const QList<QByteArray> columns = lines[i].simplified().split(' ');
            ASSERT_GT(columns.size(), 4);
            // The fourth column is the image's width in pixels. A page turned into one big bitmap
            // would show up here as a wider image.
            EXPECT_LE(columns[3].toInt(), 451) << lines[i].toStdString();
        }
    }
}
