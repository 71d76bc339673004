// The platform's text view: keys become the editor's commands (Tab typed, not a focus
// move; the standard shortcuts undo, redo, copy and paste), presses select by
// characters, words and paragraphs and shift extends, plain text goes through the
// pasteboard with undo, the delegate's check and undo manager are used, and a tab stop
// dropped on the ruler joins the selected paragraphs as one undo step.

#include <Platform/Core/UndoManager.h>
#include <Platform/Text/Font.h>
#include <Platform/Text/LayoutManager.h>
#include <Platform/Text/ParagraphStyle.h>
#include <Platform/Text/TextAttributes.h>
#include <Platform/Text/TextContainer.h>
#include <Platform/Text/TextStorage.h>
#include <Platform/Text/TextTab.h>
#include <Platform/UI/Pasteboard/Pasteboard.h>
#include <Platform/UI/Rulers/RulerMarker.h>
#include <Platform/UI/Rulers/RulerView.h>
#include <Platform/UI/Scrolling/ScrollView.h>
#include <Platform/UI/Text/TextView.h>
#include <Platform/UI/Text/TextViewDelegate.h>

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Feeds a text view with Qt key events, dispatched platform events and direct calls, then compares
// its string, selection and undo history. Tests that edit by direct calls close the open undo
// group after an edit, so that the next edit or undo starts from a finished step. Expected ranges
// are a location and a length, counted in characters from the start of the text. The ruler test
// builds its own scroll view, because it needs a ruler joined to the text.
struct Fixture {
    Fixture()
    {
        view.setUndoManager(undo);
        view.setTypingAttributes({{NSFontAttributeName, Font::fontWithName(QStringLiteral("DejaVuSans"), 14).toValue()}});
        view.resize(300, 120);
    }
    void key(int keyCode, std::uint64_t flags = 0, const QString& characters = QString())
    {
        view.eventRouter().dispatch(Event::keyEvent(EventType::KeyDown, characters, keyCode, flags, Event::currentTimestamp(), &view));
    }
    // Gives the centre of the character's first layout rectangle. The index must be that of an
    // existing character, since front() needs at least one rectangle.
    Point pointOf(std::uint64_t index)
    {
        const Rect r = view.layoutManager().rectArrayForCharacterRange(Range(index, 1), &view.textContainer()).front();
        return Point(r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2);
    }
    // Sends one press and release that carry the click count themselves, so a double click needs
    // no single click before it.
    void click(std::uint64_t index, int clicks, std::uint64_t flags = 0)
    {
        for (EventType type : {EventType::LeftMouseDown, EventType::LeftMouseUp})
            view.eventRouter().dispatch(Event::mouseEvent(type, pointOf(index), flags, Event::currentTimestamp(), &view, clicks));
    }

    // Declared before the view, so it already exists when the view is given it and is destroyed
    // after the view.
    std::shared_ptr<UndoManager> undo = std::make_shared<UndoManager>();
    TextView view;
};

}  // namespace

