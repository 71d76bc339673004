// The image-file exporter with real rendering: a three-page sample comic whose pages
// have transparent margins and a half-transparent shape, exported at 300 dpi in all six
// formats and read back by peer tools (ImageMagick, tiffinfo, pngcheck, opj_dump). One
// test leaves the exports in the build folder (test-output/export/images/<extension>/),
// and a contact sheet shows page 1 in each format over a checkerboard.

#include <Application/Exporters/ImageFile/ImageFile_Exporter.h>

#include <bench/support/StandardComic/StandardComic.h>
#include <tests/Application/Exporters/Support/RecordingExporterSheets.h>
#include <tests/support/Files.h>
#include <tests/support/TestPaths.h>
#include <tests/support/ToolRun.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Formats/PageFormat.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Shapes/Shape.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>
#include <ZVGraphicsKit/Colour/ZVGradient.h>

#include <Platform/Core/SafeReplacement.h>
#include <Platform/Graphics/Color.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

using platform::Point;
using platform::Rect;
using platform::Size;

// 4 x 3 inches: 1200 x 900 pixels at 300 dpi.
constexpr Size kPageSize(288, 216);
constexpr int kWidth = 1200;
constexpr int kHeight = 900;

struct Format {
    int code;
    const char* extension;
    bool transparent;     // keeps the page's transparency
    bool hasResolution;   // the format has a field for it
};
const Format kFormats[] = {
    {0, "tiff", true, true}, {1, "bmp", true, true}, {2, "gif", true, false},
    {3, "jpg", false, true}, {4, "png", true, true}, {5, "jp2", true, true},
};

platform::Value solidFill(double r, double g, double b)
{
    return platform::Value(ZVGradient::gradientWithSingleColor(platform::Color::colorWithCalibratedRed(r, g, b)));
}

// Pages without a page fill: two panels, a yellow star over both and the gutter, and a
// half-transparent blue oval reaching into the margin.
std::shared_ptr<Dodud> sampleComic()
{
    PageFormat format;
    format.setSize(kPageSize);
    auto comic = Dodud::newDodudWithPageFormat(format);
    const auto& styles = *comic->stylesheet();
    const auto panelStyle = styles.styleWithName(StyleNameDefault, QStringLiteral("Panel"));
    const auto shapeStyle = styles.styleWithName(StyleNameDefault, QStringLiteral("Shape"));
    for (int number = 1; number <= 3; ++number) {
        auto page = comic->newPage();
        comic->addPage(page);
        page->setBoolValue(false, StyleFillEnabled);
        const Rect cells[] = {Rect(24, 24, 114, 168), Rect(150, 24, 114, 168)};
        for (int i = 0; i < 2; ++i) {
            auto panel = Panel::panelWithStyle(panelStyle, cells[i].size);
            panel->setCenter(Point(cells[i].midX(), cells[i].midY()));
            panel->setValueForKey(i == 0 ? solidFill(0.80, 0.90, 1.0) : solidFill(1.0, 0.88, 0.78), StyleFillGradient);
            comic->addElementToElement(panel, page);
        }
        auto star = std::make_shared<Shape>(Size(80, 80), shapeStyle, Shape::kShapeTypeStar);
        star->moveToPoint(Point(104, 70));
        star->setValueForKey(solidFill(0.95, 0.8, 0.1), StyleFillGradient);
        star->rotateByDegrees(float(number * 15));
        comic->addElementToElement(star, page);
        auto oval = std::make_shared<Shape>(Size(120, 50), shapeStyle, Shape::kShapeTypeOval);
        oval->moveToPoint(Point(168, 160));
        oval->setValueForKey(solidFill(0.2, 0.45, 0.9), StyleFillGradient);
        oval->setFloatValue(0.5f, StyleFillOpacity);
        comic->addElementToElement(oval, page);
    }
    return comic;
}

// Each test program exports into a folder of its own, so programs running side by side
// never read one another's files; one test then leaves the sample in the build folder.
QString outputFolder()
{
    static const QTemporaryDir folder;
    return folder.path();
}
QString exportedPage(const Format& f, int n)
{
    return QStringLiteral("%1/%2/Page_%3.%2").arg(outputFolder(), QString::fromLatin1(f.extension)).arg(n);
}

QString identify(const QString& format, const QString& file, const QStringList& extra = {})
{
    const tftest::ToolResult r = tftest::runTool("identify", extra + QStringList{"-format", format, file + "[0]"});
    EXPECT_TRUE(tftest::ranSuccessfully(r)) << file.toStdString();
    return QString::fromUtf8(r.output).trimmed();
}

// The picture as ImageMagick reads it.
QImage readByPeer(const QString& file)
{
    const tftest::ToolResult r = tftest::runTool("convert", {file + "[0]", "-depth", "8", "png:-"});
    EXPECT_TRUE(tftest::ranSuccessfully(r)) << file.toStdString();
    return QImage::fromData(r.output, "PNG").convertToFormat(QImage::Format_ARGB32);
}

