/*
 * Carries out editing commands on a chain of text storage, layout manager and container, and keeps
 * the selection, typing attributes and undo in step with it. Commands that change text go through
 * performEdit, which asks permission, applies the edit, registers its inverse and reports the
 * change; caret moves go through moveTo. Setting the whole string or calling
 * replaceCharactersInRange writes to the storage directly, without permission or undo. Two pieces
 * of state link successive commands: m_anchor, the fixed end of the selection, and m_verticalGoal,
 * the x kept by moves up and down.
 */
#include <Platform/Text/TextEditor.h>

#include <Platform/Core/UndoManager.h>
#include <Platform/Text/Font.h>
#include <Platform/Text/LayoutManager.h>
#include <Platform/Text/ParagraphStyle.h>
#include <Platform/Text/TextAttributes.h>
#include <Platform/Text/TextContainer.h>
#include <Platform/Text/TextStorage.h>

#include <QTextBoundaryFinder>

#include <algorithm>
#include <stdexcept>

namespace platform {

TextEditor::TextEditor(Size containerSize)
    : m_storage(std::make_shared<TextStorage>()),
      m_layoutManager(std::make_shared<LayoutManager>()),
      m_container(std::make_shared<TextContainer>(containerSize))
{
    m_layoutManager->addTextContainer(m_container);
    m_storage->addLayoutManager(m_layoutManager);
    // Gives text typed into an empty editor a font and paragraph style;
    // updateTypingAttributesFromSelection leaves these alone while there is no text to read from.
    m_typingAttributes = {
        {NSFontAttributeName, Font::userFontOfSize(Font::DefaultPointSize).toValue()},
        {NSParagraphStyleAttributeName, ParagraphStyle::defaultParagraphStyle().toValue()},
    };
}

// Actions registered for this editor are aimed at m_undoTarget, which goes with it: the
// undo manager skips them then.
TextEditor::~TextEditor() = default;

void TextEditor::replaceTextStorage(const std::shared_ptr<TextStorage>& textStorage)
{
    if (!textStorage || textStorage == m_storage)
        return;
    m_layoutManager->replaceTextStorage(textStorage);
    m_storage = textStorage;
    // The old ranges refer to the old text and may not fit the new one, so the caret starts again
    // at 0.
    m_selectedRanges = {Range(0, 0)};
    m_anchor = 0;
    editorNeedsDisplay();
}

void TextEditor::replaceLayoutManager(const std::shared_ptr<LayoutManager>& layoutManager)
{
    if (!layoutManager || layoutManager == m_layoutManager)
        return;
    m_container->replaceLayoutManager(layoutManager);
    // The call above moves the storage along only if the container had a manager that held one.
    // Otherwise the new manager is still without text and gets it here.
    if (!layoutManager->textStorage())
        m_storage->addLayoutManager(layoutManager);
    m_layoutManager = layoutManager;
    editorNeedsDisplay();
}

const QString& TextEditor::string() const
{
    return m_storage->string();
}

std::uint64_t TextEditor::textLength() const
{
    return m_storage->length();
}

void TextEditor::setString(const QString& string)
{
    setAttributedString(AttributedString(string, typingAttributes()));
}

void TextEditor::setAttributedString(const AttributedString& string)
{
    m_storage->setAttributedString(string);
    // The caret goes behind the new text. The ranges are set directly, so neither
    // selectionDidChange nor an update of the typing attributes follows.
    m_selectedRanges = {Range(textLength(), 0)};
    m_anchor = textLength();
    editorNeedsDisplay();
}

// ---- Selection

std::vector<Range> TextEditor::clampedRanges(std::vector<Range> ranges) const
{
    // Cutting the location first keeps `length - range.location` from wrapping below zero. In a
    // text of 10, (8, 5) becomes (8, 2) and (15, 3) becomes (10, 0); NotFound becomes a caret at
    // the end.
    const std::uint64_t length = textLength();
    for (Range& range : ranges) {
        if (range.location == Range::NotFound)
            range = Range(length, 0);
        range.location = std::min(range.location, length);
        range.length = std::min(range.length, length - range.location);
    }
    // The result holds at least one range, which callers that take front() rely on.
    if (ranges.empty())
        ranges.push_back(Range(std::min(selectedRange().location, length), 0));
    return ranges;
}

void TextEditor::setSelectedRange(Range range)
{
    setSelectedRange(range, m_affinity, false);
}

void TextEditor::setSelectedRange(Range range, SelectionAffinity affinity, bool stillSelecting)
{
    setSelectedRanges({range}, affinity, stillSelecting);
}

void TextEditor::setSelectedRanges(std::vector<Range> ranges, SelectionAffinity affinity, bool stillSelecting)
{
    ranges = clampedRanges(std::move(ranges));
    const bool changed = ranges != m_selectedRanges;
    m_selectedRanges = std::move(ranges);
    m_affinity = affinity;
    // A new selection ends a series of vertical moves; moveVertically puts its goal back
    // afterwards.
    m_verticalGoal.reset();
    const Range first = selectedRange();
    // The anchor stays if it is still at either end of the first range. With the anchor at 5,
    // going from 5–9 to 2–5 keeps it; going to 6–8 moves it to 6.
    if (m_anchor != first.location && m_anchor != first.max())
        m_anchor = first.location;
    if (changed)
        editorNeedsDisplay();
    // While a selection is still being made, the typing attributes stay as they are and
    // selectionDidChange is not called.
    if (!stillSelecting) {
        updateTypingAttributesFromSelection();
        if (changed)
            selectionDidChange();
    }
}

Range TextEditor::selectionRangeForProposedRange(Range range, SelectionGranularity granularity)
{
    const std::uint64_t length = textLength();
    range = clampedRanges({range}).front();
    switch (granularity) {
    case NSSelectByWord: {
        // The word (or the run of spaces and punctuation) around each end.
        if (length == 0)
            return range;
        QTextBoundaryFinder finder(QTextBoundaryFinder::Word, string());
        finder.setPosition(qsizetype(std::min(range.location, length)));
        const qsizetype start = finder.isAtBoundary() ? finder.position() : finder.toPreviousBoundary();
        // Looks at the last selected character, not the position after it, so a selection ending
        // at a word's end does not take in what follows. In "foo bar", (0, 3) stays (0, 3), and a
        // caret at 5 gives (4, 3).
        const std::uint64_t last = range.length ? range.max() - 1 : range.location;
        std::uint64_t end = length;
        if (last < length) {
            finder.setPosition(qsizetype(last));
            const qsizetype next = finder.toNextBoundary();
            end = next < 0 ? length : std::uint64_t(next);
        }
        const std::uint64_t from = start < 0 ? 0 : std::uint64_t(start);
        return Range(from, std::max(end, from) - from);
    }
    case NSSelectByParagraph: return m_storage->paragraphRangeForRange(range);
    case NSSelectByCharacter:
    default: return range;
    }
}

void TextEditor::updateTypingAttributesFromSelection()
{
    const std::uint64_t length = textLength();
    if (length == 0)
        return;
    const Range range = selectedRange();
    // A caret takes the attributes of the character before it, so typing continues that style; a
    // selection takes those of its first character. At the start of the text the first character
    // serves.
    const std::uint64_t index = range.length == 0 && range.location > 0 ? range.location - 1 : std::min(range.location, length - 1);
    setTypingAttributes(m_storage->attributesAtIndex(index));
}

// ---- Edits

bool TextEditor::shouldChangeTextInRange(Range, const QString&)
{
    return isEditable();
}

void TextEditor::replaceCharactersInRange(Range range, const QString& string)
{
    // Ranges are only cut to the new length, not shifted: after an insertion before the caret, the
    // caret keeps its old index.
    m_storage->replaceCharactersInRange(range, string);
    m_selectedRanges = clampedRanges(m_selectedRanges);
    editorNeedsDisplay();
}

bool TextEditor::performEdit(Range range, const AttributedString& replacement)
{
    // shouldChangeTextInRange receives only plain characters; the attributed replacement is kept
    // here for just as long as that question is being asked.
    m_editInProgress = replacement;
    const bool allowed = shouldChangeTextInRange(range, replacement.string());
    m_editInProgress.reset();
    // A refusal comes before anything is touched, so text, selection and undo stay as they were.
    if (!allowed)
        return false;
    applyEdit(range, replacement);
    setSelectedRange(Range(range.location + replacement.length(), 0), NSSelectionAffinityDownstream, false);
    // The undo action shares this object, so a redo restores the selection as setSelectedRange
    // really left it, not the caret applyEdit assumed.
    if (m_lastEdit)
        m_lastEdit->after = m_selectedRanges;
    didChangeText();
    return true;
}

bool TextEditor::changeAttributesInRange(Range range, const std::function<void(AttributedString&)>& change)
{
    AttributedString replacement = m_storage->attributedSubstringFromRange(range);
    change(replacement);
    // The change worked on a copy, so throwing here leaves the storage untouched. Equal characters
    // also mean equal length, which keeps the saved selection valid below.
    if (replacement.string() != m_storage->string().mid(qsizetype(range.location), qsizetype(range.length)))
        throw std::logic_error("changeAttributesInRange: the change must keep the characters");
    m_editInProgress = replacement;
    const bool allowed = shouldChangeTextInRange(range, replacement.string());
    m_editInProgress.reset();
    if (!allowed)
        return false;
    // Saved because an attribute change should leave the selection where it was; applyEdit records
    // a caret behind the replacement, which is corrected through m_lastEdit.
    const std::vector<Range> selection = m_selectedRanges;
    applyEdit(range, replacement);
    setSelectedRanges(selection, m_affinity, false);
    if (m_lastEdit)
        m_lastEdit->after = m_selectedRanges;
    didChangeText();
    return true;
}

// Replaces the range and registers the undo, without asking permission or reporting the change;
// both are left to the callers, which also set the final selection.
void TextEditor::applyEdit(Range range, const AttributedString& replacement)
{
    // Must be read before the storage changes, as undo puts this text and its attributes back.
    const AttributedString replaced = m_storage->attributedSubstringFromRange(range);
    auto selections = std::make_shared<EditSelections>();
    selections->before = m_selectedRanges;
    selections->after = {Range(range.location + replacement.length(), 0)};
    m_storage->replaceCharactersInRange(range, replacement);
    m_selectedRanges = clampedRanges(m_selectedRanges);
    // The undo has to cover what now stands in the text, not what was there: replacing (4, 3) by
    // five characters registers (4, 5).
    registerUndoReplacement(Range(range.location, replacement.length()), replaced, selections, true);
    m_lastEdit = std::move(selections);
    m_verticalGoal.reset();
    editorNeedsDisplay();
}

// The action puts `restore` in place of `current` and registers its own inverse, so
// undo and redo alternate through the same code; an undo puts back the selection from
// before the edit, a redo the one the edit left.
void TextEditor::registerUndoReplacement(Range current, const AttributedString& restore,
                                         std::shared_ptr<EditSelections> selections, bool restoresBefore)
{
    // Without undo or a manager the edit still stands, but nothing is recorded.
    UndoManager* manager = allowsUndo() ? undoManager() : nullptr;
    if (!manager)
        return;
    manager->registerUndo(m_undoTarget, [this, current, restore, selections, restoresBefore](Object&) {
        if (current.max() > textLength())
            return;   // the text was changed behind the editor's back
        // Read before the replacement below, since the inverse action needs what is about to
        // vanish.
        const AttributedString now = m_storage->attributedSubstringFromRange(current);
        m_storage->replaceCharactersInRange(current, restore);
        // Flipping restoresBefore makes the inverse choose the other selection. After typing "ab"
        // at 4, undo replaces (4, 2) with nothing and registers (4, 0) with "ab" for redo.
        registerUndoReplacement(Range(current.location, restore.length()), now, selections, !restoresBefore);
        m_verticalGoal.reset();
        m_selectedRanges = clampedRanges(restoresBefore ? selections->before : selections->after);
        m_anchor = selectedRange().location;
        updateTypingAttributesFromSelection();
        editorNeedsDisplay();
        selectionDidChange();
        didChangeText();
    });
}

// ---- Commands

void TextEditor::insertText(const QString& string)
{
    insertText(AttributedString(string, typingAttributes()));
}

void TextEditor::insertText(const AttributedString& string)
{
    // Replaces the first selected range; with a bare caret this is a plain insertion.
    performEdit(selectedRange(), string);
}

void TextEditor::insertNewline()
{
    insertText(QStringLiteral("\n"));
}

void TextEditor::insertTab()
{
    insertText(QStringLiteral("\t"));
}

void TextEditor::deleteSelection()
{
    // The check keeps an empty selection from registering an undo step that does nothing.
    if (selectedRange().length)
        performEdit(selectedRange(), AttributedString());
}

void TextEditor::deleteBackward()
{
    const Range range = selectedRange();
    if (range.length) {
        deleteSelection();
        return;
    }
    if (range.location == 0)
        return;
    // Steps back a whole grapheme, so a letter goes together with its combining accent and a
    // surrogate pair is not split.
    const std::uint64_t start = previousCharacterBoundary(range.location);
    performEdit(Range(start, range.location - start), AttributedString());
}

void TextEditor::deleteForward()
{
    const Range range = selectedRange();
    if (range.length) {
        deleteSelection();
        return;
    }
    if (range.location >= textLength())
        return;
    performEdit(Range(range.location, nextCharacterBoundary(range.location) - range.location), AttributedString());
}

void TextEditor::selectAll()
{
    // Set before the selection: an old anchor at the end of the text would also be an end of the
    // new range and would be kept, turning later extending moves around.
    m_anchor = 0;
    setSelectedRange(Range(0, textLength()));
}

std::uint64_t TextEditor::movingEnd() const
{
    const Range range = selectedRange();
    // With 5–9 selected, an anchor at 5 makes 9 the end that moves, and an anchor at 9 makes it 5.
    return m_anchor == range.location ? range.max() : range.location;
}

void TextEditor::moveTo(std::uint64_t index, bool modify)
{
    if (!modify) {
        m_anchor = index;
        setSelectedRange(Range(index, 0));
        return;
    }
    // Copied because setSelectedRange may reset m_anchor. With the anchor at 5, moving to 2
    // proposes (2, 3), and the end of the result becomes the anchor again.
    const std::uint64_t anchor = m_anchor;
    const Range proposed = index < anchor ? Range(index, anchor - index) : Range(anchor, index - anchor);
    setSelectedRange(proposed);
    // The selection may have been widened or narrowed; the anchor stays its fixed end.
    const Range now = selectedRange();
    m_anchor = index < anchor ? now.max() : now.location;
}

void TextEditor::moveLeft()
{
    const Range range = selectedRange();
    // A selection collapses to its left edge without a further step; only a bare caret moves by a
    // character.
    moveTo(range.length ? range.location : previousCharacterBoundary(range.location), false);
}

void TextEditor::moveRight()
{
    const Range range = selectedRange();
    moveTo(range.length ? range.max() : nextCharacterBoundary(range.location), false);
}

void TextEditor::moveLeftAndModifySelection()
{
    moveTo(previousCharacterBoundary(movingEnd()), true);
}

void TextEditor::moveRightAndModifySelection()
{
    moveTo(nextCharacterBoundary(movingEnd()), true);
}

void TextEditor::moveWordLeft()
{
    // Unlike moveLeft, this steps on from the selection's start even when something is selected.
    moveTo(previousWordBoundary(selectedRange().location), false);
}

void TextEditor::moveWordRight()
{
    moveTo(nextWordBoundary(selectedRange().max()), false);
}

void TextEditor::moveWordLeftAndModifySelection()
{
    moveTo(previousWordBoundary(movingEnd()), true);
}

void TextEditor::moveWordRightAndModifySelection()
{
    moveTo(nextWordBoundary(movingEnd()), true);
}

void TextEditor::moveUp()
{
    moveVertically(-1, false);
}

void TextEditor::moveDown()
{
    moveVertically(+1, false);
}

void TextEditor::moveUpAndModifySelection()
{
    moveVertically(-1, true);
}

void TextEditor::moveDownAndModifySelection()
{
    moveVertically(+1, true);
}

// Successive moves up and down keep to the x where the first of them began.
void TextEditor::moveVertically(int direction, bool modify)
{
    const Range range = selectedRange();
    // A plain move leaves from the selection's edge on the side it heads for; an extending one
    // from the end opposite the anchor.
    const std::uint64_t from = modify ? movingEnd() : direction < 0 ? range.location : range.max();
    const Rect caret = insertionPointRect(from);
    const double goal = m_verticalGoal.value_or(caret.origin.x);
    // One point beyond the caret lands in the neighbouring line: a caret at y 20 with height 15
    // probes 19 going up and 36 going down. Beyond the first or last line the target is the start
    // or end of the text.
    const double y = direction < 0 ? caret.origin.y - 1 : caret.origin.y + caret.size.height + 1;
    const Rect used = m_layoutManager->usedRectForTextContainer(m_container.get());
    std::uint64_t target;
    if (y < 0)
        target = 0;
    else if (y > used.origin.y + used.size.height)
        target = textLength();
    else
        target = characterIndexForInsertionAtPoint(Point(goal, y));
    moveTo(target, modify);
    // Has to follow moveTo, because setting the selection clears the goal.
    m_verticalGoal = goal;
}

void TextEditor::moveToBeginningOfLine()
{
    moveTo(lineStart(selectedRange().location), false);
}

void TextEditor::moveToEndOfLine()
{
    moveTo(lineEnd(selectedRange().max()), false);
}

void TextEditor::moveToBeginningOfLineAndModifySelection()
{
    moveTo(lineStart(movingEnd()), true);
}

void TextEditor::moveToEndOfLineAndModifySelection()
{
    moveTo(lineEnd(movingEnd()), true);
}

void TextEditor::moveToBeginningOfDocument()
{
    moveTo(0, false);
}

void TextEditor::moveToEndOfDocument()
{
    moveTo(textLength(), false);
}

// ---- Boundaries

std::uint64_t TextEditor::previousCharacterBoundary(std::uint64_t index) const
{
    if (index == 0)
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, string());
    finder.setPosition(int(index));
    const qsizetype previous = finder.toPreviousBoundary();
    // The finder answers -1 when there is no boundary left, which counts as the start of the text.
    return previous < 0 ? 0 : std::uint64_t(previous);
}

