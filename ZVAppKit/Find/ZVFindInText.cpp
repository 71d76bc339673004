/*
 * Stateless search in which the caller's `current` range is the only memory between steps: each
 * call takes its start from it and leaves the next start in it.
 */
#include <ZVAppKit/Find/ZVFindInText.h>

#include <ZVAppKit/Find/ZVFindPanelDelegate.h>

namespace ZVAppKit {

bool findTextInString(const QString& content, const QString& text, std::uint32_t options, platform::Range& current)
{
    using platform::Range;
    const std::uint64_t length = std::uint64_t(content.size());
    const Qt::CaseSensitivity cs = (options & ZVFindCaseInsensitiveSearch) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    qsizetype found = -1;
    if (options & ZVFindBackwardsSearch) {
        // Only text before the current location is searched, so a backward match cannot overlap
        // the current one.
        const std::uint64_t limit = current.location > length ? length : current.location;
        if (!text.isEmpty() && std::uint64_t(text.size()) <= limit)
            found = content.left(qsizetype(limit)).lastIndexOf(text, -1, cs);
        if (found < 0) {
            current = Range(length, 0);
            return false;
        }
    } else {
        // In "abcabc" with "abc" and current (0, 3), the search starts at 3 and finds (3, 3).
        std::uint64_t start = current.location + current.length;
        if (current.location > length || start > length)
            start = 0;
        if (!text.isEmpty())
            found = content.indexOf(text, qsizetype(start), cs);
        if (found < 0) {
            current = Range(0, 0);
            return false;
        }
    }
    current = Range(std::uint64_t(found), std::uint64_t(text.size()));
    return true;
}

}  // namespace ZVAppKit
