// Each export as a new user makes it, for a 3-page comic: open the picker, click the
// exporter's tile, choose the range 1 to 3 by typing, press Next, answer the save panel
// and watch the progress sheet count the pages. The results stay in
// test-output/export/picker/ (sample.pdf, images/Page_1.jpg … Page_3.jpg, sample.epub,
// sample.cbz) and are checked by their own readers.

#include <tests/Application/UI/Exporters/ExportUITestSupport.h>

#include <Application/UI/Exporters/ExporterOptionsController.h>
#include <Application/UI/Exporters/ExportersWindowController.h>
#include <Application/UI/Exporters/PageRangeControls.h>
#include <Application/UI/Exporters/WindowExporterSheets.h>

#include <ZVAppKit/Browser/ZVImageBrowser.h>

#include <Platform/UI/Windows/Window.h>

#include <tests/support/TestPaths.h>
#include <tests/support/ZipEntries.h>

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace exportuitest;

// Names keep the archive's order, since callers check both the first entry and the whole sequence.
// An unreadable file gives an empty list, so the caller's comparison fails instead of the helper
// stopping the test.
QStringList zipEntryNames(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const tftest::ZipContents zip = tftest::readZipEntries(file.readAll());
    // A damaged archive is reported here without ending the test; the entries that could be read
    // are still returned.
    EXPECT_TRUE(zip.problem.isEmpty()) << qPrintable(zip.problem);
    QStringList names;
    for (const tftest::ZipEntry& entry : zip.entries)
        names.append(entry.name);
    return names;
}

// Settings are cleared on both sides of the test, so neither a value stored earlier nor one this
// export stores can change another test's starting point.
class EndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearExportSettings();
        window.setWindowTitle(QStringLiteral("sample"));
        window.makeKeyAndOrderFront();
    }
    void TearDown() override { clearExportSettings(); }

    platform::Window window{platform::Rect(100, 100, 800, 600), platform::TitledWindowMask};
};

// Selecting everything first makes the first key replace the old number rather than extend it. The
// text goes in as separate key events, so the field's clamping runs as it does for a user.
void typeInto(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
}

TEST_F(EndToEndTest, EachExporterFromItsTileToItsFile)
{
    const QString output = tftest::testOutputPath(QStringLiteral("export/picker"));
    ASSERT_TRUE(QDir().mkpath(output));
    const struct {
        const char* label;
        const char* name;   // what the user types into the save panel
    } exports[] = {{"PDF", "sample.pdf"}, {"Images", "images"}, {"ePub", "sample.epub"}, {"CBZ", "sample.cbz"}};
    const auto comic = comicWithPages(3);
    for (const auto& e : exports) {
        SCOPED_TRACE(e.label);
        const QString target = QDir(output).filePath(QString::fromLatin1(e.name));
        // The target is a folder for the images and a file for the others, so both removals are
        // tried. A result left by an earlier run would otherwise satisfy the checks at the end.
        QDir(target).removeRecursively();
        QFile::remove(target);

        // Held by the test as well as the picker, because the save panel and progress sheet are
        // still needed after the picker is gone.
        auto sheets = std::make_shared<WindowExporterSheets>(&window);
        RecordingDelegate delegate;
        auto picker = ExportersWindowController::exportersWindowControllerForDodud(comic);
        picker->setMainWindow(&window);
        picker->setDisplayName(QStringLiteral("sample"));
        picker->setDelegate(&delegate);
        picker->setSheets(sheets);
        // The picker is destroyed inside its own call to the delegate. After the click on Next,
        // nothing below may use it or widgets it owned.
        delegate.onEnd = [&] { picker.reset(); };
        picker->show();

        // The tile, clicked where it is drawn.
        ZVImageBrowser* browser = picker->_exportersBrowser;
        std::size_t tile = ZVImageBrowser::NotFound;
        for (std::size_t i = 0; i < browser->numberOfItems(); ++i)
            if (picker->imageBrowserLabelForItemAtIndex(*browser, i) == QString::fromLatin1(e.label))
                tile = i;
        ASSERT_NE(tile, ZVImageBrowser::NotFound);
        // The browser's own layout gives the cell, so the click has to pass its hit testing
        // instead of setting the selection directly.
        const platform::Rect cell = browser->_rectForItemAtIndex(tile);
        const QPoint centre(int(cell.midX()), int(cell.midY()));
        QTest::mouseClick(browser, Qt::LeftButton, Qt::NoModifier, centre);
        ASSERT_EQ(browser->selectedItem(), tile);

        // The range 1 to 3, typed.
        ToonfoldUI::PageRangeControls* range = picker->optionsController()->_pageRange;
        // The two fields are disabled until the range is chosen, so this click must come before
        // the typing.
        range->rangeButton()->click();
        typeInto(range->fromField(), QStringLiteral("1"));
        typeInto(range->toField(), QStringLiteral("3"));
        ASSERT_EQ(picker->currentExporter()->numPages(), 3);

        // The delegate hears of the end as soon as Next hands over to the save panel, before any
        // page is written: one call, and the picker already released.
        picker->_nextButton->click();
        ASSERT_EQ(delegate.calls, 1);
        ASSERT_EQ(picker, nullptr);

        // The progress sheet counts the pages while the export runs.
        QStringList seen;
        QTimer watch;
        // An interval of 0 fires at each pump of the export, which runs inside answerSavePanel.
        // Several ticks may fall on one page, so a text is added only when it differs from the
        // last.
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QLabel* current = sheets->_currentPage;
            if (current && sheets->isProgressSheetOpen() && (seen.isEmpty() || seen.last() != current->text()))
                seen.append(current->text());
        });
        watch.start();
        ASSERT_TRUE(answerSavePanel(*sheets, target));
        watch.stop();
        EXPECT_EQ(seen, (QStringList{"1", "2", "3"}));
        EXPECT_EQ(sheets->alertSheet(), nullptr);
        EXPECT_FALSE(sheets->isProgressSheetOpen());
    }

    // What each left.
    EXPECT_TRUE(QFileInfo(QDir(output).filePath(QStringLiteral("sample.pdf"))).size() > 0);
    for (int page = 1; page <= 3; ++page) {
        QImageReader reader(QDir(output).filePath(QStringLiteral("images/Page_%1.jpg").arg(page)));
        EXPECT_EQ(reader.format(), QByteArray("jpeg")) << page;
        // 400 / 72 × 300 = 1666.7, rounded to 1667, and 600 / 72 × 300 = 2500.
        EXPECT_EQ(reader.size(), QSize(1667, 2500)) << "400 × 600 points at 300 dpi";
    }
    const QStringList book = zipEntryNames(QDir(output).filePath(QStringLiteral("sample.epub")));
    // The EPUB container format requires this entry to come first. For an empty list value(0)
    // gives an empty string, so the check fails without an index error.
    EXPECT_EQ(book.value(0), QStringLiteral("mimetype"));
    EXPECT_TRUE(book.contains(QStringLiteral("Page_2.jpg")));
    EXPECT_EQ(zipEntryNames(QDir(output).filePath(QStringLiteral("sample.cbz"))),
              (QStringList{"Page-001.jpg", "Page-002.jpg", "Page-003.jpg"}));
}

}  // namespace
