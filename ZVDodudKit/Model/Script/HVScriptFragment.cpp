/*
 * Holds an attributed text, two integers and an ordered list of continuation texts, and saves and
 * restores them through the coder. Continuations are kept as platform values, so the list goes to
 * the coder as it stands. Decoding checks the kind of each text before storing it and throws on a
 * mismatch.
 */
#include <ZVDodudKit/Model/Script/HVScriptFragment.h>

#include <Platform/Core/Coder.h>

namespace {

const QString TextKey = QStringLiteral("text");
const QString TypeKey = QStringLiteral("type");
const QString SubtypeKey = QStringLiteral("subtype");
const QString ContinuationsKey = QStringLiteral("continuations");

}  // namespace

HVScriptFragment::HVScriptFragment(const platform::AttributedString& text, std::int32_t type, std::int32_t subtype)
    : _text(text), _type(type), _subtype(subtype)
{
}

const platform::ClassInfo& HVScriptFragment::staticClassInfo()
{
    // Registered with getters only; the text needs a lambda because it must be turned into a value
    // first.
    static const platform::ClassInfo info = platform::ClassBuilder<HVScriptFragment, platform::Object>("HVScriptFragment")
        .property("text", [](const HVScriptFragment& f) { return f.text().toValue(); }, nullptr)
        .property("type", &HVScriptFragment::type)
        .property("subtype", &HVScriptFragment::subtype)
        .property("continuations", &HVScriptFragment::continuations)
        .build();
    return info;
}

void HVScriptFragment::encodeWithCoder(platform::Coder& coder) const
{
    coder.encodeObject(_text.toValue(), TextKey);
    coder.encodeInt32(_type, TypeKey);
    coder.encodeInt32(_subtype, SubtypeKey);
    coder.encodeObject(platform::Value(_continuations), ContinuationsKey);
}

bool HVScriptFragment::initWithCoder(platform::Coder& coder)
{
    const platform::Value text = coder.decodeObjectForKey(TextKey);
    const platform::AttributedString* string = platform::AttributedString::fromValue(text);
    if (!string)
        throw platform::DecodingError("a script fragment whose text is no attributed string");
    _text = *string;
    _type = coder.decodeInt32ForKey(TypeKey);
    _subtype = coder.decodeInt32ForKey(SubtypeKey);
    const platform::Value continuations = coder.decodeObjectForKey(ContinuationsKey);
    // A nil or null entry passes, while another value that is no list, such as a number, throws.
    if (!continuations.isNilOrNull() && !continuations.isList())
        throw platform::DecodingError("a script fragment whose continuations are no list");
    // Decoding replaces the continuations instead of adding to those already held.
    _continuations.clear();
    for (const platform::Value& continuation : continuations.toList()) {
        // If the third of three entries is bad, the text, both integers and two continuations are
        // already set, so a fragment whose decoding threw is only partly filled.
        if (!platform::AttributedString::fromValue(continuation))
            throw platform::DecodingError("a script fragment continuation that is no attributed string");
        _continuations.append(continuation);
    }
    return true;
}

void HVScriptFragment::addContinuation(const platform::AttributedString& text)
{
    _continuations.append(text.toValue());
}
