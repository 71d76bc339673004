/*
 * Carries one mouse gesture from press to release, guarding the steps by state: only Idle accepts
 * a press, and only Tracking accepts the rest. The press, each move and the release are remembered
 * as the last event, from which the timer's repeats and a made-up release take location, flags and
 * window. The client's changes fall between the opening and the closing of the undo group. A
 * finished session cannot be started again.
 */
#include <Platform/UI/Events/DragSession.h>

#include <Platform/UI/Events/CurrentEvent.h>

namespace platform {

DragSession::DragSession(DragSessionClient& client, UndoManager* undoManager, bool periodicEvents)
    : m_client(client), m_undoManager(undoManager), m_periodic(periodicEvents)
{
    m_timer.setRepeating(true);
    m_timer.setAction([this] { periodicEvent(); });
}

DragSession::~DragSession()
{
    if (m_state == State::Tracking)
        cancel();
}

void DragSession::mouseDown(const Event& press)
{
    if (m_state != State::Idle)
        return;
    m_state = State::Tracking;
    m_last = press;
    // A dragged event can carry a count of 0, so the press's count is kept for
    // releaseAtLastLocation.
    m_clickCount = press.clickCount();
    m_group.begin(m_undoManager);
    if (m_periodic)
        m_timer.start(kPeriodicDelayMilliseconds / 1000.0, kPeriodicIntervalMilliseconds / 1000.0);
    m_client.dragSessionBegan(press);
}

void DragSession::mouseDragged(const Event& event)
{
    if (m_state != State::Tracking)
        return;
    m_last = event;
    m_client.dragSessionMoved(event);
}

void DragSession::periodicEvent()
{
    if (m_state != State::Tracking)
        return;
    const Event periodic = Event::periodicEvent(m_last.locationInWindow(), m_last.modifierFlags(),
                                                Event::currentTimestamp(), m_last.window());
    const CurrentEventScope current(periodic);
    m_client.dragSessionMoved(periodic);
}

void DragSession::mouseUp(const Event& release)
{
    if (m_state != State::Tracking)
        return;
    m_timer.stop();
    m_last = release;
    // Set before the client runs, so a cancel or second release made from its callback is ignored;
    // the group stays open until the client's final changes are in.
    m_state = State::Ended;
    m_client.dragSessionEnded(release);
    m_group.end();
}

void DragSession::releaseAtLastLocation()
{
    if (m_state != State::Tracking)
        return;
    const Event release = Event::mouseEvent(EventType::LeftMouseUp, m_last.locationInWindow(), m_last.modifierFlags(),
                                            Event::currentTimestamp(), m_last.window(), m_clickCount);
    const CurrentEventScope current(release);
    mouseUp(release);
}

void DragSession::flagsChanged(const Event& event)
{
    if (m_state == State::Tracking)
        m_last = m_last.withModifierFlags(event.modifierFlags());
}

void DragSession::abandon()
{
    if (m_state != State::Tracking)
        return;
    m_timer.stop();
    m_state = State::Ended;
    m_group.end();
}

void DragSession::cancel()
{
    if (m_state != State::Tracking)
        return;
    m_timer.stop();
    m_state = State::Cancelled;
    m_client.dragSessionCancelled();
    m_group.cancel();
}

}  // namespace platform
