// The paste-style sheet: names refused and accepted by each button, what the delegate is
// told, and pictures of the sheet on both test screens.

#include <ZVDodudKit/AppKit/Styles/HVPasteStyleController.h>

#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>

#include <Platform/UI/Pasteboard/Pasteboard.h>
#include <Platform/UI/Windows/Window.h>

#include <tests/support/TestPaths.h>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>

namespace {

// The stylesheet entry, the pasteboard and the expected results must use the same type, because
// names are looked up within a type.
const QString kType = QStringLiteral("Balloon");

// The comic view's part: a window, a stylesheet with the style "Shout" taken, and a
// record of what it was asked to add.
class ComicDelegate : public HVPasteStyleControllerDelegate {
public:
    ComicDelegate() : window(platform::Rect(100, 100, 640, 420), platform::TitledWindowMask)
    {
        window.setWindowTitle(QStringLiteral("Issue 1.toonfold"));
        auto* page = new QLabel(QStringLiteral("Page 1"));
        page->setAlignment(Qt::AlignCenter);
        page->setAutoFillBackground(true);
        page->setStyleSheet(QStringLiteral("background: #d8d8d8; color: #888; font-size: 22px;"));
        window.setContentView(page);
        // A copy is renamed and added, so the default style keeps its own name.
        auto taken = std::static_pointer_cast<StyleDef>(Stylesheet::defaultStyleForType(kType)->copy());
        taken->setName(QStringLiteral("Shout"));
        stylesheet->addStyle(taken, kType);
    }
    platform::Window* windowForPasteStyleController(HVPasteStyleController*) override { return &window; }
    // Answers true when the name is free: "Shout" gives false from the start, "Whisper 2" gives
    // true until it has been added.
    bool pasteStyleController(HVPasteStyleController*, const QString& name, const QString& type) override
    {
        return !stylesheet->styleWithName(name, type);
    }
    // The style really goes into the stylesheet, so a later name check sees it. The recorded name
    // is read from the style itself, which shows that the name typed in the sheet reached it.
    void pasteStyleController(HVPasteStyleController*, const std::shared_ptr<StyleDef>& style, const QString& type,
                              bool applyToSelection) override
    {
        stylesheet->addStyle(style, type);
        added.push_back({style->name(), type, applyToSelection});
    }

    struct Added {
        QString name, type;
        bool applied;
    };
    platform::Window window;
    std::shared_ptr<Stylesheet> stylesheet = std::make_shared<Stylesheet>();
    std::vector<Added> added;
};

// Each test gets a pasteboard holding the style "Whisper", a shown window and a controller wired
// to the delegate. Tests open the sheet themselves with pasteStyleWithName, then use press and
// read the result from the sheet, the alert and delegate.added.
class PasteStyleSheet : public testing::Test {
protected:
    void SetUp() override
    {
        auto style = std::static_pointer_cast<StyleDef>(Stylesheet::defaultStyleForType(kType)->copy());
        style->setName(QStringLiteral("Whisper"));
        // The style must be on the pasteboard before a test opens the sheet, since the controller
        // takes what it pastes from there.
        ASSERT_TRUE(pasteboard.writeStyle(*style, kType, QStringLiteral("another-view")));
        controller = std::make_unique<HVPasteStyleController>(pasteboard);
        controller->setDelegate(&delegate);
        ASSERT_TRUE(controller->_pasteStyleSheet);
        ASSERT_TRUE(controller->_pasteStyleNameField);
        delegate.window.show();
    }
    // Needs a controller, so a test that frees it has to put a new one in its place before it
    // ends.
    void TearDown() override { controller->close(); }

