/*
 * Rich-text editing in which a run of characters carrying the token attribute is selected and
 * replaced as a unit. Proposed selections pass through setSelectedRanges or
 * selectionRangeForProposedRange to _rangeFromProposedRange, while text changes are widened in
 * shouldChangeTextInRange; both paths rest on tokenRangeAtIndex. The flag _mouseIsDown, set in
 * mouseDown and cleared when tracking ends, decides whether a selection edge grows over a token or
 * may back off it. Pastes, widened changes and find replacements go through performEdit. The find
 * methods share _currentFindResultRange: a search moves it, and a single replacement then acts on
 * it.
 */
#include <ZVAppKit/Text/ZVTextView.h>

#include <ZVAppKit/Additions/NSEvent+ZVAdditions.h>
#include <ZVAppKit/Find/ZVFindInText.h>
#include <ZVAppKit/Find/ZVFindPanel.h>
#include <ZVAppKit/Rulers/ZVRulerView+TextLayoutMarkerSupport.h>
#include <ZVAppKit/Rulers/ZVRulerView.h>

#include <ZVGraphicsKit/Type/ZVAttributedStringAdditions.h>

#include <ZVFoundation/Additions/NSString+ZVAdditions.h>
#include <ZVFoundation/Additions/ZVNumericHelpers.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVFoundation/Services/ZVReferrerCenter.h>
#include <ZVFoundation/XML/ZVXMLArchiver.h>
#include <ZVFoundation/XML/ZVXMLUnarchiver.h>

#include <Platform/Text/LayoutManager.h>
#include <Platform/Text/ParagraphStyle.h>
#include <Platform/Text/TextAttributes.h>
#include <Platform/Text/TextContainer.h>
#include <Platform/Text/TextStorage.h>
#include <Platform/Text/TextTab.h>
#include <Platform/UI/Pasteboard/Pasteboard.h>
#include <Platform/UI/Rulers/RulerMarker.h>

#include <QApplication>

using platform::AttributedString;
using platform::Range;
using platform::Value;
using platform::ValueMap;

namespace {

// Names the reference that becomeFirstResponder registers with the referrer centre for the panel's
// delegate holder.
const QString kDelegateKey = QStringLiteral("delegate");

}  // namespace

ZVTextView::ZVTextView(QWidget* parent) : platform::TextView(parent)
{
    // Goes with isOpaque() returning false: what lies behind the view shows through.
    setDrawsBackground(false);
    registerAction(QStringLiteral("findAll:"), [this](QObject* sender) { findAll(sender); });
}

// The find panel's back-reference is registered on the stand-in object, which goes
// with the view and so clears the panel's delegate.
ZVTextView::~ZVTextView() = default;

// A cross-cast, since the platform delegate need not derive from ZVTextViewDelegate. The result is
// null for such a delegate or when none is set, so callers test it before each use.
ZVTextViewDelegate* ZVTextView::tokenDelegate() const
{
    return dynamic_cast<ZVTextViewDelegate*>(delegate());
}

// ---- Tokens

std::optional<Range> ZVTextView::tokenRangeAtIndex(std::uint64_t index) const
{
    // Also covers a caret at the end of the text, where there is no character to ask about.
    if (index >= textLength())
        return std::nullopt;
    Range range;
    // The lookup fills range with the run around index that has an equal attribute value. That run
    // is the token, so two adjacent tokens stay separate only while their values differ.
    const Value token = textStorage().attribute(ZVTokenAttributeName, index, &range);
    if (token.isNil())
        return std::nullopt;
    return range;
}

void ZVTextView::insertToken(const QString& kind, const AttributedString& value, const ValueMap* properties)
{
    if (value.length() == 0)
        return;   // a token needs characters to stand in the text
    // The caller's properties go in first, so a kind or uuid among them is overwritten below. The
    // fresh uuid also makes two tokens of the same kind and properties unequal, which keeps them
    // separate runs when inserted side by side.
    ValueMap token = properties ? *properties : ValueMap();
    token[ZVTokenKindKey] = Value(kind);
    token[ZVTokenUUIDKey] = Value(ZVAdditions::stringWithUUID());
    AttributedString text(value);
    text.addAttribute(ZVTokenAttributeName, Value(std::move(token)), Range(0, text.length()));
    insertText(text);
}

