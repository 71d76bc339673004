// The exporter picker on a document window: its tiles in registry order, a preselected
// exporter with its description, options and Next, the sheet's height following the
// options view with its top edge and width kept, Cancel and Next each telling the
// delegate once, a tile chosen again making a fresh exporter, and an export that goes
// on after the picker has been released. Screenshots of each tile at ratios 1 and 2.

#include <tests/Application/UI/Exporters/ExportUITestSupport.h>

#include <Application/UI/Exporters/ExporterOptionsController.h>
#include <Application/UI/Exporters/ExportersWindowController.h>
#include <Application/UI/Exporters/WindowExporterSheets.h>

#include <Application/Exporters/Base/ExporterFactory.h>
#include <Application/Exporters/CBZ/CBZ_Exporter.h>
#include <Application/Exporters/EPUB/ePub_Exporter.h>
#include <Application/Exporters/ImageFile/ImageFile_Exporter.h>
#include <Application/Exporters/PDF/PDF_Exporter.h>

#include <ZVAppKit/Browser/ZVImageBrowser.h>

#include <Platform/Core/UserDefaults.h>
#include <Platform/UI/Panels/FilePanel.h>
#include <Platform/UI/Windows/Window.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace exportuitest;

// Holds a picker wired to a titled window, the sheets, a recording delegate and a comic of twelve
// pages. Members are destroyed in reverse order of declaration, so the picker goes before the
// delegate, sheets and window it was given.
class PickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Export settings live in the process-wide UserDefaults, and one test writes the image
        // resolution there. Clearing before the picker exists and again in TearDown keeps that
        // value from reaching another test.
        clearExportSettings();
        window.setWindowTitle(QStringLiteral("Sample"));
        window.makeKeyAndOrderFront();
        sheets = std::make_shared<WindowExporterSheets>(&window);
        picker = ExportersWindowController::exportersWindowControllerForDodud(comic);
        picker->setMainWindow(&window);
        picker->setDisplayName(QStringLiteral("Sample"));
        picker->setDelegate(&delegate);
        picker->setSheets(sheets);
    }
    void TearDown() override { clearExportSettings(); }

    ZVImageBrowser* browser() { return picker->_exportersBrowser; }
    platform::Window* sheet() { return picker->window(); }

    std::shared_ptr<Dodud> comic = comicWithPages(12);
    platform::Window window{platform::Rect(100, 100, 800, 600), platform::TitledWindowMask};
    std::shared_ptr<WindowExporterSheets> sheets;
    RecordingDelegate delegate;
    // Sole owner of the picker, so a test can release it in the middle of an export with reset().
    std::unique_ptr<ExportersWindowController> picker;
};

TEST_F(PickerTest, TheTilesAreTheRegistryInOrder)
{
    ASSERT_NE(sheet(), nullptr);
    ZVImageBrowser& tiles = *browser();
    ASSERT_EQ(tiles.numberOfItems(), 4u);
    QStringList labels;
    for (std::size_t i = 0; i < tiles.numberOfItems(); ++i) {
        // Labels and images are asked from the picker itself, through the callbacks it answers for
        // the browser.
        labels.append(picker->imageBrowserLabelForItemAtIndex(tiles, i));
        EXPECT_NE(picker->imageBrowserImageForItemAtIndex(tiles, i), nullptr) << i;
    }
    // This order is what makes index 1 the Images tile in the next test.
    EXPECT_EQ(labels, (QStringList{"PDF", "Images", "ePub", "CBZ"}));
    // Nothing chosen yet: no exporter, Next disabled.
    EXPECT_EQ(picker->currentExporter(), nullptr);
    EXPECT_FALSE(picker->_nextButton->isEnabled());
}

TEST_F(PickerTest, APreselectedExporterShowsItsTileDescriptionOptionsAndNext)
{
    // The class is chosen before the sheet is shown, so show() has to keep the selection and
    // display its options.
    picker->setSelectedExporterClass(&ImageFile_Exporter::staticExporterClass());
    picker->show();
    EXPECT_TRUE(sheet()->isVisible());
    EXPECT_EQ(sheet()->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet()->parentWidget(), &window);
    EXPECT_EQ(browser()->selectedItem(), 1u);
    EXPECT_EQ(picker->_exporterDescription->text(), QStringLiteral("Export to images"));
    // The cast gives null for another exporter type as well as for none, and the assertion stops
    // the test before the options controller is used.
    ASSERT_TRUE(std::dynamic_pointer_cast<ImageFile_Exporter>(picker->currentExporter()));
    QWidget* options = picker->optionsController()->optionsView();
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->parentWidget(), picker->_exporterOptions.data());
    EXPECT_TRUE(options->isVisible());
    EXPECT_EQ(options->width(), picker->_exporterOptions->width());
    EXPECT_TRUE(picker->_nextButton->isEnabled());
    // The exporter's controller is the picker.
    EXPECT_EQ(picker->currentExporter()->controller(), picker->runtimeObject());

    // A class outside the registry selects nothing.
    picker->setSelectedExporterClass(&Exporter::staticExporterClass());
    // Exporter is the base class and has no tile, so the earlier choice at index 1 stays instead
    // of being cleared.
    EXPECT_EQ(browser()->selectedItem(), 1u);
}

