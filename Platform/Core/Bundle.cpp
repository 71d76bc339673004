/*
 * Answers where the application's resources and helper programs are and what its info entries and
 * localized strings say. resourcePath() is worked out anew at each call and takes no lock; the
 * info entries and string tables are read from that folder when first asked for and then kept,
 * both behind m_lock.
 */
#include <Platform/Core/Bundle.h>

#include <Platform/Core/PropertyListSerialization.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#ifndef TF_BUNDLE_VERSION
#define TF_BUNDLE_VERSION "3.0.0"
#endif
#ifndef TF_SOURCE_RESOURCES
#define TF_SOURCE_RESOURCES ""
#endif

namespace platform {

Bundle& Bundle::mainBundle()
{
    static Bundle bundle;
    return bundle;
}

Bundle::Bundle()
{
    m_info.insert(CFBundleIdentifierKey, QStringLiteral("com.zorvane.toonfold"));
    m_info.insert(CFBundleShortVersionStringKey, QStringLiteral(TF_BUNDLE_VERSION));
    m_info.insert(CFBundleVersionKey, QStringLiteral(TF_BUNDLE_VERSION));
    m_info.insert(QStringLiteral("CFBundleName"), QStringLiteral("Toonfold"));
}

// The environment variable wins, and its folder isn't checked for existence; next comes the
// installed folder, which for a program in /opt/app/bin is /opt/app/share/toonfold/Resources; last
// the path built in. applicationDirPath() needs an application object, so the second step is
// skipped until there is one.
QString Bundle::resourcePath() const
{
    const QString env = qEnvironmentVariable("TF_RESOURCES_DIR");
    if (!env.isEmpty())
        return env;
    if (QCoreApplication::instance()) {
        const QString installed = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../share/toonfold/Resources"));
        if (QFileInfo(installed).isDir())
            return QDir::cleanPath(installed);
    }
    return QStringLiteral(TF_SOURCE_RESOURCES);
}

QString Bundle::pathForResource(const QString& name, const QString& extension) const
{
    const QString file = extension.isEmpty() ? name : name + u'.' + extension;
    const QString path = QDir(resourcePath()).filePath(file);
    return QFileInfo::exists(path) ? path : QString();
}

QString Bundle::pathForAuxiliaryExecutable(const QString& name) const
{
    // Only a plain file name is taken, so the lookup stays inside the one folder.
    if (name.isEmpty() || name.contains(u'/') || name == u"." || name == u"..")
        return QString();
    QString folder = qEnvironmentVariable("TF_AUXILIARY_DIR");
    if (folder.isEmpty() && QCoreApplication::instance())
        folder = QCoreApplication::applicationDirPath();
    if (folder.isEmpty())
        return QString();
    const QFileInfo program(QDir(folder).filePath(name));
    return program.isFile() && program.isExecutable() ? program.absoluteFilePath() : QString();
}

// Called with the lock held. The shipped information list, read at first use, adds to
// (and may override) the built-in entries.
void Bundle::loadInfo() const
{
    if (m_infoLoaded)
        return;
    // Set before the file is looked for, so a missing list is not sought again; the resource
    // folder in force at first use decides.
    m_infoLoaded = true;
    const QString path = QDir(resourcePath()).filePath(QStringLiteral("Info.plist"));
    if (!QFileInfo::exists(path))
        return;
    const Value info = PropertyListSerialization::propertyListWithContentsOfFile(path);
    const ValueMap& entries = info.toMap();
    for (auto it = entries.begin(); it != entries.end(); ++it)
        m_info.insert(it.key(), it.value());
}

ValueMap Bundle::infoDictionary() const
{
    std::lock_guard guard(m_lock);
    loadInfo();
    return m_info;
}

Value Bundle::objectForInfoDictionaryKey(const QString& key) const
{
    std::lock_guard guard(m_lock);
    loadInfo();
    return m_info.value(key);
}

void Bundle::setInfoValue(const QString& key, const Value& value)
{
    std::lock_guard guard(m_lock);
    // Loaded first, or a later load could overwrite the value set here or bring back a removed
    // key.
    loadInfo();
    if (!value.isNil())
        m_info.insert(key, value);
    else
        m_info.remove(key);
}

// The tables are property-list dictionaries, "<table>.strings" in the "en.lproj" folder
// of the resources (only English so far); each is read once per resource folder.
QString Bundle::localizedString(const QString& key, const QString& value, const QString& table) const
{
    const QString name = table.isEmpty() ? QStringLiteral("Localizable") : table;
    if (name.contains(u'/') || name.startsWith(u'.'))
        return value.isEmpty() ? key : value;
    const QString path = QDir(resourcePath()).filePath(QStringLiteral("en.lproj/%1.strings").arg(name));
    Value text;
    {
        std::lock_guard guard(m_lock);
        // The full path is the cache key, so another resource folder gets tables of its own. A
        // missing file is cached as an empty table.
        auto it = m_stringTables.constFind(path);
        if (it == m_stringTables.cend())
            it = m_stringTables.insert(path, QFileInfo::exists(path) ? PropertyListSerialization::propertyListWithContentsOfFile(path).toMap()
                                                                      : ValueMap());
        text = it->value(key);
    }
    // A missing key and an entry that isn't text end alike: the given value, or else the key
    // itself.
    if (text.isString())
        return text.toString();
    return value.isEmpty() ? key : value;
}

}  // namespace platform