// Strips the token attribute on reading as well as on storing, so a value that reached the base
// class by another way than setTypingAttributes still does not leak into typed text.
ValueMap ZVTextView::typingAttributes() const
{
    ValueMap attributes = platform::TextView::typingAttributes();
    attributes.remove(ZVTokenAttributeName);
    return attributes;
}

void ZVTextView::setTypingAttributes(const ValueMap& attributes)
{
    ValueMap stored = attributes;
    stored.remove(ZVTokenAttributeName);
    platform::TextView::setTypingAttributes(stored);
    // Reports what the base class now holds, not the argument, so the delegate sees the stored
    // result.
    if (ZVTextViewDelegate* d = tokenDelegate())
        d->textViewTypingAttributesDidChange(this, platform::TextView::typingAttributes());
}

// Testing the token's first character is enough, because adjusted selections hold a token whole or
// not at all.
bool ZVTextView::tokenLiesInCurrentSelection(Range token) const
{
    for (const Range& range : selectedRanges())
        if (range.containsLocation(token.location))
            return true;
    return false;
}

// Keeps a proposed selection off token interiors: a caret inside a token selects it; a
// range that starts or ends inside one grows over it while the mouse selects or when
// the token is new to the selection, and leaves it out when the keyboard shrinks a
// selection that held it. The end is examined after the start in every case, so a
// range that begins at a token (or is moved off one at its start) never ends inside
// the same or the next token.
Range ZVTextView::_rangeFromProposedRange(Range range) const
{
    // Strict comparison leaves a caret at a token's edge alone. With a token at 3 to 7 (end
    // excluded), a caret at 5 becomes the selection 3 to 7, while carets at 3 and 7 stay.
    if (range.length == 0) {
        if (const std::optional<Range> token = tokenRangeAtIndex(range.location); token && token->location < range.location)
            return *token;
        return range;
    }
    if (textLength() == 0)
        return range;
    // Start edge. With a token at 3 to 7 and a proposed range 5 to 15, growing gives 3 to 15. If
    // the token was already selected and the mouse is up, the keyboard is moving the edge inwards,
    // so the result is 7 to 15.
    if (const std::optional<Range> token = tokenRangeAtIndex(range.location); token && token->location < range.location) {
        if (_mouseIsDown || !tokenLiesInCurrentSelection(*token)) {
            range = range.unionWith(*token);
        } else {
            range = ZVSubtractRange(range, *token);
            // Nothing is left when the range lay wholly inside the token; the selection collapses
            // to a caret at the token's start.
            if (range.location == Range::NotFound)
                return Range(token->location, 0);
        }
    }
    // Taken from the range as the start step left it. The character before the end is examined,
    // since the end itself is excluded; the test for zero keeps the unsigned subtraction from
    // wrapping.
    const std::uint64_t end = range.max();
    const std::optional<Range> last = end > 0 ? tokenRangeAtIndex(end - 1) : std::nullopt;
    // A token that finishes at or before the end is covered completely. For a token at 10 to 14,
    // an end of 14 is accepted, but an end of 12 goes on to be grown to 14 or drawn back to 10.
    if (!last || last->max() <= end)
        return range;
    if (_mouseIsDown || !tokenLiesInCurrentSelection(*last))
        return range.unionWith(*last);
    const Range rest = ZVSubtractRange(range, *last);
    return rest.location == Range::NotFound ? Range(last->location, 0) : rest;
}

void ZVTextView::setSelectedRanges(std::vector<Range> ranges, platform::SelectionAffinity affinity, bool stillSelecting)
{
    // Ranges without a location or reaching past the text are handed on unchanged, since token
    // lookups on them would mean nothing.
    for (Range& range : ranges)
        if (range.location != Range::NotFound && range.max() <= textLength())
            range = _rangeFromProposedRange(range);
    platform::TextView::setSelectedRanges(std::move(ranges), affinity, stillSelecting);
}

Range ZVTextView::selectionRangeForProposedRange(Range range, platform::SelectionGranularity granularity)
{
    // Word selection could pick out one word of a token's text. Character granularity keeps the
    // platform from doing so, and the token rule below then settles the edges.
    if (granularity == platform::NSSelectByWord && tokenRangeAtIndex(range.location))
        granularity = platform::NSSelectByCharacter;
    return _rangeFromProposedRange(platform::TextView::selectionRangeForProposedRange(range, granularity));
}