std::uint64_t TextEditor::nextCharacterBoundary(std::uint64_t index) const
{
    const std::uint64_t length = textLength();
    if (index >= length)
        return length;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, string());
    finder.setPosition(int(index));
    const qsizetype next = finder.toNextBoundary();
    return next < 0 ? length : std::uint64_t(next);
}

// Word moves stop at the start of a word going left and at the end of one going right,
// stepping over the spaces and punctuation between words.
std::uint64_t TextEditor::previousWordBoundary(std::uint64_t index) const
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, string());
    finder.setPosition(int(std::min(index, textLength())));
    while (finder.position() > 0) {
        const qsizetype position = finder.toPreviousBoundary();
        if (position <= 0)
            return 0;
        // In "foo bar", going left from 7 stops at 4. From 4, the boundary at 3 only ends a word
        // and is passed over, so the move reaches 0.
        if (finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem)
            return std::uint64_t(position);
    }
    return 0;
}

std::uint64_t TextEditor::nextWordBoundary(std::uint64_t index) const
{
    const std::uint64_t length = textLength();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, string());
    finder.setPosition(int(std::min(index, length)));
    while (std::uint64_t(finder.position()) < length) {
        const qsizetype position = finder.toNextBoundary();
        if (position < 0)
            return length;
        // In "foo bar", going right from 3 passes the boundary at 4, which only starts a word, and
        // stops at 7.
        if (finder.boundaryReasons() & QTextBoundaryFinder::EndOfItem)
            return std::uint64_t(position);
    }
    return length;
}

