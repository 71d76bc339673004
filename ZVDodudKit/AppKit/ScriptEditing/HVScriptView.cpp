/*
 * Edits a script as text while keeping a list of its stanzas, through which the view selects,
 * drags, copies and moves from page to page. Each edit of the storage passes through
 * textStorageDidProcessEditing, which forces the script's font and tab stops on the text, reports
 * the touched paragraphs to _scriptDelegate and restarts a timer. When the timer fires,
 * updateStanzas has the delegate parse from the earliest dirty place and takes over the new list,
 * so between an edit and that moment _stanzas describes the older text. Font size and tab stops
 * are settings of the whole script, held in _fontSize and _tabStops and written into the text from
 * there.
 */
#include <ZVDodudKit/AppKit/ScriptEditing/HVScriptView.h>

#include <ZVDodudKit/AppKit/ScriptEditing/HVScriptEditorVerticalRuler.h>
#include <ZVDodudKit/Model/Script/HVScriptAppKitFragment.h>
#include <ZVDodudKit/Model/Script/Script.h>
#include <ZVDodudKit/Model/Script/ScriptFragmentTypes.h>

#include <ZVAppKit/Find/ZVFindInText.h>
#include <ZVAppKit/Find/ZVFindPanel.h>
#include <ZVAppKit/Rulers/ZVRulerView+TextLayoutMarkerSupport.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVFoundation/Services/ZVReferrerCenter.h>
#include <ZVGraphicsKit/Type/ZVAttributedStringAdditions.h>

#include <Platform/Graphics/Color.h>
#include <Platform/Text/FontManager.h>
#include <Platform/Text/LayoutManager.h>
#include <Platform/Text/ParagraphStyle.h>
#include <Platform/Text/TextAttributes.h>
#include <Platform/Text/TextContainer.h>
#include <Platform/Text/TextStorage.h>
#include <Platform/UI/Drawing/BezierPath.h>
#include <Platform/UI/Drawing/ColorDrawing.h>
#include <Platform/UI/Events/DragSession.h>
#include <Platform/UI/Images/Image.h>
#include <Platform/UI/Pasteboard/Pasteboard.h>
#include <Platform/UI/Rulers/RulerMarker.h>
#include <Platform/UI/Rulers/RulerView.h>
#include <Platform/UI/Scrolling/ScrollView.h>

#include <QApplication>
#include <QDrag>
#include <QPixmap>

#include <algorithm>
#include <cmath>

using namespace platform;

namespace {

const QString kDelegateKey = QStringLiteral("delegate");

// Ranges are half open, so neighbours do not meet: {5, 3} ends before 8 and misses {8, 2}. An
// empty range at 8 therefore belongs to {8, 2} and not to {5, 3}, and two empty ranges never meet.
bool intersects(Range a, Range b)
{
    if (a.location == Range::NotFound || b.location == Range::NotFound)
        return false;
    // An empty range meets a stanza it lies in.
    if (a.length == 0)
        return a.location >= b.location && a.location < b.max();
    if (b.length == 0)
        return b.location >= a.location && b.location < a.max();
    return a.location < b.max() && b.location < a.max();
}

}  // namespace

// The stanza ruler's press: select the stanza beside the pointer, then on a drag put its
// fragment on a drag pasteboard and start the drag with its icon. Autoscrolls on each
// step, periodic events included.
class HVScriptView::StanzaRulerDrag : public DragSessionClient {
public:
    StanzaRulerDrag(HVScriptView& view, RulerView& ruler) : m_view(view), m_ruler(ruler) {}

