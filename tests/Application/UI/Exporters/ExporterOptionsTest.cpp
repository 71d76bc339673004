// The exporters' option views, each bound to its exporter: the page-range controls
// (clamped at each keystroke, thumbnails following, fields enabled only for a range),
// the image-file controls (stored settings, the quality box, the resolutions that fit,
// the page too large for all of them, the extension of a single page, the folder of a
// cancelled panel), the PDF resolution item 0, and the book fields and remembered
// quality of ePub and CBZ.

#include <tests/Application/UI/Exporters/ExportUITestSupport.h>

#include <Application/UI/Exporters/ExporterOptionsController.h>
#include <Application/UI/Exporters/PageRangeControls.h>
#include <Application/UI/Exporters/PageThumbnailView.h>
#include <Application/UI/Exporters/WindowExporterSheets.h>

#include <Application/Exporters/CBZ/CBZ_Exporter.h>
#include <Application/Exporters/EPUB/ePub_Exporter.h>
#include <Application/Exporters/ImageFile/ImageFile_Exporter.h>
#include <Application/Exporters/PDF/PDF_Exporter.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Pages/Page.h>

#include <Platform/Core/UserDefaults.h>
#include <Platform/Core/UserNames.h>
#include <Platform/UI/Panels/AlertSheet.h>
#include <Platform/UI/Panels/FilePanel.h>
#include <Platform/UI/Windows/Window.h>

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace exportuitest;
using Field = Exporter::PageField;

// Chooses the pop-up's item with the title as the user does (the item's action follows).
void choose(QComboBox* popUp, const QString& title)
{
    const int index = popUp->findText(title);
    ASSERT_GE(index, 0) << qPrintable(title);
    popUp->setCurrentIndex(index);
    // Setting the index from code does not emit `activated`, which Qt keeps for the user's choice,
    // so the signal is sent by hand.
    emit popUp->activated(index);
}

QStringList itemTitles(QComboBox* popUp)
{
    QStringList titles;
    for (int i = 0; i < popUp->count(); ++i)
        titles.append(popUp->itemText(i));
    return titles;
}

// Each test opens an exporter with its options view, works the view's controls, and may then
// export through the sheets into a temporary folder of its own.
class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearExportSettings();
        window.makeKeyAndOrderFront();
        sheets = std::make_shared<WindowExporterSheets>(&window);
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override { clearExportSettings(); }

    // The exporter of the class for the comic, with its options view.
    template <class T>
    std::shared_ptr<T> open(const std::shared_ptr<Dodud>& comic)
    {
        // Opening again replaces the controller and destroys the one before it, so controls
        // fetched earlier must not be used afterwards. The exporter is returned as its own class
        // to give tests its specific settings.
        auto exporter = std::dynamic_pointer_cast<T>(T::staticExporterClass().make(comic, QStringLiteral("Sample")));
        controller = std::make_unique<ExporterOptionsController>(exporter);
        sheets->setExporter(exporter);
        return exporter;
    }
    QWidget* view() { return controller->optionsView(); }
    template <class W>
    W* control(int index = 0)
    {
        // Controls are found by type and position: for image files, combo box 0 is the format and
        // 1 the resolution. Adding a control of the same type ahead of these would shift the
        // numbers. An index past the end gives null.
        const auto found = view()->findChildren<W*>();
        return index < found.size() ? found[index] : nullptr;
    }
    QString path(const QString& name) const { return QDir(folder.path()).filePath(name); }

    platform::Window window{platform::Rect(100, 100, 800, 600), platform::TitledWindowMask};
    std::shared_ptr<WindowExporterSheets> sheets;
    std::unique_ptr<ExporterOptionsController> controller;
    QTemporaryDir folder;
};