// The line of an index: the line fragment of its character, or for the end of the text
// the line of the last character (unless that ends a paragraph: the extra line).
std::uint64_t TextEditor::lineStart(std::uint64_t index)
{
    const std::uint64_t length = textLength();
    if (length == 0)
        return 0;
    // The end has no character of its own. In "ab" index 2 is looked up through character 1, while
    // in "ab\n" index 3 is already the start of the empty last line.
    if (index >= length) {
        if (AttributedString::isParagraphSeparator(string().at(qsizetype(length - 1))))
            return length;
        index = length - 1;
    }
    Range line;
    m_layoutManager->lineFragmentRectForGlyphAtIndex(m_layoutManager->glyphIndexForCharacterAtIndex(index), &line);
    return m_layoutManager->characterRangeForGlyphRange(line).location;
}

std::uint64_t TextEditor::lineEnd(std::uint64_t index)
{
    const std::uint64_t length = textLength();
    if (index >= length)
        return length;
    Range line;
    m_layoutManager->lineFragmentRectForGlyphAtIndex(m_layoutManager->glyphIndexForCharacterAtIndex(index), &line);
    // For a line "ab\n" at 0, this is 3 and the loop brings it back to 2. The loop does not go
    // below `index`, so the result is not before where the caller asked.
    std::uint64_t end = m_layoutManager->characterRangeForGlyphRange(line).max();
    // Before the line's separator, not after it.
    while (end > index && end > 0 && AttributedString::isParagraphSeparator(string().at(qsizetype(end - 1))))
        --end;
    return end;
}

// ---- Geometry

Rect TextEditor::insertionPointRect(std::uint64_t index)
{
    index = std::min(index, textLength());
    const std::vector<Rect> rects = m_layoutManager->rectArrayForCharacterRange(Range(index, 0), m_container.get());
    // When the layout gives no rect for the index, the answer is a default Rect.
    return rects.empty() ? Rect() : rects.front();
}

std::uint64_t TextEditor::characterIndexForInsertionAtPoint(Point point)
{
    return m_layoutManager->characterIndexForInsertionAtPoint(point, m_container.get());
}

}  // namespace platform
