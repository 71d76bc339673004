#pragma once

// What a ruler asks of the view it measures about its markers (a text view keeps its
// paragraphs' tab stops there). A client answers by deriving from this class; each
// request has a default.

namespace platform {

class Event;
class RulerMarker;
class RulerView;

class RulerClient {
public:
    virtual ~RulerClient() = default;
    // A press in the ruler that is on no marker.
    virtual void rulerViewHandleMouseDown(RulerView*, const Event&) {}
    // A new marker dragged out with trackMarker and dropped on the ruler.
    virtual bool rulerViewShouldAddMarker(RulerView*, RulerMarker*) { return true; }
    virtual void rulerViewDidAddMarker(RulerView*, RulerMarker*) {}
};

}  // namespace platform
