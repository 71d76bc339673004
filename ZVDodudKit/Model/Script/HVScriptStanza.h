#pragma once

// One stanza of the script as the parser found it: a page heading, a panel description,
// a caption, a lettering line or a balloon with its speaker and subtype, and where it
// lies in the plain script text. The stanza covers [stanzaStartIndex, stanzaEndIndex);
// the end is the end of its last line, before the line break.

#include <Platform/Core/Geometry.h>
#include <Platform/Core/Object.h>

#include <QString>

#include <cstdint>

// The subtype of a stanza that has none.
constexpr std::int32_t kHVScriptStanzaSubTypeNotFound = 999;

class HVScriptStanza : public platform::Object {
public:
    static constexpr std::uint64_t NotFound = platform::Range::NotFound;

    HVScriptStanza() = default;
    HVScriptStanza(const HVScriptStanza& other) = default;

    std::uint64_t stanzaStartIndex = 0;
    std::uint64_t stanzaEndIndex = 0;
    // Where the text begins; NotFound when the stanza has none.
    std::uint64_t textStartIndex = 0;
    // Null strings stand for none.
    QString character;   // the speaker
    QString number;      // the page or panel number as written
    // The rest of the first line after the metadata, trimmed, then each further line
    // after a line feed.
    QString text;
    QString type;        // an element type name (ScriptElementTypes.h)
    std::int32_t subtype = kHVScriptStanzaSubTypeNotFound;

    bool hasMetaData() const;
    bool isBalloon() const;
    bool isCaption() const;
    bool isLettering() const;
    bool isPage() const;
    bool isPanel() const;
    // A balloon of subtype kBalloonTypeContinuation.
    bool isContinuationBalloon() const;

    // Without text the whole stanza; else up to the character before the text (so past
    // the colon that ends the metadata); (NotFound, 0) when the text starts at or before
    // the stanza's start.
    platform::Range metaDataRange() const;
    // [textStartIndex, end), or (NotFound, 0) without text.
    platform::Range textRange() const;
    // The union of the two, or the one there is, or (NotFound, 0).
    platform::Range stanzaRange() const;

    // The text becomes the line when it had none, else gets a line feed and the line.
    void appendLine(const QString& line);

    // Diagnostics: whether the invariants of a well-formed stanza hold (the first broken
    // one is logged at WARN), and field-by-field equality (the first difference is
    // logged at DEBUG).
    bool valid() const;
    bool isEqualToStanza(const HVScriptStanza& other) const;
    QString description() const override;
};
