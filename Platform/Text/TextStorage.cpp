/*
 * Records each change to the text as one pending mask, covering range and length difference, and
 * hands the sum to the layout managers when the outermost batch closes. The two overridden
 * primitives change the characters or attributes first and then call edited, which merges the
 * change and, outside a batch, runs processEditing. The processing flag keeps edits made during
 * that run from starting another one; they join the pending state instead. Adding and removing
 * layout managers keeps the list and each manager's pointer back to the storage in step.
 */
#include <Platform/Text/TextStorage.h>

#include <Platform/Text/LayoutManager.h>
#include <Platform/Text/TextStorageDelegate.h>

#include <algorithm>

namespace platform {

TextStorage::TextStorage(const AttributedString& string) : AttributedString(string) {}

TextStorage::TextStorage(const QString& string, const ValueMap& attributes) : AttributedString(string, attributes) {}

TextStorage::~TextStorage()
{
    // The managers are shared and may outlive the storage, so each must drop its pointer to it
    // here.
    for (const auto& layoutManager : m_layoutManagers)
        layoutManager->setTextStorage(nullptr);
}

const ClassInfo& TextStorage::staticClassInfo()
{
    static const ClassInfo info = ClassBuilder<TextStorage, Object>("TextStorage").build();
    return info;
}

void TextStorage::addLayoutManager(const std::shared_ptr<LayoutManager>& layoutManager)
{
    if (!layoutManager || std::find(m_layoutManagers.begin(), m_layoutManagers.end(), layoutManager) != m_layoutManagers.end())
        return;
    // A layout manager lays out one storage: it leaves the one it had.
    if (TextStorage* previous = layoutManager->textStorage(); previous && previous != this)
        previous->removeLayoutManager(layoutManager.get());
    m_layoutManagers.push_back(layoutManager);
    layoutManager->setTextStorage(this);
}

void TextStorage::removeLayoutManager(const LayoutManager* layoutManager)
{
    const auto it = std::find_if(m_layoutManagers.begin(), m_layoutManagers.end(),
                                 [&](const auto& candidate) { return candidate.get() == layoutManager; });
    if (it == m_layoutManagers.end())
        return;
    const std::shared_ptr<LayoutManager> keep = *it;   // alive until it has let go
    m_layoutManagers.erase(it);
    keep->setTextStorage(nullptr);
}

void TextStorage::replaceCharactersInRange(Range range, const QString& string)
{
    AttributedString::replaceCharactersInRange(range, string);
    // Comes after the change because edited clamps against the new length. The range is still in
    // the old characters: replacing 5 characters with 2 gives a delta of -3.
    edited(NSTextStorageEditedCharacters | NSTextStorageEditedAttributes, range,
           std::int64_t(string.size()) - std::int64_t(range.length));
}

void TextStorage::setAttributes(const ValueMap& attributes, Range range)
{
    AttributedString::setAttributes(attributes, range);
    edited(NSTextStorageEditedAttributes, range, 0);
}

void TextStorage::beginEditing()
{
    AttributedString::beginEditing();
}

void TextStorage::endEditing()
{
    AttributedString::endEditing();
    // An inner batch leaves the edits pending for the outer one, and a batch with no edits
    // notifies nobody. A batch closed during processing must not start it again.
    if (editingDepth() == 0 && m_editedMask != 0 && !m_processing)
        processEditing();
}

void TextStorage::edited(std::uint32_t editedMask, Range range, std::int64_t delta)
{
    // The covering range is kept in today's characters: the pending range moves with the
    // change, then takes in the changed characters.
    const Range changed(range.location, std::uint64_t(std::max<std::int64_t>(0, std::int64_t(range.length) + delta)));
    if (m_editedMask == 0) {
        m_editedRange = changed;
        m_changeInLength = delta;
    } else {
        Range pending = m_editedRange;
        // A change starting before the pending range's end stretches or shrinks it; the union
        // below supplies the earlier start. With (10, 5) pending, inserting 3 characters at 0
        // gives (10, 8), and joined with (0, 3) the result is (0, 18).
        if (pending.max() > range.location) {
            const std::int64_t length = std::int64_t(pending.length) + delta;
            pending.length = std::uint64_t(std::max<std::int64_t>(0, length));
        }
        const std::uint64_t start = std::min(pending.location, changed.location);
        const std::uint64_t end = std::max(pending.max(), changed.max());
        m_editedRange = Range(start, end - start);
        m_changeInLength += delta;
    }
    m_editedMask |= editedMask;
    // Never beyond the text, whatever the order of the changes was.
    if (m_editedRange.location > length())
        m_editedRange = Range(length(), 0);
    if (m_editedRange.max() > length())
        m_editedRange.length = length() - m_editedRange.location;
    if (editingDepth() == 0 && !m_processing)
        processEditing();
}

void TextStorage::processEditing()
{
    m_processing = true;
    // Locked once, so the same delegate stays alive for both calls.
    const auto delegate = m_delegate.lock();
    if (delegate)
        delegate->textStorageWillProcessEditing(*this);
    if (m_editedMask & NSTextStorageEditedCharacters || m_editedMask & NSTextStorageEditedAttributes) {
        // Widened to whole paragraphs, after the delegate's first call so that edits it makes
        // there are covered.
        const Range fix = paragraphRangeForRange(m_editedRange);
        if (fix.length > 0)
            fixAttributesInRange(fix);
    }
    if (delegate)
        delegate->textStorageDidProcessEditing(*this);
    // Read only now, to include what the delegate and the fixing added, then cleared before the
    // managers are told, so an edit made by one of them starts a fresh record.
    const std::uint32_t mask = m_editedMask;
    const Range range = m_editedRange;
    const std::int64_t delta = m_changeInLength;
    m_editedMask = 0;
    m_changeInLength = 0;
    m_processing = false;
    // A copy: a layout manager told of the change may remove itself.
    const auto layoutManagers = m_layoutManagers;
    for (const auto& layoutManager : layoutManagers)
        layoutManager->processEditingForTextStorage(*this, mask, range, delta, range);
}

}  // namespace platform
