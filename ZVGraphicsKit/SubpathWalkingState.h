#pragma once

// A walk over the segments of one subpath of a path: from its move up to the next
// move, ended by a close. Segment i is element i, running from where element i − 1
// left the pen. With the implicit-close flag an open subpath is finished by a
// synthetic closing segment back to its start (its index is the element after the
// subpath's last one, which may be the element count).

#include "ZVBezierPath.h"

#include <Platform/Core/Geometry.h>

#include <cstdint>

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
