#pragma once

// The text view the user writes the script in. It lays out the script editor
// controller's text storage (the view is that storage's delegate) and keeps its look
// uniform: every run is the script font ("CourierPrime") at the script's size, with only
// bold, italic, underline and the script's tab stops kept. After each edit it marks the
// edited paragraphs dirty and parses 0.5 s after the last edit (a platform::Timer, so a
// burst of typing is parsed once, from its earliest paragraph); it draws a separator
// above every page heading, selects a whole stanza on a triple click, steps from page
// heading to page heading, serves the shared find panel, adds a script fragment to the
// pasteboard when text inside a stanza is copied, and drags a stanza out of the stanza
// ruler beside it. It knows the parser only through its delegate (the controller).
//
// Main thread only.

#include <ZVDodudKit/Subsystems/ScriptEditing/HVScriptViewDelegate.h>
#include <ZVDodudKit/Subsystems/ScriptEditing/ScriptEditorView.h>

#include <ZVAppKit/Find/ZVFindPanelDelegate.h>

#include <Platform/Core/Timers/Timer.h>
#include <Platform/Text/Font.h>
#include <Platform/Text/TextStorageDelegate.h>
#include <Platform/UI/Text/TextView.h>

#include <functional>
#include <memory>
#include <vector>

class HVScriptAppKitFragment;
class HVScriptEditorVerticalRuler;

namespace platform {
class Image;
class Pasteboard;
}