// An edit that would cut a token is widened over it and done here, through the edit
// path (checked, undoable, announced), and the requested one is refused so it does not
// happen a second time.
bool ZVTextView::shouldChangeTextInRange(Range range, const QString& string)
{
    const bool answer = platform::TextView::shouldChangeTextInRange(range, string);
    if (!answer || range.length == 0 || range.location == Range::NotFound || textLength() == 0)
        return answer;
    // Both ends are tested, the second on the range the first has already widened. For a token at
    // 3 to 7, deleting 6 to 7 becomes deleting 3 to 7. The length is at least one here, so max() -
    // 1 cannot wrap.
    Range widened = range;
    if (const std::optional<Range> token = tokenRangeAtIndex(widened.location); token && token->location < widened.location)
        widened = widened.unionWith(*token);
    if (const std::optional<Range> token = tokenRangeAtIndex(widened.max() - 1); token && token->max() > widened.max())
        widened = widened.unionWith(*token);
    // Also what ends the nesting: a widened range sits on token boundaries, so if performEdit asks
    // this method again about it, the answer is plain true.
    if (widened == range)
        return true;
    // The replacement keeps its own attributes; typed text takes the typing attributes
    // (never those of the token it replaces).
    const AttributedString* edit = editInProgress();
    const AttributedString replacement = edit && edit->string() == string ? *edit : AttributedString(string, typingAttributes());
    performEdit(widened, replacement);
    return false;
}

// ---- Input

void ZVTextView::mouseDown(const platform::Event& event)
{
    // Set before the base class handles the press, so that selection changes made during that call
    // already grow over tokens.
    _mouseIsDown = true;
    platform::TextView::mouseDown(event);
    if (!dragSession() || !dragSession()->isTracking()) {
        // Nothing tracks the press (a view that cannot be selected).
        _mouseIsDown = false;
    }
}

// Clears the flag before reporting the click. mouseUp receives the press event, so the click count
// and point the delegate sees are those of the press, not of the place where the button was
// released.
void ZVTextView::mouseTrackingDidEnd(const platform::Event& press)
{
    _mouseIsDown = false;
    mouseUp(press);
}

// Tells the delegate about a click when the selection is exactly one token. A caret, a partial
// match or a selection running on past the token reports nothing, and neither do click counts
// other than one and two.
void ZVTextView::mouseUp(const platform::Event& event)
{
    const Range selection = selectedRange();
    if (selection.length == 0)
        return;
    const std::optional<Range> token = tokenRangeAtIndex(selection.location);
    if (!token || *token != selection)
        return;
    ZVTextViewDelegate* d = tokenDelegate();
    if (!d)
        return;
    const platform::Point point = ZVAppKit::locationInView(event, *this);
    const Value value = textStorage().attribute(ZVTokenAttributeName, token->location);
    // A token value that is not a map reaches the delegate as an empty one.
    const ValueMap properties = value.isMap() ? value.toMap() : ValueMap();
    if (event.clickCount() == 2)
        d->textViewDoubleClickedOnToken(this, properties, point, token->location);
    else if (event.clickCount() == 1)
        d->textViewClickedOnToken(this, properties, point, token->location);
}

// ---- Pasteboards

QStringList ZVTextView::writablePasteboardTypes() const
{
    // Put first, so a reader that takes types in order meets the form that keeps tokens before the
    // platform's own types.
    QStringList types = platform::TextView::writablePasteboardTypes();
    types.prepend(ZVTokenPasteBoardType);
    return types;
}

QStringList ZVTextView::readablePasteboardTypes() const
{
    QStringList types = platform::TextView::readablePasteboardTypes();
    types.prepend(ZVTokenPasteBoardType);
    return types;
}

bool ZVTextView::writeSelectionToPasteboard(platform::Pasteboard& pasteboard, const QString& type)
{
    // Other types keep the platform's behaviour; the token type gets the selected attributed
    // string as an XML archive, attributes included.
    if (type != ZVTokenPasteBoardType)
        return platform::TextView::writeSelectionToPasteboard(pasteboard, type);
    ZVXMLArchiver archiver;
    archiver.encodeRootObject(textStorage().attributedSubstringFromRange(selectedRange()).toValue());
    return pasteboard.setDataForType(archiver.xmlData(), type);
}

