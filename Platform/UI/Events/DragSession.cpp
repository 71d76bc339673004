#include <Platform/UI/Events/DragSession.h>

namespace platform {

DragSession::DragSession(DragSessionClient& client, UndoManager* undoManager, bool periodicEvents)
    : m_client(client), m_undoManager(undoManager), m_periodic(periodicEvents)
{
    m_timer.setSingleShot(false);
    // A coarse timer may fire 5% early; the delay and the period are the platform's.
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { periodicEvent(); });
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
    m_group.begin(m_undoManager);
    if (m_periodic)
        m_timer.start(kPeriodicDelayMilliseconds);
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
    // After the first delay the events come at the shorter interval.
    if (m_timer.isActive() && m_timer.interval() != kPeriodicIntervalMilliseconds)
        m_timer.setInterval(kPeriodicIntervalMilliseconds);
    const Event periodic = Event::periodicEvent(m_last.locationInWindow(), m_last.modifierFlags(),
                                                Event::currentTimestamp(), m_last.window());
    m_client.dragSessionMoved(periodic);
}

void DragSession::mouseUp(const Event& release)
{
    if (m_state != State::Tracking)
        return;
    m_timer.stop();
    m_last = release;
    m_state = State::Ended;
    m_client.dragSessionEnded(release);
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
