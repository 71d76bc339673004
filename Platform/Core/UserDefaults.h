#pragma once

// The user's defaults database over QSettings, with a layer of registered defaults:
// a read gives the user's value, else the registered one, else nothing. Values are
// property-list values (booleans, numbers, strings, data, dates, lists, maps) and keep
// their types: the settings file is an XML property list.
//
// Changes are announced by key-value observation of the key (the defaults answer every
// key through key-value coding) and to the change handlers. Setters take the key first.

#include <Platform/Core/CallbackList.h>
#include <Platform/Core/Object.h>
#include <Platform/Core/Value.h>

#include <QSettings>
#include <QString>

#include <memory>
#include <mutex>

namespace platform {

class UserDefaults : public Object {
public:
    // The process's defaults, stored under the application's organisation and name.
    static UserDefaults& standard();

    // Defaults kept in the given settings file (tests and tools). Make it with
    // std::make_shared to observe it.
    explicit UserDefaults(const QString& settingsFile);
    ~UserDefaults() override;

    static const ClassInfo& staticClassInfo();
    const ClassInfo& classInfo() const override { return staticClassInfo(); }

    Value objectForKey(const QString& key) const;
    bool hasValueForKey(const QString& key) const;   // user's or registered
    // Typed reads. Numbers convert between kinds; strings are read as numbers, and
    // "yes"/"true"/a non-zero integer count as true; anything else gives 0 or false.
    bool boolForKey(const QString& key) const;
    qint64 integerForKey(const QString& key) const;
    float floatForKey(const QString& key) const;
    double doubleForKey(const QString& key) const;
    QString stringForKey(const QString& key) const;   // a string, or a number's text; else a null string
    ValueList arrayForKey(const QString& key) const;  // empty unless a list
    ValueMap dictionaryForKey(const QString& key) const;
    QByteArray dataForKey(const QString& key) const;

    // Stores a property-list value; anything else is refused (false), as the platform
    // refuses it. Nil removes the key.
    bool setObject(const QString& key, const Value& value);
    void setBool(const QString& key, bool value) { setObject(key, Value(value)); }
    void setInteger(const QString& key, qint64 value) { setObject(key, Value(value)); }
    void setFloat(const QString& key, float value) { setObject(key, Value(value)); }
    void setDouble(const QString& key, double value) { setObject(key, Value(value)); }
    void setString(const QString& key, const QString& value) { setObject(key, Value(value)); }
    void removeObject(const QString& key);

    // Adds to the registered layer (the user's values stay in front of it).
    void registerDefaults(const ValueMap& defaults);
    ValueMap registeredDefaults() const;
    void synchronize();

    // Told the key of every change (registering defaults tells a null string).
    CallbackList<const QString&>& changeHandlers() { return m_changeHandlers; }

    Value valueForUndefinedKey(QStringView key) const override;
    void setValueForUndefinedKey(const Value& value, QStringView key) override;

private:
    UserDefaults();
    static QSettings::Format settingsFormat();

    mutable std::recursive_mutex m_lock;
    std::unique_ptr<QSettings> m_settings;
    ValueMap m_registered;
    CallbackList<const QString&> m_changeHandlers;
};

}  // namespace platform