TEST(TextView, KeysTypeEditAndMove)
{
    Fixture f;
    f.view.show();
    f.view.setFocus();
    QTest::keyClicks(&f.view, QStringLiteral("ab"));
    QTest::keyClick(&f.view, Qt::Key_Tab);   // typed into the text, the focus stays
    QTest::keyClick(&f.view, Qt::Key_Return);
    QTest::keyClicks(&f.view, QStringLiteral("cd"));
    EXPECT_EQ(f.view.string(), QStringLiteral("ab\t\ncd"));
    // Backspace removes "d", Home goes to the start of the second line and Delete removes "c". The
    // caret ends at 4, just after "a", "b", the tab and the line break.
    QTest::keyClick(&f.view, Qt::Key_Backspace);
    QTest::keyClick(&f.view, Qt::Key_Home);
    QTest::keyClick(&f.view, Qt::Key_Delete);
    EXPECT_EQ(f.view.string(), QStringLiteral("ab\t\n"));
    EXPECT_EQ(f.view.selectedRange(), Range(4, 0));
    // Two steps back from 4 select the line break and the tab: location 2, length 2.
    QTest::keyClick(&f.view, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(&f.view, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(f.view.selectedRange(), Range(2, 2));

    // Each key press was one undo step; the shortcuts undo and redo them.
    QTest::keyClick(&f.view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.view.string(), QStringLiteral("ab\t\nc"));
    QTest::keyClick(&f.view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.view.string(), QStringLiteral("ab\t\ncd"));
    QTest::keyClick(&f.view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(f.view.string(), QStringLiteral("ab\t\nc"));

    // Composed characters arrive from the input method.
    QInputMethodEvent composed;
    composed.setCommitString(QStringLiteral("\u00e9"));
    QCoreApplication::sendEvent(&f.view, &composed);
    EXPECT_EQ(f.view.string(), QStringLiteral("ab\t\nc\u00e9"));
}

TEST(TextView, PressesSelectByClickCountAndShiftExtends)
{
    Fixture f;
    // The first line with its break is 14 characters long, so index 5 is the "w" of "two" and 16
    // the "x" of "next".
    f.view.setString(QStringLiteral("one two three\nnext line"));
    f.view.show();
    f.click(5, 1);
    EXPECT_EQ(f.view.selectedRange().length, 0u);
    f.click(5, 2);
    // The word "two" starts at 4 and has 3 characters; the triple click below takes the whole
    // paragraph with its line break, 0 to 13.
    EXPECT_EQ(f.view.selectedRange(), Range(4, 3));
    f.click(5, 3);
    EXPECT_EQ(f.view.selectedRange(), Range(0, 14));
    f.click(1, 1);
    // Read instead of assumed: a press on the middle of a character may put the caret on either
    // side of it. The end of the extended selection is checked as at least 16 for the same reason.
    const std::uint64_t caret = f.view.selectedRange().location;
    f.click(16, 1, ShiftKeyMask);
    EXPECT_EQ(f.view.selectedRange().location, caret);
    EXPECT_GE(f.view.selectedRange().max(), 16u);
}

TEST(TextView, PlainTextThroughThePasteboardIsUndoable)
{
    Fixture f;
    f.view.setString(QStringLiteral("copy me"));
    f.view.setSelectedRange(Range(0, 4));
    f.view.cut();
    // Ends the cut's undo step. Without this, cut and paste could fall into one group, and the two
    // undo calls below would no longer match the two edits.
    UndoManager::closeEventGroups();
    EXPECT_EQ(f.view.string(), QStringLiteral(" me"));
    EXPECT_EQ(Pasteboard::generalPasteboard()->stringForType(PasteboardTypeString), QStringLiteral("copy"));
    f.view.setSelectedRange(Range(3, 0));
    f.view.paste();
    UndoManager::closeEventGroups();
    EXPECT_EQ(f.view.string(), QStringLiteral(" mecopy"));
    // The caret follows the pasted text: 3 characters were there and 4 came in, so it stands at 7.
    EXPECT_EQ(f.view.selectedRange(), Range(7, 0));
    f.undo->undo();
    f.undo->undo();
    EXPECT_EQ(f.view.string(), QStringLiteral("copy me"));

    f.view.setEditable(false);
    // Text is really selected, so an unchanged string shows that the cut was refused and not that
    // there was nothing to cut.
    f.view.setSelectedRange(Range(0, 4));
    f.view.cut();   // copies nothing away from a text that may not change
    EXPECT_EQ(f.view.string(), QStringLiteral("copy me"));
}

TEST(TextView, TheDelegateChecksEditsAndNamesTheUndoManager)
{
    // Refuses exactly the string "!" and counts the notifications, so the test can tell a refused
    // edit from an accepted one.
    struct Delegate : TextViewDelegate {
        bool textViewShouldChangeTextInRange(TextView*, Range, const QString& string) override { return string != QStringLiteral("!"); }
        void textDidChange(TextView*) override { ++changes; }
        void textViewDidChangeSelection(TextView*) override { ++selections; }
        // The delegate keeps ownership and hands out a plain pointer. The view is given no manager
        // of its own here, so a step recorded in this one shows that the delegate was asked.
        UndoManager* undoManagerForTextView(TextView*) override { return undo.get(); }
        std::shared_ptr<UndoManager> undo = std::make_shared<UndoManager>();
        int changes = 0;
        int selections = 0;
    } delegate;
    TextView view;
    view.setDelegate(&delegate);
    view.insertText(QStringLiteral("ok"));
    view.insertText(QStringLiteral("!"));
    UndoManager::closeEventGroups();
    EXPECT_EQ(view.string(), QStringLiteral("ok"));
    // Two insertions were tried but only "ok" was let through; the refused one must add to neither
    // count. Both are compared before the undo, which changes the text again.
    EXPECT_EQ(delegate.changes, 1);
    EXPECT_EQ(delegate.selections, 1);
    EXPECT_TRUE(delegate.undo->canUndo());
    delegate.undo->undo();
    EXPECT_EQ(view.string(), QString());
    view.setDelegate(nullptr);
}

namespace {

// A text view that drags a new left tab out of its ruler at every press there.
class RulerTextView : public TextView {
public:
    // Converts the press from window to ruler coordinates and then to the client's, which is what
    // the marker is created with. The tab itself starts at location 0; its real place is settled
    // by where the drag ends.
    void rulerViewHandleMouseDown(RulerView* ruler, const Event& event) override
    {
        const double x = ruler->clientLocationForRulerPosition(ruler->convertPointFromView(event.locationInWindow(), nullptr).x);
        auto marker = std::make_shared<RulerMarker>(ruler, x, nullptr, Point());
        marker->setRepresentedObject(TextTab(NSLeftTabStopType, 0).toValue());
        ruler->trackMarker(std::move(marker), event);
    }
};

}  // namespace

TEST(TextView, ATabStopDroppedOnTheRulerJoinsTheSelectedParagraphs)
{
    auto undo = std::make_shared<UndoManager>();
    ScrollView scroll;
    scroll.resize(400, 200);
    auto* view = new RulerTextView();
    view->setUndoManager(undo);
    view->resize(380, 150);
    view->setString(QStringLiteral("first\nsecond\nthird"));
    scroll.setDocumentView(view);
    // The ruler has to exist, be shown and be laid out by tile() before positions on it can be
    // mapped to the window.
    scroll.setHasHorizontalRuler(true);
    scroll.setRulersVisible(true);
    scroll.show();
    scroll.tile();
    RulerView* ruler = scroll.horizontalRulerView();
    ASSERT_NE(ruler, nullptr);
    // Takes positions on the ruler and maps them to its window, because events carry window
    // locations; the handler above converts them back.
    const auto mouse = [&](EventType type, double x, double y) {
        const QPoint p = ruler->mapTo(ruler->window(), QPoint(int(x), int(y)));
        ruler->eventRouter().dispatch(Event::mouseEvent(type, Point(p.x(), p.y()), 0, Event::currentTimestamp(), ruler->window()));
    };
    // Text without a paragraph style counts as having the default tab stops, so untouched
    // paragraphs can be compared directly.
    const auto tabsAt = [&](std::uint64_t index) {
        const Value v = view->textStorage().attribute(NSParagraphStyleAttributeName, index);
        return v.isNil() ? ParagraphStyle::defaultTabStops() : ParagraphStyle::fromValue(v)->tabStops;
    };
    // Covers characters 2 to 7: the end of "first" with its break, and the start of "second",
    // which begins at 6. Neither paragraph is fully selected, yet each must get the tab as a
    // whole.
    view->setSelectedRange(Range(2, 6));   // the first two paragraphs
    const AttributedString before(view->textStorage());
    // The ruler position of the text's left edge, from which tab locations are measured. Letting
    // go at start + 60 must therefore give a tab at 60, whatever the press at 30 and the drag to
    // 50 were.
    const double start = ruler->rulerPositionForClientLocation(view->textContainerOrigin().x + view->textContainer().lineFragmentPadding());
    mouse(EventType::LeftMouseDown, start + 30, 6);
    EXPECT_EQ(ruler->markers().size(), 1u);
    mouse(EventType::LeftMouseDragged, start + 50, 6);
    mouse(EventType::LeftMouseUp, start + 60, 6);
    UndoManager::closeEventGroups();
    for (std::uint64_t index : {0, 8}) {
        const std::vector<TextTab> tabs = tabsAt(index);
        // The new tab joins the default stops instead of replacing them. Index 0 lies in the first
        // paragraph and 8 in the second.
        EXPECT_EQ(tabs.size(), ParagraphStyle::defaultTabStops().size() + 1);
        EXPECT_NE(std::find(tabs.begin(), tabs.end(), TextTab(NSLeftTabStopType, 60)), tabs.end());
    }
    EXPECT_EQ(tabsAt(15), ParagraphStyle::defaultTabStops());   // the third paragraph was not selected
    EXPECT_EQ(view->selectedRange(), Range(2, 6));
    // A single undo must restore both paragraphs, attributes included, to the copy taken before
    // the drag.
    undo->undo();
    EXPECT_TRUE(AttributedString(view->textStorage()) == before);

    // Dropped away from the ruler: nothing is added and the new marker goes (the one
    // dropped before stays where it was dropped).
    mouse(EventType::LeftMouseDown, start + 30, 6);
    // The undo restored the text but left the earlier marker on the ruler, so the new press makes
    // two.
    EXPECT_EQ(ruler->markers().size(), 2u);
    mouse(EventType::LeftMouseUp, start + 30, 90);
    ASSERT_EQ(ruler->markers().size(), 1u);
    // The marker left is the one dropped at 60, not the new one pressed at 30. Marker locations
    // include the container origin and padding, and the tolerance covers the mouse helper's
    // rounding down to whole pixels.
    EXPECT_NEAR(ruler->markers().front()->markerLocation(), view->textContainerOrigin().x + view->textContainer().lineFragmentPadding() + 60, 0.5);
    EXPECT_TRUE(AttributedString(view->textStorage()) == before);
}
