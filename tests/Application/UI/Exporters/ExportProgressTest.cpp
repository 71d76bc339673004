// The export progress sheet on the document window: begun as a sheet with the range's
// page count, showing each page's place in the range ("1 of 6" for the range 4 to 9),
// pumped once a page so that its Cancel stops the export after the page being made
// (page 3 of 10 for image files); the PDF job shows it too, and its Cancel leaves no file.

#include <tests/Application/UI/Exporters/ExportUITestSupport.h>

#include <Application/UI/Exporters/ExporterOptionsController.h>
#include <Application/UI/Exporters/WindowExporterSheets.h>

#include <Application/Exporters/ImageFile/ImageFile_Exporter.h>
#include <Application/Exporters/PDF/PDF_Exporter.h>

#include <Platform/UI/Windows/Window.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace exportuitest;
using Field = Exporter::PageField;

// Image files that count the pages handed on, and what the sheet showed for each.
class CountingImageFileExporter : public ImageFile_Exporter {
public:
    using ImageFile_Exporter::ImageFile_Exporter;
    // The labels are read before the base class writes the file, so each entry of `shown` is what
    // the user saw while that page was being made.
    void exportImageData(const QByteArray& data, const QString& path, bool isLastPage) override
    {
        ++written;
        if (sheets && sheets->_currentPage)
            shown.append(sheets->_currentPage->text() + QStringLiteral(" of ") + sheets->_numberOfPages->text());
        ImageFile_Exporter::exportImageData(data, path, isLastPage);
    }
    int written = 0;
    QStringList shown;
    // Not owned: the fixture's shared pointer keeps the sheets alive. While this is null, pages
    // are counted but no label text is recorded.
    WindowExporterSheets* sheets = nullptr;
};

class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearExportSettings();
        window.makeKeyAndOrderFront();
        sheets = std::make_shared<WindowExporterSheets>(&window);
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override { clearExportSettings(); }

    // Format 4 is PNG, and at 72 dpi a page of 400 × 600 points becomes 400 × 600 pixels, which
    // keeps the longer comics quick to export. The exporter and the sheets are each told of the
    // other before it is returned.
    std::shared_ptr<CountingImageFileExporter> imageExporter(int pages)
    {
        auto exporter =
            Exporter::exporterForDodud<CountingImageFileExporter>(comicWithPages(pages), QStringLiteral("Sample"));
        exporter->chooseFormat(4);
        exporter->selectResolution(72);
        exporter->sheets = sheets.get();
        sheets->setExporter(exporter);
        return exporter;
    }
    // Looked up at each call, since the label may not exist before the progress sheet does; users
    // of it check for null.
    QLabel* currentPage() { return sheets->_currentPage; }
    QString path(const QString& name) const { return QDir(folder.path()).filePath(name); }

    platform::Window window{platform::Rect(100, 100, 800, 600), platform::TitledWindowMask};
    std::shared_ptr<WindowExporterSheets> sheets;
    QTemporaryDir folder;
};

TEST_F(ProgressTest, CancelDuringPageThreeOfTenStopsAfterPageThree)
{
    const auto exporter = imageExporter(10);
    bool wasSheet = false;
    // The timer must exist before the panel is answered, because the whole export runs inside that
    // call. It must also stay in a variable: destroying it would end the watch and Cancel would
    // never be pressed.
    auto pressCancel = whenLabelReads([this] { return currentPage(); }, QStringLiteral("3"), [&] {
        wasSheet = sheets->_progressSheet->parentWidget() == &window
                   && sheets->_progressSheet->windowModality() == Qt::WindowModal;
        // Taken before the click, while the sheet still shows page 3 and an enabled button.
        saveScreenshot(sheets->_progressSheet, QStringLiteral("progress.png"));
        sheets->_cancelButton->click();
    });
    // This only opens the save panel; pages are made once the panel is accepted.
    ASSERT_TRUE(exporter->exportInWindow(sheets));
    ASSERT_TRUE(answerSavePanel(*sheets, path(QStringLiteral("Book"))));
    EXPECT_TRUE(wasSheet);
    // Cancel is pressed while the label reads 3, before that page is handed on. Page 3 is still
    // finished and the loop ends before page 4, so three pages are counted, not two.
    EXPECT_EQ(exporter->written, 3);
    EXPECT_EQ(exporter->shown, (QStringList{"1 of 10", "2 of 10", "3 of 10"}));
    // The button stays disabled after its click, so a second press cannot follow.
    EXPECT_FALSE(sheets->_cancelButton->isEnabled());
    EXPECT_FALSE(sheets->isProgressSheetOpen());
    EXPECT_FALSE(sheets->_progressSheet->isVisible());
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("Book")))) << "a cancelled export removes what it wrote";
}

