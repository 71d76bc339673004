// The shared find panel over the focused find client: the buttons ask the token text view
// to find (wrapping around, without regard to case, matching inside words), replace and
// replace all, and the result field tells what happened. Without a client nothing is
// found or replaced. The panel's frame comes back in the next panel made from the file.

#include <ZVAppKit/Find/ZVFindPanel.h>
#include <ZVAppKit/Text/ZVTextView.h>

#include <Platform/Core/GeometryText.h>
#include <Platform/Core/UndoManager.h>
#include <Platform/Core/UserDefaults.h>
#include <Platform/UI/Interface/InterfaceRegistry.h>
#include <Platform/UI/Windows/Window.h>

#include <tests/support/Screenshots.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <vector>

using platform::Range;

namespace {

// Looks through all descendants of the panel for a button whose text is exactly the title. Qt
// keeps a literal ampersand doubled in a button's text, so "Replace && Find" has to be asked for
// with both. A title that is not found records a failure without stopping the test and gives null,
// which callers must check.
QPushButton* buttonTitled(ZVFindPanel* panel, const QString& title)
{
    for (QPushButton* button : panel->findChildren<QPushButton*>())
        if (button->text() == title)
            return button;
    ADD_FAILURE() << "no button " << title.toStdString();
    return nullptr;
}

// Types into a field and presses a button of the panel, as the user does.
void type(QLineEdit* field, const QString& text)
{
    // Cleared first, because keyClicks adds to what is there. An empty text therefore just leaves
    // the field empty, which the search for nothing below relies on.
    field->clear();
    QTest::keyClicks(field, text);
}
void press(ZVFindPanel* panel, const QString& title)
{
    // A missing button has already been recorded as a failure by buttonTitled, so the click is
    // merely skipped and the test goes on.
    if (QPushButton* button = buttonTitled(panel, title))
        QTest::mouseClick(button, Qt::LeftButton);
}

// A text view that is the panel's find client for exactly as long as this object lives: becoming
// first responder makes it the panel's delegate, and resigning takes it away again.
struct Client {
    explicit Client(const QString& text)
    {
        view->setUndoManager(undo);
        view->resize(300, 80);
        view->setString(text);
        // The searches start from the selection, so an insertion point before the first character
        // makes the first "Next" find the first match.
        view->setSelectedRange(Range(0, 0));
        view->becomeFirstResponder();
    }
    // Runs before the members are destroyed, so the shared panel, which outlives each test, is not
    // left with a delegate that is gone.
    ~Client() { view->resignFirstResponder(); }
    // Declared before the view and so destroyed after it. The replace test also calls it directly
    // to undo.
    std::shared_ptr<platform::UndoManager> undo = std::make_shared<platform::UndoManager>();
    std::unique_ptr<ZVTextView> view = std::make_unique<ZVTextView>();
};

// A delegate that finds and replaces nothing and only notes the names of the resign-key
// notifications. Keeping a list rather than a flag lets the test see a second, unwanted call too.
class RecordingClient : public ZVFindPanelDelegate {
public:
    bool findPanelFindText(ZVFindPanel*, const QString&, std::uint32_t) override { return false; }
    void findPanelReplaceOccurrenceWithText(ZVFindPanel*, const QString&) override {}
    std::uint64_t findPanelReplaceAllOccurrencesWithText(ZVFindPanel*, const QString&) override { return 0; }
    void windowDidResignKey(const platform::Notification& n) override { resigned.push_back(n.name()); }
    std::vector<QString> resigned;
};


// What the X server shows under Xvfb (xcb); the widgets' own drawing elsewhere.
QImage screenShotOf(const std::vector<QWidget*>& widgets)
{
    // Under xcb the picture is cut from the whole screen, so it holds window frames and whatever
    // overlaps. Frames at (100, 100) of 200 × 50 and at (150, 140) of 100 × 100 unite to (100,
    // 100) of 200 × 140, and the margin of 8 makes that (92, 92) of 216 × 156. The list must not
    // be empty, since its first widget gives the screen.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        QTest::qWait(300);
        QRect area;
        for (QWidget* widget : widgets)
            area = area.united(widget->frameGeometry());
        area.adjust(-8, -8, 8, 8);
        return widgets.front()->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    }
    // Here only the last widget of the list is drawn, so the one that matters most belongs at the
    // end.
    return widgets.back()->grab().toImage();
}
}  // namespace

