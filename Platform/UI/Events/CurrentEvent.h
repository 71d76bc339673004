#pragma once

// The application's current event: the event being routed, and between events the last
// one routed, so that timers and deferred work read the modifier keys as they were last
// known. Handlers ask it where the platform asks for the application's current event
// (the modifier queries of NSEvent+ZVAdditions.h read it).
//
// Never Qt's global modifier queries: they do not follow synthetic events, and the
// modifiers a view saw are the ones its gesture goes by.
//
// Main thread only.

#include <Platform/UI/Events/Event.h>

namespace platform {

// The event being routed, or the last one routed (a default event before the first).
const Event& currentEvent();

// Makes an event current while it lives. When it ends inside an outer one, the outer
// event is current again; the outermost one's event stays current after it.
class CurrentEventScope {
public:
    explicit CurrentEventScope(const Event& event);
    ~CurrentEventScope();
    CurrentEventScope(const CurrentEventScope&) = delete;
    CurrentEventScope& operator=(const CurrentEventScope&) = delete;

private:
    Event m_outer;
    bool m_nested;
};

}  // namespace platform
