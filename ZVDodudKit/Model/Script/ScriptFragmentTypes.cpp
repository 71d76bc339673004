/*
 * Builds script fragments out of parsed stanzas. A stanza's element type name becomes a number,
 * its range is cut out of the attributed script and trimmed, and the first stanza's text starts
 * the fragment while later ones are added as continuations. The icon lookup for a type name goes
 * through the same number. No state is kept here, but the stanzas' ranges must refer to the very
 * script string that is passed in.
 */
#include <ZVDodudKit/Model/Script/ScriptFragmentTypes.h>

#include <ZVDodudKit/Model/Script/ScriptElementTypes.h>

#include <algorithm>

namespace ZVDodudModel {

// The comparison is exact, letter case included. Callers have to cope with -1: iconNameForType
// lets it reach its default case, and scriptFragmentForStanzas turns it into plain text.
std::int32_t scriptTypeForTypeName(const QString& typeName)
{
    if (typeName == ScriptElementTypePage)
        return HVScriptFragmentTypePage;
    if (typeName == ScriptElementTypePanel)
        return HVScriptFragmentTypePanel;
    if (typeName == ScriptElementTypeCaption)
        return HVScriptFragmentTypeCaption;
    if (typeName == ScriptElementTypeBalloon)
        return HVScriptFragmentTypeBalloon;
    if (typeName == ScriptElementTypeLettering)
        return HVScriptFragmentTypeLettering;
    return -1;
}

QString iconNameForType(std::int32_t type)
{
    switch (type) {
    case HVScriptFragmentTypePanel: return QStringLiteral("well-panel-down");
    case HVScriptFragmentTypeCaption:
    case HVScriptFragmentTypeText: return QStringLiteral("script-caption");
    case HVScriptFragmentTypeBalloon: return QStringLiteral("well-balloon-speech-down");
    case HVScriptFragmentTypeLettering: return QStringLiteral("script-lettering");
    default: return QString();
    }
}

QString iconNameForTypeName(const QString& typeName)
{
    return iconNameForType(scriptTypeForTypeName(typeName));
}

platform::AttributedString attributedTextForStanza(const HVScriptStanza& stanza, const platform::AttributedString& script)
{
    const platform::Range range = stanza.textRange();
    if (range.location == platform::Range::NotFound || stanza.text.isNull() || range.location >= script.length())
        return platform::AttributedString();
    // A range may reach past the script, for instance after the script was shortened: location 6
    // with length 8 in a script of 10 characters is cut to 6 up to 10.
    const std::uint64_t end = std::min(range.max(), script.length());
    const QString& chars = script.string();
    auto isBlank = [](QChar c) { return c.isSpace(); };   // white space and line breaks
    std::uint64_t first = range.location;
    std::uint64_t last = end;
    // With "  Hi\tyou \n" and a range of 0 to 10, first stops at 2 and last at 8, which leaves
    // "Hi\tyou"; the tab inside is removed further down, giving "Hiyou".
    while (first < last && isBlank(chars[qsizetype(first)]))
        ++first;
    while (last > first && isBlank(chars[qsizetype(last - 1)]))
        --last;
    if (first == last)
        return platform::AttributedString();
    platform::AttributedString text = script.attributedSubstringFromRange(platform::Range(first, last - first));
    // Runs backwards so that a deletion does not shift the characters still to be looked at.
    for (qsizetype i = text.string().size() - 1; i >= 0; --i) {
        if (text.string()[i] == u'\t')
            text.deleteCharactersInRange(platform::Range(std::uint64_t(i), 1));
    }
    return text;
}

std::shared_ptr<HVScriptAppKitFragment> scriptFragmentForStanzas(const std::vector<std::shared_ptr<HVScriptStanza>>& stanzas,
                                                                 const platform::AttributedString& script)
{
    if (stanzas.empty() || !stanzas.front())
        return nullptr;
    const HVScriptStanza& first = *stanzas.front();
    std::int32_t type = scriptTypeForTypeName(first.type);
    if (type == -1)
        type = HVScriptFragmentTypeText;
    auto fragment = HVScriptFragment::scriptFragmentWithText<HVScriptAppKitFragment>(attributedTextForStanza(first, script), type,
                                                                                    first.subtype);
    // A null stanza is skipped here, whereas a null first stanza gives up the whole fragment. A
    // stanza without text still adds an empty continuation.
    for (std::size_t i = 1; i < stanzas.size(); ++i) {
        if (stanzas[i])
            fragment->addContinuation(attributedTextForStanza(*stanzas[i], script));
    }
    return fragment;
}

}  // namespace ZVDodudModel