namespace {

// A pasted token that would touch an equal token (the same one pasted twice) would merge
// with it into one run: it gets a fresh identity instead.
void keepPastedTokensApart(AttributedString& pasted, const platform::TextStorage& text, Range target)
{
    const auto tokenAt = [](const AttributedString& s, std::uint64_t i) { return s.attribute(ZVTokenAttributeName, i); };
    const auto renew = [&pasted](std::uint64_t index) {
        Range run;
        // Fills run with the token's whole extent, so the new identity replaces the old on all its
        // characters and the token is not split.
        Value token = pasted.attribute(ZVTokenAttributeName, index, &run);
        ValueMap properties = token.toMap();
        properties[ZVTokenUUIDKey] = Value(ZVAdditions::stringWithUUID());
        pasted.addAttribute(ZVTokenAttributeName, Value(std::move(properties)), run);
    };
    if (pasted.length() == 0)
        return;
    if (target.location > 0) {
        const Value first = tokenAt(pasted, 0);
        if (first.isMap() && first == tokenAt(text, target.location - 1))
            renew(0);
    }
    if (target.max() < text.length()) {
        // Read after the first check may have renewed it. A paste that is one single token between
        // two equal ones is thus renewed once, and then differs from both sides.
        const Value last = tokenAt(pasted, pasted.length() - 1);
        if (last.isMap() && last == tokenAt(text, target.max()))
            renew(pasted.length() - 1);
    }
}

}  // namespace

// Decodes the token type into an attributed string and replaces the first selected range with it.
// Missing data, an unreadable archive or a root of another kind returns false and leaves the text
// as it was.
bool ZVTextView::readSelectionFromPasteboard(platform::Pasteboard& pasteboard, const QString& type)
{
    if (type != ZVTokenPasteBoardType)
        return platform::TextView::readSelectionFromPasteboard(pasteboard, type);
    const QByteArray data = pasteboard.dataForType(type);
    std::unique_ptr<ZVXMLUnarchiver> reader = data.isEmpty() ? nullptr : ZVXMLUnarchiver::initWithData(data);
    if (!reader)
        return false;
    // Only values: no stored class of any kit comes from the pasteboard.
    reader->setAllowedClasses({QStringLiteral("NSMutableAttributedString")});
    QList<ZVXMLUnarchiver::Warning> warnings;
    const Value root = reader->unarchiveObjectWithCustomNamespacePrefix(QString(), QString(), &warnings);
    const AttributedString* decoded = AttributedString::fromValue(root);
    if (!decoded)
        return false;
    if (selectedRanges().empty()) {
        ZV_DEBUG(QStringLiteral("No range here, we expected at least a range of 0,0"));
        QApplication::beep();
        // Counts as handled, so a caller that would go on to another type on false stops here.
        return true;
    }
    // Through the edit path, so the paste is checked, undoable and announced.
    const Range target = selectedRanges().front();
    // A copy, since neighbouring tokens may need a new uuid and the decoded string is const.
    AttributedString pasted(*decoded);
    keepPastedTokensApart(pasted, textStorage(), target);
    performEdit(target, pasted);
    return true;
}

void ZVTextView::toggleContinuousSpellChecking(QObject* sender)
{
    // The base class switches first, so a delegate that asks for the state sees the new one.
    platform::TextView::toggleContinuousSpellChecking(sender);
    if (ZVTextViewDelegate* d = tokenDelegate())
        d->continuousSpellCheckToggledInTextView(this);
}

// ---- Ruler