    void dragSessionBegan(const Event& press) override
    {
        // Scrolling comes before the conversion, so that the point is taken in the view as it
        // stands after the scroll.
        autoscroll(press);
        m_view.selectElementAtLocation(viewPoint(press));
    }
    void dragSessionMoved(const Event& event) override
    {
        autoscroll(event);
        // One press starts one drag at most, and none while the press has selected no text.
        if (m_started || m_view.selectedRange().length == 0)
            return;
        const std::shared_ptr<HVScriptAppKitFragment> fragment = m_view.scriptFragmentWithRange(m_view.selectedRange());
        if (!fragment)
            return;
        const QString iconName = ZVDodudModel::iconNameForType(fragment->type());
        const std::shared_ptr<Image> icon = iconName.isNull() ? nullptr : Image::imageNamed(iconName);
        if (!icon)
            return;   // a page heading has no icon and is not dragged
        auto pasteboard = Pasteboard::pasteboardWithUniqueName();
        pasteboard->clearContents();
        pasteboard->setDataForType(fragment->pasteboardPropertyListForType(HVScriptFragmentUTI), HVScriptFragmentUTI);
        // The flag is set before dragStanza, because QDrag's exec returns only when the drag is
        // over; a move delivered in the meantime must not start a second one.
        m_started = true;
        const Point pointer = m_ruler.convertPointFromView(event.locationInWindow(), nullptr);
        m_view.dragStanza(&m_ruler, pasteboard, icon, pointer);
    }
    void dragSessionEnded(const Event&) override {}

private:
    // Only the height of the pointer counts: the x is replaced by the ruler's 0, since the pointer
    // stands beside the text and not in it.
    Point viewPoint(const Event& event) const
    {
        const Point inRuler = m_ruler.convertPointFromView(event.locationInWindow(), nullptr);
        return m_view.convertPointFromView(Point(0, inRuler.y), &m_ruler);
    }
    void autoscroll(const Event& event)
    {
        ScrollView* scrollView = m_ruler.scrollView();
        // A ruler whose scroll view shows some other document view must not be scrolled on behalf
        // of this one.
        if (!scrollView || scrollView->documentView() != &m_view)
            return;
        const Point p = m_view.convertPointFromView(event.locationInWindow(), nullptr);
        // A rectangle of one unit at x 0 is enough to follow the pointer up and down; its sideways
        // position has no effect.
        scrollView->scrollRectToVisible(QRectF(0, p.y, 1, 1));
    }

    HVScriptView& m_view;
    RulerView& m_ruler;
    bool m_started = false;
};

// _self owns nothing, as its deleter is empty. It exists so that the storage can be given a
// shared_ptr to the view as delegate, without that pointer ever deleting the view.
HVScriptView::HVScriptView(QWidget* parent)
    : TextView(parent), _self(this, [](HVScriptView*) {}), _parseTimer([this] { updateStanzas(); }),
      _sizeTimer([this] { sizeToFit(); })
{
    setVerticallyResizable(true);
    setTextContainerInset(Size(8, 8));
    registerAction(QStringLiteral("nextPage:"), [this](QObject* sender) { nextPage(sender); });
    registerAction(QStringLiteral("prevPage:"), [this](QObject* sender) { prevPage(sender); });
    registerAction(QStringLiteral("findAll:"), [this](QObject* sender) { findAll(sender); });
    registerAction(QStringLiteral("copy:"), [this](QObject*) { copy(); });
    textStorage().setDelegate(std::shared_ptr<TextStorageDelegate>(_self, static_cast<TextStorageDelegate*>(this)));
}

HVScriptView::~HVScriptView()
{
    // Both timers call back into the view, so they are stopped before the rest is taken down.
    _parseTimer.stop();
    _sizeTimer.stop();
    // The storage can have been given another delegate since; only the view's own entry is
    // cleared.
    if (auto delegate = textStorage().delegate(); delegate.get() == static_cast<TextStorageDelegate*>(this))
        textStorage().setDelegate({});
    if (ZVFindPanel::sharedFindPanelExists() && ZVFindPanel::sharedFindPanel()->delegate() == this)
        ZVFindPanel::sharedFindPanel()->setDelegate(nullptr);
    ZVReferrerCenter::defaultCenter().removeAllReferrersToObject(findPanelDelegateObject().get());
    // The controller's storage outlives the view: it lays out for the view no longer.
    textStorage().removeLayoutManager(&layoutManager());
    _self.reset();
}

// Moves the view to another storage. A null storage or the one already in use changes nothing.
void HVScriptView::setScriptTextStorage(const std::shared_ptr<TextStorage>& storage)
{
    if (!storage || storage.get() == &textStorage())
        return;
    // This has to happen before the replacement, since textStorage() gives the new storage
    // afterwards and the old one would go on reporting its edits here.
    if (auto delegate = textStorage().delegate(); delegate.get() == static_cast<TextStorageDelegate*>(this))
        textStorage().setDelegate({});
    replaceTextStorage(storage);
    storage->setDelegate(std::shared_ptr<TextStorageDelegate>(_self, static_cast<TextStorageDelegate*>(this)));
    // The next updateStanzas then parses the new text from its start.
    _dirtyLocation = 0;
    sizeToFit();
    update();
}

// ---- What the controller sets

Font HVScriptView::currentFont() const
{
    const Font font = Font::fromValue(Script::defaultScriptTypingAttributes().value(NSFontAttributeName));
    return font.isNull() ? Font::userFontOfSize(_fontSize) : font.withSize(_fontSize);
}