    // Finds the button by its object name and gives null if the sheet has none of that name.
    QPushButton* button(const char* name) const
    {
        return controller->_pasteStyleSheet->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    // Types the name and presses the button.
    void press(const char* buttonName, const QString& name)
    {
        controller->_pasteStyleNameField->setText(name);
        QPushButton* pressed = button(buttonName);
        // A failed ASSERT leaves just this helper; the calling test carries on with its own
        // checks.
        ASSERT_TRUE(pressed) << buttonName;
        pressed->click();
        // Lets events queued by the click run before the caller looks at the sheet or the alert.
        QCoreApplication::processEvents();
    }
    bool sheetIsOpen() const { return controller->_pasteStyleSheet->isVisible(); }
    // Without an alert this is an empty string, so a comparison with the expected message fails
    // instead of dereferencing null.
    QString alertText() const { return controller->alert() ? controller->alert()->text() : QString(); }
    void dismissAlert()
    {
        if (controller->alert())
            controller->alert()->close();
        QCoreApplication::processEvents();
    }

    // A unique name keeps the tests off the named pasteboard that the views share.
    HVStylePasteboard pasteboard{platform::Pasteboard::pasteboardWithUniqueName()};
    ComicDelegate delegate;
    // Declared last and so destroyed first: the delegate, whose address the controller was given,
    // outlives it.
    std::unique_ptr<HVPasteStyleController> controller;
};

TEST_F(PasteStyleSheet, AnEmptyNameIsRefusedByBothButtons)
{
    controller->pasteStyleWithName(QStringLiteral("Whisper"));
    ASSERT_TRUE(sheetIsOpen());
    EXPECT_EQ(controller->_pasteStyleNameField->text(), QStringLiteral("Whisper"));
    EXPECT_EQ(controller->_pasteStyleSheet->windowModality(), Qt::WindowModal);
    // One open sheet serves both rounds, because a refusal leaves it open. The alert is dismissed
    // at the end of each round, so the second message can come only from the second button.
    for (const char* which : {"pasteAsNewStyle", "pasteAndReplaceStyle"}) {
        SCOPED_TRACE(which);
        press(which, QString());
        EXPECT_EQ(alertText(), QStringLiteral("You must specify a new style name."));
        ASSERT_TRUE(controller->alert());
        EXPECT_EQ(controller->alert()->informativeText(), QStringLiteral("Enter a new style name in the field provided."));
        EXPECT_TRUE(sheetIsOpen());
        dismissAlert();
    }
    EXPECT_TRUE(delegate.added.empty());
}

TEST_F(PasteStyleSheet, ATakenNameIsRefusedAsNewAndAcceptedByReplace)
{
    controller->pasteStyleWithName(QStringLiteral("Whisper"));
    // "Shout" is in the delegate's stylesheet from its constructor, so the delegate reports the
    // name as taken.
    press("pasteAsNewStyle", QStringLiteral("Shout"));
    EXPECT_EQ(alertText(), QStringLiteral("You must specify a unique new style name."));
    EXPECT_EQ(controller->alert()->informativeText(), QStringLiteral("The style name you provided is already in use."));
    EXPECT_TRUE(sheetIsOpen());
    dismissAlert();
    EXPECT_TRUE(delegate.added.empty());

    // The same sheet is still open after the refusal, and the same name now goes through because
    // this button replaces the existing style.
    press("pasteAndReplaceStyle", QStringLiteral("Shout"));
    EXPECT_FALSE(sheetIsOpen());
    ASSERT_EQ(delegate.added.size(), 1u);
    EXPECT_EQ(delegate.added[0].name, QStringLiteral("Shout"));
    EXPECT_EQ(delegate.added[0].type, kType);
    EXPECT_TRUE(delegate.added[0].applied) << "replace applies the style to the selection";
}

TEST_F(PasteStyleSheet, NewStyleAddsWithoutApplyingAndCancelAddsNothing)
{
    controller->pasteStyleWithName(QStringLiteral("Whisper"));
    press("cancelPasteStyle", QStringLiteral("Anything"));
    EXPECT_FALSE(sheetIsOpen());
    EXPECT_TRUE(delegate.added.empty());

    controller->pasteStyleWithName(QStringLiteral("Whisper"));
    press("pasteAsNewStyle", QStringLiteral("Whisper 2"));
    EXPECT_FALSE(sheetIsOpen());
    EXPECT_FALSE(controller->alert());
    // A count of one also shows that the cancelled round before it added nothing.
    ASSERT_EQ(delegate.added.size(), 1u);
    EXPECT_EQ(delegate.added[0].name, QStringLiteral("Whisper 2"));
    EXPECT_FALSE(delegate.added[0].applied);
    ASSERT_TRUE(delegate.stylesheet->styleWithName(QStringLiteral("Whisper 2"), kType));
}

TEST_F(PasteStyleSheet, AControllerFreedWhileItsSheetIsOpenTellsNobody)
{
    controller->pasteStyleWithName(QStringLiteral("Whisper"));
    press("pasteAsNewStyle", QString());   // an alert on the sheet too
    // Destroys the controller with the sheet and an alert still up. Events are processed
    // afterwards so that anything left in the queue would show its effect before the checks.
    controller.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(delegate.added.empty());
    EXPECT_TRUE(delegate.window.isVisible());
    // TearDown calls close on the controller, so there has to be one again.
    controller = std::make_unique<HVPasteStyleController>(pasteboard);
}

TEST_F(PasteStyleSheet, ScreenshotsAtBothRatios)
{
    for (const auto& [screenName, file, ratio] :
         {std::tuple{"Display1", "shell/paste-style@1x.png", 1.0}, std::tuple{"Display2", "shell/paste-style@2x.png", 2.0}}) {
        QScreen* screen = nullptr;
        for (QScreen* candidate : QGuiApplication::screens())
            if (candidate->name() == QLatin1String(screenName))
                screen = candidate;
        // The skip ends the whole test, so with just the first screen present its picture has
        // already been saved by then.
        if (!screen)
            GTEST_SKIP() << "no screen " << screenName;
        // The sheet opens over its window, on that window's screen.
        delegate.window.hide();
        // The window is placed while hidden, so that it first appears on the wanted screen and the
        // sheet follows it there.
        delegate.window.setScreen(screen);
        delegate.window.move(screen->geometry().topLeft() + QPoint(100, 100));
        delegate.window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&delegate.window));
        controller->pasteStyleWithName(QStringLiteral("Whisper"));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->_pasteStyleSheet));
        QTest::qWait(30);
        const QImage shot = controller->_pasteStyleSheet->grab().toImage();
        // The picture has to carry the screen's ratio; otherwise the sheet was drawn for the wrong
        // screen.
        EXPECT_DOUBLE_EQ(shot.devicePixelRatio(), ratio);
        EXPECT_TRUE(shot.save(tftest::testOutputPath(QString::fromLatin1(file)))) << file;
        // Closes the sheet so that the next round opens it anew over the moved window.
        controller->cancelPasteStyle();
        QCoreApplication::processEvents();
    }
}

}  // namespace
