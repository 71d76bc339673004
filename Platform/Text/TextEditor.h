#pragma once

// The editor core of the text views: caret and selection over a text storage laid out
// by a layout manager in one text container, the typing attributes, the check every
// user edit passes, undo of every edit, and the editing commands (typing, deleting,
// moving and extending the selection). It draws nothing and knows no events: the text
// view turns input into these calls and paints the layout, the selection and the caret.
// Text edited here lays out exactly as an element lays it out, because it is the same
// storage, layout manager and container.
//
// Every user edit takes one path (performEdit): shouldChangeTextInRange, the storage
// changed, an undo action registered that puts the replaced characters back with their
// attributes (and redo the same way), the selection moved past the new text,
// didChangeText. replaceCharactersInRange is the programmatic change: the storage
// only, as the platform's is.
//
// Undo goes to undoManager() (none: the edits are not undoable). Each action is aimed
// at an object of the editor's own, so actions left behind by an editor that has gone
// are skipped.
//
// Subclasses adjust the selection (setSelectedRanges, selectionRangeForProposedRange),
// the typing attributes and the check; every command goes through those virtuals.
//
// Main thread only, like the text system.

#include <Platform/Core/Geometry.h>
#include <Platform/Core/Object.h>
#include <Platform/Core/Value.h>
#include <Platform/Text/AttributedString.h>

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

class LayoutManager;
class TextContainer;
class TextStorage;
class UndoManager;

enum SelectionAffinity : std::uint32_t {
    NSSelectionAffinityUpstream = 0,
    NSSelectionAffinityDownstream = 1,
};

enum SelectionGranularity : std::uint32_t {
    NSSelectByCharacter = 0,
    NSSelectByWord = 1,
    NSSelectByParagraph = 2,
};

class TextEditor {
public:
    // A storage, layout manager and container of the editor's own; the container is
    // `containerSize` (unbounded by default) with the platform's line padding.
    explicit TextEditor(Size containerSize = Size(10000000, 10000000));
    virtual ~TextEditor();
    TextEditor(const TextEditor&) = delete;
    TextEditor& operator=(const TextEditor&) = delete;

    // ---- Text and layout
    TextStorage& textStorage() const { return *m_storage; }
    const std::shared_ptr<TextStorage>& sharedTextStorage() const { return m_storage; }
    LayoutManager& layoutManager() const { return *m_layoutManager; }
    TextContainer& textContainer() const { return *m_container; }
    // Lays out another storage (one that a controller owns): the editor's layout
    // manager moves to it, the selection goes to its start.
    void replaceTextStorage(const std::shared_ptr<TextStorage>& textStorage);
    // Another layout manager (a subclass) for the container, on the same storage.
    void replaceLayoutManager(const std::shared_ptr<LayoutManager>& layoutManager);
    const QString& string() const;
    std::uint64_t textLength() const;
    // Replaces the whole text, no check and no undo; the caret goes to the end.
    void setString(const QString& string);
    void setAttributedString(const AttributedString& string);

    bool isEditable() const { return m_editable; }
    void setEditable(bool flag) { m_editable = flag; }
    bool isSelectable() const { return m_selectable || m_editable; }
    void setSelectable(bool flag) { m_selectable = flag; }
    bool allowsUndo() const { return m_allowsUndo; }
    void setAllowsUndo(bool flag) { m_allowsUndo = flag; }

    // The manager edits register with; none by default.
    virtual UndoManager* undoManager() const { return nullptr; }

    // ---- Selection. There is always at least one range; ranges are kept inside the
    // text. `stillSelecting` says a mouse drag is still going on.
    const std::vector<Range>& selectedRanges() const { return m_selectedRanges; }
    Range selectedRange() const { return m_selectedRanges.front(); }
    SelectionAffinity selectionAffinity() const { return m_affinity; }
    void setSelectedRange(Range range);
    virtual void setSelectedRange(Range range, SelectionAffinity affinity, bool stillSelecting);
    virtual void setSelectedRanges(std::vector<Range> ranges, SelectionAffinity affinity, bool stillSelecting);
    // The range a selection gesture selects when it covers `range`: whole words or
    // paragraphs around it for those granularities.
    virtual Range selectionRangeForProposedRange(Range range, SelectionGranularity granularity);

    // ---- Typing attributes: what typed text gets. They follow the selection (the
    // character before the caret, or the first selected one).
    virtual ValueMap typingAttributes() const { return m_typingAttributes; }
    virtual void setTypingAttributes(const ValueMap& attributes) { m_typingAttributes = attributes; }

