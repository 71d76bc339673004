/*
 * Default tool behaviour: redraw requests go from the current extent to the delegate, and the tool
 * hands itself out as its own platform interface.
 */
#include <ZVDodudKit/Subsystems/Tools/HVTool.h>

#include <ZVGraphicsKit/Geometry/ZVGeometry.h>

const platform::ClassInfo& HVTool::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<HVTool, HVOperator>("HVTool").build();
    return info;
}

std::shared_ptr<HVToolDelegate> HVTool::toolDelegate() const
{
    return std::dynamic_pointer_cast<HVToolDelegate>(delegate());
}

std::shared_ptr<HVOperatorInterface> HVTool::platformInterface() const
{
    const std::shared_ptr<const platform::Object> self = weak_from_this().lock();
    if (!self)
        return nullptr;
    // Shares ownership with the existing object while pointing at its interface base; a fresh
    // shared_ptr on this would delete the tool twice.
    return std::shared_ptr<HVOperatorInterface>(std::const_pointer_cast<platform::Object>(self),
                                                const_cast<HVTool*>(this));
}

void HVTool::setNeedsDisplay()
{
    // Covers just the extent at this moment, so a change that moves or shrinks it needs a call
    // before and another after.
    const platform::Rect r = extent();
    if (r.isEmpty())
        return;
    if (const std::shared_ptr<HVToolDelegate> d = toolDelegate())
        d->toolNeedsRedisplayInRect(*this, r);
}

bool HVTool::isBusy() const
{
    return isMoving() || isResizing() || isReshaping() || isDrawing();
}

platform::Rect HVTool::adjustRedisplayExtent(platform::Rect rect, const std::shared_ptr<Element>&) const
{
    return rect;
}

platform::Point HVTool::bestLocationForDecorationType(std::int64_t) const
{
    return ZVPointInvalid;
}
