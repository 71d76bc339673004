#pragma once

// Work for the main thread (the thread of the application object, whose event loop is
// the run loop). Waiting for the main thread from the main thread would deadlock, so
// there the work runs at once.

#include <functional>

namespace platform {

// True on the application's thread, and on any thread while there is no application.
bool isMainThread();

// Runs `work` on the main thread. With `waitUntilDone` the caller blocks until it has
// run (an exception it throws is rethrown to the caller); without, it is queued and runs
// when the main event loop next processes events, also when called from the main thread.
// With no application object there is no event loop: the work runs at once.
void performOnMainThread(std::function<void()> work, bool waitUntilDone);

}  // namespace platform
