/*
 * Measures a shared edge or centre line over a list of frames and shifts a single element until
 * its own edge or centre reaches a coordinate. The four edge queries run the same scan with a
 * different side and comparison, and the two centre queries combine a pair of them. The moves
 * subtract the present position from the target and apply the difference to the centre.
 */
#include <ZVDodudKit/Subsystems/Tools/ElementAlignment.h>

#include <ZVDodudKit/Model/Panels/Panel.h>

#include <algorithm>

using platform::Point;
using platform::Rect;

namespace {

// The edge operations start from the last frame and then visit every one (the last
// again); an empty list gives 0.
template <class Pick, class Better>
double edgeOfElements(const Element::ElementList& elements, Pick pick, Better better)
{
    if (elements.empty())
        return 0;
    // Seeding from a real frame matters: with minX values of 40 and 70, a seed of 0 would win the
    // smallest comparison and give 0 instead of 40. Entries must not be null.
    double edge = pick(elements.back()->frame());
    for (const auto& element : elements) {
        const double value = pick(element->frame());
        if (better(value, edge))
            edge = value;
    }
    return edge;
}

bool smaller(double a, double b) { return a < b; }
bool larger(double a, double b) { return a > b; }

void moveByDelta(Element& element, Point delta)
{
    // With a centre at x 50 and minX 30, aligning left to 10 gives a delta of -20 and a new centre
    // at 30.
    const Point c = element.center();
    element.moveToPoint(Point(c.x + delta.x, c.y + delta.y));
}

// By an edge a clipped element moves its panel, which carries the element along.
Element& movedByEdge(Element& element)
{
    // A clipped element without a panel falls through and is moved itself.
    if (element.isClipped())
        if (const std::shared_ptr<Panel> panel = element.panel())
            return *panel;
    return element;
}

}  // namespace

double leftEdgeOfElements(const Element::ElementList& elements)
{
    return edgeOfElements(elements, [](const Rect& r) { return r.minX(); }, smaller);
}

double rightEdgeOfElements(const Element::ElementList& elements)
{
    return edgeOfElements(elements, [](const Rect& r) { return r.maxX(); }, larger);
}

double topEdgeOfElements(const Element::ElementList& elements)
{
    return edgeOfElements(elements, [](const Rect& r) { return r.minY(); }, smaller);
}

double bottomEdgeOfElements(const Element::ElementList& elements)
{
    return edgeOfElements(elements, [](const Rect& r) { return r.maxY(); }, larger);
}

double middleColumnOfElements(const Element::ElementList& elements)
{
    const double left = leftEdgeOfElements(elements);
    // Halfway between the outer edges, not the mean of the centres: frames spanning 0 to 10 and 80
    // to 100 give 50, not 47.5.
    return left + (rightEdgeOfElements(elements) - left) / 2;
}

double middleRowOfElements(const Element::ElementList& elements)
{
    const double top = topEdgeOfElements(elements);
    return top + (bottomEdgeOfElements(elements) - top) / 2;
}

void leftAlignToPoint(Element& element, double x)
{
    Element& moved = movedByEdge(element);
    // The delta is measured on the object that moves. Taking it from a clipped element while
    // moving its panel would leave the panel's edge off x.
    moveByDelta(moved, Point(x - moved.frame().minX(), 0));
}

void rightAlignToPoint(Element& element, double x)
{
    Element& moved = movedByEdge(element);
    moveByDelta(moved, Point(x - moved.frame().maxX(), 0));
}

void topAlignToPoint(Element& element, double y)
{
    Element& moved = movedByEdge(element);
    moveByDelta(moved, Point(0, y - moved.frame().minY()));
}

void bottomAlignToPoint(Element& element, double y)
{
    Element& moved = movedByEdge(element);
    moveByDelta(moved, Point(0, y - moved.frame().maxY()));
}

void centerColumnAlignToPoint(Element& element, double x)
{
    moveByDelta(element, Point(x - element.center().x, 0));
}

void centerRowAlignToPoint(Element& element, double y)
{
    moveByDelta(element, Point(0, y - element.center().y));
}