void ZVTextView::rulerViewHandleMouseDown(platform::RulerView* ruler, const platform::Event& event)
{
    if (!dynamic_cast<ZVRulerView*>(ruler)) {
        platform::TextView::rulerViewHandleMouseDown(ruler, event);
        return;
    }
    // The first click in a paragraph that has the default tab stops removes them, from
    // that paragraph only (the style's run may go on over the paragraphs after it).
    if (textLength() > 0) {
        // A caret at the end has no character of its own, so the last one stands in: in a text of
        // 10 characters, caret 10 reads index 9.
        const std::uint64_t index = std::min<std::uint64_t>(selectedRange().location, textLength() - 1);
        Range effective;
        const Value value = textStorage().attribute(platform::NSParagraphStyleAttributeName, index, &effective);
        effective = effective.intersection(textStorage().paragraphRangeForRange(Range(index, 0)));
        const platform::ParagraphStyle& defaultStyle = platform::ParagraphStyle::defaultParagraphStyle();
        const platform::ParagraphStyle* stored = platform::ParagraphStyle::fromValue(value);
        const platform::ParagraphStyle style = stored ? *stored : defaultStyle;
        // A paragraph whose tab stops differ from the default ones keeps them.
        if (style.tabStops == defaultStyle.tabStops) {
            platform::ParagraphStyle cleared = style;
            cleared.tabStops.clear();
            // The callback works on the text of the range alone, hence positions counted from 0
            // and not from effective.location.
            changeAttributesInRange(effective, [&](AttributedString& text) {
                text.addAttribute(platform::NSParagraphStyleAttributeName, cleared.toValue(), Range(0, text.length()));
                text.fixParagraphStyleAttributeInRange(Range(0, text.length()));
            });
        }
    }
    // The marker stands under the pointer; its tab stop is measured from the line's
    // start (the container's origin and the line padding).
    const platform::Point inRuler = ruler->convertPointFromView(event.locationInWindow(), nullptr);
    const double clientLocation = ruler->clientLocationForRulerPosition(inRuler.x);
    // The reverse of the sum in updateRuler. With an origin of 10 and a padding of 5, a press at
    // client position 115 gives a tab stop at 100, while the marker itself is placed at 115.
    const float tabLocation = float(clientLocation - textContainerOrigin().x - textContainer().lineFragmentPadding());
    std::shared_ptr<platform::RulerMarker> marker = ZVAppKit::leftTabMarkerWithRulerView(ruler, float(clientLocation));
    marker->setRepresentedObject(platform::TextTab(platform::NSLeftTabStopType, tabLocation).toValue());
    ruler->trackMarker(std::move(marker), event);
}

// Rebuilds the markers from the paragraph style at the selection's start. It does nothing while a
// marker is being tracked, since replacing the markers would pull away the one under the pointer.
void ZVTextView::updateRuler()
{
    platform::RulerView* ruler = enclosingRuler();
    if (!dynamic_cast<ZVRulerView*>(ruler) || (ruler->dragSession() && ruler->dragSession()->isTracking()))
        return;
    Value value;
    if (textLength() > 0)
        value = textStorage().attribute(platform::NSParagraphStyleAttributeName,
                                        std::min<std::uint64_t>(selectedRange().location, textLength() - 1));
    else
        value = typingAttributes()[platform::NSParagraphStyleAttributeName];
    const platform::ParagraphStyle* stored = platform::ParagraphStyle::fromValue(value);
    const platform::ParagraphStyle style = stored ? *stored : platform::ParagraphStyle::defaultParagraphStyle();
    const double origin = textContainerOrigin().x + textContainer().lineFragmentPadding();
    std::vector<std::shared_ptr<platform::RulerMarker>> markers;
    for (const platform::TextTab& tab : style.tabStops) {
        const float at = float(origin + tab.location());
        std::shared_ptr<platform::RulerMarker> marker;
        switch (tab.tabStopType()) {
        case platform::NSRightTabStopType: marker = ZVAppKit::rightTabMarkerWithRulerView(ruler, at); break;
        case platform::NSCenterTabStopType: marker = ZVAppKit::centerTabMarkerWithRulerView(ruler, at); break;
        case platform::NSDecimalTabStopType: marker = ZVAppKit::decimalTabMarkerWithRulerView(ruler, at); break;
        case platform::NSLeftTabStopType:
        default: marker = ZVAppKit::leftTabMarkerWithRulerView(ruler, at); break;
        }
        marker->setRepresentedObject(tab.toValue());
        marker->setMovable(false);
        markers.push_back(std::move(marker));
    }
    ruler->setMarkers(std::move(markers));
}

// ---- First responder