TEST(ZVFindPanel, TheInterfaceFileGivesTheSharedPanelWithItsFields)
{
    ZVFindPanel* panel = ZVFindPanel::sharedFindPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(ZVFindPanel::sharedFindPanelExists());
    EXPECT_EQ(ZVFindPanel::sharedFindPanel(), panel);   // loaded once
    ASSERT_TRUE(panel->_findTextField && panel->_replaceTextField && panel->_resultsField);
    EXPECT_EQ(panel->frameAutosaveName(), QStringLiteral("ZVFindPanel"));
    // The two fields are tried in opposite directions: the find text is set by code and read from
    // the field, the replacement is typed and read through the panel.
    panel->setFindText(QStringLiteral("moon"));
    EXPECT_EQ(panel->_findTextField->text(), QStringLiteral("moon"));
    type(panel->_replaceTextField, QStringLiteral("sun"));
    EXPECT_EQ(panel->replaceText(), QStringLiteral("sun"));
}

TEST(ZVFindPanel, FindNextAndPreviousGoThroughTheFocusedClientAndWrapAround)
{
    ZVFindPanel* panel = ZVFindPanel::sharedFindPanel();
    Client client(QStringLiteral("Cat food, concatenate, CAT."));
    // Everything below goes through the delegate, so the test stops here if the view did not
    // become it.
    ASSERT_EQ(panel->delegate(), client.view.get());
    client.view->findAll(nullptr);
    type(panel->_findTextField, QStringLiteral("cat"));
    // Case does not matter, and a match may lie inside a word.
    struct Step {
        const char* button;
        std::optional<Range> match;
    };
    // Each step starts where the one before it left the search, so their order matters. In the
    // text, "Cat" is at 0, the "cat" of "concatenate" at 10 + 3 = 13 and "CAT" at 23. Wrapping
    // takes two presses in either direction: the first reports no match, the second goes on from
    // the other end.
    const std::vector<Step> steps = {
        {"Next", Range(0, 3)},  {"Next", Range(13, 3)}, {"Next", Range(23, 3)},
        {"Next", std::nullopt},   // past the last one: nothing, then the search starts over
        {"Next", Range(0, 3)},  {"Previous", std::nullopt},   // nothing before the first one
        {"Previous", Range(23, 3)}, {"Previous", Range(13, 3)},
    };
    for (const Step& step : steps) {
        press(panel, QString::fromLatin1(step.button));
        EXPECT_EQ(panel->resultText(), step.match ? QStringLiteral("1 Match") : QStringLiteral("No Matches")) << step.button;
        // After a miss only the result text is checked, not the selection.
        if (step.match) {
            EXPECT_EQ(client.view->selectedRange(), *step.match) << step.button;
        }
    }
    // Return in the find field is the next match; an empty search finds nothing.
    QTest::keyClick(panel->_findTextField, Qt::Key_Return);
    // The last "Previous" left the selection at 13, so the next match is the one at 23.
    EXPECT_EQ(client.view->selectedRange(), Range(23, 3));
    type(panel->_findTextField, QString());
    press(panel, QStringLiteral("Next"));
    EXPECT_EQ(panel->resultText(), QStringLiteral("No Matches"));
}

TEST(ZVFindPanel, ReplaceAndReplaceAllChangeTheClientsTextAndTellTheCount)
{
    ZVFindPanel* panel = ZVFindPanel::sharedFindPanel();
    Client client(QStringLiteral("ink, Ink and INK"));
    client.view->findAll(nullptr);
    type(panel->_findTextField, QStringLiteral("ink"));
    type(panel->_replaceTextField, QStringLiteral("tone"));
    press(panel, QStringLiteral("Next"));
    // Replaces the selected "ink" and goes straight on to the next match. "tone" is one character
    // longer than "ink", so "Ink" moves from 5 to 6, the place expected below.
    press(panel, QStringLiteral("Replace && Find"));
    EXPECT_EQ(client.view->string(), QStringLiteral("tone, Ink and INK"));
    EXPECT_EQ(panel->resultText(), QStringLiteral("1 Match"));
    EXPECT_EQ(client.view->selectedRange(), Range(6, 3));
    // Plain "Replace" changes the selected "Ink" but does not search on: "INK" stays as it is and
    // the result field is emptied.
    press(panel, QStringLiteral("Replace"));
    EXPECT_EQ(client.view->string(), QStringLiteral("tone, tone and INK"));
    EXPECT_EQ(panel->resultText(), QString());
    // Ends the undo group of the two single replacements. Otherwise the undo below could take them
    // back together with the replace all.
    platform::UndoManager::closeEventGroups();
    // Replace all: every remaining occurrence, counted, in one undo step.
    type(panel->_findTextField, QStringLiteral("o"));
    // The replacement contains the search text on purpose. Each "o" put in must not be found
    // again: the two in "tone, tone and INK" give a count of 2 and "toone" twice.
    type(panel->_replaceTextField, QStringLiteral("oo"));
    press(panel, QStringLiteral("Replace All"));
    EXPECT_EQ(panel->resultText(), QStringLiteral("2 Replaced"));
    EXPECT_EQ(client.view->string(), QStringLiteral("toone, toone and INK"));
    // The group of the replace all has to be closed before it can be undone as one step.
    platform::UndoManager::closeEventGroups();
    client.undo->undo();
    EXPECT_EQ(client.view->string(), QStringLiteral("tone, tone and INK"));
    type(panel->_findTextField, QStringLiteral("zzz"));
    // A replace all without a match still reports its count, unlike a search, which says "No
    // Matches".
    press(panel, QStringLiteral("Replace All"));
    EXPECT_EQ(panel->resultText(), QStringLiteral("0 Replaced"));
}