void HVScriptView::setFontSize(double fontSize)
{
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // sizes.
    if (!(fontSize > 0))
        return;
    _fontSize = fontSize;
    applyFontSizeToText();
    ValueMap typing = typingAttributes();
    // Only the font is taken from the fixed attributes; the other typing attributes stay as they
    // were, whereas fixAttributes alone would drop some of them.
    typing.insert(NSFontAttributeName, fixAttributes(typing).value(NSFontAttributeName));
    TextView::setTypingAttributes(typing);
    setNeedsDisplay();
}

// Resizes the text run by run inside one editing group, so that the fixing in
// textStorageDidProcessEditing follows once, after the last run, and not after each.
void HVScriptView::applyFontSizeToText()
{
    TextStorage& storage = textStorage();
    if (storage.length() == 0)
        return;
    // The attribute fixing of the edit sets every run to the script font at the size.
    storage.beginEditing();
    for (std::uint64_t i = 0; i < storage.length();) {
        Range run;
        const Value value = storage.attribute(NSFontAttributeName, i, &run);
        const Font font = Font::fromValue(value);
        const Font sized = font.isNull() ? currentFont() : FontManager::sharedFontManager().convertFontToSize(font, _fontSize);
        storage.addAttribute(NSFontAttributeName, sized.toValue(), run);
        // Stepping by at least one character keeps the loop moving even if a run comes back empty.
        i = run.max() > i ? run.max() : i + 1;
    }
    storage.endEditing();
}

void HVScriptView::setTypingAttributes(const ValueMap& attributes)
{
    TextView::setTypingAttributes(attributes);
}

void HVScriptView::setNeedsDisplay()
{
    update();
    if (QWidget* ruler = stanzaRuler())
        ruler->update();
}

void HVScriptView::setStanzaRulerNeedsDisplay()
{
    if (QWidget* ruler = stanzaRuler())
        ruler->update();
}

// Climbs to the nearest enclosing scroll view and looks no further. The result is null if that
// scroll view shows another document view or its vertical ruler is of another class, so callers
// test it.
HVScriptEditorVerticalRuler* HVScriptView::stanzaRuler() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* scrollView = dynamic_cast<ScrollView*>(w))
            return scrollView->documentView() == this ? dynamic_cast<HVScriptEditorVerticalRuler*>(scrollView->verticalRulerView())
                                                      : nullptr;
    return nullptr;
}

// ---- Stanzas

std::shared_ptr<HVScriptStanza> HVScriptView::stanzaForElementInRange(Range range) const
{
    // A binary search, which needs _stanzas sorted by position and free of overlaps. With stanzas
    // {0, 5}, {5, 10} and {15, 4}, the range {16, 1} is first compared with the middle one, lies
    // behind it and is then found in the third. A range that meets several stanzas yields the one
    // the search hits first, not necessarily the earliest. Text between stanzas gives null.
    std::size_t low = 0, high = _stanzas.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        const std::shared_ptr<HVScriptStanza>& stanza = _stanzas[middle];
        const Range stanzaRange = stanza->stanzaRange();
        if (intersects(range, stanzaRange))
            return stanza;
        if (range.location < stanza->stanzaStartIndex)
            high = middle;
        else
            low = middle + 1;
    }
    return nullptr;
}

// Walks back one character at a time until a stanza is met. With stanzas {0, 5} and {7, 10}, index
// 6 tries 6 and 5 in vain and finds the first stanza at 4. Index 0, and text with no stanza before
// it, get the first stanza; null means that there are no stanzas.
std::shared_ptr<HVScriptStanza> HVScriptView::nearestStanzaForElementAtIndex(std::uint64_t index) const
{
    for (std::uint64_t i = index; i >= 1; --i)
        if (auto stanza = stanzaForElementInRange(Range(i, 1)))
            return stanza;
    return _stanzas.empty() ? nullptr : _stanzas.front();
}

std::shared_ptr<HVScriptStanza> HVScriptView::stanzaForElementAtLocation(Point point)
{
    // Layout may lag behind the text, and a glyph lookup by position needs it complete.
    layoutManager().ensureLayoutForTextContainer(&textContainer());
    // From the view's coordinates to the container's. A point above the text is moved to its first
    // line, and the strip of height 1 makes the look-up independent of the point's x.
    const double y = std::max(0.0, point.y - textContainerOrigin().y);
    const Range glyphs = layoutManager().glyphRangeForBoundingRect(Rect(0, y, 10000, 1), &textContainer());
    if (glyphs.length == 0)
        return nullptr;
    return stanzaForElementInRange(layoutManager().characterRangeForGlyphRange(glyphs));
}