TEST_F(ProgressTest, TheRangeFourToNineShowsItsFirstPageAsOneOfSix)
{
    // The window is moved first, so that the sheet opened on it takes the ratio of 2 checked
    // below.
    moveToScreenOfRatio(&window, 2);
    const auto exporter = imageExporter(12);
    exporter->choosePagesMode(Exporter::PageMode::Range);
    // From 4 to 9 is 9 - 4 + 1 = 6 pages, the total in the labels and the bar's maximum. Place 2,
    // where the picture is taken, is the comic's page 5.
    exporter->controlTextDidChange(Field::From, QStringLiteral("4"));
    exporter->controlTextDidChange(Field::To, QStringLiteral("9"));
    int barMaximum = 0;
    auto look = whenLabelReads([this] { return currentPage(); }, QStringLiteral("2"), [&] {
        barMaximum = sheets->_progress->maximum();
        EXPECT_DOUBLE_EQ(sheets->_progressSheet->devicePixelRatioF(), 2.0);
        saveScreenshot(sheets->_progressSheet, QStringLiteral("progress@2x.png"));
    });
    ASSERT_TRUE(exporter->exportInWindow(sheets));
    ASSERT_TRUE(answerSavePanel(*sheets, path(QStringLiteral("Book"))));
    EXPECT_EQ(exporter->shown, (QStringList{"1 of 6", "2 of 6", "3 of 6", "4 of 6", "5 of 6", "6 of 6"}));
    EXPECT_EQ(barMaximum, 6);
    // File names keep the comic's own page numbers, unlike the sheet, which counts from 1. They
    // have two digits although 9 is the highest exported, as the comic has 12 pages.
    EXPECT_EQ(QDir(path(QStringLiteral("Book"))).entryList(QDir::Files),
              (QStringList{"Page_04.png", "Page_05.png", "Page_06.png", "Page_07.png", "Page_08.png", "Page_09.png"}));
}

TEST_F(ProgressTest, CancelDuringPageTwoOfThreeOfAPDFLeavesNoFile)
{
    // The factory returns the base type, so the result is cast to the class under test.
    auto exporter = std::dynamic_pointer_cast<PDF_Exporter>(
        PDF_Exporter::staticExporterClass().make(comicWithPages(3), QStringLiteral("Sample")));
    sheets->setExporter(exporter);
    QStringList seen;
    auto watch = std::make_unique<QTimer>();
    watch->setInterval(0);
    QObject::connect(watch.get(), &QTimer::timeout, [&] {
        // Only a visible label counts, so text set before the sheet opens or left after it closes
        // is not taken for progress.
        if (currentPage() && currentPage()->isVisible() && (seen.isEmpty() || seen.last() != currentPage()->text()))
            seen.append(currentPage()->text());
    });
    watch->start();
    auto pressCancel = whenLabelReads([this] { return currentPage(); }, QStringLiteral("2"),
                                      [&] { sheets->_cancelButton->click(); });
    ASSERT_TRUE(exporter->exportInWindow(sheets));
    ASSERT_TRUE(answerSavePanel(*sheets, path(QStringLiteral("Sample.pdf"))));
    // Page 1 was shown and page 2 reached, but Cancel on page 2 ends the job before the label can
    // read 3.
    EXPECT_EQ(seen.value(0), QStringLiteral("1"));
    EXPECT_TRUE(seen.contains(QStringLiteral("2")));
    EXPECT_FALSE(seen.contains(QStringLiteral("3")));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("Sample.pdf"))));
    EXPECT_TRUE(QDir(folder.path()).isEmpty()) << "no partial file beside it either";
    EXPECT_EQ(sheets->alertSheet(), nullptr) << "Cancel is no failure";
    EXPECT_FALSE(sheets->isProgressSheetOpen());
}

}  // namespace