TEST_F(PickerTest, ATallThenAShortOptionsViewShrinksTheSheetByTheDifference)
{
    // Showing first makes both selections below resize a sheet that is already on screen. The ePub
    // size is the baseline: with views of 200 and 120, a sheet 500 high must come to 420.
    picker->show();
    picker->setSelectedExporterClass(&ePub_Exporter::staticExporterClass());
    const QPoint topLeft = sheet()->pos();
    const int width = sheet()->width();
    const int height = sheet()->height();
    // Taken now, because choosing PDF replaces the options controller and its view.
    const int tall = picker->optionsController()->optionsView()->sizeHint().height();

    picker->setSelectedExporterClass(&PDF_Exporter::staticExporterClass());
    const int shorter = picker->optionsController()->optionsView()->sizeHint().height();
    // Without a real difference in height the next check would pass even if the sheet never
    // resized.
    ASSERT_LT(shorter, tall);
    EXPECT_EQ(sheet()->height(), height - (tall - shorter));
    EXPECT_EQ(sheet()->width(), width);
    EXPECT_EQ(sheet()->pos(), topLeft);
    EXPECT_EQ(picker->_exporterOptions->height(), shorter);
    // Every control of the new view fits inside the sheet.
    QWidget* view = picker->optionsController()->optionsView();
    EXPECT_TRUE(sheet()->rect().contains(QRect(view->mapTo(sheet(), QPoint(0, 0)), view->size())));
}

TEST_F(PickerTest, CancelStartsNothingAndTellsTheDelegateOnce)
{
    picker->setSelectedExporterClass(&PDF_Exporter::staticExporterClass());
    picker->show();
    // Held here so that the exporter can still be examined after the sheet has closed.
    const std::shared_ptr<Exporter> exporter = picker->currentExporter();
    QPushButton* cancel = nullptr;
    // The button is looked up by its text among the sheet's children; if none matches, the pointer
    // stays null and the assertion stops the test before the click.
    for (QPushButton* button : sheet()->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Cancel"))
            cancel = button;
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    EXPECT_EQ(delegate.calls, 1);
    // A null exporter is how the delegate learns that the picker was cancelled.
    EXPECT_EQ(delegate.lastExporter, nullptr);
    EXPECT_FALSE(sheet()->isVisible());
    EXPECT_EQ(sheets->savePanel(), nullptr);
    EXPECT_EQ(exporter->mainWindow(), nullptr) << "the exporter was not started";
}

TEST_F(PickerTest, NextStartsTheExporterThenTellsTheDelegateOnce)
{
    picker->setSelectedExporterClass(&CBZ_Exporter::staticExporterClass());
    picker->show();
    bool startedFirst = false;
    // The callback runs while the delegate is being told, so it records whether the save panel
    // existed at that moment. Looking after the click could not show which came first.
    delegate.onEnd = [&] { startedFirst = sheets->savePanel() != nullptr; };
    picker->_nextButton->click();
    EXPECT_EQ(delegate.calls, 1);
    EXPECT_TRUE(startedFirst) << "the save panel was open when the delegate was told";
    EXPECT_FALSE(sheet()->isVisible());
    const auto panel = sheets->savePanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->allowedFileTypes(), QStringList{"cbz"});
    EXPECT_EQ(panel->nameFieldStringValue(), QStringLiteral("Sample"));
    EXPECT_EQ(panel->prompt(), QStringLiteral("Export"));
    // The panel hangs from the document window and not from the picker's sheet, which is already
    // closed by now.
    EXPECT_EQ(panel->dialog()->parentWidget(), &window);
    // Giving up the save panel ends the export without a file, and that must not reach the
    // picker's delegate as a second call.
    panel->dialog()->reject();
    EXPECT_EQ(delegate.calls, 1);
}