void HVScriptView::selectElementAtLocation(Point point)
{
    const std::shared_ptr<HVScriptStanza> stanza = stanzaForElementAtLocation(point);
    if (!stanza || !_scriptDelegate)
        return;
    std::vector<Range> ranges;
    // The delegate decides which stanzas go with the one hit; each adds a range of its own, so the
    // selection can have several parts. A stanza without text of its own is selected by its whole
    // range instead.
    for (const auto& each : _scriptDelegate->scriptViewStanzaArrayForStanza(this, stanza)) {
        const Range text = each->textRange();
        const Range range = text.location != Range::NotFound && text.length ? text : each->stanzaRange();
        if (range.location != Range::NotFound)
            ranges.push_back(range);
    }
    if (ranges.empty())
        return;
    setSelectedRanges(ranges, selectionAffinity(), false);
}

// Builds the fragment that copying and dragging put on a pasteboard. The range only serves to find
// one stanza; the fragment is then made of the delegate's stanzas for it, not of the exact
// characters in the range.
std::shared_ptr<HVScriptAppKitFragment> HVScriptView::scriptFragmentWithRange(Range range)
{
    const std::shared_ptr<HVScriptStanza> stanza = stanzaForElementInRange(range);
    if (!stanza)
        return nullptr;
    StanzaList stanzas = _scriptDelegate ? _scriptDelegate->scriptViewStanzaArrayForStanza(this, stanza) : StanzaList{};
    // The stanza found must lead the list, also when the delegate is absent or its answer begins
    // with another.
    if (stanzas.empty() || stanzas.front() != stanza)
        stanzas.insert(stanzas.begin(), stanza);
    return ZVDodudModel::scriptFragmentForStanzas(stanzas, textStorage());
}

// Runs from the timer or by a direct call; stopping the timer first keeps a direct call from being
// followed by a second parse.
void HVScriptView::updateStanzas()
{
    _parseTimer.stop();
    const std::uint64_t length = textLength();
    // The text can have become shorter since the place was noted: a dirty location of 120 in a
    // text of 100 gives the empty range {100, 0}.
    const std::uint64_t from = std::min(_dirtyLocation, length);
    if (_scriptDelegate)
        _stanzas = _scriptDelegate->scriptViewDidChangeTextForRange(this, Range(from, length - from));
    // The length means that nothing is dirty. Later edits lower it again, since they take the
    // minimum.
    _dirtyLocation = length;
    updateRuler();
    update();
}

// ---- Page headings

void HVScriptView::nextPage(QObject*)
{
    _moveToPage(true);
}

void HVScriptView::prevPage(QObject*)
{
    _moveToPage(false);
}

void HVScriptView::_moveToPage(bool forward)
{
    std::uint64_t index = selectedRange().location;
    // A caret behind the last character lies in no stanza, so the last character is used. In an
    // empty text a caret at 0 skips this step, because length minus one would wrap around.
    if (index > 0 && index >= textLength())
        index = textLength() - 1;
    const std::shared_ptr<HVScriptStanza> current = nearestStanzaForElementAtIndex(index);
    // Several selected ranges give no single place to start from, hence the beep. Finding no
    // further page below, by contrast, ends silently.
    if (selectedRanges().size() > 1 || !current) {
        beep();
        return;
    }
    const auto at = std::find(_stanzas.begin(), _stanzas.end(), current);
    if (at == _stanzas.end())
        return;
    std::ptrdiff_t i = at - _stanzas.begin();
    const std::ptrdiff_t count = std::ptrdiff_t(_stanzas.size());
    // The search starts beside the current stanza. From a panel, going back thus reaches the
    // heading of its own page, and from a heading it reaches the page before.
    for (i += forward ? 1 : -1; i >= 0 && i < count; i += forward ? 1 : -1) {
        if (_stanzas[std::size_t(i)]->isPage()) {
            const Range range = _stanzas[std::size_t(i)]->stanzaRange();
            setSelectedRange(range);
            scrollRangeToVisible(range);
            return;
        }
    }
}

// ---- Attributes

