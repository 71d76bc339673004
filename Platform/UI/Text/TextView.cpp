/*
 * Turns mouse, keyboard, input method and pasteboard input into selections and edits of the text,
 * and paints the result. A press starts a drag session whose client sets the selection; keys first
 * try the standard shortcuts, which run as named actions, then movement, deletion and typing. Text
 * is laid out in container coordinates, which differ from the view's by the inset, so points are
 * shifted on the way in and rectangles on the way out. Width flows from the view to the container,
 * and height from the laid-out text back to the view.
 */
#include <Platform/UI/Text/TextView.h>

#include <Platform/Core/UndoManager.h>
#include <Platform/Graphics/Color.h>
#include <Platform/Graphics/GraphicsContext.h>
#include <Platform/Text/LayoutManager.h>
#include <Platform/Text/ParagraphStyle.h>
#include <Platform/Text/TextAttributes.h>
#include <Platform/Text/TextContainer.h>
#include <Platform/Text/TextStorage.h>
#include <Platform/Text/TextTab.h>
#include <Platform/UI/Drawing/BezierPath.h>
#include <Platform/UI/Drawing/ColorDrawing.h>
#include <Platform/UI/Events/DragSession.h>
#include <Platform/UI/Pasteboard/Pasteboard.h>
#include <Platform/UI/Rulers/RulerMarker.h>
#include <Platform/UI/Rulers/RulerView.h>
#include <Platform/UI/Scrolling/ScrollView.h>
#include <Platform/UI/Text/TextViewDelegate.h>

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>

#include <algorithm>
#include <cmath>

namespace platform {

// The selection gesture of one press: the range from the press to the pointer, widened
// to the granularity of the click count.
class TextView::SelectionDrag : public DragSessionClient {
public:
    SelectionDrag(TextView& view, const Event& press) : m_view(view), m_press(press) {}

    void dragSessionBegan(const Event& press) override
    {
        const Range current = m_view.selectedRange();
        const std::uint64_t index = m_view.characterIndexForInsertionAtPoint(m_view.containerPoint(press));
        m_granularity = press.clickCount() >= 3 ? NSSelectByParagraph
                        : press.clickCount() == 2 ? NSSelectByWord
                                                  : NSSelectByCharacter;
        // With 5 to 8 selected, a shift-click at 2 anchors at 8 and selects 2 to 8, while one at
        // 12 anchors at 5 and selects 5 to 12. A double or triple click starts afresh even with
        // Shift.
        if ((press.modifierFlags() & ShiftKeyMask) && press.clickCount() == 1) {
            // Extends the selection from its far end.
            m_anchor = index < current.location ? current.max() : current.location;
        } else {
            m_anchor = index;
        }
        select(index, true);
    }
    void dragSessionMoved(const Event& event) override
    {
        select(m_view.characterIndexForInsertionAtPoint(m_view.containerPoint(event)), true);
    }
    void dragSessionEnded(const Event& release) override
    {
        select(m_view.characterIndexForInsertionAtPoint(m_view.containerPoint(release)), false);
        m_view.mouseTrackingDidEnd(m_press);
    }
    // Keeps the selection as the last move left it and sends it once more with stillSelecting off,
    // so it is settled as after a release.
    void dragSessionCancelled() override
    {
        m_view.setSelectedRanges(m_view.selectedRanges(), m_view.selectionAffinity(), false);
        m_view.mouseTrackingDidEnd(m_press);
    }

private:
    // The indexes are unsigned, so the smaller one goes first: anchor 8 and index 2 give Range(2,
    // 6). The anchor itself stays unwidened; the whole span is widened anew at each move, so the
    // granularity holds at both ends when the pointer crosses to the anchor's other side.
    void select(std::uint64_t index, bool stillSelecting)
    {
        const Range proposed = index < m_anchor ? Range(index, m_anchor - index) : Range(m_anchor, index - m_anchor);
        const Range range = m_view.selectionRangeForProposedRange(proposed, m_granularity);
        m_view.setSelectedRange(range, index < m_anchor ? NSSelectionAffinityUpstream : NSSelectionAffinityDownstream,
                                stillSelecting);
    }