TEST(ZVFindPanel, WithoutAClientNothingIsFoundOrReplaced)
{
    ZVFindPanel* panel = ZVFindPanel::sharedFindPanel();
    {
        // Created only to be destroyed at once, which takes the delegate away whatever an earlier
        // test left behind.
        Client client(QStringLiteral("gone"));
    }   // resigned: the panel has no delegate until another client becomes first responder
    ASSERT_EQ(panel->delegate(), nullptr);
    type(panel->_findTextField, QStringLiteral("gone"));
    type(panel->_replaceTextField, QStringLiteral("here"));
    // "Replace && Find" ends in a search, so it answers like the two find buttons, while "Replace
    // All" answers with a count.
    for (const char* title : {"Next", "Previous", "Replace && Find"}) {
        press(panel, QString::fromLatin1(title));
        EXPECT_EQ(panel->resultText(), QStringLiteral("No Matches")) << title;
    }
    press(panel, QStringLiteral("Replace All"));
    EXPECT_EQ(panel->resultText(), QStringLiteral("0 Replaced"));
}

TEST(ZVFindPanel, ThePanelsResigningKeyReachesItsDelegate)
{
    ZVFindPanel* panel = ZVFindPanel::sharedFindPanel();
    RecordingClient client;
    // Set directly rather than through the focus, as this client is not a view that could become
    // first responder.
    panel->setDelegate(&client);
    platform::Window other(platform::Rect(300, 300, 200, 100), platform::TitledWindowMask);
    other.show();
    // The panel must be key first, or it would have nothing to resign when the other window takes
    // over.
    panel->makeKeyAndOrderFront();
    other.makeKeyWindow();
    EXPECT_EQ(client.resigned, std::vector<QString>{platform::NSWindowDidResignKeyNotification});
    // The client is a local object and the panel is shared, so the pointer has to be cleared
    // before the test returns.
    panel->setDelegate(nullptr);
    panel->orderOut();
}

TEST(ZVFindPanel, TheFrameComesBackInTheNextPanelMadeFromTheFile)
{
    ZVFindPanel* panel = ZVFindPanel::sharedFindPanel();
    panel->show();
    QCoreApplication::processEvents();   // laid out
    // Only the origin changes; the size is the one the layout has just given, which is why the
    // events are processed first.
    const platform::Rect moved(140, 210, panel->frame().size.width, panel->frame().size.height);
    panel->setFrameOrigin(moved.origin);
    QCoreApplication::processEvents();
    // The frame is read back from the panel, so the later comparison is with what the window
    // really took, size included.
    const platform::Rect saved = panel->frame();
    EXPECT_EQ(saved.origin, moved.origin);
    panel->orderOut();
    // As at the next launch: a new panel from the interface file becomes the shared one.
    std::vector<QPointer<QObject>> objects;
    ASSERT_TRUE(platform::InterfaceRegistry::shared().loadInterface(QStringLiteral("ZVFindPanel"), nullptr, objects));
    ZVFindPanel* reopened = ZVFindPanel::sharedFindPanel();
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->frame(), saved) << platform::NSStringFromRect(reopened->frame()).toStdString() << " / "
                                        << platform::NSStringFromRect(saved).toStdString();
    // Removes the stored frame, whose key ends in the panel's autosave name, so that this position
    // does not carry over into other tests or the next run.
    platform::UserDefaults::standard().removeObject(QStringLiteral("NSWindow Frame ZVFindPanel"));
}

TEST(ZVFindPanel, Screenshot)
{
    ZVFindPanel* panel = ZVFindPanel::sharedFindPanel();
    // The client gives the panel something to search, so the picture shows a result as well as the
    // two filled fields. The view itself is not among the widgets captured.
    Client client(QStringLiteral("Meet me on the roof at midnight. The roof!"));
    client.view->findAll(nullptr);
    type(panel->_findTextField, QStringLiteral("roof"));
    type(panel->_replaceTextField, QStringLiteral("rooftop"));
    press(panel, QStringLiteral("Next"));
    panel->show();
    QCoreApplication::processEvents();
    tftest::saveScreenshot(screenShotOf({panel}), QStringLiteral("ui-find-panel"));
    panel->orderOut();
}