TEST_F(PickerTest, ATileChosenAgainMakesAFreshExporterWithItsSettingsReadAgain)
{
    picker->setSelectedExporterClass(&ImageFile_Exporter::staticExporterClass());
    const std::shared_ptr<Exporter> first = picker->currentExporter();
    EXPECT_EQ(std::dynamic_pointer_cast<ImageFile_Exporter>(first)->dpi(), 300);

    // Changed while the first exporter is alive: 300 was read when that one was made, and an
    // exporter made from here on must read 150.
    platform::UserDefaults::standard().setInteger(QStringLiteral("ImageExporterDPI"), 150);
    picker->setSelectedExporterClass(&PDF_Exporter::staticExporterClass());
    EXPECT_EQ(first->controller(), nullptr) << "the replaced exporter lost its link to the picker";
    picker->setSelectedExporterClass(&ImageFile_Exporter::staticExporterClass());
    const auto second = std::dynamic_pointer_cast<ImageFile_Exporter>(picker->currentExporter());
    ASSERT_NE(second, nullptr);
    // The test still holds the first exporter, so a new one cannot have been given the same
    // address and the comparison is meaningful.
    EXPECT_NE(second, first);
    EXPECT_EQ(second->dpi(), 150);
}

// Under AddressSanitizer this also shows that nothing touches the released picker.
TEST_F(PickerTest, AnExportStartedByNextOutlivesThePicker)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    picker->setSelectedExporterClass(&CBZ_Exporter::staticExporterClass());
    picker->show();
    // A weak pointer, so that the test does not itself keep the exporter alive and expired() tells
    // when its last real owner let go.
    std::weak_ptr<Exporter> exporter = picker->currentExporter();
    delegate.onEnd = [&] { picker.reset(); };   // what the document does
    // The picker goes inside the release of the mouse on its own Next button.
    QPointer<QPushButton> next = picker->_nextButton.data();
    // A QPointer turns null when its object is deleted, which lets the test ask about the window
    // after the picker has gone.
    QPointer<platform::Window> pickerWindow = picker->window();
    // Sends a real press and release, so the picker is released while Qt is still inside the
    // button's own event handler. Deleting the button there at once would leave that handler
    // working on freed memory.
    QTest::mouseClick(next, Qt::LeftButton, Qt::NoModifier, next->rect().center());
    ASSERT_EQ(picker, nullptr);
    // The window may outlive the picker for a moment, but it must already be hidden.
    EXPECT_FALSE(pickerWindow && pickerWindow->isVisible());
    ASSERT_FALSE(exporter.expired()) << "the open save panel holds the exporter";

    const QString path = QDir(folder.path()).filePath(QStringLiteral("Sample.cbz"));
    ASSERT_TRUE(answerSavePanel(*sheets, path));
    EXPECT_TRUE(QFileInfo(path).isFile());
    EXPECT_TRUE(exporter.expired()) << "the exporter went when its export ended";
    EXPECT_FALSE(sheets->isProgressSheetOpen());
    // No event loop runs in the test, so pending deleteLater() calls are carried out by hand; a
    // null receiver means those of every object.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(pickerWindow, nullptr) << "the window followed its picker once back in the loop";
}

TEST_F(PickerTest, ScreenshotsOfEachTile)
{
    const struct {
        const ExporterClass* cls;
        const char* name;
    } tiles[] = {
        {&PDF_Exporter::staticExporterClass(), "pdf"},
        {&ImageFile_Exporter::staticExporterClass(), "images"},
        {&ePub_Exporter::staticExporterClass(), "epub"},
        {&CBZ_Exporter::staticExporterClass(), "cbz"},
    };
    for (qreal ratio : {1.0, 2.0}) {
        // The parent window goes to the screen first and the picker is put on the same one before
        // it is shown, so that it is drawn at the wanted ratio.
        moveToScreenOfRatio(&window, ratio);
        auto shown = ExportersWindowController::exportersWindowControllerForDodud(comic);
        shown->setMainWindow(&window);
        shown->setDisplayName(QStringLiteral("Sample"));
        shown->window()->setScreen(window.screen());
        shown->show();
        for (const auto& tile : tiles) {
            shown->setSelectedExporterClass(tile.cls);
            // A range, so the thumbnails of both ends show.
            auto* range = shown->optionsController()->_pageRange.data();
            ASSERT_NE(range, nullptr);
            // The mode is set before the two ends; pages 2 to 5 lie well inside the comic's
            // twelve.
            shown->currentExporter()->choosePagesMode(Exporter::PageMode::Range);
            shown->currentExporter()->controlTextDidChange(Exporter::PageField::From, QStringLiteral("2"));
            shown->currentExporter()->controlTextDidChange(Exporter::PageField::To, QStringLiteral("5"));
            // The exporter was changed directly and not through the control, so the control has to
            // be told to read it again.
            range->refresh();
            ASSERT_DOUBLE_EQ(shown->window()->devicePixelRatioF(), ratio);
            saveScreenshot(shown->window(), QStringLiteral("picker-%1%2.png")
                                                 .arg(QString::fromLatin1(tile.name),
                                                      ratio > 1 ? QStringLiteral("@2x") : QString()));
        }
        shown->cancel();
    }
}

}  // namespace
