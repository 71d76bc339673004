// The start-comic sheet of a script alone: a chosen template gives the document its
// comic and brings the comic's panes into view; Cancel leaves the script alone.

#include <tests/Application/UI/Chooser/ChooserTestSupport.h>

#include <Application/Documents/Window/DodudWindowController.h>
#include <Application/UI/Chooser/DodudTemplatesCollection.h>
#include <Application/UI/Chooser/MakeDodudSheet.h>
#include <Application/UI/Chooser/TemplateViewController.h>

#include <ZVAppKit/Browser/ZVImageBrowser.h>
#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Script/Script.h>

#include <Platform/UI/Windows/Window.h>

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

using namespace choosertest;

namespace {

// Stands in for the document's window and notes the calls instead of acting on them, so a test can
// check which ones were made and in what order.
class RecordingWindow : public ToonfoldDocuments::DodudWindowController {
public:
    void prepareForDodudEditing() override { calls << QStringLiteral("prepare"); }
    void showComicEditingPanes() override { calls << QStringLiteral("panes"); }
    QStringList calls;
};

class StartComicSheetTest : public ChooserTest {
protected:
    void SetUp() override
    {
        ChooserTest::SetUp();
        // The document starts as a script alone: a Script and its RTF data, with no comic. The
        // test keeps its own shared pointers, so it can compare the script and read the recorded
        // calls after the sheet is done.
        document = std::make_shared<DodudDocument>();
        opened.push_back(document);
        script = std::make_shared<Script>();
        document->setScript(script);
        document->setScriptData(QByteArray("{\\rtf1\\ansi INT. MOON BASE}"));
        window = std::make_shared<RecordingWindow>();
        document->setWindowController(window);
        scriptWindow = std::make_unique<platform::Window>(platform::Rect(0, 0, 900, 640), platform::TitledWindowMask);
        scriptWindow->setWindowTitle(QStringLiteral("Moon Base"));
        auto* page = new QLabel(QStringLiteral("INT. MOON BASE – NIGHT\n\nThe airlock hisses open."));
        page->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
        page->setContentsMargins(0, 60, 0, 0);
        page->setAutoFillBackground(true);
        scriptWindow->setContentView(page);
    }
    void TearDown() override
    {
        // The sheet goes first, because it was started on scriptWindow; the base TearDown follows
        // once both are gone.
        sheet.reset();
        scriptWindow.reset();
        ChooserTest::TearDown();
    }
    // Expects a sheet to exist. Choosing the row is enough, as its first template becomes the
    // selected one. The assertion returns from this helper alone, so after a mismatch the calling
    // test still goes on.
    void selectBlank()
    {
        TemplateViewController& view = *sheet->templateViewController();
        view.selectCollectionAtIndex(view.indexOfCollectionNamed(QStringLiteral("Blank")));
        ASSERT_EQ(QFileInfo(view.selectedPath()).fileName(), QStringLiteral("Blank (with Styles).tftemplate"));
    }

    std::shared_ptr<DodudDocument> document;
    std::shared_ptr<Script> script;
    std::shared_ptr<RecordingWindow> window;
    std::unique_ptr<platform::Window> scriptWindow;
    std::unique_ptr<MakeDodudSheet> sheet;
};

}  // namespace

TEST_F(StartComicSheetTest, ChoosingATemplateGivesTheScriptItsComic)
{
    ASSERT_TRUE(showOnScreen(*scriptWindow, "Display1"));
    sheet = std::make_unique<MakeDodudSheet>(document);
    sheet->startDodud(scriptWindow.get());
    ASSERT_TRUE(sheet->sheet());
    EXPECT_TRUE(sheet->sheet()->isVisible());
    EXPECT_TRUE(sheet->sheet()->isModal() || sheet->sheet()->windowModality() == Qt::WindowModal);
    // Comic templates only.
    EXPECT_FALSE(sheet->templateViewController()->showsScripts());
    EXPECT_EQ(sheet->templateViewController()->indexOfCollectionNamed(QStringLiteral("Scripts")), -1);
    selectBlank();
    sheet->chooseMakeDodudTemplate();
    EXPECT_FALSE(sheet->sheet()->isVisible());
    ASSERT_TRUE(document->dodud());
    EXPECT_EQ(document->dodud()->pages().size(), 1);
    // Pointer equality: the document keeps the same Script object, not an equal copy, and its data
    // stays as set in SetUp.
    EXPECT_EQ(document->script(), script);
    EXPECT_EQ(document->scriptData(), QByteArray("{\\rtf1\\ansi INT. MOON BASE}"));
    EXPECT_TRUE(document->fileURL().isEmpty());
    // The window is prepared before the panes are shown; comparing the whole list fails on a
    // swapped, missing or repeated call.
    EXPECT_EQ(window->calls, (QStringList{"prepare", "panes"}));
    EXPECT_TRUE(presenter->errors.empty());
}

TEST_F(StartComicSheetTest, CancelLeavesTheScriptAlone)
{
    ASSERT_TRUE(showOnScreen(*scriptWindow, "Display1"));
    sheet = std::make_unique<MakeDodudSheet>(document);
    sheet->startDodud(scriptWindow.get());
    // A template is selected before the cancel, so the checks show that a selection alone gives
    // the document no comic.
    selectBlank();
    sheet->cancelMakeDodudSheet();
    EXPECT_FALSE(sheet->sheet()->isVisible());
    EXPECT_FALSE(document->dodud());
    EXPECT_TRUE(window->calls.isEmpty());

    // A double click chooses, as the button does; the sheet runs again.
    sheet->startDodud(scriptWindow.get());
    selectBlank();
    sheet->templateViewController()->doubleClick();
    EXPECT_TRUE(document->dodud());
}

TEST_F(StartComicSheetTest, Screenshots)
{
    // Each round gets a new sheet on the same document. The cancel leaves it without a comic, so
    // the second round starts from the same state as the first.
    for (const char* screen : {"Display1", "Display2"}) {
        ASSERT_TRUE(showOnScreen(*scriptWindow, screen));
        sheet = std::make_unique<MakeDodudSheet>(document);
        sheet->startDodud(scriptWindow.get());
        QTest::qWait(50);
        const QImage image = sheet->sheet()->grab().toImage();
        const int ratio = int(image.devicePixelRatio());
        EXPECT_TRUE(image.save(tftest::testOutputPath(QStringLiteral("shell/start-comic@%1x.png").arg(ratio))));
        sheet->cancelMakeDodudSheet();
        sheet.reset();
    }
}