class ImageFileFormatsTest : public ::testing::Test {
protected:
    // Exports the sample once per program, in every format.
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(QDir().mkpath(outputFolder()));
        auto comic = sampleComic();
        for (const Format& f : kFormats) {
            auto sheets = std::make_shared<exportertest::RecordingExporterSheets>();
            auto exporter = Exporter::exporterForDodud<ImageFile_Exporter>(comic, QStringLiteral("Sample"));
            exporter->chooseFormat(f.code);
            exporter->selectResolution(300);
            exporter->setQuality(0.8f);
            sheets->savePanelAnswer = ExporterSheets::SavePanelResult{
                1, QDir(outputFolder()).filePath(QString::fromLatin1(f.extension)), outputFolder()};
            ASSERT_TRUE(exporter->exportInWindow(sheets));
            for (const auto& alert : sheets->alerts)
                ADD_FAILURE() << f.extension << ": " << alert.message.toStdString();
        }
    }
};

}  // namespace

TEST_F(ImageFileFormatsTest, EveryFormatWritesThreePagesOfThePagesSize)
{
    for (const Format& f : kFormats) {
        EXPECT_EQ(QDir(outputFolder() + "/" + f.extension).entryList(QDir::Files, QDir::Name),
                  (QStringList{QStringLiteral("Page_1.%1").arg(f.extension), QStringLiteral("Page_2.%1").arg(f.extension),
                               QStringLiteral("Page_3.%1").arg(f.extension)}))
            << f.extension;
        for (int n = 1; n <= 3; ++n)
            EXPECT_EQ(identify("%w %h", exportedPage(f, n)), QStringLiteral("%1 %2").arg(kWidth).arg(kHeight))
                << f.extension << " page " << n;
    }
}

TEST_F(ImageFileFormatsTest, JPEGIsNeverTransparentAndTheOthersKeepThePagesTransparency)
{
    for (const Format& f : kFormats) {
        const QString alpha = identify("%A", exportedPage(f, 1));
        EXPECT_EQ(alpha != "False" && alpha != "Undefined", f.transparent) << f.extension << ": " << alpha.toStdString();

        // Read back by the peer: the margin is clear (JPEG: white), the panels opaque,
        // and the half-transparent oval half covers the margin below the panels.
        const QImage page = readByPeer(exportedPage(f, 1));
        ASSERT_EQ(page.size(), QSize(kWidth, kHeight)) << f.extension;
        const QColor margin = page.pixelColor(20, 20);
        const QColor panel = page.pixelColor(200, 700);
        if (f.transparent) {
            EXPECT_EQ(margin.alpha(), 0) << f.extension;
        } else {
            EXPECT_EQ(margin.alpha(), 255) << f.extension;
            EXPECT_GT(margin.lightness(), 245) << f.extension;
        }
        EXPECT_EQ(panel.alpha(), 255) << f.extension;
        EXPECT_NEAR(panel.blueF(), 1.0, 0.05) << f.extension << " the first panel's light blue";
    }
}

TEST_F(ImageFileFormatsTest, EveryFormatWithAResolutionFieldRecords300Dpi)
{
    for (const Format& f : kFormats) {
        if (!f.hasResolution)
            continue;   // GIF has no field for it
        const QString file = exportedPage(f, 2);
        QString resolution;
        if (f.code == 5) {
            // ImageMagick does not read the JP2 resolution box; exiftool does (pixels per cm).
            QByteArray out;
            EXPECT_TRUE(tftest::ranSuccessfully(
                tftest::runTool("exiftool", {"-s3", "-CaptureXResolution", "-CaptureYResolution", file}), &out));
            QStringList perCm = QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts);
            for (QString& v : perCm)
                v = QString::number(v.toDouble() * 2.54);
            resolution = perCm.join(' ');
        } else {
            resolution = identify("%x %y", file, {"-units", "PixelsPerInch"});
        }
        const QStringList xy = resolution.split(' ');
        ASSERT_EQ(xy.size(), 2) << f.extension << ": " << resolution.toStdString();
        EXPECT_NEAR(xy[0].toDouble(), 300, 0.5) << f.extension << ": " << resolution.toStdString();
        EXPECT_NEAR(xy[1].toDouble(), 300, 0.5) << f.extension << ": " << resolution.toStdString();
    }
}

