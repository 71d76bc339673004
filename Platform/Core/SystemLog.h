#pragma once

// The system log: lines go to standard error. Tests can put a sink in its place.

#include <QString>

#include <functional>

namespace platform {

void systemLog(const QString& line);

using SystemLogSink = std::function<void(const QString&)>;
// Replaces where lines go (an empty sink restores standard error); returns the old sink.
SystemLogSink setSystemLogSink(SystemLogSink sink);

}  // namespace platform
