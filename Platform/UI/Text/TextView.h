#pragma once

// The platform's text view: the editor core (TextEditor) shown in a custom-drawn,
// flipped view. It paints the layout at the container's origin (the inset), every
// selected range behind the text, a find indicator and the caret, and of the glyphs
// only those of the dirty rect (a long text is drawn a screenful at a time); turns presses, drags,
// keys and the editing commands into the core's operations; copies and pastes through
// pasteboards; and answers its ruler (tab stops dropped on it).
//
// A press selects through a drag session (one click characters, two words, three
// paragraphs; shift extends the selection), handing every step to
// setSelectedRange(…, stillSelecting). Keys: arrows (with shift, Alt for words, Home
// and End), Backspace and Delete, Return, Tab, text; the standard shortcuts for
// copy, cut, paste, select all, undo and redo.
//
// Undo goes to the undo manager set on the view, else the delegate's, else one the view
// keeps for itself.
//
// Main thread only.

#include <Platform/Text/TextEditor.h>
#include <Platform/UI/Rulers/RulerClient.h>
#include <Platform/UI/Views/View.h>

#include <QStringList>

#include <memory>
#include <optional>

namespace platform {

class Pasteboard;
class TextViewDelegate;
class UndoManager;

class TextView : public View, public TextEditor, public RulerClient {
public:
    explicit TextView(QWidget* parent = nullptr);
    ~TextView() override;

    bool isFlipped() const override { return true; }
    bool isOpaque() const override { return m_drawsBackground; }
    bool drawsBackground() const { return m_drawsBackground; }
    void setDrawsBackground(bool flag);

    // Not owned.
    TextViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(TextViewDelegate* delegate) { m_delegate = delegate; }

    // Held weakly; see the class comment.
    UndoManager* undoManager() const override;
    void setUndoManager(const std::shared_ptr<UndoManager>& manager) { m_undoManager = manager; }

    // A vertically resizable view is as tall as its laid-out text (the used rect and
    // the insets), and no shorter than the viewport of its scroll view; sizeToFit
    // applies that after edits and width changes.
    bool isVerticallyResizable() const { return m_verticallyResizable; }
    void setVerticallyResizable(bool flag);
    void sizeToFit();

    // The container's origin in the view; the container's width follows the view's.
    Size textContainerInset() const { return m_inset; }
    void setTextContainerInset(Size inset);
    Point textContainerOrigin() const { return Point(m_inset.width, m_inset.height); }

    // ---- Edits: the delegate's check and notices
    bool shouldChangeTextInRange(Range range, const QString& string) override;
    void didChangeText() override;

    // ---- Pasteboards
    virtual QStringList writablePasteboardTypes() const;
    virtual QStringList readablePasteboardTypes() const;
    // The selection in one type; false when it cannot be written in it.
    virtual bool writeSelectionToPasteboard(Pasteboard& pasteboard, const QString& type);
    // The selection in every writable type, in their order.
    bool writeSelectionToPasteboard(Pasteboard& pasteboard);
    // The pasteboard's contents of one type in place of the selection.
    virtual bool readSelectionFromPasteboard(Pasteboard& pasteboard, const QString& type);
    // The first readable type the pasteboard holds.
    bool readSelectionFromPasteboard(Pasteboard& pasteboard);
    virtual void copy();
    void cut();
    void paste();

    // ---- Find support
    void scrollRangeToVisible(Range range);
    // A highlight over the range until it is replaced, an edit happens, or it is shown
    // for an empty range.
    void showFindIndicatorForRange(Range range);
    std::optional<Range> findIndicatorRange() const { return m_findIndicator; }

    bool isContinuousSpellCheckingEnabled() const { return m_continuousSpellChecking; }
    virtual void toggleContinuousSpellChecking(QObject* sender);

    // ---- First responder (keyboard focus)
    virtual bool becomeFirstResponder() { return true; }
    virtual bool resignFirstResponder() { return true; }

    // ---- Input
    void mouseDown(const Event& event) override;
    void keyDown(const Event& event) override;

    void drawRect(const Rect& dirtyRect) override;

protected:
    // Told when the press's selection gesture has ended (its release, or a cancel).
    virtual void mouseTrackingDidEnd(const Event& press) { (void)press; }
    // Shows the paragraph at the selection on the ruler; nothing here (the markers'
    // pictures belong to the kit above).
    virtual void updateRuler() {}
    // The ruler the view is the client of (its scroll view's horizontal ruler).
    RulerView* enclosingRuler() const;

    void rulerViewDidAddMarker(RulerView* ruler, RulerMarker* marker) override;

    void editorNeedsDisplay() override;
    void selectionDidChange() override;

    // Composed text (dead keys, input methods) is typed when it is committed.
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Tab is typed into the text here, not a focus move.
    bool event(QEvent* event) override;

private:
    class SelectionDrag;
    void updateContainerWidth();
    Point containerPoint(const Event& event) const;

    TextViewDelegate* m_delegate = nullptr;
    std::weak_ptr<UndoManager> m_undoManager;
    mutable std::shared_ptr<UndoManager> m_ownUndoManager;
    Size m_inset;
    bool m_drawsBackground = true;
    bool m_verticallyResizable = false;
    bool m_sizing = false;
    bool m_continuousSpellChecking = false;
    std::optional<Range> m_findIndicator;
    std::unique_ptr<SelectionDrag> m_selectionDrag;
};

}  // namespace platform
