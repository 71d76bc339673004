// The PDF exporter as the peer tools see its files: ranges and orientations, the fixed
// picture resolution and its remembered setting, a valid file that keeps fonts and text,
// failed writes reported with the previous file kept, one page as a picture, decoded
// pictures kept from sheet to sheet, and the sample comic's pages beside the page imager's.

#include "PrintTestSupport.h"

#include <tests/Application/Exporters/Support/RecordingExporterSheets.h>
#include <tests/support/Files.h>
#include <tests/support/TestPaths.h>
#include <tests/support/ToolRun.h>

#include <Application/Exporters/PDF/PDF_Exporter.h>
#include <Application/Exporters/Printing/PDFPrintOperation.h>
#include <Application/Exporters/Printing/RVPrintView.h>

#include <ZVDodudKit/Logic/Rendering/HVPageImager.h>
#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Formats/PageFormat.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Pictures/ImageHandle.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>
#include <ZVGraphicsKit/Images/ZVImage.h>
#include <ZVGraphicsKit/Images/ZVImageRep.h>

#include <Platform/Core/UserDefaults.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <csignal>

using namespace platform;
using exportertest::RecordingExporterSheets;

namespace {

const QString kDPIKey = QStringLiteral("PDFImageDPIExport");

std::shared_ptr<Dodud> comicWithPages(int count, Size size, bool portrait = true)
{
    PageFormat format;
    format.setSize(size);
    format.setPortrait(portrait);
    auto comic = Dodud::newDodudWithPageFormat(format);
    for (int i = 0; i < count; ++i)
        comic->addPage(comic->newPage());
    return comic;
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// A page size as pdfinfo prints it ("612 x 792 pts (letter)" -> 612 x 792).
Size pageSizeOf(const QString& path, int page)
{
    const QStringList parts = printtest::pdfInfo(path, QStringLiteral("size"), page).split(u' ');
    return Size(parts.value(0).toDouble(), parts.value(2).toDouble());
}

// The pages of a PDF as pdftoppm draws them at 36 dpi.
QList<QImage> renderedPages(const QString& path)
{
    const QString stem = path + QStringLiteral("-page");
    EXPECT_TRUE(tftest::ranSuccessfully(tftest::runTool(
        QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("36"), QStringLiteral("-png"), path, stem})));
    QList<QImage> pages;
    for (int i = 1; QFileInfo::exists(stem + QStringLiteral("-%1.png").arg(i)); ++i)
        pages.push_back(QImage(stem + QStringLiteral("-%1.png").arg(i)));
    return pages;
}

class PDFExportTest : public modeltest::ModelTest {
protected:
    void SetUp() override
    {
        modeltest::ModelTest::SetUp();
        UserDefaults::standard().removeObject(kDPIKey);
        sheets = std::make_shared<RecordingExporterSheets>();
    }
    void TearDown() override { UserDefaults::standard().removeObject(kDPIKey); }

    std::shared_ptr<PDF_Exporter> exporterFor(std::shared_ptr<Dodud> comic, int from = 0, int to = 0)
    {
        auto exporter = Exporter::exporterForDodud<PDF_Exporter>(std::move(comic), QStringLiteral("Comic"));
        if (from > 0) {
            exporter->choosePagesMode(Exporter::PageMode::Range);
            exporter->controlTextDidChange(Exporter::PageField::From, QString::number(from));
            exporter->controlTextDidChange(Exporter::PageField::To, QString::number(to));
        }
        return exporter;
    }
    // The export as the picker starts it, the save panel answered with OK for the path.
    void exportTo(const std::shared_ptr<PDF_Exporter>& exporter, const QString& path)
    {
        sheets->savePanelAnswer = ExporterSheets::SavePanelResult{1, path, QFileInfo(path).absolutePath()};
        EXPECT_TRUE(exporter->exportInWindow(sheets));
    }

    QTemporaryDir output;
    std::shared_ptr<RecordingExporterSheets> sheets;
};

}  // namespace

