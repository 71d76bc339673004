// The editor core: every kind of edit goes through the check, and undo and redo of each
// restore the exact characters, attributes and selection; a refused edit changes nothing
// and leaves nothing to undo; the caret moves by characters (whole surrogate pairs),
// words, lines and paragraphs; typing attributes follow the selection.

#include <Platform/Core/UndoManager.h>
#include <Platform/Text/Font.h>
#include <Platform/Text/LayoutManager.h>
#include <Platform/Text/ParagraphStyle.h>
#include <Platform/Text/TextAttributes.h>
#include <Platform/Text/TextContainer.h>
#include <Platform/Text/TextEditor.h>
#include <Platform/Text/TextStorage.h>
#include <Platform/Text/TextTab.h>

#include <gtest/gtest.h>

#include <functional>

using namespace platform;

namespace {

// Stands in for the view that owns an editor: it supplies the undo manager, can refuse edits, and
// records what the editor asked and announced so that the tests can check those calls.
class Editor : public TextEditor {
public:
    // The container is 200 wide and practically endless in height, so the text can wrap but does
    // not run out of room.
    Editor() : TextEditor(Size(200, 10000000)) {}
    UndoManager* undoManager() const override { return manager.get(); }
    bool shouldChangeTextInRange(Range range, const QString& string) override
    {
        // The range is recorded before the answer is known, so refused edits appear in the list
        // too. The base class is asked first, and refuse can only turn its yes into a no.
        asked.push_back(range);
        return TextEditor::shouldChangeTextInRange(range, string) && !refuse;
    }
    void didChangeText() override { ++changes; }

    // Shared rather than owned outright, so that a test can keep the manager, with its recorded
    // actions, alive after the editor is destroyed.
    std::shared_ptr<UndoManager> manager = std::make_shared<UndoManager>();
    std::vector<Range> asked;
    bool refuse = false;
    int changes = 0;
};

// Builds a map with the font as its only key. Comparing it with an editor's attributes therefore
// also fails if some other attribute has crept in.
ValueMap attributes(double size, const QString& family = QStringLiteral("DejaVuSans"))
{
    return {{NSFontAttributeName, Font::fontWithName(family, size).toValue()}};
}

// Two runs and two paragraphs, so attributes and paragraph styles are both at stake.
AttributedString sample()
{
    // "wide" takes characters 6 to 9 in size 18, the newline is character 16, and the whole text
    // is 28 long. The ranges in the tests count on these positions.
    AttributedString s(QStringLiteral("Hello wide world\nSecond line"), attributes(12));
    s.addAttributes(attributes(18), Range(6, 4));
    return s;
}

// One user action, then the end of its event, as the view's event loop ends it.
void step(const std::function<void()>& action)
{
    action();
    // Closing the groups here makes each step a separate undo. Edits that are to be undone one by
    // one must each go through their own step.
    UndoManager::closeEventGroups();
}

}  // namespace

