/*
 * Stores text together with an ordered list of attribute runs and edits both in step. The runs
 * cover the text from index 0 without gaps, no run is empty, and an empty text has no runs. An
 * edit splits runs at both ends of its range, swaps what lies between, then merges at the seams
 * and renumbers the starts. Lookups find a run by binary search over those starts, so these must
 * be right again before the next lookup. The other edits are built on the two virtual primitives.
 */
#include <Platform/Text/AttributedString.h>

#include <Platform/Text/TextAttributes.h>

#include <QHashFunctions>

#include <algorithm>
#include <stdexcept>

namespace platform {

bool AttributedString::isParagraphSeparator(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar(0x0085) || c == QChar(0x2029);
}

AttributedString::AttributedString(const QString& string, const ValueMap& attributes) : m_string(string)
{
    if (!m_string.isEmpty())
        m_runs.push_back({0, length(), attributes});
}

AttributedString::AttributedString(const AttributedString& other)
    : CustomValue(other), m_string(other.m_string), m_runs(other.m_runs)
{
}

// The target keeps its own editing depth, and the assignment does not pass through the primitives.
AttributedString& AttributedString::operator=(const AttributedString& other)
{
    m_string = other.m_string;
    m_runs = other.m_runs;
    return *this;
}

void AttributedString::checkRange(Range range) const
{
    // Subtracting avoids the overflow that location + length could have: with 10 characters,
    // location 8 and a length of 2^64 - 1 would add up to 7 and pass. The first test keeps the
    // subtraction from wrapping. An empty range at the very end is valid.
    if (range.location > length() || range.length > length() - range.location)
        throw std::out_of_range("attributed string: range beyond the end");
}

void AttributedString::checkIndex(std::uint64_t index) const
{
    if (index >= length())
        throw std::out_of_range("attributed string: index beyond the end");
}

std::size_t AttributedString::runIndexAt(std::uint64_t index) const
{
    // Finds the first run that starts after the index; the run before it holds the index. With
    // starts 0, 4 and 9, index 4 finds the run at 9 and gives run 1.
    auto it = std::upper_bound(m_runs.begin(), m_runs.end(), index,
                               [](std::uint64_t i, const Run& run) { return i < run.start; });
    return std::size_t(it - m_runs.begin()) - 1;
}

std::size_t AttributedString::splitAt(std::uint64_t position)
{
    // The end of the text has no run of its own, so it maps to one past the last run, which suits
    // erase and insert.
    if (position >= length())
        return m_runs.size();
    const std::size_t i = runIndexAt(position);
    Run& run = m_runs[i];
    if (run.start == position)
        return i;
    // A run at 4 of length 5 split at 6 becomes (4, 2) and (6, 3). The tail is computed before the
    // run is shortened, and the run is shortened before the insert, which may move the elements
    // and leave the reference dangling.
    Run tail{position, run.start + run.length - position, run.attributes};
    run.length = position - run.start;
    m_runs.insert(m_runs.begin() + std::ptrdiff_t(i) + 1, std::move(tail));
    return i + 1;
}

void AttributedString::renumberFrom(std::size_t run)
{
    // Only the lengths from this run on are trusted; the start and length of the run before it
    // must already be right.
    std::uint64_t start = run > 0 ? m_runs[run - 1].start + m_runs[run - 1].length : 0;
    for (std::size_t i = run; i < m_runs.size(); ++i) {
        m_runs[i].start = start;
        start += m_runs[i].length;
    }
}

// After the runs from `run` on were replaced, merges equal neighbours where the
// replacement meets the old runs (run - 1, run, run + 1), then renumbers.
void AttributedString::mergeAround(std::size_t run)
{
    // At most two seams are checked: run - 1 with run, and run with run + 1. After a merge the
    // index stays put, so the joined run is compared with its new neighbour, and the end moves
    // down with the erased element.
    std::size_t i = run > 0 ? run - 1 : 0;
    std::size_t end = run + 1;
    while (i < end && i + 1 < m_runs.size()) {
        if (m_runs[i].attributes == m_runs[i + 1].attributes) {
            m_runs[i].length += m_runs[i + 1].length;
            m_runs.erase(m_runs.begin() + std::ptrdiff_t(i) + 1);
            --end;
        } else {
            ++i;
        }
    }
    renumberFrom(run > 0 ? run - 1 : 0);
}

ValueMap AttributedString::attributesAtIndex(std::uint64_t index, Range* effectiveRange) const
{
    checkIndex(index);
    const Run& run = m_runs[runIndexAt(index)];
    if (effectiveRange)
        *effectiveRange = Range(run.start, run.length);
    return run.attributes;
}

ValueMap AttributedString::attributesAtIndex(std::uint64_t index, Range* longestEffectiveRange, Range rangeLimit) const
{
    checkRange(rangeLimit);
    Range range;
    ValueMap attributes = attributesAtIndex(index, &range);
    if (longestEffectiveRange)
        *longestEffectiveRange = range.intersection(rangeLimit);
    return attributes;
}

Value AttributedString::attribute(const QString& name, std::uint64_t index, Range* effectiveRange) const
{
    checkIndex(index);
    const std::size_t i = runIndexAt(index);
    const Value value = m_runs[i].attributes.value(name);
    if (effectiveRange) {
        // Neighbouring runs may differ in other attributes and still agree on this one, so the
        // range can span several runs. A nil value matches runs that lack the name.
        std::size_t first = i, last = i;
        while (first > 0 && m_runs[first - 1].attributes.value(name) == value)
            --first;
        while (last + 1 < m_runs.size() && m_runs[last + 1].attributes.value(name) == value)
            ++last;
        *effectiveRange = Range(m_runs[first].start, m_runs[last].start + m_runs[last].length - m_runs[first].start);
    }
    return value;
}

Value AttributedString::attribute(const QString& name, std::uint64_t index, Range* longestEffectiveRange, Range rangeLimit) const
{
    checkRange(rangeLimit);
    checkIndex(index);
    const std::size_t i = runIndexAt(index);
    const Value value = m_runs[i].attributes.value(name);
    if (longestEffectiveRange) {
        // The walk stops at the limit: over a long text of many runs without the
        // attribute it would otherwise cross every run at each call.
        std::size_t first = i, last = i;
        while (first > 0 && m_runs[first].start > rangeLimit.location && m_runs[first - 1].attributes.value(name) == value)
            --first;
        while (last + 1 < m_runs.size() && m_runs[last + 1].start < rangeLimit.max()
               && m_runs[last + 1].attributes.value(name) == value)
            ++last;
        const Range range(m_runs[first].start, m_runs[last].start + m_runs[last].length - m_runs[first].start);
        *longestEffectiveRange = range.intersection(rangeLimit);
    }
    return value;
}

AttributedString AttributedString::attributedSubstringFromRange(Range range) const
{
    checkRange(range);
    AttributedString result;
    result.m_string = m_string.mid(qsizetype(range.location), qsizetype(range.length));
    // Returns before runIndexAt, which needs an index inside the text; an empty range may lie at
    // its end.
    if (range.length == 0)
        return result;
    // Each run is clipped to the range and shifted to the new text: a run at 3 of length 5, cut by
    // a range at 5 of length 5, becomes (0, 3).
    for (std::size_t i = runIndexAt(range.location); i < m_runs.size() && m_runs[i].start < range.max(); ++i) {
        const Range part = Range(m_runs[i].start, m_runs[i].length).intersection(range);
        result.m_runs.push_back({part.location - range.location, part.length, m_runs[i].attributes});
    }
    return result;
}

// Widens the range back to just after the previous separator and on past the next one. In
// "ab\r\ncd" an empty range at 3, on the "\n", steps back to the "\r" first and gives (0, 4). An
// empty range at the end of a text that ends in a separator gives an empty range.
Range AttributedString::paragraphRangeForRange(Range range) const
{
    checkRange(range);
    const QString& s = m_string;
    const qsizetype n = s.size();
    qsizetype start = qsizetype(range.location);
    // A "\n" right after "\r" ends the paragraph before it.
    if (start > 0 && start < n && s[start] == u'\n' && s[start - 1] == u'\r')
        --start;
    while (start > 0 && !isParagraphSeparator(s[start - 1]))
        --start;
    // Starts at the last character of the range, not after it, so that a range ending with a
    // separator does not take in the next paragraph: in "ab\ncd", (0, 3) stays (0, 3).
    qsizetype end = qsizetype(range.length > 0 ? range.max() - 1 : range.location);
    while (end < n && !isParagraphSeparator(s[end]))
        ++end;
    if (end < n)
        end += (s[end] == u'\r' && end + 1 < n && s[end + 1] == u'\n') ? 2 : 1;
    return Range(std::uint64_t(start), std::uint64_t(end - start));
}

void AttributedString::replaceCharactersInRange(Range range, const QString& string)
{
    checkRange(range);
    ValueMap attributes;
    if (range.length > 0)
        attributes = attributesAtIndex(range.location);
    else if (range.location > 0)
        attributes = attributesAtIndex(range.location - 1);
    else if (length() > 0)
        attributes = attributesAtIndex(0);

    // The lower end is split first: the second split lies at or after it, so the first index stays
    // valid. With an empty range both indexes are equal and nothing is erased.
    const std::size_t first = splitAt(range.location);
    const std::size_t last = splitAt(range.max());
    m_runs.erase(m_runs.begin() + std::ptrdiff_t(first), m_runs.begin() + std::ptrdiff_t(last));
    if (!string.isEmpty())
        m_runs.insert(m_runs.begin() + std::ptrdiff_t(first), Run{0, std::uint64_t(string.size()), attributes});
    // The text changes only after both splits, because splitAt compares positions with the old
    // length. The new run's start of 0 is a placeholder until mergeAround renumbers.
    m_string.replace(qsizetype(range.location), qsizetype(range.length), string);
    mergeAround(first);
}

// Replaces the whole map over the range; names missing from the new map are lost there. An empty
// range returns early, since it would leave a run of length 0.
void AttributedString::setAttributes(const ValueMap& attributes, Range range)
{
    checkRange(range);
    if (range.length == 0)
        return;
    const std::size_t first = splitAt(range.location);
    const std::size_t last = splitAt(range.max());
    m_runs.erase(m_runs.begin() + std::ptrdiff_t(first), m_runs.begin() + std::ptrdiff_t(last));
    m_runs.insert(m_runs.begin() + std::ptrdiff_t(first), Run{range.location, range.length, attributes});
    mergeAround(first);
}

void AttributedString::replaceCharactersInRange(Range range, const AttributedString& string)
{
    checkRange(range);
    beginEditing();
    replaceCharactersInRange(range, string.m_string);
    // The new characters first take the attributes that the primitive picks from the old text; the
    // source's runs then overwrite them, moved by the range's location.
    for (const Run& run : string.m_runs)
        setAttributes(run.attributes, Range(range.location + run.start, run.length));
    endEditing();
}

void AttributedString::insertAttributedString(const AttributedString& string, std::uint64_t index)
{
    replaceCharactersInRange(Range(index, 0), string);
}

void AttributedString::appendAttributedString(const AttributedString& string)
{
    replaceCharactersInRange(Range(length(), 0), string);
}

void AttributedString::deleteCharactersInRange(Range range)
{
    replaceCharactersInRange(range, QString());
}

void AttributedString::setAttributedString(const AttributedString& string)
{
    replaceCharactersInRange(Range(0, length()), string);
}

void AttributedString::addAttribute(const QString& name, const Value& value, Range range)
{
    if (value.isNil())
        throw std::invalid_argument("attributed string: nil attribute value");
    addAttributes(ValueMap{{name, value}}, range);
}

void AttributedString::addAttributes(const ValueMap& attributes, Range range)
{
    // Names not given here keep their values, unlike with setAttributes.
    editRuns(range, [&](ValueMap& map) {
        for (auto it = attributes.cbegin(); it != attributes.cend(); ++it)
            map.insert(it.key(), it.value());
    });
}

void AttributedString::removeAttribute(const QString& name, Range range)
{
    editRuns(range, [&](ValueMap& map) { map.remove(name); });
}

// Looks up the run afresh at each position, because setAttributes splits and merges runs. An
// edited part may merge with the next run and be met again, so `edit` must give the same result
// when applied twice. Runs at 0 and 4 with the range (2, 5) are edited as (2, 2) and (4, 3) if
// they do not merge.
void AttributedString::editRuns(Range range, const std::function<void(ValueMap&)>& edit)
{
    checkRange(range);
    beginEditing();
    std::uint64_t position = range.location;
    while (position < range.max()) {
        Range run;
        const ValueMap before = attributesAtIndex(position, &run);
        ValueMap after = before;
        edit(after);
        const Range part = run.intersection(range);
        // Skipping unchanged maps spares a subclass a call to the primitive that changes nothing.
        if (after != before)
            setAttributes(after, part);
        position = part.max();
    }
    endEditing();
}

void AttributedString::beginEditing()
{
    ++m_editingDepth;
}

void AttributedString::endEditing()
{
    // A call without a matching beginEditing is ignored, so the depth stays at 0 or above.
    if (m_editingDepth > 0)
        --m_editingDepth;
}

void AttributedString::fixAttributesInRange(Range range)
{
    checkRange(range);
    beginEditing();
    fixParagraphStyleAttributeInRange(range);
    fixAttachmentAttributeInRange(range);
    endEditing();
}

// Works on whole paragraphs, so it can change attributes outside the given range. The loop body
// runs before the test, so an empty range still fixes the paragraph it lies in.
void AttributedString::fixParagraphStyleAttributeInRange(Range range)
{
    checkRange(range);
    std::uint64_t position = paragraphRangeForRange(Range(range.location, 0)).location;
    do {
        const Range paragraph = paragraphRangeForRange(Range(position, 0));
        if (paragraph.length == 0)
            break;
        // The first paragraph style found in the paragraph rules all of it.
        Value style;
        for (std::uint64_t i = paragraph.location; i < paragraph.max() && style.isNil();) {
            Range run;
            style = attribute(NSParagraphStyleAttributeName, i, &run, paragraph);
            // A stretch without a style is skipped in one step; i + 1 guarantees progress.
            i = std::max(run.max(), i + 1);
        }
        if (!style.isNil())
            addAttribute(NSParagraphStyleAttributeName, style, paragraph);   // no change where it already holds
        position = paragraph.max();
    } while (position < range.max());
}

void AttributedString::fixAttachmentAttributeInRange(Range range)
{
    checkRange(range);
    std::uint64_t position = range.location;
    while (position < range.max()) {
        Range run;
        const Value attachment = attribute(NSAttachmentAttributeName, position, &run, range);
        if (!attachment.isNil()) {
            // Removing the attribute splits runs, but the loop goes by the saved range, and the
            // text itself does not change.
            for (std::uint64_t i = run.location; i < run.max(); ++i) {
                if (m_string[qsizetype(i)] != QChar(NSAttachmentCharacter))
                    removeAttribute(NSAttachmentAttributeName, Range(i, 1));
            }
        }
        position = run.max();
    }
}

bool operator==(const AttributedString& a, const AttributedString& b)
{
    if (a.m_string != b.m_string || a.m_runs.size() != b.m_runs.size())
        return false;
    // Starts follow from the lengths, so they need no comparison. Because equal neighbours are
    // merged, the same attributes over the same text give the same list of runs.
    for (std::size_t i = 0; i < a.m_runs.size(); ++i) {
        if (a.m_runs[i].length != b.m_runs[i].length || a.m_runs[i].attributes != b.m_runs[i].attributes)
            return false;
    }
    return true;
}

Value AttributedString::toValue() const
{
    // The value gets its own copy, so later edits to this string do not reach it.
    return Value(std::make_shared<AttributedString>(*this));
}

bool AttributedString::isEqual(const CustomValue& other) const
{
    // The cast is unchecked: the caller must pass another AttributedString.
    return *this == static_cast<const AttributedString&>(other);
}

std::size_t AttributedString::hash() const
{
    // Equal strings have the same text and run count, so they hash alike. Strings that differ only
    // in attribute values or run lengths collide and are left to the comparison.
    return qHashMulti(0, m_string, m_runs.size());
}

QString AttributedString::description() const
{
    QString text;
    for (const Run& run : m_runs) {
        text += m_string.mid(qsizetype(run.start), qsizetype(run.length));
        text += QStringLiteral("{");
        for (auto it = run.attributes.cbegin(); it != run.attributes.cend(); ++it)
            text += QStringLiteral("\n    %1 = %2;").arg(it.key(), it.value().description());
        text += QStringLiteral("\n}");
    }
    return text;
}

}  // namespace platform
