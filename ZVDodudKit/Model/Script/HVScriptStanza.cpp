/*
 * Derives the ranges of one script stanza from its three indexes, then checks, compares and prints
 * the result. metaDataRange and textRange read the indexes directly, stanzaRange joins the two,
 * and valid tests all three against the fields. The ranges are worked out afresh at each call, so
 * a changed index shows at once. A null string or the NotFound index means absence, while an empty
 * string counts as present.
 */
#include <ZVDodudKit/Model/Script/HVScriptStanza.h>

#include <ZVDodudKit/Model/Script/ScriptElementTypes.h>
#include <ZVFoundation/Logging/ZVLog.h>

using platform::Range;

namespace {

QString orNone(const QString& s)
{
    return s.isNull() ? QStringLiteral("<none>") : s;
}

QString rangeText(Range r)
{
    if (r.location == Range::NotFound)
        return QStringLiteral("{NotFound, %1}").arg(r.length);
    return QStringLiteral("{%1, %2}").arg(r.location).arg(r.length);
}

bool inside(Range inner, Range outer)
{
    return inner.location >= outer.location && inner.max() <= outer.max();
}

// The first difference between two optional strings, or a null string.
QString stringDifference(const char* field, const QString& a, const QString& b)
{
    if (a.isNull() && b.isNull())
        return QString();
    if (!a.isNull() && b.isNull())
        return QStringLiteral("other %1 %2 != nil").arg(QLatin1String(field), a);
    // Qt compares a null string equal to an empty one, so the null test is what reports a missing
    // value against an empty one.
    if (a.isNull() || a != b)
        return QStringLiteral("%1 %2 != %3").arg(QLatin1String(field), orNone(a), b);
    return QString();
}

}  // namespace

bool HVScriptStanza::hasMetaData() const
{
    // Looks at the fields, not at metaDataRange, and text alone does not count.
    return !type.isNull() || subtype != kHVScriptStanzaSubTypeNotFound || !character.isNull() || !number.isNull();
}

bool HVScriptStanza::isBalloon() const
{
    return type == ScriptElementTypeBalloon;
}

bool HVScriptStanza::isCaption() const
{
    return type == ScriptElementTypeCaption;
}

bool HVScriptStanza::isLettering() const
{
    return type == ScriptElementTypeLettering;
}

bool HVScriptStanza::isPage() const
{
    return type == ScriptElementTypePage;
}

bool HVScriptStanza::isPanel() const
{
    return type == ScriptElementTypePanel;
}

bool HVScriptStanza::isContinuationBalloon() const
{
    return isBalloon() && subtype == kBalloonTypeContinuation;
}

Range HVScriptStanza::metaDataRange() const
{
    if (textStartIndex == NotFound)
        return Range(stanzaStartIndex, stanzaEndIndex >= stanzaStartIndex ? stanzaEndIndex - stanzaStartIndex : 0);
    if (textStartIndex <= stanzaStartIndex)
        return Range::notFound();
    // The character just before the text is left out. For "CAP: Rain" starting at 100 the text
    // starts at 105, so the range is (100, 4), which takes in the colon and leaves the space at
    // 104. The test above keeps the unsigned subtraction from wrapping; text at 101 would give
    // length 0.
    return Range(stanzaStartIndex, textStartIndex - 1 - stanzaStartIndex);
}

Range HVScriptStanza::textRange() const
{
    if (textStartIndex == NotFound)
        return Range::notFound();
    // With its end at 109 the same stanza gives (105, 4). An end before the text gives length 0
    // instead of a huge wrapped one.
    return Range(textStartIndex, stanzaEndIndex >= textStartIndex ? stanzaEndIndex - textStartIndex : 0);
}

Range HVScriptStanza::stanzaRange() const
{
    const Range meta = metaDataRange();
    const Range textR = textRange();
    const bool hasMeta = meta.location != NotFound;
    const bool hasText = textR.location != NotFound;
    // The union also covers the character that neither part holds: (100, 4) and (105, 4) give
    // (100, 9).
    if (hasMeta && hasText)
        return meta.unionWith(textR);
    if (hasMeta)
        return meta;
    if (hasText)
        return textR;
    return Range::notFound();
}

