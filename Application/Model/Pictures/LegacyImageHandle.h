#pragma once

// The picture reference of a first-version image element between reading and
// reconnection: the picture's name and its file path, either of which may be missing.
// It stands beside the element (in the read's state) rather than in it, so that the
// element never holds a reference the picture store does not know.

#include <QString>

class LegacyImageHandle {
public:
    LegacyImageHandle() = default;
    LegacyImageHandle(const QString& name, const QString& path) : m_name(name), m_path(path) {}

    const QString& name() const { return m_name; }
    const QString& path() const { return m_path; }
    bool isEmpty() const { return m_name.isEmpty() && m_path.isEmpty(); }

private:
    QString m_name;
    QString m_path;
};