class HVScriptView : public platform::TextView,
                     public ZVDodudSubsystems::ScriptEditorView,
                     public ZVFindPanelDelegate,
                     public platform::TextStorageDelegate {
public:
    using StanzaList = HVScriptMetaDataParser::StanzaList;
    // The font panel's controls the view takes: face, size and the underline effect.
    static constexpr std::uint32_t ScriptFontPanelModes = 259;
    // Seconds from the last edit to the parse.
    static constexpr double ParseDelay = 0.5;

    explicit HVScriptView(QWidget* parent = nullptr);
    ~HVScriptView() override;

    // The link the controller holds (it expires with the view).
    std::weak_ptr<ZVDodudSubsystems::ScriptEditorView> scriptEditorViewLink() const { return _self; }
    // Lays out `storage` (the controller's) from now on.
    void setScriptTextStorage(const std::shared_ptr<platform::TextStorage>& storage);

    // Not owned; cleared when the controller goes.
    ZVDodudSubsystems::HVScriptViewDelegate* scriptDelegate() const { return _scriptDelegate; }
    void setScriptDelegate(ZVDodudSubsystems::HVScriptViewDelegate* delegate) { _scriptDelegate = delegate; }
    void scriptDelegateWillGoAway() override { _scriptDelegate = nullptr; }

    // ---- What the controller sets
    double fontSize() const { return _fontSize; }
    // Sets the point size of the whole text and redisplays.
    void setFontSize(double fontSize) override;
    // "CourierPrime" at fontSize.
    platform::Font currentFont() const;
    const std::vector<platform::TextTab>& tabStops() const { return _tabStops; }
    void setTabStops(const std::vector<platform::TextTab>& tabStops) override
    {
        _tabStops = tabStops;
        updateRuler();
    }
    std::vector<platform::TextTab> scriptTabStops() const override { return _tabStops; }
    void setTypingAttributes(const platform::ValueMap& attributes) override;
    const platform::ParagraphStyle& defaultParagraphStyle() const { return _defaultParagraphStyle; }
    void setDefaultParagraphStyle(const platform::ParagraphStyle& style) override { _defaultParagraphStyle = style; }
    const StanzaList& stanzas() const { return _stanzas; }
    void setStanzas(const StanzaList& stanzas) override { _stanzas = stanzas; }
    void setSelectedRange(platform::Range range) override { platform::TextEditor::setSelectedRange(range); }
    using platform::TextEditor::setSelectedRange;
    void setNeedsDisplay() override;
    void setStanzaRulerNeedsDisplay() override;
    std::uint64_t dirtyLocation() const { return _dirtyLocation; }
    void setDirtyLocation(std::uint64_t location) { _dirtyLocation = location; }
    bool editingTabStops() const { return _editingTabStops; }

    // ---- Stanzas
    // The stanza of `stanzas` whose range meets `range` (found by halving), or null.
    std::shared_ptr<HVScriptStanza> stanzaForElementInRange(platform::Range range) const;
    // From the index down to 1 the first stanza meeting (i, 1); else the first stanza.
    std::shared_ptr<HVScriptStanza> nearestStanzaForElementAtIndex(std::uint64_t index) const;
    // The stanza of the line at the point (view coordinates), or null.
    std::shared_ptr<HVScriptStanza> stanzaForElementAtLocation(platform::Point point);
    // Selects the text ranges of the stanza at the point and its continuations at once.
    void selectElementAtLocation(platform::Point point);
    // The fragment of the stanza meeting the range, with its continuations; or null.
    std::shared_ptr<HVScriptAppKitFragment> scriptFragmentWithRange(platform::Range range);
    std::shared_ptr<HVScriptAppKitFragment> scriptFragmentForElementInRange(platform::Range) { return nullptr; }
    // The parse that an edit scheduled (run at once here).
    void updateStanzas();
    bool parseIsPending() const { return _parseTimer.isActive(); }

    // ---- Page headings
    void nextPage(QObject* sender = nullptr);
    void prevPage(QObject* sender = nullptr);

    // ---- Attributes
    // What a run with these attributes must have (see the class comment).
    platform::ValueMap fixAttributes(const platform::ValueMap& attributes) const;
    void textStorageDidProcessEditing(platform::TextStorage& textStorage) override;

    // ---- Fonts. The font panel sends its change as a conversion of the view's font.
    using FontConversion = std::function<platform::Font(const platform::Font&)>;
    void changeFont(const FontConversion& convertFont);
    std::uint32_t validModesForFontPanel() const { return ScriptFontPanelModes; }

    // ---- Find panel client
    void findAll(QObject* sender = nullptr);
    bool findPanelFindText(ZVFindPanel* panel, const QString& text, std::uint32_t options) override;
    void findPanelReplaceOccurrenceWithText(ZVFindPanel* panel, const QString& text) override;
    std::uint64_t findPanelReplaceAllOccurrencesWithText(ZVFindPanel* panel, const QString& text) override;
    void highlightSearchResult();
    void unhighlightSearchResult();
    platform::Range currentFindResultRange() const { return _currentFindResultRange; }
    void setCurrentFindResultRange(platform::Range range) { _currentFindResultRange = range; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    // ---- Pasteboard
    void copy() override;

    // ---- Rulers
    void rulerViewHandleMouseDown(platform::RulerView* ruler, const platform::Event& event) override;
    void rulerViewDidAddMarker(platform::RulerView* ruler, platform::RulerMarker* marker) override;
    void tabStopsChanged();
    void updateRuler() override;
    // The stanza ruler of the enclosing scroll view, when it is one.
    HVScriptEditorVerticalRuler* stanzaRuler() const;

    // ---- Input and drawing
    void mouseDown(const platform::Event& event) override;
    void drawRect(const platform::Rect& dirtyRect) override;

    // Starts the drag of a stanza out of the ruler: the pasteboard holds the fragment,
    // the icon is centred on `pointer` (ruler coordinates). Tests see it here.
    virtual void dragStanza(platform::RulerView* ruler, const std::shared_ptr<platform::Pasteboard>& pasteboard,
                            const std::shared_ptr<platform::Image>& icon, platform::Point pointer);
    // The view's alert sound.
    virtual void beep();

private:
    class StanzaRulerDrag;
    friend class StanzaRulerDrag;

    void _moveToPage(bool forward);
    void applyFontSizeToText();

    std::shared_ptr<HVScriptView> _self;
    ZVDodudSubsystems::HVScriptViewDelegate* _scriptDelegate = nullptr;
    bool _editingTabStops = false;
    std::vector<platform::TextTab> _tabStops;
    double _fontSize = 12;
    platform::Range _currentFindResultRange;
    StanzaList _stanzas;
    std::uint64_t _dirtyLocation = 0;
    platform::ParagraphStyle _defaultParagraphStyle = platform::ParagraphStyle::defaultParagraphStyle();
    platform::Timer _parseTimer;
    platform::Timer _sizeTimer;
    std::unique_ptr<StanzaRulerDrag> _rulerDrag;
};
