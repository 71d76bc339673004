#pragma once

// Where crash reports and the application's own log live, shared by the crash handler
// that writes reports and the reporter that reads them.

#include <QString>

namespace tumblewire {

// The file name of the running program ("Toonfold" for the application): reports are
// named after it, and the log excerpt is chosen by it.
QString executableName();

// The user's diagnostic-reports folder: "Toonfold/DiagnosticReports" in the XDG state
// folder ($XDG_STATE_HOME, else ~/.local/state).
QString diagnosticReportsFolder();

// The application's own log file, "<executable name>.log" in the application's state
// folder. It need not exist.
QString applicationLogFilePath();

}  // namespace tumblewire