    TextView& m_view;
    Event m_press;
    std::uint64_t m_anchor = 0;
    SelectionGranularity m_granularity = NSSelectByCharacter;
};

TextView::TextView(QWidget* parent) : View(parent)
{
    // The same glyphs are painted again with every scroll and keystroke.
    setCachesGlyphMasks(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setCursor(Qt::IBeamCursor);
    // Tracking has to be on before updateContainerWidth, which returns at once without it.
    textContainer().setWidthTracksTextView(true);
    updateContainerWidth();

    registerAction(QStringLiteral("copy:"), [this](QObject*) { copy(); });
    registerAction(QStringLiteral("cut:"), [this](QObject*) { cut(); });
    registerAction(QStringLiteral("paste:"), [this](QObject*) { paste(); });
    registerAction(QStringLiteral("delete:"), [this](QObject*) { deleteSelection(); });
    registerAction(QStringLiteral("selectAll:"), [this](QObject*) { selectAll(); });
    registerAction(QStringLiteral("undo:"), [this](QObject*) {
        if (UndoManager* manager = undoManager())
            manager->undo();
    });
    registerAction(QStringLiteral("redo:"), [this](QObject*) {
        if (UndoManager* manager = undoManager())
            manager->redo();
    });
    registerAction(QStringLiteral("toggleContinuousSpellChecking:"),
                   [this](QObject* sender) { toggleContinuousSpellChecking(sender); });
}

// Cancelling calls back into the SelectionDrag, which sets the selection on this view, so it
// cannot wait until the members are being destroyed.
TextView::~TextView()
{
    // A selection drag still tracking is cancelled here, while the view is whole.
    if (dragSession() && dragSession()->isTracking())
        dragSession()->cancel();
}

void TextView::setDrawsBackground(bool flag)
{
    m_drawsBackground = flag;
    // Qt does not clear the background under a widget with this attribute, so it may be set only
    // when the view itself paints every pixel.
    setAttribute(Qt::WA_OpaquePaintEvent, isOpaque());
    update();
}

// Looks in order at the weakly held manager, the delegate's and the view's own, which is made at
// first need. Null means undo is off, so callers check.
UndoManager* TextView::undoManager() const
{
    if (!allowsUndo())
        return nullptr;
    if (const std::shared_ptr<UndoManager> manager = m_undoManager.lock())
        return manager.get();
    if (m_delegate)
        if (UndoManager* manager = m_delegate->undoManagerForTextView(const_cast<TextView*>(this)))
            return manager;
    if (!m_ownUndoManager)
        m_ownUndoManager = std::make_shared<UndoManager>();
    return m_ownUndoManager.get();
}

void TextView::setTextContainerInset(Size inset)
{
    m_inset = inset;
    updateContainerWidth();
    update();
}

// A view 400 points wide with an inset of 5 gives a container 390 wide; insets wider than the view
// give 0. An unchanged width ends here, so a resize of height alone neither resizes the container
// nor calls sizeToFit.
void TextView::updateContainerWidth()
{
    if (!textContainer().widthTracksTextView())
        return;
    const double width = std::max(0.0, double(this->width()) - 2 * m_inset.width);
    if (width != textContainer().containerSize().width) {
        textContainer().setContainerSize(Size(width, textContainer().containerSize().height));
        sizeToFit();
    }
}

void TextView::setVerticallyResizable(bool flag)
{
    m_verticallyResizable = flag;
    sizeToFit();
}

// Fits the height to the text, with the inset above and below: text ending at 100.3 with an inset
// of 5 wants 111, raised to 300 in a viewport 300 high.
void TextView::sizeToFit()
{
    // The resize below can come back here through resizeEvent and updateContainerWidth; the flag
    // ends that inner call.
    if (!m_verticallyResizable || m_sizing)
        return;
    m_sizing = true;
    const Rect used = layoutManager().usedRectForTextContainer(&textContainer());
    double wanted = std::ceil(used.maxY() + 2 * m_inset.height);
    // Only the nearest scroll view counts, and only when this view is its document. Filling its
    // viewport lets clicks below a short text still reach the view.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* scrollView = dynamic_cast<ScrollView*>(w)) {
            if (scrollView->documentView() == this)
                wanted = std::max(wanted, double(scrollView->viewportFrame().height()));
            break;
        }
    const int high = int(std::max(1.0, wanted));
    if (high != height())
        resize(width(), high);
    m_sizing = false;
}

void TextView::editorNeedsDisplay()
{
    sizeToFit();
    update();
}

void TextView::resizeEvent(QResizeEvent* event)
{
    View::resizeEvent(event);
    updateContainerWidth();
}

// Event points are in window coordinates, hence the null view; taking off the inset gives the
// coordinates the layout uses.
Point TextView::containerPoint(const Event& event) const
{
    const Point p = convertPointFromView(event.locationInWindow(), nullptr);
    return Point(p.x - m_inset.width, p.y - m_inset.height);
}

// ---- Edits

bool TextView::shouldChangeTextInRange(Range range, const QString& string)
{
    // The delegate is asked last, so it hears only of changes the editor itself allows.
    if (!TextEditor::shouldChangeTextInRange(range, string))
        return false;
    return !m_delegate || m_delegate->textViewShouldChangeTextInRange(this, range, string);
}

void TextView::didChangeText()
{
    // The marked range counts characters of the old text and could now cover other ones.
    m_findIndicator.reset();
    updateRuler();
    if (m_delegate)
        m_delegate->textDidChange(this);
}

void TextView::selectionDidChange()
{
    updateRuler();
    if (m_delegate)
        m_delegate->textViewDidChangeSelection(this);
}

// ---- Pasteboards

QStringList TextView::writablePasteboardTypes() const
{
    return {PasteboardTypeString};
}

QStringList TextView::readablePasteboardTypes() const
{
    return {PasteboardTypeString};
}

bool TextView::writeSelectionToPasteboard(Pasteboard& pasteboard, const QString& type)
{
    if (type != PasteboardTypeString)
        return false;
    const Range range = selectedRange();
    return pasteboard.setStringForType(string().mid(qsizetype(range.location), qsizetype(range.length)), type);
}

// Clears the pasteboard once, before the loop, because the overload for one type adds without
// clearing. With nothing selected it leaves the earlier contents alone.
bool TextView::writeSelectionToPasteboard(Pasteboard& pasteboard)
{
    if (selectedRange().length == 0)
        return false;
    pasteboard.clearContents();
    bool written = false;
    // The write stands before the or, so a type that succeeded does not keep the later ones from
    // being written.
    for (const QString& type : writablePasteboardTypes())
        written = writeSelectionToPasteboard(pasteboard, type) || written;
    return written;
}

bool TextView::readSelectionFromPasteboard(Pasteboard& pasteboard, const QString& type)
{
    if (type != PasteboardTypeString)
        return false;
    const QString text = pasteboard.stringForType(type);
    // Only a null string counts as no text; an empty one goes through and replaces the selection
    // with nothing.
    if (text.isNull())
        return false;
    return performEdit(selectedRange(), AttributedString(text, typingAttributes()));
}

bool TextView::readSelectionFromPasteboard(Pasteboard& pasteboard)
{
    const QString type = pasteboard.availableTypeFromArray(readablePasteboardTypes());
    return !type.isEmpty() && readSelectionFromPasteboard(pasteboard, type);
}

void TextView::copy()
{
    writeSelectionToPasteboard(*Pasteboard::generalPasteboard());
}

void TextView::cut()
{
    // Deletes after a successful write only, so a failed one does not lose the text.
    if (isEditable() && writeSelectionToPasteboard(*Pasteboard::generalPasteboard()))
        deleteSelection();
}

void TextView::paste()
{
    if (isEditable())
        readSelectionFromPasteboard(*Pasteboard::generalPasteboard());
}

// ---- Find support

void TextView::scrollRangeToVisible(Range range)
{
    ScrollView* scrollView = nullptr;
    for (QWidget* w = parentWidget(); w && !scrollView; w = w->parentWidget())
        scrollView = dynamic_cast<ScrollView*>(w);
    if (!scrollView || scrollView->documentView() != this)
        return;
    const std::vector<Rect> rects = layoutManager().rectArrayForCharacterRange(range, &textContainer());
    if (rects.empty())
        return;
    Rect target = rects.front();
    for (const Rect& r : rects)
        target = target.unionWith(r);
    // From container to widget coordinates. QRectF::contains answers false for a rectangle of no
    // width, so a narrow one is made a point wide.
    const QRectF wanted(target.origin.x + m_inset.width, target.origin.y + m_inset.height, std::max(1.0, target.size.width),
                        target.size.height);
    const QRectF visible = scrollView->documentVisibleRect();
    if (visible.contains(wanted))
        return;
    // Each axis moves only when the range sticks out along it, and then centres it: with 300
    // points visible, a range centred at 900 puts the top at 750. The far end is left to
    // scrollToPoint to limit.
    QPointF origin = visible.topLeft();
    if (wanted.left() < visible.left() || wanted.right() > visible.right())
        origin.setX(std::max(0.0, wanted.center().x() - visible.width() / 2));
    if (wanted.top() < visible.top() || wanted.bottom() > visible.bottom())
        origin.setY(std::max(0.0, wanted.center().y() - visible.height() / 2));
    scrollView->scrollToPoint(origin);
}

void TextView::showFindIndicatorForRange(Range range)
{
    if (range.length == 0 || range.max() > textLength())
        m_findIndicator.reset();
    else
        m_findIndicator = range;
    update();
}

void TextView::toggleContinuousSpellChecking(QObject*)
{
    m_continuousSpellChecking = !m_continuousSpellChecking;
}

// ---- Rulers

RulerView* TextView::enclosingRuler() const
{
    // Stops at the first scroll view: the ruler of an outer one belongs to another document view.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* scrollView = dynamic_cast<ScrollView*>(w))
            return scrollView->documentView() == this ? scrollView->horizontalRulerView() : nullptr;
    return nullptr;
}

// A tab stop dropped on the ruler joins the paragraphs of the selection, where the
// marker was dropped: markers stand in the view's coordinates, tab stops are measured
// from the line's start (the container's origin and the line padding).
void TextView::rulerViewDidAddMarker(RulerView*, RulerMarker* marker)
{
    const TextTab* tab = marker ? TextTab::fromValue(marker->representedObject()) : nullptr;
    if (!tab || textLength() == 0)
        return;
    // A marker dropped at 105, with the container's origin at 5 and a padding of 5, makes a stop
    // at 95.
    const TextTab added(tab->tabStopType(),
                        marker->markerLocation() - textContainerOrigin().x - textContainer().lineFragmentPadding());
    // The marker gets the corrected stop too, so it holds the same location as the paragraph
    // style.
    marker->setRepresentedObject(added.toValue());
    const Range paragraphs = textStorage().paragraphRangeForRange(selectedRange());
    changeAttributesInRange(paragraphs, [&](AttributedString& text) {
        if (text.length() == 0)
            return;
        const Value value = text.attribute(NSParagraphStyleAttributeName, 0);
        const ParagraphStyle* stored = ParagraphStyle::fromValue(value);
        ParagraphStyle style = stored ? *stored : ParagraphStyle::defaultParagraphStyle();
        style.tabStops.push_back(added);
        // Keeps the stops in order of location; being stable, the sort leaves the new stop after
        // an older one at the same place.
        std::stable_sort(style.tabStops.begin(), style.tabStops.end(),
                         [](const TextTab& a, const TextTab& b) { return a.location() < b.location(); });
        text.addAttribute(NSParagraphStyleAttributeName, style.toValue(), Range(0, text.length()));
    });
}

// ---- Input

void TextView::mouseDown(const Event& event)
{
    if (!isSelectable()) {
        View::mouseDown(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // The session gets a bare reference, so the view owns the gesture and must keep it while the
    // session tracks.
    m_selectionDrag = std::make_unique<SelectionDrag>(*this, event);
    beginDragSession(std::make_shared<DragSession>(*m_selectionDrag, nullptr), event);
}

namespace {

// The event as a key combination, to compare with the standard shortcuts.
QKeyCombination combinationOf(const Event& event)
{
    // Command maps to Qt's Control and Control to Qt's Meta, as Qt itself names those keys on
    // macOS, so the result can be compared with QKeySequence.
    Qt::KeyboardModifiers modifiers;
    const std::uint64_t flags = event.modifierFlags();
    if (flags & CommandKeyMask)
        modifiers |= Qt::ControlModifier;
    if (flags & ShiftKeyMask)
        modifiers |= Qt::ShiftModifier;
    if (flags & AlternateKeyMask)
        modifiers |= Qt::AltModifier;
    if (flags & ControlKeyMask)
        modifiers |= Qt::MetaModifier;
    return QKeyCombination(modifiers, Qt::Key(event.keyCode()));
}

bool matches(const Event& event, QKeySequence::StandardKey key)
{
    const QKeyCombination combination = combinationOf(event);
    // A standard key can have several bindings on a platform; those of more than one chord cannot
    // match a single event.
    for (const QKeySequence& sequence : QKeySequence::keyBindings(key))
        if (sequence.count() == 1 && sequence[0] == combination)
            return true;
    return false;
}

}  // namespace

void TextView::keyDown(const Event& event)
{
    struct Shortcut {
        QKeySequence::StandardKey key;
        const char* action;
    };
    static const Shortcut shortcuts[] = {
        {QKeySequence::Copy, "copy:"},           {QKeySequence::Cut, "cut:"},       {QKeySequence::Paste, "paste:"},
        {QKeySequence::SelectAll, "selectAll:"}, {QKeySequence::Undo, "undo:"},     {QKeySequence::Redo, "redo:"},
    };
    // Shortcuts go before the plain keys because they can overlap: where Shift+Delete is a binding
    // of Cut, the switch below would delete without copying.
    for (const Shortcut& shortcut : shortcuts)
        if (matches(event, shortcut.key)) {
            tryToPerform(QString::fromLatin1(shortcut.action), nullptr);
            return;
        }

    const std::uint64_t flags = event.modifierFlags();
    const bool shift = flags & ShiftKeyMask;
    const bool word = flags & (AlternateKeyMask | CommandKeyMask);
    switch (event.keyCode()) {
    case Qt::Key_Left:
        if (word)
            shift ? moveWordLeftAndModifySelection() : moveWordLeft();
        else
            shift ? moveLeftAndModifySelection() : moveLeft();
        return;
    case Qt::Key_Right:
        if (word)
            shift ? moveWordRightAndModifySelection() : moveWordRight();
        else
            shift ? moveRightAndModifySelection() : moveRight();
        return;
    case Qt::Key_Up: shift ? moveUpAndModifySelection() : moveUp(); return;
    case Qt::Key_Down: shift ? moveDownAndModifySelection() : moveDown(); return;
    case Qt::Key_Home:
        if (flags & CommandKeyMask)
            moveToBeginningOfDocument();
        else
            shift ? moveToBeginningOfLineAndModifySelection() : moveToBeginningOfLine();
        return;
    case Qt::Key_End:
        if (flags & CommandKeyMask)
            moveToEndOfDocument();
        else
            shift ? moveToEndOfLineAndModifySelection() : moveToEndOfLine();
        return;
    case Qt::Key_Backspace: deleteBackward(); return;
    case Qt::Key_Delete: deleteForward(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: insertNewline(); return;
    case Qt::Key_Tab: insertTab(); return;
    default: break;
    }
    // Command and Control combinations are left to the base class rather than typed as letters;
    // Alt is let through, since it composes characters on some keyboards.
    const QString& characters = event.characters();
    const bool printable = !characters.isEmpty() && !(flags & (CommandKeyMask | ControlKeyMask))
                           && std::all_of(characters.begin(), characters.end(), [](QChar c) { return c.isPrint(); });
    if (printable) {
        insertText(characters);
        return;
    }
    View::keyDown(event);
}

bool TextView::event(QEvent* event)
{
    // QWidget::event uses Tab to move the focus before a key handler sees it, so it is caught
    // here. With Control or Alt, or in a view that cannot be edited, it goes on to the base class.
    // Shift+Tab usually arrives as Key_Backtab and is not matched.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && isEditable()) {
            insertTab();
            UndoManager::closeEventGroups();
            event->accept();
            return true;
        }
    }
    return View::event(event);
}

void TextView::inputMethodEvent(QInputMethodEvent* event)
{
    // Takes in only committed text; text still being composed leaves the document alone.
    if (!event->commitString().isEmpty() && isEditable()) {
        insertText(event->commitString());
        UndoManager::closeEventGroups();
    }
    event->accept();
}

void TextView::focusInEvent(QFocusEvent* event)
{
    View::focusInEvent(event);
    becomeFirstResponder();
    // The caret and the selection colour depend on the focus, so both focus handlers repaint.
    update();
}

void TextView::focusOutEvent(QFocusEvent* event)
{
    View::focusOutEvent(event);
    resignFirstResponder();
    update();
}

// ---- Drawing

void TextView::drawRect(const Rect& dirtyRect)
{
    if (m_drawsBackground) {
        setFillColor(Color::whiteColor());
        BezierPath::fillRect(dirtyRect);
    }
    const Point origin = textContainerOrigin();
    const auto shifted = [&](Rect r) {
        r.origin.x += origin.x;
        r.origin.y += origin.y;
        return r;
    };
    // Only the glyphs of the dirty rect: a long text is far taller than a screen.
    const Rect dirtyInContainer(dirtyRect.origin.x - origin.x, dirtyRect.origin.y - origin.y, dirtyRect.size.width,
                                dirtyRect.size.height);
    const Range glyphs = layoutManager().glyphRangeForBoundingRect(dirtyInContainer, &textContainer());
    // Backgrounds of the text first, so the selection and the find indicator show over
    // them; the glyphs on top.
    layoutManager().drawBackgroundForGlyphRange(glyphs, origin);
    const Range selection = selectedRange();
    const Range visibleCharacters = layoutManager().characterRangeForGlyphRange(glyphs);
    setFillColor(hasFocus() ? Color::colorWithCalibratedRed(0.70, 0.84, 1.0) : Color::colorWithCalibratedWhite(0.86));
    for (const Range& range : selectedRanges()) {
        if (range.length == 0 || range.location > visibleCharacters.max() || range.max() < visibleCharacters.location)
            continue;
        for (const Rect& r : layoutManager().rectArrayForCharacterRange(range, &textContainer()))
            BezierPath::fillRect(shifted(r));
    }
    // The range is checked against the length again, as it was last checked when the indicator was
    // set.
    if (m_findIndicator && m_findIndicator->max() <= textLength()) {
        setFillColor(Color::colorWithCalibratedRed(1.0, 0.90, 0.25));
        for (const Rect& r : layoutManager().rectArrayForCharacterRange(*m_findIndicator, &textContainer())) {
            Rect box = shifted(r);
            // One point wider on each side: 50 to 80 becomes 49 to 81.
            box.origin.x -= 1;
            box.size.width += 2;
            BezierPath::bezierPathWithRoundedRect(box, 3, 3).fill();
        }
    }
    layoutManager().drawGlyphsForGlyphRange(glyphs, origin);
    // Drawn last so that no glyph covers the caret, and one point wide whatever width
    // insertionPointRect answers.
    if (selection.length == 0 && hasFocus() && isEditable()) {
        Rect caret = shifted(insertionPointRect(selection.location));
        caret.size.width = 1;
        setFillColor(Color::blackColor());
        BezierPath::fillRect(caret);
    }
}

}  // namespace platform