bool ZVTextView::becomeFirstResponder()
{
    // Registers the pair of delegate holder and this view's delegate object; resignFirstResponder
    // has to name the same pair to undo it.
    if (ZVFindPanel* panel = ZVFindPanel::sharedFindPanel()) {
        panel->setDelegate(this);
        ZVReferrerCenter::defaultCenter().addReferrer(panel->delegateHolder().get(), findPanelDelegateObject().get(), kDelegateKey);
    }
    return platform::TextView::becomeFirstResponder();
}

bool ZVTextView::resignFirstResponder()
{
    // The existence test comes first, so the panel is not asked for when there is none.
    if (ZVFindPanel::sharedFindPanelExists())
        ZVReferrerCenter::defaultCenter().removeReferrer(ZVFindPanel::sharedFindPanel()->delegateHolder().get(),
                                                         findPanelDelegateObject().get());
    return platform::TextView::resignFirstResponder();
}

// ---- Find client

void ZVTextView::findAll(QObject*)
{
    if (ZVFindPanel* panel = ZVFindPanel::sharedFindPanel())
        panel->makeKeyAndOrderFront();
    const Range selection = selectedRange();
    _currentFindResultRange = Range(selection.location == Range::NotFound ? 0 : selection.location, 0);
}

// Searches wrap around (ZVFindInText.h).
bool ZVTextView::findPanelFindText(ZVFindPanel*, const QString& text, std::uint32_t options)
{
    // The find range goes in as the starting point and holds the match afterwards. On a miss the
    // method returns before the selection is touched.
    if (!ZVAppKit::findTextInString(string(), text, options, _currentFindResultRange))
        return false;
    highlightSearchResult();
    return true;
}

void ZVTextView::highlightSearchResult()
{
    scrollRangeToVisible(_currentFindResultRange);
    showFindIndicatorForRange(_currentFindResultRange);
    // Passes through the token rule, so the selection can be wider than the match. A match at 4 to
    // 6 inside an unselected token at 3 to 7 selects 3 to 7, while the find range stays 4 to 6.
    setSelectedRange(_currentFindResultRange);
}

void ZVTextView::unhighlightSearchResult()
{
    showFindIndicatorForRange(Range(0, 0));
}

void ZVTextView::findPanelReplaceOccurrenceWithText(ZVFindPanel*, const QString& text)
{
    Range& current = _currentFindResultRange;
    // The text may have changed since the search. Cutting the location first keeps the subtraction
    // below from wrapping: in a text of 10, location 8 with length 5 becomes 8 with 2, and
    // location 12 becomes 10 with 0.
    current.location = std::min(current.location, textLength());
    current.length = std::min(current.length, textLength() - current.location);
    // The replacement takes the attributes of the text it replaces, never a token's.
    ValueMap attributes = typingAttributes();
    if (textLength() > 0)
        attributes = textStorage().attributesAtIndex(
            current.length ? current.location : (current.location > 0 ? current.location - 1 : 0));
    attributes.remove(ZVTokenAttributeName);
    if (performEdit(current, AttributedString(text, attributes)))
        current = Range(current.location, std::uint64_t(text.size()));
}

// Builds the complete new text first and puts it in with a single edit. No match, an empty search
// text or a refused edit gives 0.
std::uint64_t ZVTextView::findPanelReplaceAllOccurrencesWithText(ZVFindPanel* panel, const QString& text)
{
    const QString target = panel ? panel->findText() : QString();
    if (target.isEmpty())
        return 0;
    std::uint64_t count = 0;
    const AttributedString replaced =
        ZVGraphicsKit::attributedStringByReplacingOccurrencesOfString(textStorage(), target, text, &count);
    if (count == 0)
        return 0;
    // Saved before the edit, which may move the selection.
    const std::vector<Range> selection = selectedRanges();
    const Range whole(0, textLength());
    if (!performEdit(whole, replaced))
        return 0;
    // The old selection, cut to the new text.
    const Range old = selection.front();
    const Range kept = old.intersection(Range(0, textLength()));
    // For a new length of 10, an old selection of 8 to 14 becomes 8 to 10; one that started at 12
    // has no place left and becomes a caret at 0.
    setSelectedRange(old.location <= textLength() ? Range(old.location, kept.length) : Range(0, 0));
    return count;
}
