/*
 * Keeps settings in a QSettings with a property-list file format and answers reads from it first,
 * then from the registered layer in memory. The typed getters all go through objectForKey. Values
 * are stored through setObject, which checks them, writes inside changeValueForKey for the
 * observers and then calls the change handlers. m_lock guards both layers and is released before
 * those handlers run.
 */
#include <Platform/Core/UserDefaults.h>

#include <Platform/Core/PropertyListSerialization.h>
#include <Platform/Core/SystemLog.h>

#include <QCoreApplication>
#include <QIODevice>

namespace platform {

namespace {

// The settings file is a property list, as on the platform, so every value comes back
// with the type it was stored with.
bool readPlist(QIODevice& device, QSettings::SettingsMap& map)
{
    const QByteArray data = device.readAll();
    // An empty file is a valid store with no keys, not a format error.
    if (data.isEmpty())
        return true;
    const Value plist = PropertyListSerialization::propertyListWithData(data);
    // Keys need a map at the root; false makes QSettings report a format error.
    if (!plist.isMap())
        return false;
    const ValueMap& m = plist.toMap();
    for (auto it = m.begin(); it != m.end(); ++it)
        map.insert(it.key(), it.value().toVariant());
    return true;
}

bool writePlist(QIODevice& device, const QSettings::SettingsMap& map)
{
    ValueMap m;
    for (auto it = map.begin(); it != map.end(); ++it)
        m.insert(it.key(), Value::fromVariant(it.value()));
    const QByteArray data = PropertyListSerialization::dataWithPropertyList(Value(m), PropertyListFormat::XML);
    // A null result or a short write counts as failure, which QSettings then reports.
    return !data.isNull() && device.write(data) == data.size();
}

// Containers are checked to the bottom: one unsupported element deep in a list or map refuses the
// whole value.
bool isPropertyListValue(const Value& v)
{
    switch (v.kind()) {
    case Value::Kind::Number:
    case Value::Kind::String:
    case Value::Kind::Data:
    case Value::Kind::Date:
        return true;
    case Value::Kind::List:
        for (const Value& e : v.toList()) {
            if (!isPropertyListValue(e))
                return false;
        }
        return true;
    case Value::Kind::Map:
        for (const Value& e : v.toMap()) {
            if (!isPropertyListValue(e))
                return false;
        }
        return true;
    default:
        return false;
    }
}

// The spellings of true that settings files carried before they kept types.
bool textIsTrue(const QString& text)
{
    const QString s = text.trimmed().toLower();
    // " Yes " and "2" are true, "0" is false.
    return s == u"true" || s == u"yes" || Value(s).toInt64() != 0;
}

}  // namespace

QSettings::Format UserDefaults::settingsFormat()
{
    // Every registerFormat call hands out another format, so the static keeps one for all
    // instances.
    static const QSettings::Format format = QSettings::registerFormat(QStringLiteral("plist"), readPlist, writePlist);
    return format;
}

UserDefaults& UserDefaults::standard()
{
    // Shared, so that it can be observed.
    static const std::shared_ptr<UserDefaults> defaults(new UserDefaults());
    return *defaults;
}

// The names are read once, here, so the application must have set them before the first call of
// standard().
UserDefaults::UserDefaults()
    : m_settings(std::make_unique<QSettings>(settingsFormat(), QSettings::UserScope, QCoreApplication::organizationName(),
                                             QCoreApplication::applicationName()))
{
}

UserDefaults::UserDefaults(const QString& settingsFile) : m_settings(std::make_unique<QSettings>(settingsFile, settingsFormat())) {}

UserDefaults::~UserDefaults() = default;

const ClassInfo& UserDefaults::staticClassInfo()
{
    static const ClassInfo info = ClassBuilder<UserDefaults, Object>("UserDefaults").build();
    return info;
}

Value UserDefaults::objectForKey(const QString& key) const
{
    std::lock_guard guard(m_lock);
    const QVariant v = m_settings->value(key);
    // Only a key missing from the settings falls through: a stored false or 0 is a valid variant
    // and hides a registered true.
    return v.isValid() ? Value::fromVariant(v) : m_registered.value(key);
}

bool UserDefaults::hasValueForKey(const QString& key) const
{
    return !objectForKey(key).isNil();
}

bool UserDefaults::boolForKey(const QString& key) const
{
    const Value v = objectForKey(key);
    // Text takes its own path so that words such as "yes" count, not only numbers.
    return v.isString() ? textIsTrue(v.toString()) : v.toBool();
}

qint64 UserDefaults::integerForKey(const QString& key) const
{
    return objectForKey(key).toInt64();
}

float UserDefaults::floatForKey(const QString& key) const
{
    return objectForKey(key).toFloat();
}

double UserDefaults::doubleForKey(const QString& key) const
{
    return objectForKey(key).toDouble();
}

QString UserDefaults::stringForKey(const QString& key) const
{
    return objectForKey(key).toString();
}

ValueList UserDefaults::arrayForKey(const QString& key) const
{
    return objectForKey(key).toList();
}

ValueMap UserDefaults::dictionaryForKey(const QString& key) const
{
    return objectForKey(key).toMap();
}

QByteArray UserDefaults::dataForKey(const QString& key) const
{
    return objectForKey(key).toData();
}

bool UserDefaults::setObject(const QString& key, const Value& value)
{
    if (value.isNil()) {
        // removeObject announces the change itself, hence the return without calling the handlers
        // again.
        removeObject(key);
        return true;
    }
    if (!isPropertyListValue(value)) {
        systemLog(QStringLiteral("UserDefaults: refused to store a value that is not a property list under '%1'").arg(key));
        return false;
    }
    // The lock covers only the write inside the lambda, not the notification work around it.
    changeValueForKey(key, [&] {
        std::lock_guard guard(m_lock);
        m_settings->setValue(key, value.toVariant());
    });
    m_changeHandlers.call(key);
    return true;
}

// A registered value for the key shows through again afterwards. The handlers are called even if
// the user had no value stored.
void UserDefaults::removeObject(const QString& key)
{
    changeValueForKey(key, [&] {
        std::lock_guard guard(m_lock);
        m_settings->remove(key);
    });
    m_changeHandlers.call(key);
}

void UserDefaults::registerDefaults(const ValueMap& defaults)
{
    {
        std::lock_guard guard(m_lock);
        for (auto it = defaults.begin(); it != defaults.end(); ++it)
            m_registered.insert(it.key(), it.value());
    }
    // One call stands for all the keys added, so it names none.
    m_changeHandlers.call(QString());
}

ValueMap UserDefaults::registeredDefaults() const
{
    std::lock_guard guard(m_lock);
    return m_registered;
}

void UserDefaults::synchronize()
{
    std::lock_guard guard(m_lock);
    // Writes pending changes and also loads those other processes made; the change handlers are
    // not told of the latter.
    m_settings->sync();
}

Value UserDefaults::valueForUndefinedKey(QStringView key) const
{
    return objectForKey(key.toString());
}

void UserDefaults::setValueForUndefinedKey(const Value& value, QStringView key)
{
    // The result is dropped, so a refused value shows only in the system log.
    setObject(key.toString(), value);
}

}  // namespace platform
