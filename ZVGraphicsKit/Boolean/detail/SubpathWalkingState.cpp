/*
 * Steps through one subpath segment by segment, keeping the pen position and the current element's
 * points in the state. Initialization leaves the state on the move itself, so the first advance
 * delivers the first real segment. Advancing also tightens limit once it meets the subpath's end,
 * and repositioning relies on that limit to tell stored elements from the synthetic close.
 */
#include <ZVGraphicsKit/Boolean/detail/SubpathWalkingState.h>

using namespace ZVGraphicsKit;

using platform::Point;

namespace {

void closeToStart(SubpathWalkingState& state)
{
    state.type = ZVClosePathBezierPathElement;
    state.points[1] = state.subpathStart;
}

// Reads element `index` as the current segment (its start is already in points[0]).
void readElement(SubpathWalkingState& state, std::uint64_t index)
{
    Point p[3];
    state.type = state.path->elementAtIndex(index, p);
    switch (state.type) {
    case ZVLineToBezierPathElement:
        state.points[1] = p[0];
        break;
    case ZVCurveToBezierPathElement:
        state.points[1] = p[0];
        state.points[2] = p[1];
        state.points[3] = p[2];
        break;
    case ZVClosePathBezierPathElement:
        state.points[1] = state.subpathStart;
        break;
    default:
        state.points[0] = p[0];
        break;
    }
}

}  // namespace

Point SubpathWalkingState::endPoint() const
{
    switch (type) {
    case ZVLineToBezierPathElement:
    case ZVClosePathBezierPathElement:
        return points[1];
    case ZVCurveToBezierPathElement:
        return points[3];
    default:
        return points[0];
    }
}

namespace ZVGraphicsKit {

bool initializeSubpathWalkingState(SubpathWalkingState& state, const ZVBezierPath& path, std::uint64_t startIndex,
                                   bool implicitClose)
{
    const std::uint64_t count = path.elementCount();
    // Testing count first keeps count - 1 from wrapping around on an empty path.
    if (count < 2 || startIndex >= count - 1)
        return false;
    Point p[3];
    if (path.elementAtIndex(startIndex, p) != ZVMoveToBezierPathElement)
        return false;
    state = SubpathWalkingState();
    state.path = &path;
    state.limit = count;
    state.subpathStart = p[0];
    state.points[0] = p[0];
    state.index = startIndex;
    state.implicitClose = implicitClose;
    return true;
}

bool nextSubpathElement(SubpathWalkingState& state)
{
    switch (state.type) {
    case ZVLineToBezierPathElement:
    case ZVCurveToBezierPathElement:
        // Must run before the index advances: endPoint reads the type and points of the segment
        // being left.
        state.points[0] = state.endPoint();
        break;
    case ZVMoveToBezierPathElement:
        break;
    default:
        return false;
    }
    ++state.index;
    if (state.index >= state.limit) {
        if (state.implicitClose) {
            closeToStart(state);
            return true;
        }
        // Leaves index on the last segment, so a repeated call fails the same way; points[0] has
        // already moved to that segment's end.
        --state.index;
        return false;
    }
    Point p[3];
    const std::uint64_t type = state.path->elementAtIndex(state.index, p);
    switch (type) {
    case ZVLineToBezierPathElement:
    case ZVCurveToBezierPathElement:
        readElement(state, state.index);
        return true;
    case ZVClosePathBezierPathElement:
        // A stored close ends the subpath, so no synthetic one may follow it.
        state.implicitClose = false;
        state.limit = state.index + 1;
        closeToStart(state);
        return true;
    default:
        // A move belongs to the next subpath; pinning limit here gives the synthetic close this
        // move's index.
        state.limit = state.index;
        if (state.implicitClose) {
            closeToStart(state);
            return true;
        }
        --state.index;
        return false;
    }
}

bool hasNextSubpathElement(const SubpathWalkingState& state)
{
    if (state.type == ZVClosePathBezierPathElement)
        return false;
    // While the flag is set and the close is not yet current, at least the synthetic close
    // remains.
    if (state.implicitClose)
        return true;
    const std::uint64_t next = state.index + 1;
    return next < state.limit && state.path->elementAtIndex(next) != ZVMoveToBezierPathElement;
}

void repositionSubpathWalkingState(SubpathWalkingState& state, std::uint64_t k)
{
    if (k == 0) {
        initializeSubpathWalkingState(state, *state.path, 0, state.implicitClose);
        return;
    }
    Point p[3];
    const std::uint64_t previous = state.path->elementAtIndex(k - 1, p);
    // The pen stands at the previous element's end, which for a curve is its third point.
    state.points[0] = previous == ZVCurveToBezierPathElement ? p[2] : p[0];
    state.index = k;
    if (k >= state.limit) {
        if (state.implicitClose)
            closeToStart(state);
        return;
    }
    readElement(state, k);
}

}  // namespace ZVGraphicsKit
