/*
 * Turns a proposed line rectangle into the one the text container grants, together with the part
 * left for text once paragraph spacing is taken off. beginLayout sets the container and layout
 * manager that getLineFragmentRect works with, and endLayout clears them; with no container, the
 * results are zero rectangles.
 */
#include <Platform/Text/Typesetter.h>

#include <Platform/Text/LayoutManager.h>
#include <Platform/Text/TextContainer.h>

#include <algorithm>
#include <cmath>

namespace platform {

const ClassInfo& Typesetter::staticClassInfo()
{
    static const ClassInfo info = ClassBuilder<Typesetter, Object>("Typesetter").build();
    return info;
}

void Typesetter::beginLayout(LayoutManager* layoutManager, TextContainer* textContainer)
{
    m_layoutManager = layoutManager;
    m_textContainer = textContainer;
}

void Typesetter::endLayout()
{
    m_layoutManager = nullptr;
    m_textContainer = nullptr;
}

void Typesetter::getLineFragmentRect(Rect* lineFragmentRect, Rect* lineFragmentUsedRect, Rect* remainingRect,
                                     std::uint64_t startingGlyphIndex, Rect proposedRect, double lineSpacing,
                                     double paragraphSpacingBefore, double paragraphSpacingAfter)
{
    Rect fragment = RectZero, remaining = RectZero, used = RectZero;
    if (m_textContainer) {
        // The container is asked by character, so the glyph index is converted; without a layout
        // manager it is used as the character index.
        const std::uint64_t character = m_layoutManager ? m_layoutManager->characterIndexForGlyphAtIndex(startingGlyphIndex)
                                                        : startingGlyphIndex;
        Rect proposal = proposedRect;
        // Negative spacings count as zero. A 14 point line with 6 before, 4 after and 2 of line
        // spacing asks for 26.
        proposal.size.height += std::max(0.0, paragraphSpacingBefore) + std::max(0.0, paragraphSpacingAfter) +
                                std::max(0.0, lineSpacing);
        fragment = m_textContainer->lineFragmentRectForProposedRect(proposal, character, m_direction, &remaining);
        // Empty, inverted or non-finite answers refuse the line.
        const bool usable = std::isfinite(fragment.origin.x) && std::isfinite(fragment.origin.y) &&
                            std::isfinite(fragment.size.width) && std::isfinite(fragment.size.height) &&
                            fragment.size.width > 0 && fragment.size.height > 0;
        if (!usable) {
            fragment = RectZero;
            remaining = RectZero;
        } else {
            const double before = std::max(0.0, paragraphSpacingBefore);
            const double after = std::max(0.0, paragraphSpacingAfter);
            const double height = std::max(0.0, fragment.size.height - before - after);
            // Only paragraph spacing comes off: a 26 point fragment at y 100 with 6 before and 4
            // after gives a used rectangle at y 106, 16 high. The min keeps its origin inside a
            // fragment shorter than the spacing before.
            used = Rect(fragment.origin.x, fragment.origin.y + std::min(before, fragment.size.height),
                        fragment.size.width, height);
        }
    }
    // Each result is optional; a null pointer skips it.
    if (lineFragmentRect)
        *lineFragmentRect = fragment;
    if (lineFragmentUsedRect)
        *lineFragmentUsedRect = used;
    if (remainingRect)
        *remainingRect = remaining;
}

}  // namespace platform
