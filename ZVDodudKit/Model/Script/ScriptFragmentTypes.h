#pragma once

// The fragment type of a stanza's element type, the icons that stand for fragment
// types (the drag image of a fragment, the stanza marks beside the script), and the
// fragment of a stanza with its continuations.

#include <ZVDodudKit/Model/Script/HVScriptAppKitFragment.h>
#include <ZVDodudKit/Model/Script/HVScriptStanza.h>

#include <Platform/Text/AttributedString.h>

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace ZVDodudModel {

// 0 page, 1 panel, 2 caption, 3 balloon, 4 lettering; -1 for any other name.
std::int32_t scriptTypeForTypeName(const QString& typeName);
// The name of the application picture for a fragment type: "well-panel-down",
// "script-caption" (captions and plain text), "well-balloon-speech-down",
// "script-lettering"; a null string for a page and any other type (no icon).
QString iconNameForType(std::int32_t type);
QString iconNameForTypeName(const QString& typeName);

// The stanza's text as the script holds it: the characters of its text range, trimmed
// of white space and line breaks at both ends, without tab characters; empty when the
// stanza has no text.
platform::AttributedString attributedTextForStanza(const HVScriptStanza& stanza, const platform::AttributedString& script);
// The fragment of the first stanza, typed by its element type (any other type as plain
// text) with its subtype, each further stanza's text a continuation. Null for no stanza.
std::shared_ptr<HVScriptAppKitFragment> scriptFragmentForStanzas(const std::vector<std::shared_ptr<HVScriptStanza>>& stanzas,
                                                                 const platform::AttributedString& script);

}  // namespace ZVDodudModel
