#pragma once

// A stanza taken out of the script: its styled text, the kind of element it should
// become, the balloon subtype, and for a balloon the texts of the continuation balloons
// after it. The comic view turns it into elements and keeps no link to the script.

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Object.h>
#include <Platform/Core/Value.h>
#include <Platform/Text/AttributedString.h>

#include <QString>

#include <cstdint>
#include <memory>

// What a fragment becomes.
enum HVScriptFragmentType : std::int32_t {
    HVScriptFragmentTypePage = 0,
    HVScriptFragmentTypePanel = 1,
    HVScriptFragmentTypeCaption = 2,
    HVScriptFragmentTypeBalloon = 3,   // subtype: the outline type, or 13 for a continuation
    HVScriptFragmentTypeLettering = 4,
    HVScriptFragmentTypeText = 5,      // plain text (a stanza of any other type)
};

class HVScriptFragment : public platform::Object {
public:
    HVScriptFragment() = default;
    // The text is copied; no continuations.
    HVScriptFragment(const platform::AttributedString& text, std::int32_t type, std::int32_t subtype);
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // A fragment of the receiving class.
    template <class T = HVScriptFragment>
    static std::shared_ptr<T> scriptFragmentWithText(const platform::AttributedString& text, std::int32_t type, std::int32_t subtype)
    {
        return std::make_shared<T>(text, type, subtype);
    }

    // "text", "type", "subtype", "continuations", in that order.
    void encodeWithCoder(platform::Coder& coder) const override;
    // Only attributed strings are taken as the texts: anything else drops the fragment.
    bool initWithCoder(platform::Coder& coder) override;

    const platform::AttributedString& text() const { return _text; }
    std::int32_t type() const { return _type; }
    std::int32_t subtype() const { return _subtype; }
    // The continuation texts (platform::AttributedString values), in script order.
    const platform::ValueList& continuations() const { return _continuations; }
    void addContinuation(const platform::AttributedString& text);

private:
    platform::ValueList _continuations;
    platform::AttributedString _text;
    std::int32_t _type = HVScriptFragmentTypeText;
    std::int32_t _subtype = 0;
};
