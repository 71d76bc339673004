/*
 * Keeps a group's frame in step with its members and draws them as one. Adding, removing, moving
 * and transforming change the members first and then call updateGeometryFromSubcomponents, which
 * derives size and centre afresh; resizing gets there through applyTransform. The group's angle is
 * an input to this, as boxes are measured along its axes. Drawing hands the context to each member
 * in turn and adds only the common fade and the repeated panel borders.
 */
#include <ZVDodudKit/Model/Elements/GroupElement.h>

#include <ZVDodudKit/Model/Drawing/DodudDrawingContext.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <Platform/Core/Coder.h>
#include <Platform/Graphics/GraphicsContext.h>

#include <algorithm>

using platform::Point;
using platform::Rect;
using platform::Size;
using platform::Value;

namespace {

constexpr char16_t MaintainAspectRatioKey[] = u"maintainAspectRatio";

}  // namespace

const platform::ClassInfo& GroupElement::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<GroupElement, Element>("GroupElement")
        .property("maintainAspectRatio", &GroupElement::maintainAspectRatio)
        .build();
    return info;
}

// --- Coding

void GroupElement::encodeWithCoder(platform::Coder& coder) const
{
    Element::encodeWithCoder(coder);
    // The field is written rather than maintainAspectRatio(), which answers false whatever was
    // loaded, so a document stored with true keeps its value when saved again.
    coder.encodeBool(_maintainAspectRatio, MaintainAspectRatioKey);
}

bool GroupElement::initWithCoder(platform::Coder& coder)
{
    if (!Element::initWithCoder(coder))
        return false;
    _maintainAspectRatio = coder.decodeBoolForKey(MaintainAspectRatioKey);
    // A group stored without its page link leaves the members' own links as they are.
    if (const std::shared_ptr<Page> page = this->page())
        for (const auto& member : elements())
            member->setPage(page);
    return true;
}

// --- Members

void GroupElement::addElement(std::shared_ptr<Element> element, std::size_t index)
{
    if (!element)
        return;
    const std::shared_ptr<Element> member = element;
    Element::addElement(std::move(element), index);
    member->setGroup(std::static_pointer_cast<GroupElement>(selfElement()));
    updateGeometryFromSubcomponents();
}

void GroupElement::deleteElement(const std::shared_ptr<Element>& element)
{
    if (!element)
        return;
    const auto it = std::find_if(elements().begin(), elements().end(),
                                 [&](const std::shared_ptr<Element>& e) { return e->isEqual(*element); });
    if (it == elements().end())
        return;
    // The list's own entry: the caller's may be an equal object that is no member.
    const std::shared_ptr<Element> member = *it;
    // member holds its own reference, so the element outlives its removal from the list and
    // setGroup can still be called on it.
    Element::deleteElement(member);
    member->setGroup(nullptr);
    updateGeometryFromSubcomponents();
}

// Boxes are joined in the group's frame as it stood on entry, since size and centre are set only
// after the loop. For an unturned group with two 10 by 10 members whose centres convert to (0, 0)
// and (20, 0), the union runs from -5 to 25 and from -5 to 5: the size is (30, 10), and the middle
// (10, 0) is converted back to become the centre.
void GroupElement::updateGeometryFromSubcomponents()
{
    const ElementList& members = elements();
    Rect bounds = Rect::null();
    Point centre(0, 0);
    for (const auto& member : members) {
        // What a member panel clips shows only inside the panel, which is counted itself.
        if (member->isClipped()) {
            const std::shared_ptr<Panel> panel = member->panel();
            if (std::any_of(members.begin(), members.end(), [&](const auto& m) { return m == panel; }))
                continue;
        }
        // A member at the group's own angle counts with its plain width and height; one at 90
        // degrees to it, 40 by 10, counts as 10 by 40.
        const double turn = double(angle()) - double(member->angle());
        const Point p = convertPointToElement(member->center());
        const Size s = member->size();
        const Rect box(p.x - s.width / 2, p.y - s.height / 2, s.width, s.height);
        bounds = bounds.unionWith(ZVBoundsOfRotatedRect(turn, box));
        centre = convertPointFromElement(Point(bounds.midX(), bounds.midY()));
    }
    // The null rect has no size.
    const Size size = bounds.isNull() ? Size(0, 0) : bounds.size;
    if (size != this->size())
        setSize(size);
    if (centre != center())
        setCenter(centre);
}

