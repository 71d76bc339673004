#pragma once

// Pause and resume for timers.

#include <QTimer>

namespace RVTimerExtensions {

// The timer stops firing until it is resumed.
void pause(QTimer& timer);
// The timer fires at once (from the event loop) and then keeps its interval.
void resume(QTimer& timer);

}  // namespace RVTimerExtensions
