/*
 * Decides where lines may lie in a rectangular area and links that area to its layout manager.
 * Changes of size or padding are reported to the manager if one is still alive. A line request by
 * writing direction is translated into a sweep and passed to the sweep form, which does the
 * cutting.
 */
#include <Platform/Text/TextContainer.h>

#include <Platform/Text/LayoutManager.h>
#include <Platform/Text/TextStorage.h>

#include <algorithm>

namespace platform {

TextContainer::TextContainer(Size containerSize) : m_size(containerSize) {}

const ClassInfo& TextContainer::staticClassInfo()
{
    static const ClassInfo info = ClassBuilder<TextContainer, Object>("TextContainer").build();
    return info;
}

void TextContainer::setContainerSize(Size size)
{
    m_size = size;
    notifyGeometryChanged();
}

void TextContainer::setLineFragmentPadding(double padding)
{
    m_lineFragmentPadding = padding;
    notifyGeometryChanged();
}

void TextContainer::notifyGeometryChanged()
{
    if (const auto layoutManager = m_layoutManager.lock())
        layoutManager->textContainerChangedGeometry(this);
}

// Needs a container owned by a shared_ptr. With no present manager the container is simply added
// to the new one, and no storage is moved.
void TextContainer::replaceLayoutManager(const std::shared_ptr<LayoutManager>& layoutManager)
{
    const auto old = m_layoutManager.lock();
    if (!layoutManager || old == layoutManager)
        return;
    if (!old) {
        layoutManager->addTextContainer(std::static_pointer_cast<TextContainer>(shared_from_this()));
        return;
    }
    // An owning pointer, so that the storage outlives the moment when it belongs to neither
    // manager.
    const std::shared_ptr<TextStorage> storage = old->textStorage() ? std::static_pointer_cast<TextStorage>(
                                                                          old->textStorage()->shared_from_this())
                                                                    : nullptr;
    // A copy, because the loop below empties the old manager's list.
    const auto containers = old->textContainers();
    while (!old->textContainers().empty())
        old->removeTextContainerAtIndex(old->textContainers().size() - 1);
    for (const auto& container : containers)
        layoutManager->addTextContainer(container);
    if (storage) {
        storage->removeLayoutManager(old.get());
        storage->addLayoutManager(layoutManager);
    }
}

bool TextContainer::containsPoint(Point point) const
{
    return point.x >= 0 && point.y >= 0 && point.x <= m_size.width && point.y <= m_size.height;
}

Rect TextContainer::lineFragmentRectForProposedRect(Rect proposedRect, std::uint64_t characterIndex,
                                                    WritingDirection baseWritingDirection, Rect* remainingRect)
{
    (void)characterIndex;
    // The base's sweep form ignores the direction; it matters to subclasses that override that
    // form.
    const LineSweepDirection sweep = baseWritingDirection == NSWritingDirectionRightToLeft ? NSLineSweepLeft
                                                                                          : NSLineSweepRight;
    return lineFragmentRectForProposedRect(proposedRect, sweep, NSLineMovesDown, remainingRect);
}

Rect TextContainer::lineFragmentRectForProposedRect(Rect proposedRect, LineSweepDirection sweepDirection,
                                                    LineMovementDirection movementDirection, Rect* remainingRect)
{
    (void)sweepDirection;
    (void)movementDirection;
    // One fragment takes all the width there is, so nothing remains for a second.
    if (remainingRect)
        *remainingRect = RectZero;
    const Rect p = proposedRect.standardized();
    const double top = std::max(0.0, p.origin.y);
    const double left = std::max(0.0, p.origin.x);
    const double right = std::min(m_size.width, p.origin.x + p.size.width);
    // A line must fit whole; a tiny overshoot from rounding is allowed.
    if (!(top + p.size.height <= m_size.height + 1e-6) || !(right > left) || p.size.height <= 0)
        return RectZero;
    return Rect(left, top, right - left, p.size.height);
}

}  // namespace platform
