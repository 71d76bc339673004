#pragma once

// The kit's rich-text view for text with tokens: runs of characters that stand for a
// value computed elsewhere (a date, the page number, the page count), marked with the
// attribute ZVTokenAttributeName. The in-place text editors of the comic view derive
// from it.
//
// On top of the platform's text view it treats every token as one unit: a selection
// never ends inside a token, and an edit that would cut a token replaces the whole
// token. Typing attributes never carry the token attribute, so typing next to a token
// does not extend it. Tokens travel on the pasteboard in ZVTokenPasteBoardType (the
// object-graph archive of the selected attributed string). Clicks on a selected token
// go to the delegate; a press in the kit's ruler drags out a new left tab stop; while
// first responder the view is the find panel's delegate.
//
// Main thread only.

#include <ZVAppKit/Find/ZVFindPanelDelegate.h>

#include <Platform/Core/Value.h>
#include <Platform/UI/Text/TextView.h>
#include <Platform/UI/Text/TextViewDelegate.h>

#include <QString>

#include <cstdint>
#include <optional>

class ZVTextView;

inline const QString ZVTokenPasteBoardType = QStringLiteral("ZVTokenPasteBoardType");

// What the view tells a delegate (its platform delegate that also derives from this
// class). Every operation has an empty default.
class ZVTextViewDelegate {
public:
    virtual ~ZVTextViewDelegate() = default;
    // The typing attributes as stored, after each change.
    virtual void textViewTypingAttributesDidChange(ZVTextView*, const platform::ValueMap&) {}
    virtual void continuousSpellCheckToggledInTextView(ZVTextView*) {}
    // A click or double click on a selected token: its attribute value, the click point
    // in the view's coordinates and the token's first character index.
    virtual void textViewClickedOnToken(ZVTextView*, const platform::ValueMap&, platform::Point, std::uint64_t) {}
    virtual void textViewDoubleClickedOnToken(ZVTextView*, const platform::ValueMap&, platform::Point, std::uint64_t) {}
};

class ZVTextView : public platform::TextView, public ZVFindPanelDelegate {
public:
    explicit ZVTextView(QWidget* parent = nullptr);
    ~ZVTextView() override;

    bool isOpaque() const override { return false; }

    // Inserts a copy of `value` as a token of the kind, with a fresh "uuid" and the
    // properties (copied), through the edit path like typed text.
    void insertToken(const QString& kind, const platform::AttributedString& value, const platform::ValueMap* properties);

    // ---- Tokens as units
    platform::ValueMap typingAttributes() const override;
    void setTypingAttributes(const platform::ValueMap& attributes) override;
    using platform::TextEditor::setSelectedRange;
    // Every selection change (setSelectedRange included) comes here; each range is
    // kept off token interiors.
    void setSelectedRanges(std::vector<platform::Range> ranges, platform::SelectionAffinity affinity,
                           bool stillSelecting) override;
    platform::Range selectionRangeForProposedRange(platform::Range range, platform::SelectionGranularity granularity) override;
    bool shouldChangeTextInRange(platform::Range range, const QString& string) override;
    // The range a proposed selection becomes (see the class comment).
    platform::Range _rangeFromProposedRange(platform::Range range) const;

    // ---- Input
    void mouseDown(const platform::Event& event) override;
    void mouseUp(const platform::Event& event) override;
    bool mouseIsDown() const { return _mouseIsDown; }

    // ---- Pasteboards
    QStringList writablePasteboardTypes() const override;
    QStringList readablePasteboardTypes() const override;
    using platform::TextView::readSelectionFromPasteboard;
    using platform::TextView::writeSelectionToPasteboard;
    bool writeSelectionToPasteboard(platform::Pasteboard& pasteboard, const QString& type) override;
    bool readSelectionFromPasteboard(platform::Pasteboard& pasteboard, const QString& type) override;

    void toggleContinuousSpellChecking(QObject* sender) override;

    // ---- Ruler: a press drags out a new left tab stop
    void rulerViewHandleMouseDown(platform::RulerView* ruler, const platform::Event& event) override;

    // ---- First responder: the find panel's delegate meanwhile
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    // ---- Find client
    bool findPanelFindText(ZVFindPanel* panel, const QString& text, std::uint32_t options) override;
    void findPanelReplaceOccurrenceWithText(ZVFindPanel* panel, const QString& text) override;
    std::uint64_t findPanelReplaceAllOccurrencesWithText(ZVFindPanel* panel, const QString& text) override;
    void findAll(QObject* sender);
    void highlightSearchResult();
    void unhighlightSearchResult();
    platform::Range currentFindResultRange() const { return _currentFindResultRange; }

    // The token run at a character index (none past the end or outside tokens).
    std::optional<platform::Range> tokenRangeAtIndex(std::uint64_t index) const;

protected:
    void mouseTrackingDidEnd(const platform::Event& press) override;
    void updateRuler() override;

private:
    ZVTextViewDelegate* tokenDelegate() const;
    bool tokenLiesInCurrentSelection(platform::Range token) const;

    platform::Range _currentFindResultRange;
    bool _mouseIsDown = false;
};