// --- Transforms

void GroupElement::moveToPoint(Point point, bool)
{
    // Passing true takes the members along whatever the caller asked; otherwise the recomputation
    // below would put the frame back around members that had stayed behind.
    Element::moveToPoint(point, true);
    updateGeometryFromSubcomponents();
}

void GroupElement::applyTransform(const ZVAffineTransform& transform, bool)
{
    for (const auto& member : ElementList(elements())) {
        // Taken from the centre before the member is transformed; moveToPoint then places the
        // member there, whatever applyTransform did to its position.
        const Point moved =
            convertPointFromElement(transform.transformPoint(convertPointToElement(member->center())));
        if (member->angle() == angle()) {
            member->applyTransform(transform);
        } else {
            // The transform in the member's own axes: from the member's frame into the
            // group's (a turn by the member's angle less the group's), the transform, and
            // back. The other order would shear a turned member's outline the wrong way.
            const float turn = angle() - member->angle();
            // With the group at 0 and the member at 90 degrees, turn is -90, and a scale of (2, 1)
            // along the group's axes reaches the member as (1, 2): its height grows where the
            // group widens.
            ZVAffineTransform own = transform;
            own.prependTransform(ZVAffineTransform::transformToRotateByDegrees(-turn, Point(0, 0)));
            own.appendTransform(ZVAffineTransform::transformToRotateByDegrees(turn, Point(0, 0)));
            member->applyTransform(own);
        }
        member->moveToPoint(moved);
    }
    updateGeometryFromSubcomponents();
}

void GroupElement::resizeToSize(Size size, bool)
{
    // From a side without extent no scale reaches the new size; it keeps its scale.
    const float sx = width() == 0 ? 1.0f : float(size.width / width());
    const float sy = height() == 0 ? 1.0f : float(size.height / height());
    // No size is set directly: the frame follows from the members' new bounds. Going from 100 by
    // 50 to 250 by 50 gives the factors 2.5 and 1.
    applyTransform(ZVAffineTransform::transformToScaleXBy(sx, sy, center()));
}

// --- Drawing

Rect GroupElement::styledExtent() const
{
    Rect extent = Rect::null();
    for (const auto& member : elements())
        extent = extent.unionWith(member->styledExtent());
    return extent;
}

void GroupElement::drawWithContext(const DodudDrawingContext& context)
{
    platform::GraphicsContext* g = context.currentContext();
    if (!g)
        return;
    platform::GraphicsContext::CurrentScope scope(g);
    const Value opacity = valueForKey(StyleCompositeOpacity);
    const bool faded = !opacity.isNil() && opacity.toDouble() < 1;
    if (faded) {
        g->saveGState();
        // Set before the layer opens, so that it applies to the finished layer: at 0.5,
        // overlapping members are drawn over each other at full strength and the result is faded
        // once.
        g->setAlpha(opacity.toDouble());
        g->beginTransparencyLayer(styledExtent());
    }

    // The frontmost element each member panel clips: the panel's border goes over it.
    std::vector<std::pair<Element*, std::shared_ptr<Panel>>> bordered;
    for (const auto& panel : panels()) {
        const ElementList clipped = panel->clippedElements();
        if (!clipped.empty())
            bordered.emplace_back(clipped.back().get(), panel);
    }
    for (const auto& member : ElementList(elements())) {
        member->drawWithContext(context);
        for (const auto& [element, panel] : bordered) {
            if (element != member.get())
                continue;
            // The panel's turn is meant for its border alone; without the restore, the members
            // drawn next would be turned too.
            g->saveGState();
            if (const std::optional<ZVAffineTransform> rotation = panel->rotationTransformWithAngle(panel->angle()))
                g->concatCTM(rotation->transformStruct());
            if (const std::shared_ptr<ZVBezierPath> outline = panel->outlinePath())
                panel->strokePath(*outline, context);
            g->restoreGState();
        }
    }

    if (faded) {
        g->endTransparencyLayer();
        g->restoreGState();
    }
}