ValueMap HVScriptView::fixAttributes(const ValueMap& attributes) const
{
    ValueMap fixed;
    const Font script = currentFont();
    fixed.insert(NSFontAttributeName, script.toValue());
    const Value underline = attributes.value(NSUnderlineStyleAttributeName);
    if (!underline.isNull() && underline.toInt64() != 0)
        fixed.insert(NSUnderlineStyleAttributeName, underline);
    const Font given = Font::fromValue(attributes.value(NSFontAttributeName));
    // Bold and italic are the traits that survive. In a view at size 12, a bold 18-point font of
    // another family becomes the script family's bold at 12, while a plain one is replaced by the
    // script font.
    if (!given.isNull() && (given.traits() & (BoldFontMask | ItalicFontMask))) {
        const FontManager& fonts = FontManager::sharedFontManager();
        const Font converted = fonts.convertFontToSize(fonts.convertFontToFamily(given, script.familyName()), _fontSize);
        if (!converted.isNull())
            fixed.insert(NSFontAttributeName, converted.toValue());
    }
    if (const auto style = ParagraphStyle::fromValue(attributes.value(NSParagraphStyleAttributeName))) {
        ParagraphStyle withTabs = *style;
        withTabs.tabStops = _tabStops;
        fixed.insert(NSParagraphStyleAttributeName, withTabs.toValue());
    }
    return fixed;
}

// Attributes are fixed before the characters are looked at. Edits made by rulerViewDidAddMarker
// are skipped entirely: they touch only the paragraph style, and neither the fixing nor a new
// parse is wanted for them.
void HVScriptView::textStorageDidProcessEditing(TextStorage& storage)
{
    if (_editingTabStops)
        return;
    const std::uint32_t mask = storage.editedMask();
    const Range edited = storage.editedRange();
    // A font size change also covers the whole text and comes through here. It finds the stops
    // already set, because fixAttributes writes _tabStops into each paragraph style.
    if (mask & NSTextStorageEditedAttributes) {
        // A whole new script brings its tab stops.
        if (edited.location == 0 && edited.length == storage.length() && storage.length() > 0)
            if (const auto style =
                    ParagraphStyle::fromValue(storage.attribute(NSParagraphStyleAttributeName, 0)))
                _tabStops = style->tabStops;
        const std::uint64_t end = std::min(edited.max(), storage.length());
        for (std::uint64_t i = std::min(edited.location, storage.length()); i < end;) {
            Range run;
            const ValueMap attributes = storage.attributesAtIndex(i, &run);
            const Range clipped = run.intersection(Range(0, storage.length()));
            const ValueMap fixed = fixAttributes(attributes);
            // Runs that already conform are not written again. A run can reach beyond the edited
            // range, which does no harm as its characters share the same attributes.
            if (!(fixed == attributes))
                storage.setAttributes(fixed, clipped);
            i = std::max(clipped.max(), i + 1);
        }
    }
    if (mask & NSTextStorageEditedCharacters) {
        const std::uint64_t length = storage.length();
        // After a deletion at the end the edited range can lie at or past the new length; it is
        // then cut down to an empty range inside the text before its paragraph is looked up.
        const Range paragraph = storage.paragraphRangeForRange(edited.intersection(Range(0, length)).location == Range::NotFound
                                                                   ? Range(std::min(edited.location, length), 0)
                                                                   : Range(std::min(edited.location, length),
                                                                           std::min(edited.length, length - std::min(edited.location, length))));
        // Widens the dirty range to the neighbouring paragraphs, as an edit can join or split
        // them. In "A\nB\nC\n" an edit of B has the paragraph {2, 2}; start becomes 1 and stop 6,
        // and the paragraphs around that range are {0, 6}, all three lines.
        const std::uint64_t start = paragraph.location > 0 ? paragraph.location - 1 : 0;
        const std::uint64_t stop = std::min(length, paragraph.max() + 1 + (paragraph.location > 0 ? 1 : 0));
        const Range dirty = storage.paragraphRangeForRange(Range(start, stop - start));
        if (_scriptDelegate)
            _scriptDelegate->scriptViewDirtyStanzaForRange(this, dirty);
        // Several edits can precede one parse, so the earliest place is kept: edits at 300 and
        // then at 120 are parsed from 120.
        _dirtyLocation = std::min(_dirtyLocation, dirty.location);
        // Restarting the timer on each edit puts the parse off until no edit has come for
        // ParseDelay. The delegate has already heard which range is dirty.
        _parseTimer.stop();
        _parseTimer.start(ParseDelay, 0);
    }
    // The layout managers hear of the edit only after this: the new height is taken
    // once they have.
    if (!_sizeTimer.isActive())
        _sizeTimer.start(0, 0);
    update();
}

// ---- Fonts

