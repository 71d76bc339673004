#pragma once

// Sets the foundation kit's logging threshold while it lives and puts the previous one
// back (tests of kits that log through ZVLog.h).

#include <ZVFoundation/Logging/ZVLog.h>

namespace tftest {

class ZVLoggingLevelScope {
public:
    explicit ZVLoggingLevelScope(ZVLogLevel level) : m_previous(zvLoggingLevel()) { zvSetLoggingLevel(level); }
    ~ZVLoggingLevelScope() { zvSetLoggingLevel(m_previous); }
    ZVLoggingLevelScope(const ZVLoggingLevelScope&) = delete;
    ZVLoggingLevelScope& operator=(const ZVLoggingLevelScope&) = delete;

private:
    ZVLogLevel m_previous;
};

}  // namespace tftest
