#pragma once

// Additions to lists of elements that the smart guides use.

#include <ZVDodudKit/Model/Elements/Element.h>

#include <Platform/Core/Geometry.h>

// Sides of subsetNearRect.
enum : unsigned {
    ElementNeighbourAbove = 0,
    ElementNeighbourBelow = 1,
    ElementNeighbourLeft = 2,
    ElementNeighbourRight = 3,
};

// Up to `limit` elements of the list, in list order, that lie wholly on that side of q
// (strictly beyond its edge) and overlap its span across that side (touching counts).
// A null entry counts as a zero rect at the origin; another direction accepts nothing.
// The list is expected in proximity order, so these are the nearest by centre distance.
// Writes DEBUG lines, built only while that level is open.
Element::ElementList subsetNearRect(const Element::ElementList& elements, platform::Rect q, unsigned direction,
                                    unsigned limit);
