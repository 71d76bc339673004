#pragma once

// Collects the lines written to the system log while it lives, at the given threshold.

#include <ZVFoundation/Logging/ZVLog.h>

#include <Platform/Core/SystemLog.h>

#include <QStringList>

#include <mutex>

class LogCapture {
public:
    explicit LogCapture(ZVLogLevel level = ZVLogLevelDebug) : m_oldLevel(zvLoggingLevel())
    {
        zvSetLoggingLevel(level);
        platform::setSystemLogSink([this](const QString& line) {
            std::lock_guard guard(m_lock);
            m_lines << line;
        });
    }
    ~LogCapture()
    {
        platform::setSystemLogSink({});
        zvSetLoggingLevel(m_oldLevel);
    }
    QStringList lines() const
    {
        std::lock_guard guard(m_lock);
        return m_lines;
    }

private:
    ZVLogLevel m_oldLevel;
    mutable std::mutex m_lock;
    QStringList m_lines;
};