void HVScriptView::changeFont(const FontConversion& convertFont)
{
    if (!convertFont)
        return;
    const Font font = convertFont(currentFont());
    if (font.isNull())
        return;
    if (font.pointSize() != _fontSize) {
        setFontSize(font.pointSize());
        return;
    }
    // Bold or italic of the selection; the attribute fixing keeps only the family's faces.
    for (const Range& range : selectedRanges()) {
        if (range.length == 0)
            continue;
        changeAttributesInRange(range, [&](AttributedString& text) {
            // Each run is converted from its own font, so a selection that mixes plain and italic
            // text keeps the difference.
            for (std::uint64_t i = 0; i < text.length();) {
                Range run;
                const Font old = Font::fromValue(text.attribute(NSFontAttributeName, i, &run));
                text.addAttribute(NSFontAttributeName, convertFont(old.isNull() ? currentFont() : old).toValue(), run);
                i = std::max(run.max(), i + 1);
            }
        });
    }
}

// ---- Find panel client

bool HVScriptView::becomeFirstResponder()
{
    if (ZVFindPanel* panel = ZVFindPanel::sharedFindPanel()) {
        panel->setDelegate(this);
        ZVReferrerCenter::defaultCenter().addReferrer(panel->delegateHolder().get(), findPanelDelegateObject().get(),
                                                      kDelegateKey);
    }
    return TextView::becomeFirstResponder();
}

bool HVScriptView::resignFirstResponder()
{
    if (ZVFindPanel::sharedFindPanelExists())
        ZVReferrerCenter::defaultCenter().removeReferrer(ZVFindPanel::sharedFindPanel()->delegateHolder().get(),
                                                         findPanelDelegateObject().get());
    return TextView::resignFirstResponder();
}

void HVScriptView::findAll(QObject*)
{
    if (ZVFindPanel* panel = ZVFindPanel::sharedFindPanel())
        panel->makeKeyAndOrderFront();
    const Range selection = selectedRange();
    // An empty range at the start of the selection is where the next search begins.
    _currentFindResultRange = Range(selection.location == Range::NotFound ? 0 : selection.location, 0);
}

// The range is both the starting point and the result: the search moves it to the match, and the
// highlighting then reads it from there.
bool HVScriptView::findPanelFindText(ZVFindPanel*, const QString& text, std::uint32_t options)
{
    if (!ZVAppKit::findTextInString(string(), text, options, _currentFindResultRange))
        return false;
    highlightSearchResult();
    return true;
}

void HVScriptView::highlightSearchResult()
{
    // The text is scrolled into view first, so that the indicator appears on a visible place.
    scrollRangeToVisible(_currentFindResultRange);
    showFindIndicatorForRange(_currentFindResultRange);
    setSelectedRange(_currentFindResultRange);
}

void HVScriptView::unhighlightSearchResult()
{
    showFindIndicatorForRange(Range(0, 0));
}

void HVScriptView::findPanelReplaceOccurrenceWithText(ZVFindPanel*, const QString& text)
{
    Range& current = _currentFindResultRange;
    // The text can have been shortened since the match was found. The location is limited first
    // because the length depends on it: {95, 10} in a text of 100 becomes {95, 5}.
    current.location = std::min(current.location, textLength());
    current.length = std::min(current.length, textLength() - current.location);
    if (performEdit(current, AttributedString(text, typingAttributes())))
        current = Range(current.location, std::uint64_t(text.size()));
}

std::uint64_t HVScriptView::findPanelReplaceAllOccurrencesWithText(ZVFindPanel* panel, const QString& text)
{
    const QString target = panel ? panel->findText() : QString();
    if (target.isEmpty())
        return 0;
    std::uint64_t count = 0;
    // Without regard to case, whatever the panel's options.
    const AttributedString replaced = ZVGraphicsKit::attributedStringByReplacingOccurrencesOfString(
        textStorage(), target, text, &count);
    if (count == 0)
        return 0;
    const Range old = selectedRange();
    if (!shouldChangeTextInRange(Range(0, textLength()), replaced.string()))
        return count;
    // The whole text changes in one edit, which passes through textStorageDidProcessEditing like a
    // new script and gets its stanzas parsed again.
    textStorage().beginEditing();
    textStorage().setAttributedString(replaced);
    textStorage().endEditing();
    didChangeText();
    const std::uint64_t length = textLength();
    // The old selection is put back by position and cut to the new length: {90, 20} in a text of
    // 100 becomes {90, 10}. If its start no longer exists, the caret goes to the beginning.
    if (old.location < length)
        setSelectedRange(Range(old.location, std::min(old.length, length - old.location)));
    else
        setSelectedRange(Range(0, 0));
    return count;
}

// ---- Pasteboard

void HVScriptView::copy()
{
    // The base copies the text first and the fragment is added beside it, so other programs still
    // find plain text to paste. In the other order the text copy could replace the fragment.
    TextView::copy();
    const Range range = selectedRange();
    if (range.length == 0)
        return;
    if (const auto fragment = scriptFragmentWithRange(range))
        Pasteboard::generalPasteboard()->setDataForType(fragment->pasteboardPropertyListForType(HVScriptFragmentUTI),
                                                        HVScriptFragmentUTI);
}

