#pragma once

// Collects the lines written to the system log while it lives (deliberate faults are
// then not printed), from any thread, and puts the previous sink back at the end.

#include <Platform/Core/SystemLog.h>

#include <QString>
#include <QStringList>

#include <mutex>

namespace tftest {

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const;
    // Whether a line contains the fragment; how many lines do.
    bool contains(const QString& fragment) const;
    int count(const QString& fragment) const;
    void clear();

private:
    platform::SystemLogSink m_previous;
    mutable std::mutex m_lock;
    QStringList m_lines;
};

}  // namespace tftest
