#pragma once

// What the script editor controller asks of its script view: the few operations of the
// script view it calls when a script is loaded, its typing attributes are reset or its
// keyword tables change. The script view implements it; the controller holds it weakly
// (an outlet, not owned) and keeps the same state itself, so that it works, and can be
// tested, without a view.

#include <ZVDodudKit/Model/Script/HVScriptMetaDataParser.h>

#include <Platform/Core/Geometry.h>
#include <Platform/Core/Value.h>
#include <Platform/Text/ParagraphStyle.h>
#include <Platform/Text/TextTab.h>

#include <vector>

namespace ZVDodudSubsystems {

class ScriptEditorView {
public:
    virtual ~ScriptEditorView() = default;

    // The script's point size; the view sets it over its whole text.
    virtual void setFontSize(double fontSize) = 0;
    virtual void setTabStops(const std::vector<platform::TextTab>& tabStops) = 0;
    virtual void setTypingAttributes(const platform::ValueMap& attributes) = 0;
    virtual void setDefaultParagraphStyle(const platform::ParagraphStyle& style) = 0;
    virtual void setStanzas(const HVScriptMetaDataParser::StanzaList& stanzas) = 0;
    virtual void setSelectedRange(platform::Range range) = 0;
    // Redisplays the view and its stanza ruler.
    virtual void setNeedsDisplay() = 0;
    // Redisplays the stanza ruler only.
    virtual void setStanzaRulerNeedsDisplay() {}
    // The view's tab stops (what the ruler set), for the delegate to store.
    virtual std::vector<platform::TextTab> scriptTabStops() const { return {}; }
    // The controller goes: the view forgets its delegate.
    virtual void scriptDelegateWillGoAway() {}
};

}  // namespace ZVDodudSubsystems
