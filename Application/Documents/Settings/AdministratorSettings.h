#pragma once

// The settings an administrator imposes on every user of the computer: a property-list
// dictionary in "zorvane LLC/Toonfold/Admin Settings.plist" below the system's
// configuration folders ($XDG_CONFIG_DIRS, else /etc/xdg), the first one found.
// Keys: "EnableUserUpdates", "PreferredSaveDirectory", "DefaultToArchive".
//
// A missing or unreadable file counts as no settings; it is looked for again at the next
// call until one has been read, which is then kept.

#include <Platform/Core/Value.h>

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace ToonfoldDocuments {

inline const QString AdminEnableUserUpdatesKey = QStringLiteral("EnableUserUpdates");
inline const QString AdminPreferredSaveDirectoryKey = QStringLiteral("PreferredSaveDirectory");
inline const QString AdminDefaultToArchiveKey = QStringLiteral("DefaultToArchive");

class AdministratorSettings {
public:
    // Reads the first of the given files that exists.
    explicit AdministratorSettings(QStringList candidatePaths);
    // The candidates of the system's configuration folders.
    static QStringList systemCandidatePaths();

    // The process's reader (the system's candidates unless replaced).
    static std::shared_ptr<AdministratorSettings> shared();
    static void setShared(std::shared_ptr<AdministratorSettings> settings);

    // The dictionary, or nothing when no file holds one.
    std::optional<platform::ValueMap> adminPreferences();
    // The value of the key, nil when there are no settings or no such key.
    platform::Value valueForKey(const QString& key);

private:
    QStringList m_candidates;
    std::optional<platform::ValueMap> m_settings;
};

}  // namespace ToonfoldDocuments
