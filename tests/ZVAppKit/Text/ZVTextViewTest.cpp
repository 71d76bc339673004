// The token text view: tokens stay whole under caret moves, selections by keyboard and
// mouse, deletion, typing, copy and paste (table of cases); undo and redo of each kind of
// edit restore the exact text and tokens; clicks on a selected token reach the delegate;
// a press in the kit's ruler drags out a new left tab stop.

#include "TokenTextFixture.h"

#include <ZVAppKit/Rulers/ZVRulerView.h>

#include <Platform/Graphics/Color.h>
#include <Platform/Text/ParagraphStyle.h>
#include <Platform/Text/TextTab.h>
#include <Platform/UI/Pasteboard/Pasteboard.h>
#include <Platform/UI/Rulers/RulerMarker.h>
#include <Platform/UI/Rulers/RulerView.h>
#include <Platform/UI/Scrolling/ScrollView.h>

#include <tests/support/Screenshots.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace tokentest;
using platform::AttributedString;
using platform::EventType;
using platform::Range;

namespace {

QString tokenUUID(const TokenText& t, std::uint64_t index)
{
    // The identity is an entry in the map stored as the token attribute, so it travels with the
    // characters when they are copied.
    return t.view->textStorage().attribute(ZVTokenAttributeName, index).toMap().value(ZVTokenUUIDKey).toString();
}

}  // namespace

TEST(ZVTextView, InsertedTokensAreSeparateRunsWithFreshIdentities)
{
    TokenText t;
    EXPECT_EQ(t.view->string(), QStringLiteral("Due May 3 on p1213."));
    EXPECT_EQ(t.token(4), T1);
    // Both tokens are of kind "page" and touch. Their differing identities keep the attribute
    // values unequal; with equal values the range found at 14 would run on to 18.
    EXPECT_EQ(t.token(14), T2);   // two page tokens side by side stay two
    EXPECT_EQ(t.token(16), T3);
    EXPECT_FALSE(t.token(3));
    EXPECT_NE(tokenUUID(t, 14), tokenUUID(t, 16));
    EXPECT_EQ(t.view->textStorage().attribute(ZVTokenAttributeName, 4).toMap().value(ZVTokenKindKey).toString(),
              QStringLiteral("date"));
    // The properties given are kept beside the kind and the identity.
    const platform::ValueMap properties = {{QStringLiteral("format"), platform::Value(QStringLiteral("short"))}};
    t.view->setSelectedRange(Range(0, 0));
    t.view->insertToken(QStringLiteral("date"), AttributedString(QStringLiteral("5/3")), &properties);
    const platform::ValueMap token = t.view->textStorage().attribute(ZVTokenAttributeName, 0).toMap();
    EXPECT_EQ(token.value(QStringLiteral("format")).toString(), QStringLiteral("short"));
    // Three entries: the given format, the kind and the identity.
    EXPECT_EQ(token.size(), 3);
    // A UUID written out has 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(token.value(ZVTokenUUIDKey).toString().size(), 36);
}