TEST_F(OptionsTest, TheRangeFieldsAreClampedAtEachKeystrokeAndTheThumbnailsFollow)
{
    const auto comic = comicWithPages(12);
    const auto exporter = open<ImageFile_Exporter>(comic);
    ToonfoldUI::PageRangeControls* range = controller->_pageRange;
    ASSERT_NE(range, nullptr);
    view()->show();
    EXPECT_TRUE(range->allPagesButton()->isChecked());
    EXPECT_FALSE(range->fromField()->isEnabled());
    EXPECT_FALSE(range->toField()->isEnabled());
    EXPECT_EQ(range->fromField()->text(), QStringLiteral("1"));
    EXPECT_EQ(range->toField()->text(), QStringLiteral("12"));

    range->rangeButton()->click();
    EXPECT_EQ(exporter->pageMode(), Exporter::PageMode::Range);
    EXPECT_TRUE(range->fromField()->isEnabled());
    EXPECT_TRUE(range->toField()->isEnabled());

    // The text after each keystroke, the field's text selected first.
    const struct {
        // The rows run in order and each starts from the state the last one left. "0" is raised to
        // 1. For "999", 9 is allowed, 99 falls to 12, and another 9 is again too large. For "13",
        // 1 is allowed and 13 falls to 12, the number of pages, even though the other field holds
        // 7.
        Field field;
        const char* keys;
        QStringList afterEachKey;
    } cases[] = {
        {Field::From, "0", {"1"}},
        {Field::To, "999", {"9", "12", "12"}},
        {Field::From, "4", {"4"}},
        {Field::To, "7", {"7"}},
        {Field::From, "13", {"1", "12"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        QLineEdit* field = c.field == Field::From ? range->fromField() : range->toField();
        field->setFocus();
        field->selectAll();
        QStringList seen;
        for (const char* key = c.keys; *key; ++key) {
            // Keys are sent singly so the text can be read between them; sending the whole string
            // would show only the final value.
            QTest::keyClick(field, *key);
            seen.append(field->text());
        }
        EXPECT_EQ(seen, c.afterEachKey);
        EXPECT_EQ(exporter->fieldText(c.field), seen.last());
        // The thumbnail of the field's page.
        ToonfoldUI::PageThumbnailView* image = c.field == Field::From ? range->fromPageImage() : range->toPageImage();
        // Page numbers start at 1 and the list at 0, hence the subtraction. Clamping keeps the
        // number between 1 and 12, so the index stays inside the list.
        EXPECT_EQ(image->image(), comic->pages()[std::size_t(seen.last().toInt() - 1)]->thumbnail());
    }
    // A range may run backwards: From is limited by the comic, not by To, and neither field is
    // changed to suit the other.
    EXPECT_EQ(exporter->fromPageNumber(), 12);
    EXPECT_EQ(exporter->toPageNumber(), 7);

    // Back to all pages: the fields are disabled and every page is exported.
    range->allPagesButton()->click();
    EXPECT_FALSE(range->fromField()->isEnabled());
    // The numbers come from the mode, so the typed 12 and 7 no longer count once all pages are
    // chosen.
    EXPECT_EQ(exporter->fromPageNumber(), 1);
    EXPECT_EQ(exporter->toPageNumber(), 12);
}

TEST_F(OptionsTest, ImageFilesStartFromTheRegisteredSettingsAndHideTheQualityForPNG)
{
    const auto exporter = open<ImageFile_Exporter>(comicWithPages(3));
    // A child widget reports itself visible only when its parents are shown, so the quality box
    // checks below depend on this.
    view()->show();
    QComboBox* format = control<QComboBox>(0);
    QComboBox* resolution = control<QComboBox>(1);
    ASSERT_TRUE(format && resolution);
    // With the stored settings cleared, these are the defaults: JPEG at 300 dpi with quality 75.
    EXPECT_EQ(format->currentText(), QStringLiteral("JPEG"));
    EXPECT_EQ(resolution->currentText(), QStringLiteral("300 dpi"));
    EXPECT_EQ(control<QSlider>()->value(), 75);
    EXPECT_TRUE(controller->_jpegQualityBox->isVisible());

    choose(format, QStringLiteral("PNG"));
    // PNG has no quality setting, so its box goes away, and it returns for JPEG 2000, which has
    // one.
    EXPECT_EQ(exporter->format(), 4);
    EXPECT_FALSE(controller->_jpegQualityBox->isVisible());
    choose(format, QStringLiteral("JPEG 2000"));
    EXPECT_TRUE(controller->_jpegQualityBox->isVisible());
    choose(resolution, QStringLiteral("72 dpi"));
    EXPECT_EQ(exporter->dpi(), 72);
    control<QSlider>()->setValue(40);
    // The slider counts in percent and the exporter in fractions: 40 becomes 0.4.
    EXPECT_FLOAT_EQ(exporter->quality(), 0.4f);
}

TEST_F(OptionsTest, TheResolutionsOfferedAreThoseThatFitThePage)
{
    // 3000 points at 600 dpi is 25000 pixels a side, more than a bitmap may hold.
    open<ImageFile_Exporter>(comicWithPages(1, platform::Size(3000, 3000)));
    // At 300 dpi a side is 3000 / 72 × 300 = 12500 pixels, which still fits, so the list ends
    // there.
    EXPECT_EQ(itemTitles(control<QComboBox>(1)), (QStringList{"72 dpi", "150 dpi", "300 dpi"}));
}

TEST_F(OptionsTest, APageTooLargeForEveryResolutionGivesTheCriticalAlertAndNoExport)
{
    for (qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        moveToScreenOfRatio(&window, ratio);
        // At 72 dpi a point is a pixel, so the width is already 40000 pixels at the lowest
        // resolution. One side over the limit is enough to rule out each entry, however small the
        // other.
        const auto exporter = open<ImageFile_Exporter>(comicWithPages(1, platform::Size(40000, 400)));
        EXPECT_EQ(control<QComboBox>(1)->count(), 0);
        // The refusal comes before the save panel, so the user is never asked for a name that
        // could not be used.
        EXPECT_FALSE(exporter->exportInWindow(sheets));
        EXPECT_EQ(sheets->savePanel(), nullptr);
        const auto alert = sheets->alertSheet();
        ASSERT_NE(alert, nullptr);
        QMessageBox* box = alert->messageBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        EXPECT_EQ(box->text(), QStringLiteral("The page is too large"));
        EXPECT_EQ(box->parentWidget(), &window);
        // The box is given its final size before its picture is taken.
        box->adjustSize();
        EXPECT_DOUBLE_EQ(box->devicePixelRatioF(), ratio);
        saveScreenshot(box, ratio > 1 ? QStringLiteral("too-large@2x.png") : QStringLiteral("too-large.png"));
        // The alert is dismissed before the next round opens one on the other screen.
        box->buttons().first()->click();
        EXPECT_FALSE(alert->isOpen());
    }
}

TEST_F(OptionsTest, OnePageAllowsOnlyTheFormatsExtensionAndACancelledPanelStoresItsFolder)
{
    const auto exporter = open<ImageFile_Exporter>(comicWithPages(1));
    choose(control<QComboBox>(0), QStringLiteral("PNG"));
    ASSERT_TRUE(exporter->exportInWindow(sheets));
    const auto panel = sheets->savePanel();
    ASSERT_NE(panel, nullptr);
    // A single page is saved as one file under the chosen name, so the panel limits the name to
    // the format's extension.
    EXPECT_EQ(panel->allowedFileTypes(), QStringList{"png"});
    EXPECT_EQ(panel->dialog()->nameFilters(), QStringList{"*.png"});
    ASSERT_TRUE(cancelSavePanel(*sheets, folder.path()));
    // Cancelling still remembers the folder the user went to, although nothing is written there.
    EXPECT_EQ(platform::UserDefaults::standard().stringForKey(QStringLiteral("ExporterDirectory")), folder.path());
    EXPECT_TRUE(QDir(folder.path()).isEmpty());

    // Several pages: any name, which becomes a folder.
    const auto several = open<ImageFile_Exporter>(comicWithPages(3));
    ASSERT_TRUE(several->exportInWindow(sheets));
    // An empty list means that no file type is required, since the name is going to be a folder's.
    EXPECT_TRUE(sheets->savePanel()->allowedFileTypes().isEmpty());
    // Closes the panel so that none is left open when the fixture is torn down.
    sheets->savePanel()->dialog()->reject();
}

TEST_F(OptionsTest, PDFResolutionItemZeroLeavesTheStoredResolution)
{
    // Stored before the exporter is opened, so that the exporter and its view start from 150.
    platform::UserDefaults::standard().setInteger(QStringLiteral("PDFImageDPIExport"), 150);
    const auto exporter = open<PDF_Exporter>(comicWithPages(2));
    QComboBox* resolution = control<QComboBox>();
    EXPECT_EQ(resolution->currentText(), QStringLiteral("150 dpi"));
    choose(resolution, QStringLiteral("None"));
    // "None" is a resolution of 0 in the exporter, a choice for this export only.
    EXPECT_EQ(exporter->dpi(), 0);

    // A cancelled panel writes nothing.
    ASSERT_TRUE(exporter->exportInWindow(sheets));
    ASSERT_TRUE(cancelSavePanel(*sheets, folder.path()));
    EXPECT_TRUE(QDir(folder.path()).isEmpty());

    // The same exporter can be run again after a cancelled panel, and each run opens a panel to
    // answer.
    ASSERT_TRUE(exporter->exportInWindow(sheets));
    ASSERT_TRUE(answerSavePanel(*sheets, path(QStringLiteral("Sample.pdf"))));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("Sample.pdf"))).size() > 0);
    // The finished export used 0 but must not store it: the next exporter would otherwise start
    // without a resolution.
    EXPECT_EQ(platform::UserDefaults::standard().integerForKey(QStringLiteral("PDFImageDPIExport")), 150);
}