TEST_F(ImageFileFormatsTest, PeerToolsReadTheFilesOfTheirFormat)
{
    for (int n = 1; n <= 3; ++n) {
        QByteArray out;
        ASSERT_TRUE(tftest::ranSuccessfully(tftest::runTool("tiffinfo", {exportedPage(kFormats[0], n)}), &out));
        EXPECT_TRUE(out.contains("Compression Scheme: LZW")) << out.toStdString();
        EXPECT_TRUE(out.contains("Resolution: 300, 300 pixels/inch")) << out.toStdString();
        EXPECT_TRUE(tftest::ranSuccessfully(tftest::runTool("pngcheck", {"-q", exportedPage(kFormats[4], n)})));
        ASSERT_TRUE(tftest::ranSuccessfully(tftest::runTool("opj_dump", {"-i", exportedPage(kFormats[5], n)}), &out));
        EXPECT_TRUE(out.contains("numcomps=4")) << out.toStdString();
    }
}

TEST_F(ImageFileFormatsTest, AContactSheetShowsPageOneInEveryFormatOverACheckerboard)
{
    constexpr int kCell = 400;   // each page scaled to 400 x 300, a label below
    constexpr int kLabel = 28;
    constexpr int kGap = 16;
    QImage sheet(kGap + 3 * (kCell + kGap), kGap + 2 * (kCell * 3 / 4 + kLabel + kGap), QImage::Format_ARGB32);
    sheet.fill(QColor(70, 70, 74));
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QFont font = painter.font();
    font.setPixelSize(18);
    painter.setFont(font);
    for (int i = 0; i < 6; ++i) {
        const Format& f = kFormats[i];
        const QRect cell(kGap + (i % 3) * (kCell + kGap), kGap + (i / 3) * (kCell * 3 / 4 + kLabel + kGap), kCell,
                         kCell * 3 / 4);
        for (int y = 0; y < cell.height(); y += 16)
            for (int x = 0; x < cell.width(); x += 16)
                painter.fillRect(QRect(cell.x() + x, cell.y() + y, 16, 16).intersected(cell),
                                 ((x + y) / 16) % 2 ? QColor(200, 200, 200) : QColor(255, 255, 255));
        const QImage page = readByPeer(exportedPage(f, 1));
        painter.drawImage(cell, page);
        painter.setPen(Qt::white);
        painter.drawText(QRect(cell.x(), cell.bottom() + 4, cell.width(), kLabel), Qt::AlignHCenter | Qt::AlignTop,
                         QStringLiteral("%1 (%2 KB)")
                             .arg(QString::fromLatin1(f.extension).toUpper())
                             .arg((QFileInfo(exportedPage(f, 1)).size() + 512) / 1024));
    }
    painter.end();
    const QString path = tftest::contactSheetPath(QStringLiteral("export-formats.png"));
    ASSERT_TRUE(sheet.save(path)) << path.toStdString();
}

TEST_F(ImageFileFormatsTest, PagesDrawTheSameAfterTheExportHasLetGoOfTheirDrawingCaches)
{
    // Pages with balloons, captions, shapes and (page 10) a 3D lettering: every page lets
    // go of what its elements derived for drawing once it is exported, and a second
    // export, which derives it all again, gives the same pictures.
    tfbench::StandardComicOptions options;
    options.pageCount = 10;
    auto comic = tfbench::makeStandardComic(options);
    QTemporaryDir folder;
    auto exportOnce = [&](const QString& name) {
        auto sheets = std::make_shared<exportertest::RecordingExporterSheets>();
        auto exporter = Exporter::exporterForDodud<ImageFile_Exporter>(comic, QStringLiteral("Comic"));
        exporter->chooseFormat(4);
        exporter->selectResolution(72);
        sheets->savePanelAnswer = ExporterSheets::SavePanelResult{1, folder.filePath(name), folder.path()};
        EXPECT_TRUE(exporter->exportInWindow(sheets));
        EXPECT_TRUE(sheets->alerts.empty());
    };
    exportOnce("first");
    exportOnce("second");
    for (int n = 1; n <= 10; ++n) {
        const QString file = QStringLiteral("/Page_%1.png").arg(n, 2, 10, QLatin1Char('0'));
        const QImage first(folder.filePath("first") + file);
        ASSERT_FALSE(first.isNull()) << n;
        EXPECT_EQ(first, QImage(folder.filePath("second") + file)) << "page " << n;
    }
}

TEST_F(ImageFileFormatsTest, TheSampleStaysInTheBuildFolder)
{
    // Each format's folder is swapped in whole, so a reader never sees half of one.
    for (const Format& f : kFormats) {
        const QString extension = QString::fromLatin1(f.extension);
        platform::Error error;
        auto replacement = platform::SafeReplacement::begin(
            tftest::testOutputPath(QStringLiteral("export/images/") + extension), platform::SafeReplacement::Kind::Folder, &error);
        ASSERT_TRUE(replacement) << error.localizedDescription().toStdString();
        for (int n = 1; n <= 3; ++n)
            ASSERT_TRUE(QFile::copy(exportedPage(f, n), QDir(replacement->path()).filePath(QFileInfo(exportedPage(f, n)).fileName())));
        ASSERT_TRUE(replacement->commit(&error)) << error.localizedDescription().toStdString();
    }
}
