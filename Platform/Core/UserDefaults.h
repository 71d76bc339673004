#pragma once

// The user's defaults database over QSettings, with a layer of registered defaults:
// a read gives the user's value, else the registered one, else nothing.

#include <QSettings>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <mutex>

namespace platform {

class UserDefaults {
public:
    // The process's defaults, stored under the application's organisation and name.
    static UserDefaults& standard();

    // Defaults kept in the given settings file (tests and tools).
    explicit UserDefaults(const QString& settingsFile);

    QVariant objectForKey(const QString& key) const;
    bool hasValueForKey(const QString& key) const;   // user's or registered
    bool boolForKey(const QString& key) const;
    qint64 integerForKey(const QString& key) const;
    double doubleForKey(const QString& key) const;
    QString stringForKey(const QString& key) const;   // a null string when absent

    void setObject(const QString& key, const QVariant& value);
    void setBool(const QString& key, bool value) { setObject(key, value); }
    void setString(const QString& key, const QString& value) { setObject(key, value); }
    void removeObject(const QString& key);

    void registerDefaults(const QVariantMap& defaults);
    void synchronize();

private:
    UserDefaults();

    mutable std::recursive_mutex m_lock;
    std::unique_ptr<QSettings> m_settings;
    QVariantMap m_registered;
};

}  // namespace platform
