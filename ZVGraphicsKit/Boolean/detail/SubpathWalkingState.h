#pragma once

// A walk over the segments of one subpath of a path: from its move up to the next
// move, ended by a close. Segment i is element i, running from where element i − 1
// left the pen. With the implicit-close flag an open subpath is finished by a
// synthetic closing segment back to its start (its index is the element after the
// subpath's last one, which may be the element count).

#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <Platform/Core/Geometry.h>

#include <cstdint>

namespace ZVGraphicsKit {

struct SubpathWalkingState {
    const ZVBezierPath* path = nullptr;
    std::uint64_t limit = 0;              // the walk stops before this element
    platform::Point subpathStart;         // the move's point
    std::uint64_t type = ZVMoveToBezierPathElement;   // of the current segment
    // The segment's start followed by the element's points: a line's end is points[1],
    // a curve's controls and end are points[1] to points[3], a close's target points[1].
    platform::Point points[4];
    std::uint64_t index = 0;              // element index of the current segment
    bool implicitClose = false;

    // The end point of the current segment.
    platform::Point endPoint() const;
};

// Starts a walk at the move at startIndex; false when startIndex is not below
// elementCount − 1 or the element there is no move.
bool initializeSubpathWalkingState(SubpathWalkingState& state, const ZVBezierPath& path, std::uint64_t startIndex,
                                   bool implicitClose);
// Advances to the next segment of the subpath; false when the walk is over.
bool nextSubpathElement(SubpathWalkingState& state);
bool hasNextSubpathElement(const SubpathWalkingState& state);
// Puts the walk on segment k (k = 0 restarts it at element 0).
void repositionSubpathWalkingState(SubpathWalkingState& state, std::uint64_t k);

// The other walk, over a whole path: visit(index, type, from, to, stored) for every
// element from 1 on, where `from` is where the element's segment starts, `to` where it
// ends (a close runs back to the subpath's start) and `stored` the element's own
// points. A move replaces the subpath's start only after a close. Stops at the first
// visit that answers true and returns its index; 0 when none does, and for a path of
// fewer than two elements or without a leading move.
template <class Visit>
std::uint64_t walkPathSegments(const ZVBezierPath& path, Visit visit)
{
    const std::uint64_t count = path.elementCount();
    if (count < 2 || path.elementAtIndex(0) != ZVMoveToBezierPathElement)
        return 0;
    platform::Point first[3];
    path.elementAtIndex(0, first);
    platform::Point start = first[0], current = first[0];
    bool afterClose = false;
    for (std::uint64_t i = 1; i < count; ++i) {
        platform::Point p[3];
        const ZVBezierPathElement type = path.elementAtIndex(i, p);
        const platform::Point to = type == ZVCurveToBezierPathElement ? p[2]
                                   : type == ZVClosePathBezierPathElement ? start
                                                                          : p[0];
        if (visit(i, type, current, to, p))
            return i;
        if (type == ZVMoveToBezierPathElement) {
            if (afterClose)
                start = p[0];
            afterClose = false;
        } else if (type == ZVClosePathBezierPathElement) {
            afterClose = true;
        }
        current = to;
    }
    return 0;
}

}  // namespace ZVGraphicsKit
