/*
 * Draws small crosses at the four corners and four edge midpoints of an operator's editing frame.
 * The owning operator is fetched anew for each query, and its frame places both the marks and the
 * area reported as covered, so the two must change together.
 */
#include <ZVDodudKit/Subsystems/DodudEditing/Affordances/HVEditorLockedAffordance.h>

#include <ZVDodudKit/Subsystems/DodudEditing/Core/HVOperator.h>

#include <ZVGraphicsKit/Geometry/ZVGeometry.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <Platform/Graphics/GraphicsContext.h>
#include <Platform/Graphics/RGBAColor.h>

namespace {

constexpr double markSize = 7;

}  // namespace

const platform::ClassInfo& HVEditorLockedAffordance::staticClassInfo()
{
    static const platform::ClassInfo info =
        platform::ClassBuilder<HVEditorLockedAffordance, HVOperatorAffordance>("HVEditorLockedAffordance").build();
    return info;
}

platform::Rect HVEditorLockedAffordance::extent() const
{
    const std::shared_ptr<HVOperator> owner = operator_();
    if (!owner)
        return platform::RectZero;
    // The negative inset grows the frame by 7 on each side. A mark centred on the edge reaches
    // only 3.5 beyond it, which leaves 3.5 to spare for the stroke's width.
    return owner->editingFrame().insetBy(-markSize, -markSize);
}

platform::Rect HVEditorLockedAffordance::handleRectAtPoint(platform::Point point) const
{
    // The point is the centre: (10, 10) gives a square from 6.5 to 13.5 on both axes.
    return ZVMakeRectFromCenterAndSize(point, platform::Size(markSize, markSize));
}

void HVEditorLockedAffordance::drawLockedHandleAtPoint(platform::Point point) const
{
    platform::GraphicsContext* context = ZVGetCurrentGraphicsContext();
    if (!context)
        return;
    const platform::Rect r = handleRectAtPoint(point);
    const std::shared_ptr<ZVBezierPath> cross = ZVBezierPath::bezierPath();
    cross->moveToPoint(platform::Point(r.minX(), r.minY()));
    cross->lineToPoint(platform::Point(r.maxX(), r.maxY()));
    cross->moveToPoint(platform::Point(r.minX(), r.maxY()));
    cross->lineToPoint(platform::Point(r.maxX(), r.minY()));
    context->setStrokeColor(platform::RGBAColor(1, 1, 1, 1));
    cross->stroke();
    // Black dashes over the white stroke: the cross shows on dark and light artwork.
    const double dash[] = {0.5, 0.5};
    // The dash is set after the white stroke, which stays solid; stroking white last would cover
    // the black.
    cross->setLineDash(dash, 2, 0);
    context->setStrokeColor(platform::RGBAColor(0, 0, 0, 1));
    cross->stroke();
}

void HVEditorLockedAffordance::draw()
{
    const std::shared_ptr<HVOperator> owner = operator_();
    if (!owner)
        return;
    const platform::Rect f = owner->editingFrame();
    const platform::Point marks[] = {
        {f.minX(), f.minY()}, {f.midX(), f.minY()}, {f.maxX(), f.minY()}, {f.maxX(), f.midY()},
        {f.maxX(), f.maxY()}, {f.midX(), f.maxY()}, {f.minX(), f.maxY()}, {f.minX(), f.midY()},
    };
    for (const platform::Point p : marks)
        drawLockedHandleAtPoint(p);
}