void HVScriptStanza::appendLine(const QString& line)
{
    // Tests for null, so text that is present but empty gets a line feed before the line. The
    // indexes stay as they are; moving stanzaEndIndex is up to the caller.
    if (text.isNull())
        text = line;
    else
        text = text + u'\n' + line;
}

bool HVScriptStanza::valid() const
{
    const Range meta = metaDataRange();
    const Range textR = textRange();
    const Range whole = stanzaRange();
    const char* broken = nullptr;
    // The index order is tested first because the range methods turn a reversed stanza into length
    // 0, which the later tests would not notice. A default-constructed stanza fails as well: its
    // textStartIndex is 0, not NotFound, while its text is null.
    if (stanzaEndIndex < stanzaStartIndex)
        broken = "end of stanza before start";
    else if (textStartIndex != NotFound && stanzaEndIndex < textStartIndex)
        broken = "end of text before start";
    else if (!type.isNull() && meta.location == NotFound)
        broken = "have type but no metadata";
    else if (type.isNull() && meta.location != NotFound)
        broken = "have metadata but no type";
    else if (!text.isNull() && textR.location == NotFound)
        broken = "have text but no text range";
    else if (text.isNull() && textStartIndex != NotFound)
        broken = "have text range but no text";
    else if (meta.location != NotFound && !inside(meta, whole))
        broken = "metadata range outside stanza range";
    else if (textR.location != NotFound && !inside(textR, whole))
        broken = "text range outside stanza range";
    if (broken) {
        ZV_WARN(QStringLiteral("%1: %2").arg(QLatin1String(broken), description()));
        return false;
    }
    // A subtype mismatch is only logged, and the stanza still counts as valid.
    if (isBalloon() && subtype == kHVScriptStanzaSubTypeNotFound)
        ZV_WARN(QStringLiteral("balloon has no subtype"));
    else if (!isBalloon() && subtype != kHVScriptStanzaSubTypeNotFound)
        ZV_WARN(QStringLiteral("non-balloon has subtype"));
    return true;
}

bool HVScriptStanza::isEqualToStanza(const HVScriptStanza& other) const
{
    QString difference = stringDifference("type", type, other.type);
    // A null difference means equal so far, so the later tests are skipped once one has been
    // found.
    if (difference.isNull())
        difference = stringDifference("character", character, other.character);
    if (difference.isNull())
        difference = stringDifference("text", text, other.text);
    if (difference.isNull())
        difference = stringDifference("number", number, other.number);
    if (difference.isNull() && subtype != other.subtype)
        difference = QStringLiteral("subtype %1 != %2").arg(subtype).arg(other.subtype);
    if (difference.isNull() && textStartIndex != other.textStartIndex)
        difference = QStringLiteral("textStartIndex %1 != %2").arg(textStartIndex).arg(other.textStartIndex);
    if (difference.isNull() && stanzaStartIndex != other.stanzaStartIndex)
        difference = QStringLiteral("stanzaStartIndex %1 != %2").arg(stanzaStartIndex).arg(other.stanzaStartIndex);
    if (difference.isNull() && stanzaEndIndex != other.stanzaEndIndex)
        difference = QStringLiteral("stanzaEndIndex %1 != %2").arg(stanzaEndIndex).arg(other.stanzaEndIndex);
    if (difference.isNull())
        return true;
    ZV_DEBUG(difference);
    return false;
}

QString HVScriptStanza::description() const
{
    // The subtype marker prints as -1 and a missing text start as a word, so neither reads as a
    // real value.
    return QStringLiteral("<HVScriptStanza> type %1 subtype %2 character %3 number %4 text %5 start %6 text start %7 end %8 "
                          "metadata %9 text range %10 stanza %11")
        .arg(orNone(type))
        .arg(subtype == kHVScriptStanzaSubTypeNotFound ? -1 : subtype)
        .arg(orNone(character), orNone(number), orNone(text))
        .arg(stanzaStartIndex)
        .arg(textStartIndex == NotFound ? QStringLiteral("NotFound") : QString::number(textStartIndex))
        .arg(stanzaEndIndex)
        .arg(rangeText(metaDataRange()), rangeText(textRange()), rangeText(stanzaRange()));
}
