#pragma once

// A mouse-tracking loop as a state machine: the view feeds it the press, the moves and
// the release of one gesture, and it drives its client through them. Never a nested
// event loop: every step is an ordinary event, so tests drive a whole gesture with
// synthetic events.
//
// The gesture is one undo group of the given manager, from the press to the release; a
// cancelled gesture is undone and leaves nothing to undo. With periodic events the
// session repeats the last location as a periodic event 200 ms after the press and then
// every 50 ms until the release, as the platform's periodic events do; the periodic
// event is the current event while the client handles it.
//
// A gesture whose release never comes (the grab lost, the window deactivated, the view
// hidden, a new press) ends through releaseAtLastLocation: as if released where and with
// the modifiers it last was, keeping what it did as one undo step. Only a cancel (Escape)
// undoes it, and the client's dragSessionCancelled then restores its own state.
//
// Main thread only.

#include <Platform/Core/Timers/Timer.h>
#include <Platform/UI/Events/DragSessionClient.h>
#include <Platform/UI/Events/Event.h>
#include <Platform/UI/Events/UndoGestureGroup.h>

#include <memory>

namespace platform {

class UndoManager;

class DragSession {
public:
    enum class State { Idle, Tracking, Ended, Cancelled };

    static constexpr int kPeriodicDelayMilliseconds = 200;
    static constexpr int kPeriodicIntervalMilliseconds = 50;

    // The client and the manager must outlive the session's tracking.
    DragSession(DragSessionClient& client, UndoManager* undoManager, bool periodicEvents = false);
    ~DragSession();   // a session still tracking is cancelled
    DragSession(const DragSession&) = delete;
    DragSession& operator=(const DragSession&) = delete;

    // The steps; each is ignored in a state where it has no meaning (a move before the
    // press, a second release, anything after the end).
    void mouseDown(const Event& press);
    void mouseDragged(const Event& event);
    void mouseUp(const Event& release);
    // A release at the last event's location, with its modifiers, now.
    void releaseAtLastLocation();
    // A modifier key changed: later periodic events and a made-up release carry the new
    // flags.
    void flagsChanged(const Event& event);
    void cancel();
    // Ends the tracking without a word to the client, which is going away (its view is
    // being destroyed): what the gesture did stays, as one undo step.
    void abandon();
    // The timer's step, also callable by tests: the last location again, as a periodic
    // event.
    void periodicEvent();

    State state() const { return m_state; }
    bool isTracking() const { return m_state == State::Tracking; }
    const Event& lastEvent() const { return m_last; }
    bool sendsPeriodicEvents() const { return m_periodic; }

private:
    DragSessionClient& m_client;
    UndoManager* m_undoManager;
    bool m_periodic;
    State m_state = State::Idle;
    Event m_last;
    int m_clickCount = 0;   // the press's
    UndoGestureGroup m_group;
    Timer m_timer;
};

}  // namespace platform
