#pragma once

// What the script view asks of its delegate, the script editor controller: the parse
// after an edit, the stanzas by position and with their continuations, the tab stops
// to keep, and the script's metadata strings (which the view never asks for).

#include <ZVDodudKit/Model/Script/HVScriptMetaDataParser.h>
#include <ZVDodudKit/Model/Script/HVScriptStanza.h>

#include <Platform/Core/Geometry.h>

#include <QString>

#include <cstdint>
#include <memory>

namespace ZVDodudSubsystems {

class ScriptEditorView;

class HVScriptViewDelegate {
public:
    virtual ~HVScriptViewDelegate() = default;
    // The stanzas after parsing the view's text from the range's start.
    virtual HVScriptMetaDataParser::StanzaList scriptViewDidChangeTextForRange(ScriptEditorView* view,
                                                                              platform::Range range) = 0;
    // Everything from the range's start must be parsed again.
    virtual void scriptViewDirtyStanzaForRange(ScriptEditorView* view, platform::Range range) = 0;
    // The stanza with its continuation balloons.
    virtual HVScriptMetaDataParser::StanzaList scriptViewStanzaArrayForStanza(
        ScriptEditorView* view, const std::shared_ptr<HVScriptStanza>& stanza) = 0;
    // The stanza holding the index, or null.
    virtual std::shared_ptr<HVScriptStanza> scriptViewStanzaAtLocation(ScriptEditorView* view, std::uint64_t index) = 0;
    // The view's tab stops changed (optional).
    virtual void scriptViewDidUpdateTabStops(ScriptEditorView* view) { (void)view; }
    virtual QString titleForScriptView(ScriptEditorView* view) = 0;
    virtual QString issueForScriptView(ScriptEditorView* view) = 0;
    virtual QString authorForScriptView(ScriptEditorView* view) = 0;
    virtual QString copyrightForScriptView(ScriptEditorView* view) = 0;
};

}  // namespace ZVDodudSubsystems