TEST(ZVTextView, SelectionsNeverEndInsideATokenTable)
{
    // The selection before matters because a cut token is taken in when the selection grows and
    // left out when it shrinks. From a caret at 0, (1, 5) ends at 6 inside the date, so the end
    // moves out to 9 and gives (1, 8). From (1, 8), the proposal (1, 6) ends at 7, so the end
    // moves back to 4 and gives (1, 3).
    struct Case {
        const char* name;
        Range current;    // the selection before
        Range proposed;
        Range expected;
    };
    // Both ends are adjusted on their own. (15, 2) covers one character of each page token, so it
    // widens to 14–18, which is (14, 4). Shrinking (4, 10) to (6, 8) puts the start inside the
    // date, so the start moves on to 9 while the end stays at 14: (9, 5). Ends that fall exactly
    // on a token's edge are left alone, which is why a caret at 16 may stand between the two page
    // tokens.
    const std::vector<Case> cases = {
        {"caret inside a token selects it", Range(0, 0), Range(6, 0), T1},
        {"caret just before a token stays", Range(0, 0), Range(4, 0), Range(4, 0)},
        {"caret just after a token stays", Range(0, 0), Range(9, 0), Range(9, 0)},
        {"caret between two adjacent tokens stays", Range(0, 0), Range(16, 0), Range(16, 0)},
        {"ending inside a new token grows over it", Range(0, 0), Range(1, 5), Range(1, 8)},
        {"starting inside a new token grows over it", Range(0, 0), Range(6, 5), Range(4, 7)},
        {"starting at a token and ending inside it grows", Range(0, 0), Range(4, 2), T1},
        {"growing over one token and into the next", Range(0, 0), Range(15, 2), Range(14, 4)},
        {"shrinking from the keyboard leaves the token out", Range(1, 8), Range(1, 6), Range(1, 3)},
        {"shrinking the start leaves the token out", Range(4, 10), Range(6, 8), Range(9, 5)},
        {"shrinking inside the only token leaves a caret", T1, Range(4, 4), Range(4, 0)},
        {"ending exactly at a token's start is kept", Range(0, 0), Range(0, 4), Range(0, 4)},
        {"ending exactly at a token's end is kept", Range(0, 0), Range(2, 7), Range(2, 7)},
        {"one of two adjacent tokens", Range(0, 0), T2, T2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TokenText t;
        t.view->setSelectedRange(c.current);
        // The starting selection goes through the same adjustment as the proposal. A case whose
        // starting range cut a token would be changed here and then test something else, so it
        // stops.
        ASSERT_EQ(t.view->selectedRange(), c.current);
        t.view->setSelectedRange(c.proposed);
        EXPECT_EQ(t.view->selectedRange(), c.expected);
    }
}

TEST(ZVTextView, ArrowKeysStepOverTokensAsUnits)
{
    TokenText t;
    // The caret stands at the date's left edge. Right would lead to 5, inside the token, so the
    // token is selected; the next Right collapses that selection to its end at 9. Left does the
    // same in reverse, from 9 through the token to 4.
    t.view->setSelectedRange(Range(4, 0));
    t.key(Qt::Key_Right);
    EXPECT_EQ(t.view->selectedRange(), T1);   // the whole token, never a caret inside
    t.key(Qt::Key_Right);
    EXPECT_EQ(t.view->selectedRange(), Range(9, 0));
    t.key(Qt::Key_Left);
    EXPECT_EQ(t.view->selectedRange(), T1);
    t.key(Qt::Key_Left);
    EXPECT_EQ(t.view->selectedRange(), Range(4, 0));

    // Two presses of Shift-Right extend the end from 2 to 4, the date's left edge. The third would
    // reach 5 and jumps to 9, giving length 7. Shift-Left would then put the end at 8, and as that
    // shrinks the selection, the end falls back to 4.
    t.view->setSelectedRange(Range(2, 0));
    t.key(Qt::Key_Right, platform::ShiftKeyMask);
    t.key(Qt::Key_Right, platform::ShiftKeyMask);
    t.key(Qt::Key_Right, platform::ShiftKeyMask);
    EXPECT_EQ(t.view->selectedRange(), Range(2, 7));   // grew over the token at once
    t.key(Qt::Key_Left, platform::ShiftKeyMask);
    EXPECT_EQ(t.view->selectedRange(), Range(2, 2));   // and shrinks off it at once
}

TEST(ZVTextView, AMouseDragIntoATokenTakesTheWholeToken)
{
    TokenText t;
    t.view->show();
    t.mouse(EventType::LeftMouseDown, t.pointOf(1));
    EXPECT_TRUE(t.view->mouseIsDown());
    // The anchor stays at 1 and the end is carried from inside the date to 9, hence (1, 8).
    t.mouse(EventType::LeftMouseDragged, t.pointOf(6));
    EXPECT_EQ(t.view->selectedRange(), Range(1, 8));
    // Dragging back out has to release the token again, so the end follows the pointer to 2 before
    // the next drag takes the token in a second time.
    t.mouse(EventType::LeftMouseDragged, t.pointOf(2));
    EXPECT_EQ(t.view->selectedRange().max(), 2u);
    t.mouse(EventType::LeftMouseDragged, t.pointOf(7));
    t.mouse(EventType::LeftMouseUp, t.pointOf(7));
    EXPECT_FALSE(t.view->mouseIsDown());
    EXPECT_EQ(t.view->selectedRange(), Range(1, 8));
}

TEST(ZVTextView, EditsNeverCutATokenTableWithUndoAndRedo)
{
    // The edit is a function so that key presses and direct calls can share one table. It runs on
    // a new fixture after the selection is set, and the expected text is the whole string.
    struct Case {
        const char* name;
        Range selection;
        std::function<void(TokenText&)> edit;
        QString expected;
    };
    // Typing over (2, 4) shows the widening: the range ends at 6 inside the date, so the selection
    // becomes (2, 7) and "e May 3" gives way to "x", leaving "Dux on p1213.". In the case that
    // edits part of a token, (5, 2) widens to the whole date. That case calls
    // shouldChangeTextInRange alone, and the call itself is expected to put "June" in the text.
    const std::vector<Case> cases = {
        {"backspace just after a token deletes it", Range(9, 0), [](TokenText& t) { t.key(Qt::Key_Backspace); },
         QStringLiteral("Due  on p1213.")},
        {"backspace just before a token deletes one character", Range(4, 0), [](TokenText& t) { t.key(Qt::Key_Backspace); },
         QStringLiteral("DueMay 3 on p1213.")},
        {"delete just before a token deletes it", Range(4, 0), [](TokenText& t) { t.key(Qt::Key_Delete); },
         QStringLiteral("Due  on p1213.")},
        {"deleting one of two adjacent tokens", T2, [](TokenText& t) { t.key(Qt::Key_Backspace); },
         QStringLiteral("Due May 3 on p13.")},
        {"typing over a selection that holds a token replaces the token", Range(2, 4),
         [](TokenText& t) { t.key(Qt::Key_X, 0, QStringLiteral("x")); },
         QStringLiteral("Dux on p1213.")},
        {"an edit of part of a token replaces all of it", Range(0, 0),
         [](TokenText& t) { t.step([&] { t.view->shouldChangeTextInRange(Range(5, 2), QStringLiteral("June")); }); },
         QStringLiteral("Due June on p1213.")},
        {"typing right after a token", Range(9, 0), [](TokenText& t) { t.key(Qt::Key_Y, 0, QStringLiteral("y")); },
         QStringLiteral("Due May 3y on p1213.")},
        {"a new token", Range(0, 0),
         [](TokenText& t) {
             // A direct call does not end the undo group as a key press does, so it is wrapped in
             // a step.
             t.step([&] { t.view->insertToken(QStringLiteral("count"), AttributedString(QStringLiteral("24")), nullptr); });
         },
         QStringLiteral("24Due May 3 on p1213.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TokenText t;
        t.view->setSelectedRange(c.selection);
        const AttributedString before = t.text();
        // Read back from the view and not taken from the table, since setting the selection may
        // have widened it.
        const Range selectionBefore = t.view->selectedRange();
        c.edit(t);
        EXPECT_EQ(t.view->string(), c.expected);
        const AttributedString after = t.text();
        // No token lost part of itself: each remaining token is one of the originals.
        for (std::uint64_t i = 0; i < t.view->textLength(); ++i) {
            // The date has 5 characters and the page tokens have 2, as does the inserted "24". A
            // token that had lost a character would show up as 4 or 1.
            if (const auto token = t.token(i))
                EXPECT_TRUE(token->length == 2 || token->length == 5) << i;
        }
        ASSERT_TRUE(t.undo->canUndo());
        t.undo->undo();
        EXPECT_TRUE(t.text() == before);
        EXPECT_FALSE(t.undo->canUndo());   // one step for the one action
        // The expected selection passes through the view's own token adjustment, so the test does
        // not depend on a raw range being restored as it was.
        EXPECT_EQ(t.view->selectedRange(), t.view->_rangeFromProposedRange(selectionBefore));
        t.undo->redo();
        // Attributed strings are compared here, not plain text, so redo must bring back the token
        // attributes as well as the characters.
        EXPECT_TRUE(t.text() == after);
    }
}

TEST(ZVTextView, TypedTextNeverBecomesPartOfAToken)
{
    TokenText t;
    tokentest::Delegate delegate;
    t.view->setDelegate(&delegate);
    t.view->setSelectedRange(Range(9, 0));
    // The character before the caret, at 8, belongs to the date. Text typed here would join the
    // token if its attribute were carried over into the typing attributes.
    EXPECT_FALSE(t.view->typingAttributes().contains(ZVTokenAttributeName));
    t.key(Qt::Key_Z, 0, QStringLiteral("z"));
    EXPECT_EQ(t.token(4), T1);
    EXPECT_FALSE(t.token(9));
    // Attributes set from outside lose the token too, and the delegate hears what was kept.
    platform::ValueMap withToken = t.view->textStorage().attributesAtIndex(4);
    // Character 4 carries both the token attribute and the font, so this checks that only the
    // token is dropped.
    t.view->setTypingAttributes(withToken);
    EXPECT_FALSE(t.view->typingAttributes().contains(ZVTokenAttributeName));
    EXPECT_FALSE(delegate.lastTypingAttributes.contains(ZVTokenAttributeName));
    EXPECT_TRUE(delegate.lastTypingAttributes.contains(platform::NSFontAttributeName));
    // The delegate is declared after the fixture and so destroyed before it. Clearing it keeps the
    // view from holding a pointer to a dead object.
    t.view->setDelegate(nullptr);
}

TEST(ZVTextView, CopyAndPasteKeepTokensAndTheirIdentity)
{
    TokenText t;
    // A pasteboard with a name of its own keeps the test away from the user's clipboard.
    auto pasteboard = platform::Pasteboard::pasteboardWithUniqueName();
    t.view->setSelectedRange(Range(3, 6));   // " May 3"
    ASSERT_TRUE(t.view->writeSelectionToPasteboard(*pasteboard));
    // The token type is offered ahead of the plain string, so a reader that takes the first type
    // it understands gets the tokens.
    EXPECT_EQ(pasteboard->types().front(), ZVTokenPasteBoardType);
    EXPECT_EQ(pasteboard->stringForType(platform::PasteboardTypeString), QStringLiteral(" May 3"));

    // Into another view: the token arrives whole with its identity.
    TokenText other;
    other.view->setSelectedRange(Range(0, 0));
    other.step([&] { EXPECT_TRUE(other.view->readSelectionFromPasteboard(*pasteboard)); });
    EXPECT_EQ(other.view->string().left(6), QStringLiteral(" May 3"));
    // The pasted space takes index 0, so the token starts at 1, and the caret ends up after the
    // six pasted characters.
    EXPECT_EQ(other.token(1), Range(1, 5));
    EXPECT_EQ(tokenUUID(other, 1), tokenUUID(t, 4));
    EXPECT_EQ(other.view->selectedRange(), Range(6, 0));

    // Pasted twice side by side: two tokens, not one run of twice the text.
    t.view->setSelectedRange(T1);
    ASSERT_TRUE(t.view->writeSelectionToPasteboard(*pasteboard));
    // The text is 19 long, so this is its end. The first paste fills 19–23 and the second starts
    // at 24. Both come from the same data, yet they must not merge into one run of ten characters.
    t.view->setSelectedRange(Range(19, 0));
    t.step([&] { t.view->readSelectionFromPasteboard(*pasteboard); });
    t.step([&] { t.view->readSelectionFromPasteboard(*pasteboard); });
    EXPECT_EQ(t.token(19), Range(19, 5));
    EXPECT_EQ(t.token(24), Range(24, 5));
    EXPECT_EQ(tokenUUID(t, 19), tokenUUID(t, 4));   // the first paste keeps its identity
}

// A paste is an edit like any other: checked, undoable and announced, so the undo steps
// after it apply to the text they were made on.
TEST(ZVTextView, APasteIsUndoneAndLaterUndosStillApply)
{
    TokenText t;
    // Counts the change announcements only, so a paste that altered the storage without telling
    // the delegate would be noticed.
    struct Counter : platform::TextViewDelegate {
        void textDidChange(platform::TextView*) override { ++changes; }
        int changes = 0;
    } counter;
    t.view->setDelegate(&counter);
    auto pasteboard = platform::Pasteboard::pasteboardWithUniqueName();
    t.view->setSelectedRange(T2);
    t.view->writeSelectionToPasteboard(*pasteboard);

    const AttributedString original = t.text();
    t.view->setSelectedRange(Range(0, 0));
    t.key(Qt::Key_A, 0, QStringLiteral("A"));
    const AttributedString typed = t.text();
    t.view->setSelectedRange(Range(1, 0));
    t.step([&] { t.view->readSelectionFromPasteboard(*pasteboard); });
    EXPECT_EQ(t.view->string(), QStringLiteral("A12Due May 3 on p1213."));
    // One change for the typed "A" and one for the paste; copying and moving the selection add
    // none.
    EXPECT_EQ(counter.changes, 2);
    t.key(Qt::Key_End);
    t.key(Qt::Key_B, 0, QStringLiteral("B"));

    // Three undos take back "B", the paste and "A" in turn. Had the paste not been recorded,
    // undoing "A" would work on positions shifted by the two pasted characters.
    t.undo->undo();
    EXPECT_EQ(t.view->string(), QStringLiteral("A12Due May 3 on p1213."));
    t.undo->undo();
    EXPECT_TRUE(t.text() == typed);
    t.undo->undo();
    EXPECT_TRUE(t.text() == original);
    t.view->setDelegate(nullptr);

    // A refused paste changes nothing.
    t.view->setEditable(false);
    // All edits have been undone by now, so the original text is the one to compare with.
    t.view->setSelectedRange(Range(0, 0));
    t.step([&] { t.view->readSelectionFromPasteboard(*pasteboard); });
    EXPECT_TRUE(t.text() == original);
}

TEST(ZVTextView, DamagedTokenDataFailsThePasteAndChangesNothing)
{
    // Three ways to be unreadable: no XML at all, a prefix that is used without being declared,
    // and well-formed XML with an element named unknownclass.
    for (const QByteArray& data : {QByteArray("not xml at all"), QByteArray("<?xml version=\"1.0\"?><zv:number/>"),
                                   QByteArray("<?xml version=\"1.0\"?><unknownclass/>")}) {
        TokenText t;
        auto pasteboard = platform::Pasteboard::pasteboardWithUniqueName();
        pasteboard->setDataForType(data, ZVTokenPasteBoardType);
        const AttributedString before = t.text();
        EXPECT_FALSE(t.view->readSelectionFromPasteboard(*pasteboard, ZVTokenPasteBoardType)) << data.constData();
        EXPECT_TRUE(t.text() == before);
        // A failed read must not leave even an empty undo step behind.
        EXPECT_FALSE(t.undo->canUndo());
    }
}

TEST(ZVTextView, ClicksOnASelectedTokenReachTheDelegate)
{
    TokenText t;
    tokentest::Delegate delegate;
    t.view->setDelegate(&delegate);
    t.view->show();
    // This click both selects the date and is reported as a single click. The double click that
    // follows adds its own entry, and the reported index is the token's start, 4, not the clicked
    // character 6.
    t.click(6);
    EXPECT_EQ(t.view->selectedRange(), T1);
    t.click(6, 2);
    t.click(15);
    t.click(1);   // no token: nothing
    const std::vector<tokentest::Delegate::Click> expected = {
        {1, QStringLiteral("date"), 4}, {2, QStringLiteral("date"), 4}, {1, QStringLiteral("page"), 14}};
    EXPECT_EQ(delegate.clicks, expected);
    // The delegate also hears of the spell-checking switch.
    t.view->toggleContinuousSpellChecking(nullptr);
    EXPECT_TRUE(t.view->isContinuousSpellCheckingEnabled());
    EXPECT_EQ(delegate.spellCheckToggles, 1);
    t.view->setDelegate(nullptr);
}

namespace {

// A token text view in a scroll view with the kit's horizontal ruler.
struct RulerFixture {
    // The screen is optional; without one, the window is left wherever it is shown by default.
    explicit RulerFixture(QScreen* screen = nullptr)
    {
        // Set before the ruler is switched on, so that the scroll view creates the kit's ruler and
        // not its default one.
        platform::ScrollView::setRulerViewClass(
            [](platform::ScrollView* view, platform::RulerOrientation o) { return new ZVRulerView(view, o); });
        scroll.resize(420, 200);
        scroll.setHasHorizontalRuler(true);
        scroll.setRulersVisible(true);
        text.view->resize(400, 160);
        // The fixture gives up the view here and its own pointer becomes null. From now on the
        // helpers of the text fixture that go through that pointer must not be used; reach the
        // view through view() instead.
        scroll.setDocumentView(text.view.release());
        if (screen) {
            scroll.setScreen(screen);
            scroll.move(screen->geometry().topLeft() + QPoint(20, 20));
        }
        scroll.show();
        scroll.tile();
        ruler = scroll.horizontalRulerView();
    }
    // The ruler class is a static setting shared by all scroll views, so it is reset for the tests
    // that follow.
    ~RulerFixture() { platform::ScrollView::setRulerViewClass({}); }
    // The cast holds because the constructor made a ZVTextView the document view.
    ZVTextView* view() const { return static_cast<ZVTextView*>(scroll.documentView()); }
    // A mouse event at x in the ruler, `below` points under its top edge.
    void mouse(EventType type, double x, double below = 8)
    {
        // The event wants window coordinates, so the point is mapped out of the ruler. Fractions
        // of x are cut off on the way.
        const QPoint inWindow = ruler->mapTo(ruler->window(), QPoint(int(x), int(below)));
        ruler->eventRouter().dispatch(platform::Event::mouseEvent(type, platform::Point(inWindow.x(), inWindow.y()), 0,
                                                                  platform::Event::currentTimestamp(), ruler->window()));
    }
    platform::ParagraphStyle styleAt(std::uint64_t index) const
    {
        const platform::Value value = view()->textStorage().attribute(platform::NSParagraphStyleAttributeName, index);
        // A character without a paragraph style counts as having the default one, default tab
        // stops included.
        return value.isNil() ? platform::ParagraphStyle::defaultParagraphStyle() : *platform::ParagraphStyle::fromValue(value);
    }

    // Declared before the scroll view and so destroyed after it, which keeps the undo manager
    // alive until the scroll view is gone.
    TokenText text;
    platform::ScrollView scroll;
    platform::RulerView* ruler = nullptr;
};

}  // namespace

TEST(ZVTextView, ARulerPressDragsOutANewLeftTabStop)
{
    RulerFixture f;
    ZVTextView* view = f.view();
    view->setSelectedRange(Range(2, 0));
    const AttributedString before(view->textStorage());
    ASSERT_EQ(f.styleAt(2).tabStops, platform::ParagraphStyle::defaultTabStops());

    const double padding = view->textContainer().lineFragmentPadding();
    // Tab stops are measured from where the text starts, which is the container's origin plus the
    // line padding. With that point as x0 in ruler coordinates, a drop at x0 + 90 should make a
    // stop at 90.
    const double x0 = f.ruler->rulerPositionForClientLocation(view->textContainerOrigin().x + padding);
    f.mouse(EventType::LeftMouseDown, x0 + 40);
    // The press has already taken the default stops away, and a marker follows the pointer.
    EXPECT_TRUE(f.styleAt(2).tabStops.empty());
    ASSERT_EQ(f.ruler->markers().size(), 1u);
    f.mouse(EventType::LeftMouseDragged, x0 + 70);
    f.mouse(EventType::LeftMouseUp, x0 + 90);
    // The ruler's mouse helper does not end the undo group, so this makes the press, drag and drop
    // one finished step.
    platform::UndoManager::closeEventGroups();

    const std::vector<platform::TextTab> tabs = f.styleAt(2).tabStops;
    ASSERT_EQ(tabs.size(), 1u);
    EXPECT_EQ(tabs.front().tabStopType(), platform::NSLeftTabStopType);
    EXPECT_NEAR(tabs.front().location(), 90, 0.5);
    ASSERT_EQ(f.ruler->markers().size(), 1u);   // the ruler shows the paragraph's one stop
    // A marker's location includes the container origin and the padding, while the tab stop itself
    // holds just the 90.
    EXPECT_NEAR(f.ruler->markers().front()->markerLocation(), view->textContainerOrigin().x + padding + 90, 0.5);

    // Press and drop are one step: undo brings the default stops back.
    f.text.undo->undo();
    EXPECT_TRUE(AttributedString(view->textStorage()) == before);
    EXPECT_FALSE(f.text.undo->canUndo());
    f.text.undo->redo();
    EXPECT_EQ(f.styleAt(2).tabStops.size(), 1u);
}

TEST(ZVTextView, ATabStopDroppedOffTheRulerIsNotAdded)
{
    RulerFixture f;
    ZVTextView* view = f.view();
    // The caret goes to the end of the text to add a second paragraph, then back to 0 so that the
    // ruler acts on the first.
    view->setSelectedRange(Range(19, 0));
    view->insertText(QStringLiteral("\nA second paragraph"));
    view->setSelectedRange(Range(0, 0));
    f.mouse(EventType::LeftMouseDown, 60);
    // Same x, but 80 points under the ruler's top edge, which takes the new marker off the ruler
    // before the button is released.
    f.mouse(EventType::LeftMouseDragged, 60, 80);
    f.mouse(EventType::LeftMouseUp, 60, 80);
    EXPECT_TRUE(f.styleAt(0).tabStops.empty());   // the first press still cleared the defaults
    EXPECT_TRUE(f.ruler->markers().empty());
    // ... of that paragraph only.
    EXPECT_EQ(f.styleAt(view->textLength() - 1).tabStops, platform::ParagraphStyle::defaultTabStops());
}

TEST(ZVTextView, Screenshot)
{
    // One picture for each screen, so that a run with screens of different scales covers both file
    // names used below.
    for (QScreen* screen : QGuiApplication::screens()) {
        RulerFixture f(screen);
        ZVTextView* view = f.view();
        view->setTextContainerInset(platform::Size(6, 6));
        // Tokens shown with a background, as an element's editor would mark them.
        const platform::Value tint = platform::Color::colorWithCalibratedRed(0.85, 0.92, 0.80).toValue();
        for (Range token : {T1, T2})
            view->textStorage().addAttribute(platform::NSBackgroundColorAttributeName, tint, token);
        // The second page token gets a different colour from the first, so the picture shows two
        // tokens where they touch.
        view->textStorage().addAttribute(platform::NSBackgroundColorAttributeName,
                                         platform::Color::colorWithCalibratedRed(0.80, 0.88, 0.95).toValue(), T3);
        view->setSelectedRange(Range(19, 0));
        view->insertText(QStringLiteral("\n\tCol A\tCol B"));
        // The inserted newline is at 19 and the tab at 20, so 21 lies in the second paragraph and
        // the presses below set that paragraph's stops.
        view->setSelectedRange(Range(21, 0));
        // Press and release at the same spot, with no drag between, are meant to place a stop
        // right there.
        for (double x : {90.0, 200.0}) {
            f.mouse(EventType::LeftMouseDown, x);
            f.mouse(EventType::LeftMouseUp, x);
        }
        view->showFindIndicatorForRange(Range(10, 2));
        // Selecting the date moves back to the first paragraph, whose stops the presses did not
        // touch, so the ruler shows the defaults again.
        view->setSelectedRange(T1);
        // The window must be on screen before it is grabbed, or the picture could miss its
        // contents.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.scroll));
        EXPECT_EQ(f.ruler->markers().size(), 12u);   // the first paragraph's default stops
        const QImage shot = f.scroll.grab().toImage();
        // The file name depends only on the scale, so screens with the same scale share one name.
        tftest::saveScreenshot(shot, f.scroll.devicePixelRatioF() > 1 ? QStringLiteral("ui-token-text-view@2x")
                                                                      : QStringLiteral("ui-token-text-view"));
    }
}
