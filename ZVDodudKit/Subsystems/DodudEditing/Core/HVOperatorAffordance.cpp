/*
 * Supplies the answers a handle set inherits: no hit, no command handled, a drag kept as two
 * points, and an extent borrowed from the owner. The owner is looked up through operator_() on
 * each use and checked for null, so these methods still answer once it is gone.
 */
#include <ZVDodudKit/Subsystems/DodudEditing/Core/HVOperatorAffordance.h>

#include <ZVDodudKit/Subsystems/DodudEditing/Core/HVOperator.h>

#include <ZVGraphicsKit/Geometry/ZVGeometry.h>

const platform::ClassInfo& HVOperatorAffordance::staticClassInfo()
{
    static const platform::ClassInfo info =
        platform::ClassBuilder<HVOperatorAffordance, HVOperatorDecoration>("HVOperatorAffordance").build();
    return info;
}

void HVOperatorAffordance::initWithOperator(const std::shared_ptr<HVOperator>& anOperator)
{
    HVOperatorDecoration::initWithOperator(anOperator);
    _initialPoint = ZVPointInvalid;
    _currentPoint = ZVPointInvalid;
}

platform::Rect HVOperatorAffordance::extent() const
{
    const std::shared_ptr<HVOperator> owner = operator_();
    if (!owner || owner->_gatheringAffordanceExtents > 0)
        return platform::RectZero;
    // This call comes back into the method through frameExpandedForAffordances if the affordance
    // is enabled and listed; the count is then above 0 and the zero rect ends the recursion.
    return owner->extent();
}

bool HVOperatorAffordance::hitTest(platform::Point)
{
    return false;
}

bool HVOperatorAffordance::doubleHitTest(platform::Point)
{
    return false;
}

void HVOperatorAffordance::beginDrag(platform::Point point)
{
    _initialPoint = point;
    _currentPoint = point;
}

void HVOperatorAffordance::continueDrag(platform::Point point)
{
    _currentPoint = point;
}

void HVOperatorAffordance::endDrag(platform::Point)
{
    // Both points are reset before the redraw request, so the drag already reads as over when it
    // goes out.
    _initialPoint = ZVPointInvalid;
    _currentPoint = ZVPointInvalid;
    if (const std::shared_ptr<HVOperator> owner = operator_())
        owner->setNeedsDisplay();
}

void HVOperatorAffordance::validate()
{
    if (const std::shared_ptr<HVOperator> owner = operator_())
        owner->setNeedsDisplay();
}

bool HVOperatorAffordance::alignSelection(std::int64_t)
{
    return false;
}

bool HVOperatorAffordance::nudgeSelection(std::int64_t)
{
    return false;
}

platform::Rect HVOperatorAffordance::hitRectForHandleRect(platform::Rect rect, double scale) const
{
    const std::shared_ptr<HVOperator> owner = operator_();
    const std::shared_ptr<HVOperatorInterface> interface = owner ? owner->platformInterface() : nullptr;
    const double padding = interface ? interface->handlePadding() : 0.0;
    if (padding == 0)
        return rect;
    // With a padding of 4 and a scale of 2 the margin is 2, so a 10 by 10 handle accepts hits over
    // 14 by 14. The scale must not be 0 here; with no padding it is never used.
    const double margin = padding / scale;
    return rect.insetBy(-margin, -margin);
}

bool HVOperatorAffordance::handleRect(platform::Rect rect, platform::Point point, double scale) const
{
    return hitRectForHandleRect(rect, scale).contains(point);
}
