#pragma once

// The application's one monotonic clock: seconds since the process started, never
// going back. Event timestamps, click counting and every Timer read it, so a test that
// replaces its source (ManualClock) drives all of them together.
//
// Main thread only while a replacement source is in place.

namespace platform {

class TimeSource;

class Clock {
public:
    static double now();
    // The source in use; null while it is the real clock.
    static TimeSource* timeSource();
    // Puts a source in place of the current one (null: the real clock again); answers
    // the one it replaces.
    static TimeSource* setTimeSource(TimeSource* source);
    // The real clock, whatever source is in place.
    static double realNow();
};

}  // namespace platform