TEST_F(PDFExportTest, RangesAndOrientations)
{
    struct Case {
        const char* name;
        Size formatSize;
        bool portrait;
        int pages, from, to;
        Size paper;
        int expectedPages;
    };
    const std::vector<Case> cases = {
        {"range 2 to 3 of 5", Size(612, 792), true, 5, 2, 3, Size(612, 792), 2},
        {"all pages, landscape A4", Size(595, 842), false, 3, 0, 0, Size(842, 595), 3},
        {"one page", Size(420, 595), true, 4, 4, 4, Size(420, 595), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto exporter = exporterFor(comicWithPages(c.pages, c.formatSize, c.portrait), c.from, c.to);
        const QString path = output.filePath(QString::fromLatin1(c.name) + QStringLiteral(".pdf"));
        exportTo(exporter, path);
        EXPECT_TRUE(sheets->alerts.empty());
        EXPECT_EQ(sheets->savePanels.back().allowedExtensions, QStringList{QStringLiteral("pdf")});
        ASSERT_TRUE(QFileInfo::exists(path));
        EXPECT_EQ(printtest::pdfInfo(path, QStringLiteral("Pages")), QString::number(c.expectedPages));
        for (int page = 1; page <= c.expectedPages; ++page)
            EXPECT_EQ(pageSizeOf(path, page), c.paper) << page;
        EXPECT_TRUE(exporter->isClosed());
        EXPECT_FALSE(exporter->printView());
    }
}

TEST_F(PDFExportTest, TheResolutionOptionAndItsSetting)
{
    printtest::BalloonComic sample;
    QList<int> tags;
    auto probe = exporterFor(sample.comic());
    for (const auto& item : probe->resolutionItems())
        tags.append(item.tag);
    EXPECT_EQ(tags, (QList<int>{0, 72, 150, 300, 600}));
    EXPECT_EQ(probe->dpi(), 0);   // nothing stored: the first item

    // The item tagged 0 leaves the setting as it was; each picture keeps its own pixels.
    UserDefaults::standard().setInteger(kDPIKey, 150);
    auto none = exporterFor(sample.comic(), 1, 1);
    EXPECT_EQ(none->dpi(), 150);   // the stored choice is preselected
    ASSERT_TRUE(none->selectResolution(0));
    const QString natural = output.filePath(QStringLiteral("natural.pdf"));
    exportTo(none, natural);
    EXPECT_EQ(UserDefaults::standard().integerForKey(kDPIKey), 150);

    // A fixed resolution is remembered and renders the pictures at it: the picture
    // element's 240 x 160 point frame at 300 dpi is 1000 x 667 pixels. Without one it
    // keeps the photo's own 180 x 120.
    auto fixed = exporterFor(sample.comic(), 3, 3);
    ASSERT_TRUE(fixed->selectResolution(300));
    const QString at300 = output.filePath(QStringLiteral("300.pdf"));
    exportTo(fixed, at300);
    EXPECT_EQ(UserDefaults::standard().integerForKey(kDPIKey), 300);
    EXPECT_EQ(exporterFor(sample.comic())->dpi(), 300);
    auto plain = exporterFor(sample.comic(), 3, 3);
    ASSERT_TRUE(plain->selectResolution(0));
    const QString natural3 = output.filePath(QStringLiteral("natural-3.pdf"));
    exportTo(plain, natural3);

    const auto sizes = [](const QString& path) {
        std::set<std::pair<int, int>> found;
        for (const QStringList& row : printtest::pdfImages(path))
            found.insert({row.value(3).toInt(), row.value(4).toInt()});
        return found;
    };
    const auto near = [](const std::set<std::pair<int, int>>& found, int w, int h) {
        return std::any_of(found.begin(), found.end(),
                           [&](const auto& s) { return std::abs(s.first - w) <= 1 && std::abs(s.second - h) <= 1; });
    };
    EXPECT_TRUE(near(sizes(at300), 1000, 667)) << ::testing::PrintToString(sizes(at300));
    EXPECT_FALSE(near(sizes(natural3), 1000, 667)) << ::testing::PrintToString(sizes(natural3));
    EXPECT_TRUE(near(sizes(natural3), 180, 120)) << ::testing::PrintToString(sizes(natural3));
    for (const auto& [w, h] : sizes(natural))
        EXPECT_LE(w, 180);   // page 1: the shapes' photo fills at the photo's own size
}

TEST_F(PDFExportTest, TheSampleComicIsAValidPDFThatKeepsItsText)
{
    printtest::BalloonComic sample;
    const QString path = tftest::testOutputPath(QStringLiteral("export/sample.pdf"));
    auto exporter = exporterFor(sample.comic());
    exportTo(exporter, path);
    ASSERT_TRUE(sheets->alerts.empty()) << sheets->alertMessages().join(u'\n').toStdString();
    std::printf("sample comic as PDF: %s\n", qPrintable(path));

    EXPECT_EQ(printtest::pdfInfo(path, QStringLiteral("Pages")), QStringLiteral("3"));
    EXPECT_TRUE(tftest::ranSuccessfully(tftest::runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path})));
    QByteArray fonts;
    ASSERT_TRUE(tftest::ranSuccessfully(tftest::runTool(QStringLiteral("pdffonts"), {path}), &fonts));
    const QList<QByteArray> rows = fonts.trimmed().split('\n').mid(2);
    ASSERT_FALSE(rows.isEmpty()) << fonts.toStdString();
    const qsizetype embedded = fonts.indexOf(" emb ") + 1;
    for (const QByteArray& row : rows)
        EXPECT_EQ(row.mid(embedded, 3), "yes") << fonts.toStdString();
    EXPECT_TRUE(fonts.contains("ComicNeue")) << fonts.toStdString();
    // The balloon texts stay text, each on its page.
    for (int i = 0; i < printtest::kBalloonTexts.size(); ++i)
        EXPECT_TRUE(printtest::pdfText(path, i + 1).simplified().contains(printtest::kBalloonTexts[i]))
            << printtest::pdfText(path, i + 1).toStdString();
}