TEST(TextEditor, UndoAndRedoOfEveryEditRestoreTheExactText)
{
    // One edit and the selection it starts from. The function gets the editor already filled with
    // the sample.
    struct Case {
        const char* name;
        Range selection;
        std::function<void(Editor&)> edit;
    };
    // The ranges are chosen for what they cross: (3, 9) runs from "lo" through the large "wide"
    // into "world", (16, 0) stands just before the newline, and (2, 20) spans the paragraph end.
    // The last case selects (1, 2) but edits (0, 16), so the selection has to survive a change
    // made to a different range.
    const std::vector<Case> cases = {
        {"typing at a caret", Range(5, 0), [](Editor& e) { e.insertText(QStringLiteral(", dear")); }},
        {"typing over a selection across runs", Range(3, 9), [](Editor& e) { e.insertText(QStringLiteral("p")); }},
        {"newline", Range(10, 0), [](Editor& e) { e.insertNewline(); }},
        {"tab", Range(0, 0), [](Editor& e) { e.insertTab(); }},
        {"delete backward", Range(7, 0), [](Editor& e) { e.deleteBackward(); }},
        {"delete forward over a paragraph end", Range(16, 0), [](Editor& e) { e.deleteForward(); }},
        {"delete a selection", Range(2, 20), [](Editor& e) { e.deleteSelection(); }},
        {"attributed insertion", Range(0, 0),
         [](Editor& e) { e.insertText(AttributedString(QStringLiteral("Big "), attributes(30))); }},
        {"attributes only", Range(1, 2),
         [](Editor& e) {
             e.changeAttributesInRange(Range(0, 16), [](AttributedString& s) { s.addAttributes(attributes(9), Range(0, 5)); });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Editor editor;
        editor.setAttributedString(sample());
        editor.setSelectedRange(c.selection);
        // A copy is needed, because the storage itself goes on changing with the edit, the undo
        // and the redo.
        const AttributedString before(editor.textStorage());
        step([&] { c.edit(editor); });
        const AttributedString after(editor.textStorage());
        const std::vector<Range> selectionAfter = editor.selectedRanges();
        // An edit that did nothing would make the comparisons below pass without testing anything,
        // so the case stops here.
        ASSERT_FALSE(before == after);
        // Exactly one announcement also shows that setting the text beforehand was not announced
        // as an edit.
        EXPECT_EQ(editor.changes, 1);

        ASSERT_TRUE(editor.manager->canUndo());
        editor.manager->undo();
        EXPECT_TRUE(AttributedString(editor.textStorage()) == before);
        EXPECT_EQ(editor.selectedRange(), c.selection);
        editor.manager->redo();
        EXPECT_TRUE(AttributedString(editor.textStorage()) == after);
        EXPECT_EQ(editor.selectedRanges(), selectionAfter);
        // The second undo shows that redo registers its own reversal, and that this restores the
        // same text as the first one did.
        editor.manager->undo();
        EXPECT_TRUE(AttributedString(editor.textStorage()) == before);
        EXPECT_EQ(editor.changes, 4);   // the edit, and each undo and redo announced
    }
}

// Starting from "abc" with the caret at its end, the text becomes "abcd", then "bcd", then
// "XYbcd". Four steps run but only three can be undone, since moving the caret registers nothing.
TEST(TextEditor, SuccessiveEditsUndoInOrder)
{
    Editor editor;
    editor.setString(QStringLiteral("abc"));
    step([&] { editor.insertText(QStringLiteral("d")); });
    step([&] { editor.moveToBeginningOfDocument(); });
    step([&] { editor.deleteForward(); });
    step([&] { editor.insertText(QStringLiteral("XY")); });
    EXPECT_EQ(editor.string(), QStringLiteral("XYbcd"));
    const QStringList expected = {QStringLiteral("bcd"), QStringLiteral("abcd"), QStringLiteral("abc")};
    for (const QString& text : expected) {
        editor.manager->undo();
        EXPECT_EQ(editor.string(), text);
    }
    EXPECT_FALSE(editor.manager->canUndo());
    // Redo walks the same states forwards, each call bringing back one step.
    for (const QString& text : {QStringLiteral("abcd"), QStringLiteral("bcd"), QStringLiteral("XYbcd")}) {
        editor.manager->redo();
        EXPECT_EQ(editor.string(), text);
    }
}

TEST(TextEditor, ARefusedEditChangesNothingAndLeavesNoUndo)
{
    Editor editor;
    editor.setString(QStringLiteral("keep"));
    editor.refuse = true;
    step([&] { editor.insertText(QStringLiteral("x")); });
    step([&] { editor.deleteBackward(); });
    EXPECT_EQ(editor.string(), QStringLiteral("keep"));
    EXPECT_EQ(editor.changes, 0);
    EXPECT_FALSE(editor.manager->canUndo());
    // The insertion asks about the empty range at the caret, (4, 0), and the deletion about the
    // character before it, (3, 1). The caret is still at 4 for the second question because the
    // first edit was refused.
    EXPECT_EQ(editor.asked, (std::vector<Range>{Range(4, 0), Range(3, 1)}));

    editor.refuse = false;
    // With refuse lifted, only the editable flag is left to stop the insertion.
    editor.setEditable(false);
    step([&] { editor.insertText(QStringLiteral("x")); });
    EXPECT_EQ(editor.string(), QStringLiteral("keep"));
}

TEST(TextEditor, AChangeOfAttributesMustKeepTheCharacters)
{
    Editor editor;
    editor.setString(QStringLiteral("text"));
    // The function gets an attributed string it could alter freely. Removing a character from it
    // raises a logic_error, and the editor's own text stays as it was.
    EXPECT_THROW(editor.changeAttributesInRange(Range(0, 4), [](AttributedString& s) { s.deleteCharactersInRange(Range(0, 1)); }),
                 std::logic_error);
    EXPECT_EQ(editor.string(), QStringLiteral("text"));
}

TEST(TextEditor, TheCaretMovesByWholeCharactersWordsAndLines)
{
    Editor editor;
    // A surrogate pair (U+1F600) and an accent that combines with its letter.
    editor.setAttributedString(AttributedString(QStringLiteral("a\U0001F600e\u0301 two words\nnext"), attributes(12)));
    editor.setSelectedRange(Range(0, 0));
    // In UTF-16 units "a" is 0, the surrogate pair 1 and 2, "e" 3 and its accent 4, so the caret
    // may stop at 1, 3 and 5 but not at 2 or 4.
    const std::vector<std::uint64_t> rights = {1, 3, 5};
    for (std::uint64_t expected : rights) {
        editor.moveRight();
        EXPECT_EQ(editor.selectedRange(), Range(expected, 0));
    }
    editor.moveLeft();
    EXPECT_EQ(editor.selectedRange(), Range(3, 0));
    step([&] { editor.deleteBackward(); });
    EXPECT_EQ(editor.string().left(2), QStringLiteral("ae"));   // the whole pair went
    // Puts the pair back, since the positions used below count its two units.
    editor.manager->undo();

    editor.setSelectedRange(Range(6, 0));   // at the start of "two"
    editor.moveWordRight();
    EXPECT_EQ(editor.selectedRange(), Range(9, 0));
    editor.moveWordRight();
    EXPECT_EQ(editor.selectedRange(), Range(15, 0));
    editor.moveWordLeftAndModifySelection();
    // The caret goes from 15 back to the start of "words" at 10, while the anchor stays at 15.
    EXPECT_EQ(editor.selectedRange(), Range(10, 5));
    editor.moveToEndOfLine();
    EXPECT_EQ(editor.selectedRange(), Range(15, 0));   // before the paragraph's end
    editor.moveDown();
    // Column 15 lies beyond the end of "next", so the caret lands at the end of the text.
    EXPECT_EQ(editor.selectedRange().location, editor.textLength());
    editor.moveToBeginningOfLine();
    EXPECT_EQ(editor.selectedRange(), Range(16, 0));
    editor.moveUp();
    EXPECT_EQ(editor.selectedRange(), Range(0, 0));
    editor.selectAll();
    EXPECT_EQ(editor.selectedRange(), Range(0, editor.textLength()));
    editor.moveLeft();
    // Moving left from a selection collapses it to its start instead of moving on from its end.
    EXPECT_EQ(editor.selectedRange(), Range(0, 0));
}

// The lines start at 0, 11 and 14. From column 8 the caret is held at 13, the end of "ab", and
// then reaches 14 + 8 = 22, because the starting column is remembered and not the one it was
// forced into.
TEST(TextEditor, UpAndDownKeepTheColumnWhereTheyBegan)
{
    Editor editor;
    editor.setAttributedString(AttributedString(QStringLiteral("abcdefghij\nab\nabcdefghij"), attributes(12)));
    editor.setSelectedRange(Range(8, 0));
    editor.moveDown();
    EXPECT_EQ(editor.selectedRange(), Range(13, 0));   // the end of the short line
    editor.moveDown();
    EXPECT_EQ(editor.selectedRange(), Range(22, 0));   // back in the column it began in
    editor.moveUp();
    editor.moveUp();
    EXPECT_EQ(editor.selectedRange(), Range(8, 0));
    editor.moveDownAndModifySelection();
    EXPECT_EQ(editor.selectedRange(), Range(8, 5));
    // Any other change of the selection forgets the column.
    editor.setSelectedRange(Range(12, 0));
    editor.moveDown();
    // Position 12 is column 1 of the short line, so the caret goes to 14 + 1 = 15. With the old
    // column 8 still in force it would be 22.
    EXPECT_EQ(editor.selectedRange(), Range(15, 0));
}

TEST(TextEditor, ExtendingTheSelectionKeepsItsAnchor)
{
    Editor editor;
    editor.setString(QStringLiteral("abcdef"));
    editor.setSelectedRange(Range(3, 0));
    editor.moveRightAndModifySelection();
    editor.moveRightAndModifySelection();
    EXPECT_EQ(editor.selectedRange(), Range(3, 2));
    for (int i = 0; i < 4; ++i)
        editor.moveLeftAndModifySelection();
    // Four steps left take the moving end from 5 to 1. The anchor at 3 is now the upper end, which
    // gives (1, 2).
    EXPECT_EQ(editor.selectedRange(), Range(1, 2));   // passed back over the anchor
    editor.moveToEndOfLineAndModifySelection();
    // The moving end jumps from 1 to 6 and the anchor becomes the lower end again.
    EXPECT_EQ(editor.selectedRange(), Range(3, 3));
}

TEST(TextEditor, SelectionByWordAndParagraph)
{
    Editor editor;
    editor.setString(QStringLiteral("one two\nthree"));
    EXPECT_EQ(editor.selectionRangeForProposedRange(Range(5, 0), NSSelectByWord), Range(4, 3));
    // The proposed range touches both words, so it grows to the start of the first and the end of
    // the second.
    EXPECT_EQ(editor.selectionRangeForProposedRange(Range(1, 4), NSSelectByWord), Range(0, 7));
    // A paragraph includes its newline: seven characters and the separator make 8.
    EXPECT_EQ(editor.selectionRangeForProposedRange(Range(2, 0), NSSelectByParagraph), Range(0, 8));
    EXPECT_EQ(editor.selectionRangeForProposedRange(Range(3, 0), NSSelectByWord), Range(3, 1));   // the space
    EXPECT_EQ(editor.selectionRangeForProposedRange(Range(9, 0), NSSelectByCharacter), Range(9, 0));
}

// A caret takes the attributes of the text around it and a selection those of the text it covers.
// Typed text must receive what typingAttributes reported.
TEST(TextEditor, TypingAttributesFollowTheSelection)
{
    Editor editor;
    editor.setAttributedString(sample());
    editor.setSelectedRange(Range(8, 0));   // inside the large word
    EXPECT_EQ(editor.typingAttributes(), attributes(18));
    step([&] { editor.insertText(QStringLiteral("x")); });
    EXPECT_EQ(editor.textStorage().attributesAtIndex(8), attributes(18));
    editor.setSelectedRange(Range(0, 3));
    EXPECT_EQ(editor.typingAttributes(), attributes(12));
}

TEST(TextEditor, UndoOfAnEditorThatHasGoneDoesNothing)
{
    auto manager = std::make_shared<UndoManager>();
    {
        Editor editor;
        // Must be replaced before the first edit, so that the action is recorded in the manager
        // that outlives the editor.
        editor.manager = manager;
        step([&] { editor.insertText(QStringLiteral("gone")); });
        EXPECT_TRUE(manager->canUndo());
    }
    manager->undo();   // must not touch the dead editor
    SUCCEED();
}