TEST_F(OptionsTest, TheBookFieldsStartAsInitialisedAndEachBookRemembersItsQuality)
{
    const auto book = open<ePub_Exporter>(comicWithPages(1));
    QLineEdit* title = control<QLineEdit>(0);
    QLineEdit* author = control<QLineEdit>(1);
    auto* genre = control<QComboBox>();
    ASSERT_TRUE(title && author && genre);
    // The title starts as the name given to the factory, and the author as the user's full name.
    EXPECT_EQ(title->text(), QStringLiteral("Sample"));
    EXPECT_EQ(author->text(), platform::fullUserName());
    EXPECT_TRUE(genre->isEditable());
    EXPECT_GE(genre->count(), 3);
    title->setText(QStringLiteral("Tom & Jerry"));
    author->setText(QStringLiteral("A. Maker"));
    genre->setCurrentText(QStringLiteral("Manga"));
    // Each edit reaches the exporter at once, without a button to confirm it. The ampersand
    // arrives as typed, so the exporter's title holds plain text, not markup.
    EXPECT_EQ(book->title(), QStringLiteral("Tom & Jerry"));
    EXPECT_EQ(book->author(), QStringLiteral("A. Maker"));
    EXPECT_EQ(book->genre(), QStringLiteral("Manga"));

    // Each of the two remembers its own quality once it has exported.
    const struct {
        const char* name;
        int quality;
        const char* key;
    } books[] = {{"Book.epub", 40, "ePubExporterJPEGQuality"}, {"Book.cbz", 90, "CBZExporterJPEGQuality"}};
    for (const auto& b : books) {
        SCOPED_TRACE(b.name);
        // The exporter's class is a template argument and must be fixed at compile time, so the
        // row's file name picks between two calls.
        const bool epub = QString::fromLatin1(b.name).endsWith(QStringLiteral("epub"));
        std::shared_ptr<Exporter> exporter;
        if (epub)
            exporter = open<ePub_Exporter>(comicWithPages(1));
        else
            exporter = open<CBZ_Exporter>(comicWithPages(1));
        // In the second round ePub has already stored 40, yet CBZ still starts at 50, which shows
        // that the two do not share a key.
        EXPECT_EQ(control<QSlider>()->value(), 50) << "nothing stored: 0.5";
        control<QSlider>()->setValue(b.quality);
        ASSERT_TRUE(exporter->exportInWindow(sheets));
        ASSERT_TRUE(answerSavePanel(*sheets, path(QString::fromLatin1(b.name))));
        EXPECT_TRUE(QFileInfo(path(QString::fromLatin1(b.name))).isFile());
        // The quality is stored as a fraction, 40 as 0.4 and 90 as 0.9, and is read after the
        // export has finished.
        EXPECT_FLOAT_EQ(platform::UserDefaults::standard().floatForKey(QString::fromLatin1(b.key)), b.quality / 100.0f);
        if (epub)
            open<ePub_Exporter>(comicWithPages(1));
        else
            open<CBZ_Exporter>(comicWithPages(1));
        // The slider belongs to a newly opened exporter, so its value can only have come from the
        // stored setting.
        EXPECT_EQ(control<QSlider>()->value(), b.quality);
    }
    // Checked after the CBZ export has stored 0.9, to show that it left ePub's value alone.
    EXPECT_FLOAT_EQ(platform::UserDefaults::standard().floatForKey(QStringLiteral("ePubExporterJPEGQuality")), 0.4f);
}

}  // namespace
