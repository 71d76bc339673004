#pragma once

// A private XDG tree for the shell's tests: the user's data, state and cache folders and
// the computer's data folder in a fresh temporary folder, the earlier values back at the
// end.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <array>
#include <utility>

namespace shelltest {

class XdgTree {
public:
    XdgTree()
    {
        for (std::size_t i = 0; i < kNames.size(); ++i) {
            m_saved[i] = {qEnvironmentVariableIsSet(kNames[i]), qgetenv(kNames[i])};
            QString value = path(kFolders[i]);
            // The computer's folders: only the first counts.
            if (i == 3)
                value += u':' + path(QStringLiteral("opt/share"));
            qputenv(kNames[i], QFile::encodeName(value));
        }
    }
    ~XdgTree()
    {
        for (std::size_t i = 0; i < kNames.size(); ++i) {
            if (m_saved[i].first)
                qputenv(kNames[i], m_saved[i].second);
            else
                qunsetenv(kNames[i]);
        }
    }
    XdgTree(const XdgTree&) = delete;
    XdgTree& operator=(const XdgTree&) = delete;

    QString path(const QString& relative) const { return QDir(m_dir.path()).filePath(relative); }
    QString data() const { return path(QStringLiteral("home/data")); }
    QString state() const { return path(QStringLiteral("home/state")); }
    QString cache() const { return path(QStringLiteral("home/cache")); }
    QString computer() const { return path(QStringLiteral("usr/share")); }

private:
    static constexpr std::array<const char*, 4> kNames{"XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_DATA_DIRS"};
    inline static const std::array<QString, 4> kFolders{QStringLiteral("home/data"), QStringLiteral("home/state"),
                                                       QStringLiteral("home/cache"), QStringLiteral("usr/share")};
    QTemporaryDir m_dir;
    std::array<std::pair<bool, QByteArray>, 4> m_saved;
};

}  // namespace shelltest
