/*
 * Finds the administrator's dictionary by trying candidate paths in order and keeps the first one
 * that parses as a map. Lookups by key go through adminPreferences, so the file is read on first
 * need and not at construction. One shared instance serves the process until setShared replaces
 * it.
 */
#include <Application/Documents/Settings/AdministratorSettings.h>

#include <ZVFoundation/Logging/ZVLog.h>

#include <Platform/Core/PropertyListSerialization.h>

#include <QFileInfo>

namespace ToonfoldDocuments {

namespace {

// Returned by reference so that shared and setShared change the one stored pointer. After
// setShared with null, the next shared call builds a fresh reader.
std::shared_ptr<AdministratorSettings>& sharedSettings()
{
    static std::shared_ptr<AdministratorSettings> settings;
    return settings;
}

}  // namespace

AdministratorSettings::AdministratorSettings(QStringList candidatePaths) : m_candidates(std::move(candidatePaths)) {}

QStringList AdministratorSettings::systemCandidatePaths()
{
    QString folders = qEnvironmentVariable("XDG_CONFIG_DIRS");
    if (folders.isEmpty())
        folders = QStringLiteral("/etc/xdg");
    QStringList paths;
    // Folder order is precedence: "/a:/b" tries the file below /a before the one below /b, and
    // empty pieces are dropped.
    for (const QString& folder : folders.split(u':', Qt::SkipEmptyParts))
        paths.append(folder + QStringLiteral("/zorvane LLC/Toonfold/Admin Settings.plist"));
    return paths;
}

std::shared_ptr<AdministratorSettings> AdministratorSettings::shared()
{
    std::shared_ptr<AdministratorSettings>& settings = sharedSettings();
    if (!settings)
        settings = std::make_shared<AdministratorSettings>(systemCandidatePaths());
    return settings;
}

void AdministratorSettings::setShared(std::shared_ptr<AdministratorSettings> settings)
{
    sharedSettings() = std::move(settings);
}

std::optional<platform::ValueMap> AdministratorSettings::adminPreferences()
{
    if (m_settings)
        return m_settings;
    for (const QString& path : m_candidates) {
        if (!QFileInfo(path).isFile())
            continue;
        platform::Error error;
        const platform::Value plist = platform::PropertyListSerialization::propertyListWithContentsOfFile(path, nullptr, &error);
        if (plist.isMap()) {
            m_settings = plist.toMap();
            return m_settings;
        }
        // A file that exists but holds no dictionary does not end the search; the next candidate
        // still gets its turn.
        ZV_WARN(QStringLiteral("ignoring unreadable administrator settings: %1").arg(path));
    }
    return std::nullopt;
}

platform::Value AdministratorSettings::valueForKey(const QString& key)
{
    const std::optional<platform::ValueMap> settings = adminPreferences();
    return settings ? settings->value(key) : platform::Value();
}

}  // namespace ToonfoldDocuments
