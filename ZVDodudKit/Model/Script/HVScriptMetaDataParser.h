#pragma once

// Splits the plain script text into stanzas by the document's keyword tables, and
// records where each page begins. Punctuation marks the metadata of a line ("JOHN:",
// "MARY (whispering):"); a line without it is tried as a heading ("PAGE 3", "Panel 2"),
// as a speaker line in capitals, and by its first sentence ("Page. Wide shot").
// Keywords match without regard to case. Styles play no part.
//
// Re-parsing after an edit starts at the paragraph of the edit's location and gives
// exactly the stanzas and page offsets a parse of the whole text gives: the parser
// records, for every stanza it cooked (kept or not), where it started and how far it
// read, and resumes at the first one that read into the dirty paragraph. Once the
// parse reaches a stanza start after the edit whose text is unchanged to the end, the
// stanzas of the previous parse from there on are taken over, moved by the change in
// length, instead of being parsed again. The text before the location passed to
// dirtyFromLocation / parseFromLocation must be the text of the previous parse.
//
// Main thread only.

#include <ZVDodudKit/Model/Script/HVScriptStanza.h>

#include <Platform/Core/Geometry.h>
#include <Platform/Core/Object.h>
#include <Platform/Core/Value.h>

#include <QHash>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <vector>

class ScriptMetaData;

class HVScriptMetaDataParser : public platform::Object {
public:
    using StanzaList = std::vector<std::shared_ptr<HVScriptStanza>>;

    HVScriptMetaDataParser();
    ~HVScriptMetaDataParser() override;

    const QString& text() const { return _text; }
    void setText(const QString& text) { _text = text; }
    const std::shared_ptr<ScriptMetaData>& metaData() const { return _metaData; }
    void setMetaData(std::shared_ptr<ScriptMetaData> metaData) { _metaData = std::move(metaData); }
    // The kept stanzas of the last parse, in text order, not overlapping.
    const StanzaList& stanzas() const { return _stanzas; }
    // Replaces the list; the next parse starts from the beginning of the text.
    void setStanzas(StanzaList stanzas);
    const platform::ValueList& exclusions() const { return _exclusions; }
    void setExclusions(const platform::ValueList& exclusions) { _exclusions = exclusions; }
    // The start of each page; the text before the first page heading counts as a page.
    const std::vector<std::uint64_t>& pageOffsets() const { return _pageOffsets; }
    // Where the next stanza starts.
    std::uint64_t index() const { return _index; }
    // The end of the line read last.
    std::uint64_t endIndex() const { return _endIndex; }

    // Marks everything from the location's paragraph dirty and parses from there to the
    // end. A change of the keyword tables since the last parse parses the whole text.
    const StanzaList& parseFromLocation(std::uint64_t location);
    const StanzaList& parse() { return parseFromLocation(0); }
    // Only the marking: the stanzas and page offsets from the location's paragraph on
    // are taken off (kept aside for the next parse to take over what did not change).
    void dirtyFromLocation(std::uint64_t location);

    // The stanza whose range holds the location, by halving the list; null when none.
    std::shared_ptr<HVScriptStanza> stanzaAtLocation(std::uint64_t location) const;
    // A balloon with the continuation balloons after it; any other stanza alone. For a
    // continuation, the run starts at the balloon before it. Empty for null, and for a
    // stanza that is not in the list (logged at ERROR).
    StanzaList stanzaArrayForStanza(const std::shared_ptr<HVScriptStanza>& stanza) const;

    // The number of pages; parses the whole text first when there are no offsets.
    std::uint64_t countOfPages();
    // From the page's offset to the next page's, the last page to the end of the text;
    // (NotFound, 0) for an index not below the page count.
    platform::Range rangeOfPageAtIndex(std::uint64_t index) const;
    // The panel stanza of that number (from 0) on the page; null when none.
    std::shared_ptr<HVScriptStanza> stanzaForPanelAtIndex(std::uint64_t panelIndex, std::uint64_t pageIndex);
    // That stanza's metadata range, or (NotFound, 0).
    platform::Range rangeOfPanelAtIndex(std::uint64_t panelIndex, std::uint64_t pageIndex);

    // The category under which the parser's observations are registered.
    static QString metaDataCategory();

private:
    // What one cooking of a stanza started from and the first character it did not
    // look at (EndOfText when it depended on where the text ends).
    struct Cook {
        std::uint64_t start;
        std::uint64_t extent;
    };
    static constexpr std::uint64_t EndOfText = ~std::uint64_t(0);

    // The keywords of the tables, upper-cased, as the lookups use them.
    struct Keywords {
        QHash<QString, QString> types;           // keyword -> element type (first table wins)
        QHash<QString, std::int32_t> subtypes;   // normalised balloon keyword -> subtype (first tag wins)
        friend bool operator==(const Keywords&, const Keywords&) = default;
    };
    Keywords keywordsOfMetaData() const;

    QStringView lineFromIndex(std::uint64_t index);
    bool extractMetaData(QStringView line, QString* metaData, qsizetype* metaDataEnd) const;
    void parseMetaData(QStringView metaData, HVScriptStanza& stanza) const;
    QString typeForWord(const QString& upperWord) const;
    std::int32_t subtypeForWord(const QString& upperWord) const;
    std::shared_ptr<HVScriptStanza> rawStanzaFromLine(QStringView line, std::uint64_t lineStart) const;
    std::shared_ptr<HVScriptStanza> cookStanza();
    void keep(const std::shared_ptr<HVScriptStanza>& stanza);
    // Moves the cooks from `first` on, and their stanzas and page offsets, aside.
    void setAside(std::size_t first);
    // Takes over the cooks set aside from `cook` on, moved by `delta`.
    void takeOver(std::size_t cook, std::int64_t delta);
    std::uint64_t paragraphStart(std::uint64_t location) const;

    std::uint64_t _index = 0;
    std::uint64_t _endIndex = 0;
    StanzaList _stanzas;
    platform::ValueList _exclusions;
    std::vector<std::uint64_t> _pageOffsets;
    std::shared_ptr<ScriptMetaData> _metaData;
    QString _text;

    std::vector<Cook> _cooks;   // of the kept part, in text order
    // What dirtyFromLocation took off, in the coordinates of _parsedText.
    std::vector<Cook> _asideCooks;
    StanzaList _asideStanzas;
    std::vector<std::uint64_t> _asidePageOffsets;
    QString _parsedText;        // the text of the last parse
    Keywords _keywords;         // used by the parse running or last run
    bool _hasParsed = false;
    std::uint64_t _parsedEndIndex = 0;
    std::uint64_t _readExtent = 0;   // of the cooking under way
};
