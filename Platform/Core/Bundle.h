#pragma once

// The application bundle: where its resources live and its information dictionary
// (identifier, short version string, version, and whatever an "Info.plist" among the
// resources adds).

#include <Platform/Core/Value.h>

#include <QHash>
#include <QString>

#include <mutex>

namespace platform {

inline const QString CFBundleIdentifierKey = QStringLiteral("CFBundleIdentifier");
inline const QString CFBundleShortVersionStringKey = QStringLiteral("CFBundleShortVersionString");
inline const QString CFBundleVersionKey = QStringLiteral("CFBundleVersion");

class Bundle {
public:
    static Bundle& mainBundle();

    // The folder of shipped resources: $TF_RESOURCES_DIR when set, else the
    // Resources folder installed beside the program, else the source tree's.
    QString resourcePath() const;
    QString pathForResource(const QString& name, const QString& extension = {}) const;
    // A companion program the application carries (the EPS converter): the executable
    // file of that name in $TF_AUXILIARY_DIR when that is set, else beside the running
    // program (the build tree's bin folder, or the installed one). Null when there is no
    // such executable, or for a name that is not a plain file name.
    QString pathForAuxiliaryExecutable(const QString& name) const;

    ValueMap infoDictionary() const;
    Value objectForInfoDictionaryKey(const QString& key) const;
    void setInfoValue(const QString& key, const Value& value);   // tests, start-up; nil removes

    // The localized text for a key of a string table (the "Localizable" table when none is
    // named): the table's entry, else `value` when it is not empty, else the key.
    QString localizedString(const QString& key, const QString& value = {}, const QString& table = {}) const;

private:
    Bundle();
    void loadInfo() const;

    mutable std::mutex m_lock;
    mutable bool m_infoLoaded = false;
    mutable ValueMap m_info;
    mutable QHash<QString, ValueMap> m_stringTables;   // by file path
};

}  // namespace platform