// ---- Rulers

void HVScriptView::rulerViewHandleMouseDown(RulerView* ruler, const Event& event)
{
    if (!ruler)
        return;
    if (ruler->isHorizontal()) {
        const bool contextClick = event.type() == EventType::RightMouseDown
                                  || (event.modifierFlags() & ControlKeyMask);
        if (contextClick)
            return;
        // Markers stand at the view's x (the ruler may be scrolled against it).
        const Point p = ruler->convertPointFromView(event.locationInWindow(), nullptr);
        const double location = ruler->clientLocationForRulerPosition(p.x);
        std::shared_ptr<RulerMarker> marker = ZVAppKit::leftTabMarkerWithRulerView(ruler, float(location));
        if (!marker)
            return;
        // This location is still in the view's x. It is provisional: rulerViewDidAddMarker
        // replaces it with one measured from the line's start.
        marker->setRepresentedObject(TextTab(NSLeftTabStopType, location).toValue());
        ruler->trackMarker(std::move(marker), event);
        return;
    }
    // A running session refers to the old _rulerDrag, which the next line destroys, so it has to
    // be cancelled before that.
    if (ruler->dragSession() && ruler->dragSession()->isTracking())
        ruler->dragSession()->cancel();
    _rulerDrag = std::make_unique<StanzaRulerDrag>(*this, *ruler);
    ruler->beginDragSession(std::make_shared<DragSession>(*_rulerDrag, nullptr, true), event);
}

// The marker's tab stop joins the script's tab stops: the paragraph style at the
// selection (the view's default, without tab stops, where the text has none) with the
// new stop, for the whole text. Marker locations are the view's x; tab stops are
// measured from the line's start.
void HVScriptView::rulerViewDidAddMarker(RulerView*, RulerMarker* marker)
{
    const TextTab* tab = marker ? TextTab::fromValue(marker->representedObject()) : nullptr;
    if (!tab)
        return;
    // A marker at 113, with the text origin at 8 and a padding of 5, gives a tab stop at 100.
    // updateRuler adds the same two amounts to get back to the marker's place.
    const TextTab added(tab->tabStopType(),
                        marker->markerLocation() - textContainerOrigin().x - textContainer().lineFragmentPadding());
    marker->setRepresentedObject(added.toValue());
    ParagraphStyle style = _defaultParagraphStyle;
    style.tabStops = _tabStops;
    style.tabStops.push_back(added);
    // Keeps the stops in ascending order; a new stop at the same location as an existing one comes
    // after it.
    std::stable_sort(style.tabStops.begin(), style.tabStops.end(),
                     [](const TextTab& a, const TextTab& b) { return a.location() < b.location(); });
    // The flag has to span tabStopsChanged, which edits the whole storage. The typing attributes
    // are set before that call because it takes the new style from them.
    _editingTabStops = true;
    ValueMap typing = typingAttributes();
    typing.insert(NSParagraphStyleAttributeName, style.toValue());
    TextView::setTypingAttributes(typing);
    tabStopsChanged();
    _editingTabStops = false;
}

// Tab stops are one setting of the whole script.
void HVScriptView::tabStopsChanged()
{
    ZV_DEBUG(QStringLiteral("tab stops changed"));
    const Value typingStyle = typingAttributes().value(NSParagraphStyleAttributeName);
    const auto stored = ParagraphStyle::fromValue(typingStyle);
    const ParagraphStyle style = stored ? *stored : _defaultParagraphStyle;
    // _tabStops is updated before the text is edited, so that fixAttributes already works with the
    // new stops should the edit pass through it.
    _tabStops = style.tabStops;
    if (_scriptDelegate)
        _scriptDelegate->scriptViewDidUpdateTabStops(this);
    const Range whole(0, textLength());
    ZV_DEBUG(QStringLiteral("max range: {%1, %2}").arg(whole.location).arg(whole.length));
    // An empty text has nothing to carry the style; the typing attributes then hold it for the
    // first characters typed.
    if (whole.length) {
        textStorage().beginEditing();
        textStorage().addAttribute(NSParagraphStyleAttributeName, style.toValue(), whole);
        textStorage().endEditing();
    }
    updateRuler();
    update();
}