    // ---- Edits
    // Whether a user edit that replaces `range` with `string` may go ahead; refused
    // when the editor is not editable.
    virtual bool shouldChangeTextInRange(Range range, const QString& string);
    // Told after every user edit.
    virtual void didChangeText() {}
    // The programmatic change: the storage only (no check, undo, notice or selection
    // change beyond keeping the selection inside the text).
    virtual void replaceCharactersInRange(Range range, const QString& string);

    // The user's edit path for `replacement` in place of `range`: the check, the change
    // with its undo, the caret after the new text, didChangeText. False when refused.
    bool performEdit(Range range, const AttributedString& replacement);
    // The change and its undo action, without the check or the notice (what
    // performEdit does once the check has passed).
    void applyEdit(Range range, const AttributedString& replacement);
    // An edit of the attributes only: `change` gets a copy of the range's text and
    // must keep its characters; checked, undoable and announced like every edit, the
    // selection kept. False when refused.
    bool changeAttributesInRange(Range range, const std::function<void(AttributedString&)>& change);
    // While performEdit asks the check: the replacement it carries, with attributes.
    const AttributedString* editInProgress() const { return m_editInProgress ? &*m_editInProgress : nullptr; }

    // ---- Commands, named as the platform's action messages
    // Typed text takes the typing attributes; an attributed string keeps its own.
    void insertText(const QString& string);
    void insertText(const AttributedString& string);
    void insertNewline();
    void insertTab();
    void deleteBackward();
    void deleteForward();
    void deleteSelection();
    void selectAll();
    void moveLeft();
    void moveRight();
    void moveUp();
    void moveDown();
    void moveWordLeft();
    void moveWordRight();
    void moveToBeginningOfLine();
    void moveToEndOfLine();
    void moveToBeginningOfDocument();
    void moveToEndOfDocument();
    void moveLeftAndModifySelection();
    void moveRightAndModifySelection();
    void moveUpAndModifySelection();
    void moveDownAndModifySelection();
    void moveWordLeftAndModifySelection();
    void moveWordRightAndModifySelection();
    void moveToBeginningOfLineAndModifySelection();
    void moveToEndOfLineAndModifySelection();

    // ---- Geometry, in container coordinates (points, y down)
    // The caret's rectangle for an insertion point (zero width, the line's height).
    Rect insertionPointRect(std::uint64_t index);
    std::uint64_t characterIndexForInsertionAtPoint(Point point);

protected:
    // Told when the text, its layout or the selection changed, so it is drawn again.
    virtual void editorNeedsDisplay() {}
    // Told after the selection changed (not while a drag is still selecting).
    virtual void selectionDidChange() {}

private:
    // The selections an edit's undo and redo put back: the one before the edit and the
    // one it left.
    struct EditSelections {
        std::vector<Range> before;
        std::vector<Range> after;
    };
    void registerUndoReplacement(Range current, const AttributedString& restore, std::shared_ptr<EditSelections> selections,
                                 bool restoresBefore);
    void updateTypingAttributesFromSelection();
    std::vector<Range> clampedRanges(std::vector<Range> ranges) const;
    // Moves the caret to `index`, or (modifying) the end of the selection that moves.
    void moveTo(std::uint64_t index, bool modify);
    // The selection end that moves when the selection is extended.
    std::uint64_t movingEnd() const;
    std::uint64_t previousCharacterBoundary(std::uint64_t index) const;
    std::uint64_t nextCharacterBoundary(std::uint64_t index) const;
    std::uint64_t previousWordBoundary(std::uint64_t index) const;
    std::uint64_t nextWordBoundary(std::uint64_t index) const;
    std::uint64_t lineStart(std::uint64_t index);
    std::uint64_t lineEnd(std::uint64_t index);
    void moveVertically(int direction, bool modify);

    std::shared_ptr<TextStorage> m_storage;
    std::shared_ptr<LayoutManager> m_layoutManager;
    std::shared_ptr<TextContainer> m_container;
    std::shared_ptr<Object> m_undoTarget = std::make_shared<Object>();
    std::vector<Range> m_selectedRanges{Range(0, 0)};
    SelectionAffinity m_affinity = NSSelectionAffinityDownstream;
    std::uint64_t m_anchor = 0;   // the fixed end while the selection is extended
    ValueMap m_typingAttributes;
    std::optional<AttributedString> m_editInProgress;
    std::shared_ptr<EditSelections> m_lastEdit;   // of the edit applyEdit made last
    std::optional<double> m_verticalGoal;   // x kept through successive up and down moves
    bool m_editable = true;
    bool m_selectable = true;
    bool m_allowsUndo = true;
};

}  // namespace platform