TEST_F(PDFExportTest, FailedWritesAreErrorsAndKeepThePreviousFile)
{
    printtest::BalloonComic sample;
    const std::shared_ptr<Dodud> comic = sample.comic();

    // A folder nobody may write into: an error, no file.
    const QString unwritable = ::geteuid() == 0 ? QStringLiteral("/proc/toonfold-export.pdf")
                                                : output.filePath(QStringLiteral("locked/comic.pdf"));
    if (::geteuid() != 0) {
        ASSERT_TRUE(QDir().mkdir(output.filePath(QStringLiteral("locked"))));
        QFile::setPermissions(output.filePath(QStringLiteral("locked")), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    exportTo(exporterFor(comic), unwritable);
    ASSERT_EQ(sheets->alerts.size(), 1u);
    EXPECT_EQ(sheets->alerts[0].title, QStringLiteral("Export Failed"));
    EXPECT_TRUE(sheets->alerts[0].message.contains(unwritable));
    EXPECT_FALSE(QFileInfo::exists(unwritable));

    // A write that fails half way (the file-size limit stands in for a full disk): an
    // error, the earlier file as it was and nothing left beside it.
    const QString path = output.filePath(QStringLiteral("comic.pdf"));
    ASSERT_TRUE(tftest::writeFile(path, "earlier export"));
    {
        rlimit previous{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
        const auto handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = previous;
        small.rlim_cur = 16 * 1024;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        Error error;
        const bool written = exporterFor(comic)->exportToFile(path, &error);
        ::setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, handler);
        EXPECT_FALSE(written);
        EXPECT_FALSE(error.localizedDescription().isEmpty());
    }
    EXPECT_EQ(tftest::readFile(path), "earlier export");
    EXPECT_EQ(entries(output.path()).filter(QStringLiteral("comic")), QStringList{QStringLiteral("comic.pdf")});

    // A range that holds no page is refused the same way.
    Error empty;
    EXPECT_FALSE(exporterFor(comic, 3, 2)->exportToFile(path, &empty));
    EXPECT_EQ(tftest::readFile(path), "earlier export");

    // Success replaces the file.
    sheets->alerts.clear();
    exportTo(exporterFor(comic), path);
    EXPECT_TRUE(sheets->alerts.empty());
    EXPECT_TRUE(tftest::readFile(path).startsWith("%PDF-"));
    EXPECT_EQ(printtest::pdfInfo(path, QStringLiteral("Pages")), QStringLiteral("3"));
}

TEST_F(PDFExportTest, CancellingTheSavePanelWritesNothing)
{
    auto exporter = exporterFor(comicWithPages(2, Size(612, 792)));
    UserDefaults::standard().removeObject(QStringLiteral("ExporterDirectory"));
    sheets->savePanelAnswer = ExporterSheets::SavePanelResult{0, output.filePath(QStringLiteral("no.pdf")), output.path()};
    EXPECT_TRUE(exporter->exportInWindow(sheets));
    EXPECT_TRUE(entries(output.path()).isEmpty());
    EXPECT_FALSE(UserDefaults::standard().objectForKey(QStringLiteral("ExporterDirectory")).isString());
    EXPECT_TRUE(exporter->isClosed());
}

TEST_F(PDFExportTest, TheProgressSheetFollowsTheSheetsAndCancelKeepsTheEarlierFile)
{
    const QString path = output.filePath(QStringLiteral("comic.pdf"));
    ASSERT_TRUE(tftest::writeFile(path, "earlier export"));
    auto exporter = exporterFor(comicWithPages(5, Size(300, 400)), 2, 4);
    // Cancel pressed while the sheet shows page 2 of the range (page 3 of the comic).
    sheets->onPump = [&](int position) {
        if (position == 2)
            exporter->cancel();
    };
    exportTo(exporter, path);
    EXPECT_EQ(sheets->events, (QStringList{"save panel", "begin 3", "page 1", "page 2", "end"}));
    EXPECT_TRUE(sheets->alerts.empty()) << "Cancel is no failure";
    EXPECT_EQ(tftest::readFile(path), "earlier export");
    EXPECT_EQ(entries(output.path()), QStringList{QStringLiteral("comic.pdf")}) << "no partial file beside it";
    EXPECT_TRUE(exporter->isClosed());

    // Not cancelled: every sheet of the range shown, the file replaced.
    sheets->events.clear();
    sheets->onPump = nullptr;
    exportTo(exporterFor(comicWithPages(5, Size(300, 400)), 2, 4), path);
    EXPECT_EQ(sheets->events, (QStringList{"save panel", "begin 3", "page 1", "page 2", "page 3", "end"}));
    EXPECT_EQ(printtest::pdfInfo(path, QStringLiteral("Pages")), QStringLiteral("3"));
}

TEST_F(PDFExportTest, OnePageAsAPicture)
{
    // No exporter reaches it; drawn through the view's PDF at twice the page's pixels.
    printtest::BalloonComic sample;
    auto exporter = exporterFor(sample.comic());
    const QByteArray png = exporter->generateImageDataForPage(sample.sample.pages[0], 4, 1.0f, 144, Size(1224, 1584));
    ASSERT_FALSE(png.isEmpty());
    QBuffer buffer;
    buffer.setData(png);
    QImageReader reader(&buffer, "png");
    QImage picture = reader.read();
    ASSERT_FALSE(picture.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(picture.size(), QSize(1224, 1584));
    EXPECT_NEAR(picture.dotsPerMeterX() * 0.0254, 144, 1);
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    const QColor stripe = picture.pixelColor(600, 1524);   // the master page's orange stripe
    EXPECT_NEAR(stripe.red(), 230, 6);
    EXPECT_NEAR(stripe.green(), 120, 6);
    const QColor outside = picture.pixelColor(50, 300);   // white page beside the first panel
    EXPECT_GT(outside.red(), 245);
    const QColor photo = picture.pixelColor(600, 400);    // inside the first panel: the photo
    EXPECT_FALSE(photo.red() > 245 && photo.green() > 245 && photo.blue() > 245);
}

// Pages share photos: the export keeps decoded pictures from sheet to sheet within its
// byte bound instead of decoding them again for every sheet. Kept or not, the file draws
// the same; a picture file written anew shows in the next export.
TEST_F(PDFExportTest, DecodedPicturesKeptFromSheetToSheet)
{
    printtest::BalloonComic sample;
    // The photo on the first page too, so that a later sheet draws it again.
    auto again = std::make_shared<Image>(Size(240, 160), Stylesheet::defaultStyleForType(QStringLiteral("Image")));
    again->setImageHandle(sample.picture->imageHandle());
    again->setCenter(Point(300, 300));
    sample.comic()->addElementToElement(again, sample.sample.pages[0]);
    const Size paper = sample.comic()->pageRect().size;
    const auto exportKeeping = [&](std::uint64_t keptBytes, const QString& name) {
        auto view = std::make_shared<RVPrintView>(sample.comic(), paper, nullptr, nullptr);
        view->setKeptPictureBytes(keptBytes);
        tfexport::PDFPrintOperation job(view, paper);
        const QString path = output.filePath(name);
        Error error;
        EXPECT_TRUE(job.runToFile(path, &error)) << error.localizedDescription().toStdString();
        return path;
    };

    ZVImageRep::clearImageRepCache();
    const QString emptied = exportKeeping(0, QStringLiteral("emptied.pdf"));
    EXPECT_EQ(ZVImageRep::imageRepCacheCount(), 0u);
    const QString kept = exportKeeping(RVPrintView::DefaultKeptPictureBytes, QStringLiteral("kept.pdf"));
    EXPECT_GT(ZVImageRep::imageRepCacheCount(), 0u);
    EXPECT_GT(ZVImageRep::imageRepCacheDecodedBytes(), 0u);
    const QList<QImage> pages = renderedPages(kept);
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(pages, renderedPages(emptied));
    EXPECT_EQ(printtest::pdfImages(kept), printtest::pdfImages(emptied));
    const QPoint photo(150, 150);   // the first page's copy of the photo, at 36 dpi
    ASSERT_NE(pages[0].pixelColor(photo), QColor(Qt::red));

    // The photo's file written anew while its decoded copy is kept.
    QImage red(180, 120, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(ZVImage::initWithCGImage(red)->writeToFile(sample.picture->imageHandle()->path()));
    const QList<QImage> edited = renderedPages(exportKeeping(RVPrintView::DefaultKeptPictureBytes, QStringLiteral("edited.pdf")));
    ASSERT_EQ(edited.size(), 3);
    EXPECT_EQ(edited[0].pixelColor(photo), QColor(Qt::red));

    // A bound below the pictures' size empties the cache after each sheet.
    exportKeeping(ZVImageRep::imageRepCacheDecodedBytes() - 1, QStringLiteral("bounded.pdf"));
    EXPECT_EQ(ZVImageRep::imageRepCacheCount(), 0u);
}

TEST_F(PDFExportTest, ContactSheetBesideThePageImager)
{
    printtest::BalloonComic sample;
    const QString path = output.filePath(QStringLiteral("sheet.pdf"));
    exportTo(exporterFor(sample.comic()), path);
    const QString stem = output.filePath(QStringLiteral("page"));
    ASSERT_TRUE(tftest::ranSuccessfully(tftest::runTool(
        QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), path, stem})));

    HVPageImager imager(sample.comic()->pageRect(), sample.comic());
    imager.setIconRect(Rect(0, 0, 612, 792));
    imager.setHighRes(true);
    QImage sheet(3 * 612 + 4 * 16, 2 * 792 + 3 * 16, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(110, 110, 110));
    QPainter painter(&sheet);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QImage fromPDF = QImage(stem + QStringLiteral("-%1.png").arg(i + 1)).convertToFormat(QImage::Format_ARGB32);
        QImage imaged = imager.nsimageForPage(sample.sample.pages[std::size_t(i)]).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(fromPDF.size(), QSize(612, 792));
        imaged.setDevicePixelRatio(1);
        imaged = imaged.scaled(612, 792);
        painter.drawImage(16 + i * (612 + 16), 16, fromPDF);
        painter.drawImage(16 + i * (612 + 16), 16 + 792 + 16, imaged);
        // The two drawings of one page agree but for antialiasing.
        double difference = 0;
        for (int y = 0; y < 792; y += 4)
            for (int x = 0; x < 612; x += 4) {
                const QColor a = fromPDF.pixelColor(x, y), b = imaged.pixelColor(x, y);
                difference += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
            }
        EXPECT_LT(difference / (153.0 * 198.0 * 3.0), 8.0);
    }
    painter.end();
    const QString png = tftest::contactSheetPath(QStringLiteral("export-pdf.png"));
    ASSERT_TRUE(sheet.save(png));
    std::printf("PDF pages (top) beside the page imager's (bottom): %s\n", qPrintable(png));
}
