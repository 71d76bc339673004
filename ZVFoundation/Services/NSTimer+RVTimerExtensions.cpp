#include <ZVFoundation/Services/NSTimer+RVTimerExtensions.h>

#include <QVariant>

namespace {
// The interval to go back to after the immediate firing of a resumed timer.
constexpr char kResumedInterval[] = "zvResumedInterval";
}

namespace RVTimerExtensions {

void pause(QTimer& timer)
{
    timer.stop();
}

void resume(QTimer& timer)
{
    if (!timer.property(kResumedInterval).isValid()) {
        timer.setProperty(kResumedInterval, timer.interval());
        // Connected after the timer's own receivers, so it runs once they have.
        QObject::connect(
            &timer, &QTimer::timeout, &timer,
            [&timer] {
                const int interval = timer.property(kResumedInterval).toInt();
                timer.setProperty(kResumedInterval, QVariant());
                timer.setInterval(interval);
            },
            Qt::SingleShotConnection);
    }
    timer.start(0);
}

}  // namespace RVTimerExtensions
