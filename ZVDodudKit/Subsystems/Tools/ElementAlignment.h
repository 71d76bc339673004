#pragma once

// Additions to elements for Align: the common edge or centre line of a list, and moving
// one element so that an edge or centre line lies at a coordinate. Both work on frames
// (the unrotated rect of the size about the centre), so a rotated element aligns by its
// frame, not by what it draws. Page coordinates, y down: top is the smallest y.

#include <ZVDodudKit/Model/Elements/Element.h>

#include <Platform/Core/Geometry.h>

// Over the frames of the list (0 for an empty list): the smallest minX, the largest
// maxX, the smallest minY, the largest maxY, and midway between the extremes.
double leftEdgeOfElements(const Element::ElementList& elements);
double rightEdgeOfElements(const Element::ElementList& elements);
double topEdgeOfElements(const Element::ElementList& elements);
double bottomEdgeOfElements(const Element::ElementList& elements);
double middleColumnOfElements(const Element::ElementList& elements);
double middleRowOfElements(const Element::ElementList& elements);

// By an edge the moved object is the element, or its panel while the element is
// clipped (the panel's frame decides, and the panel carries the element); by a centre
// line always the element itself, inside its panel.
void leftAlignToPoint(Element& element, double x);
void rightAlignToPoint(Element& element, double x);
void topAlignToPoint(Element& element, double y);
void bottomAlignToPoint(Element& element, double y);
void centerColumnAlignToPoint(Element& element, double x);
void centerRowAlignToPoint(Element& element, double y);
