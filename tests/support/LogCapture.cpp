/*
 * Installs itself as the system log sink and stores each line under a mutex, which the queries
 * take as well.
 */
#include <tests/support/LogCapture.h>

namespace tftest {

LogCapture::LogCapture()
{
    // The sink captures this object, so the destructor has to replace it; nested captures must end
    // in reverse order.
    m_previous = platform::setSystemLogSink([this](const QString& line) {
        std::lock_guard guard(m_lock);
        m_lines << line;
    });
}

LogCapture::~LogCapture()
{
    platform::setSystemLogSink(m_previous);
}

QStringList LogCapture::lines() const
{
    std::lock_guard guard(m_lock);
    return m_lines;
}

bool LogCapture::contains(const QString& fragment) const
{
    std::lock_guard guard(m_lock);
    for (const QString& line : m_lines) {
        if (line.contains(fragment))
            return true;
    }
    return false;
}

int LogCapture::count(const QString& fragment) const
{
    std::lock_guard guard(m_lock);
    // Counts matching lines, not occurrences within a line.
    return int(m_lines.filter(fragment).size());
}

void LogCapture::clear()
{
    std::lock_guard guard(m_lock);
    m_lines.clear();
}

}  // namespace tftest
