#include "UserDefaults.h"

namespace platform {

UserDefaults& UserDefaults::standard()
{
    static UserDefaults defaults;
    return defaults;
}

UserDefaults::UserDefaults() : m_settings(std::make_unique<QSettings>()) {}

UserDefaults::UserDefaults(const QString& settingsFile)
    : m_settings(std::make_unique<QSettings>(settingsFile, QSettings::IniFormat))
{
}

QVariant UserDefaults::objectForKey(const QString& key) const
{
    std::lock_guard guard(m_lock);
    const QVariant v = m_settings->value(key);
    return v.isValid() ? v : m_registered.value(key);
}

bool UserDefaults::hasValueForKey(const QString& key) const
{
    return objectForKey(key).isValid();
}

bool UserDefaults::boolForKey(const QString& key) const
{
    const QVariant v = objectForKey(key);
    // Settings files store booleans as text; accept the spellings the platform does.
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        return s == u"true" || s == u"yes" || s.toLongLong() != 0;
    }
    return v.toBool();
}

qint64 UserDefaults::integerForKey(const QString& key) const
{
    return objectForKey(key).toLongLong();
}

double UserDefaults::doubleForKey(const QString& key) const
{
    return objectForKey(key).toDouble();
}

QString UserDefaults::stringForKey(const QString& key) const
{
    const QVariant v = objectForKey(key);
    return v.isValid() ? v.toString() : QString();
}

void UserDefaults::setObject(const QString& key, const QVariant& value)
{
    std::lock_guard guard(m_lock);
    m_settings->setValue(key, value);
}

void UserDefaults::removeObject(const QString& key)
{
    std::lock_guard guard(m_lock);
    m_settings->remove(key);
}

void UserDefaults::registerDefaults(const QVariantMap& defaults)
{
    std::lock_guard guard(m_lock);
    for (auto it = defaults.begin(); it != defaults.end(); ++it)
        m_registered.insert(it.key(), it.value());
}

void UserDefaults::synchronize()
{
    std::lock_guard guard(m_lock);
    m_settings->sync();
}

}  // namespace platform
