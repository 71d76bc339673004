#pragma once

// The application's crash handler. There is no system service that writes crash
// reports here, so the program writes its own: a fatal signal (SIGSEGV, SIGBUS, SIGILL,
// SIGFPE, SIGABRT, SIGTRAP, SIGSYS) or std::terminate leaves a text report in the
// diagnostic-reports folder, named "<executable>_<UTC date and time>_<host>.crash", with
// the lines the reporter reads ("Version:", "Date/Time:", "OS Version:") and the crashing
// thread's backtrace. The next start offers it through zvCrashReporter.
//
// Everything the report needs besides the crash itself is gathered here, so that the
// handler only makes async-signal-safe calls. After writing the report the signal goes
// on to the handler that was installed before (by default: the process ends by it).

namespace tumblewire {

// Call once, first thing in main, on the main thread: that thread gets an alternate
// signal stack, so that a stack overflow there is reported too. Later calls do nothing.
void installCrashHandler();

}  // namespace tumblewire
