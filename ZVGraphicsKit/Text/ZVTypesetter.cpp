/*
 * Moves the first line of the text down to the vertical layout manager's offset by changing the
 * proposed rectangle before the platform's typesetter turns it into a line fragment.
 */
#include <ZVGraphicsKit/Text/ZVTypesetter.h>

#include <ZVGraphicsKit/Text/ZVVerticalLayoutManager.h>

#include <algorithm>

const platform::ClassInfo& ZVTypesetter::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<ZVTypesetter, platform::Typesetter>("ZVTypesetter").build();
    return info;
}

void ZVTypesetter::getLineFragmentRect(platform::Rect* lineFragmentRect, platform::Rect* lineFragmentUsedRect,
                                       platform::Rect* remainingRect, std::uint64_t startingGlyphIndex,
                                       platform::Rect proposedRect, double lineSpacing, double paragraphSpacingBefore,
                                       double paragraphSpacingAfter)
{
    // Under another kind of layout manager the cast gives null and the proposal goes through
    // unchanged.
    if (startingGlyphIndex == 0) {
        if (const auto* vertical = dynamic_cast<const ZVVerticalLayoutManager*>(layoutManager())) {
            // The first line starts at the offset, or lower where it passed over fragments
            // too narrow for its first word.
            proposedRect.origin.y = std::max(proposedRect.origin.y, double(vertical->yOffset()));
            // With an offset of 40, a line proposed at 0 goes to 40 and one proposed at 46 stays;
            // spacing before the paragraph would push it lower still.
            paragraphSpacingBefore = 0;
        }
    }
    Typesetter::getLineFragmentRect(lineFragmentRect, lineFragmentUsedRect, remainingRect, startingGlyphIndex,
                                    proposedRect, lineSpacing, paragraphSpacingBefore, paragraphSpacingAfter);
}
