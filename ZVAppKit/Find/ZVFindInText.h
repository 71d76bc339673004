#pragma once

// The search the text views run for the find panel: from the current result to the next
// match of `text` in `content`, forward or (ZVFindBackwardsSearch) backward, with or
// without case (ZVFindCaseInsensitiveSearch). A match becomes the current result. A miss
// wraps: the current result becomes the empty range at the other end of the text, so the
// next search starts there; backward from beyond the text (a miss, or the end) searches
// the whole text, so a match ending at the last character is found.

#include <Platform/Core/Geometry.h>

#include <QString>

#include <cstdint>

namespace ZVAppKit {

bool findTextInString(const QString& content, const QString& text, std::uint32_t options, platform::Range& current);

}  // namespace ZVAppKit
