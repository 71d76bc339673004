#pragma once

// What a drag session drives: the gesture's own work at each of its steps.

#include <Platform/UI/Events/Event.h>

namespace platform {

class DragSessionClient {
public:
    virtual ~DragSessionClient() = default;
    // The press that began the session.
    virtual void dragSessionBegan(const Event& press) = 0;
    // A move, or a periodic event that repeats the last location (type Periodic) so a
    // view can go on scrolling while the pointer rests at its edge.
    virtual void dragSessionMoved(const Event& event) = 0;
    // The release that ended it.
    virtual void dragSessionEnded(const Event& release) = 0;
    // Cancelled (Escape, the view going away): whatever it changed is undone by the
    // session's undo group after this returns.
    virtual void dragSessionCancelled() {}
};

}  // namespace platform
