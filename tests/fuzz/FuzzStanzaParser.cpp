// The stanza parser on any text. The input is a script (UTF-8), then, after a zero byte,
// edits of four bytes each (where, how much to remove, what to insert). Every parse
// gives well-formed stanzas in text order that the halving lookup finds, and after each
// edit the re-parse from the edit equals a parse of the whole new text.

#include "FuzzSupport.h"

#include <ZVDodudKit/Model/ZVDodudModelInitialize.h>

#include <ZVDodudKit/Model/Script/HVScriptMetaDataParser.h>
#include <ZVDodudKit/Model/Script/HVScriptStanza.h>
#include <ZVDodudKit/Model/Script/ScriptMetaData.h>

#include <memory>

namespace {

const char* const Snippets[] = {"\n",     "\n\n", "\r\n",   ":",     " ",       "(",     ")",        ".",         "2.5", "PAGE 7",
                              "PANEL", "CAP: ", "SFX",   "JOHN", "JOHN: ",  "(CONT)", "WHISPER ", "\xEF\xBC\x9A", "x", "\t",
                              "\xE2\x80\xA8", "Dr.", "3",  "END.",  "Page. ", "lower", "\xC2\xA0", "\xE2\x80\xA9", "\v", "\f"};

std::shared_ptr<ScriptMetaData> metaData()
{
    static const auto tables = std::make_shared<ScriptMetaData>();
    return tables;
}

std::shared_ptr<HVScriptMetaDataParser> fullParse(const QString& text)
{
    auto parser = std::make_shared<HVScriptMetaDataParser>();
    parser->setMetaData(metaData());
    parser->setText(text);
    parser->parse();
    return parser;
}

// Stops the run when the check fails; the detail is made only then.
template <class Detail>
void check(bool holds, const char* invariant, Detail detail)
{
    if (!holds)
        fuzzsupport::require(false, invariant, detail());
}

void checkWellFormed(const HVScriptMetaDataParser& parser)
{
    const std::uint64_t length = std::uint64_t(parser.text().size());
    const auto& stanzas = parser.stanzas();
    for (std::size_t i = 0; i < stanzas.size(); ++i) {
        const HVScriptStanza& s = *stanzas[i];
        const auto describe = [&] { return s.description(); };
        check(s.valid(), "every stanza is well formed", describe);
        check(!s.type.isNull(), "every stanza has a type", describe);
        const platform::Range range = s.stanzaRange();
        check(range.location != platform::Range::NotFound && range.max() <= length, "a stanza lies in the text", describe);
        if (i + 1 < stanzas.size())
            check(s.stanzaEndIndex <= stanzas[i + 1]->stanzaStartIndex, "stanzas are in text order and apart",
                  [&] { return s.description() + u'\n' + stanzas[i + 1]->description(); });
        if (range.length > 0)
            check(parser.stanzaAtLocation(range.location) == stanzas[i], "the halving lookup finds every stanza", describe);
    }
    const auto& offsets = parser.pageOffsets();
    check(!offsets.empty() && offsets.front() == 0, "the first page starts the text", [] { return QString(); });
    for (std::size_t i = 1; i < offsets.size(); ++i)
        check(offsets[i - 1] < offsets[i] && offsets[i] <= length, "pages are in text order", [] { return QString(); });
}

QString offsetsText(const std::vector<std::uint64_t>& offsets)
{
    QStringList list;
    for (std::uint64_t o : offsets)
        list << QString::number(o);
    return list.join(u' ');
}

// The first difference of two parses, or a null string.
QString difference(const HVScriptMetaDataParser& a, const HVScriptMetaDataParser& b)
{
    for (std::size_t i = 0; i < std::min(a.stanzas().size(), b.stanzas().size()); ++i) {
        if (!a.stanzas()[i]->isEqualToStanza(*b.stanzas()[i]))
            return QStringLiteral("stanza %1:\n%2\n%3").arg(i).arg(a.stanzas()[i]->description(), b.stanzas()[i]->description());
    }
    if (a.stanzas().size() != b.stanzas().size())
        return QStringLiteral("%1 stanzas, not %2").arg(a.stanzas().size()).arg(b.stanzas().size());
    if (a.pageOffsets() != b.pageOffsets())
        return QStringLiteral("page offsets %1, not %2").arg(offsetsText(a.pageOffsets()), offsetsText(b.pageOffsets()));
    return QString();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialize(argc, argv);
    ZVDodudModelInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input = fuzzsupport::bytes(data, size);
    const qsizetype split = input.indexOf('\0');
    QString text = QString::fromUtf8(split < 0 ? input : input.left(split));
    const QByteArray edits = split < 0 ? QByteArray() : input.mid(split + 1);

    auto incremental = fullParse(text);
    checkWellFormed(*incremental);
    for (qsizetype e = 0; e + 4 <= edits.size() && e < 4 * 16; e += 4) {
        const auto b = [&](qsizetype i) { return std::uint8_t(edits[e + i]); };
        const qsizetype at = qsizetype((b(0) << 8) | b(1)) % (text.size() + 1);
        const qsizetype removed = std::min<qsizetype>(b(2) % 24, text.size() - at);
        const QString inserted = (b(3) & 0x80) ? QString() : QString::fromUtf8(Snippets[b(3) % std::size(Snippets)]);
        // The editor marks the edit dirty on the text the parser still has, then parses.
        incremental->dirtyFromLocation(std::uint64_t(at));
        text.replace(at, removed, inserted);
        incremental->setText(text);
        incremental->parseFromLocation(std::uint64_t(at));
        const auto full = fullParse(text);
        checkWellFormed(*incremental);
        const QString different = difference(*incremental, *full);
        check(different.isNull(), "a re-parse after an edit equals a parse of the whole text",
              [&] { return different + QStringLiteral("\nin:\n") + text.left(2000); });
    }
    return 0;
}