void HVScriptView::updateRuler()
{
    // The base runs first, as setMarkers below replaces the markers on the ruler with the script's
    // own.
    TextView::updateRuler();
    // The script's tab stops on the tab ruler, where the lines start plus each stop.
    if (RulerView* ruler = enclosingRuler()) {
        std::vector<std::shared_ptr<RulerMarker>> markers;
        const double start = textContainerOrigin().x + textContainer().lineFragmentPadding();
        for (const TextTab& tab : _tabStops) {
            if (tab.tabStopType() != NSLeftTabStopType)
                continue;
            std::shared_ptr<RulerMarker> marker = ZVAppKit::leftTabMarkerWithRulerView(ruler, float(start + tab.location()));
            if (!marker)
                continue;
            marker->setRepresentedObject(tab.toValue());
            // A marker shows a setting of the whole script and cannot be dragged to another place.
            marker->setMovable(false);
            markers.push_back(std::move(marker));
        }
        ruler->setMarkers(std::move(markers));
    }
    if (QWidget* ruler = stanzaRuler())
        ruler->update();
}

// ---- Input and drawing

void HVScriptView::mouseDown(const Event& event)
{
    // A triple click selects the script element under the pointer; single and double clicks keep
    // the text view's behaviour.
    if (event.clickCount() == 3) {
        selectElementAtLocation(convertPointFromView(event.locationInWindow(), nullptr));
        return;
    }
    TextView::mouseDown(event);
}

// Draws a dividing line above each page heading in the dirty area, after the text. The dirty
// rectangle is turned into container coordinates, then into glyphs and characters, and the stanzas
// are walked along those characters.
void HVScriptView::drawRect(const Rect& dirtyRect)
{
    TextView::drawRect(dirtyRect);
    if (!_scriptDelegate)
        return;
    const Point origin = textContainerOrigin();
    const Range glyphs = layoutManager().glyphRangeForBoundingRect(
        Rect(dirtyRect.origin.x - origin.x, dirtyRect.origin.y - origin.y, dirtyRect.size.width, dirtyRect.size.height),
        &textContainer());
    const Range characters = layoutManager().characterRangeForGlyphRange(glyphs);
    const double right = width() - 2;
    for (std::uint64_t i = characters.location; i < characters.max();) {
        const std::shared_ptr<HVScriptStanza> stanza = _scriptDelegate->scriptViewStanzaAtLocation(this, i);
        if (!stanza) {
            ++i;
            continue;
        }
        const Range range = stanza->stanzaRange();
        if (stanza->isPage() && range.location != Range::NotFound) {
            const Rect box = layoutManager().boundingRectForGlyphRange(layoutManager().glyphRangeForCharacterRange(range),
                                                                       &textContainer());
            // Half a unit past a whole number centres a thin line on one row of pixels: a box at
            // 20.3 with the origin at 8 gives 28.3, rounded to 28, hence 28.5.
            const double y0 = std::round(box.origin.y + origin.y) + 0.5;
            GraphicsContext* context = GraphicsContext::current();
            if (context)
                context->saveGState();
            setStrokeColor(Color::colorWithCalibratedWhite(1, 0.5));
            BezierPath::strokeLineFromPoint(Point(0, y0 + 1), Point(right, y0 + 0.5));
            setStrokeColor(Color::colorWithCalibratedWhite(1.0 / 3, 0.5));
            BezierPath::strokeLineFromPoint(Point(0, y0), Point(right, y0));
            if (context)
                context->restoreGState();
        }
        // Jumps to the end of the stanza, so each is drawn once. The second bound guarantees
        // progress if the stanza has no range or ends at or before i.
        i = std::max(range.location == Range::NotFound ? i + 1 : range.max(), i + 1);
    }
}

void HVScriptView::dragStanza(RulerView* ruler, const std::shared_ptr<Pasteboard>& pasteboard,
                              const std::shared_ptr<Image>& icon, Point pointer)
{
    (void)pointer;
    auto* drag = new QDrag(ruler);
    // The QDrag takes ownership of the mime data, and Qt disposes of the drag object itself once
    // the drag is done.
    drag->setMimeData(pasteboard->mimeData());
    const double ratio = ruler->devicePixelRatioF();
    QImage picture = icon->CGImageForScale(ratio);
    // The picture is rendered in device pixels and marked with the ratio, so an icon of 32 at
    // ratio 2 has 64 pixels but still appears at 32. The hot spot is in the unscaled size, here 16
    // and 16.
    picture.setDevicePixelRatio(ratio);
    drag->setPixmap(QPixmap::fromImage(picture));
    drag->setHotSpot(QPoint(int(icon->size().width / 2), int(icon->size().height / 2)));
    // Copying is the only action on offer, so a drop elsewhere does not ask for the stanza to be
    // removed from the script.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

void HVScriptView::beep()
{
    QApplication::beep();
}
