#pragma once

// What the script tests share: the keywords of a table as strings, a resources folder
// whose string table translates some keywords (for the tests of a translated build),
// log lines at a threshold, and the units preference set for a test's scope.

#include <ZVDodudKit/Model/Script/BalloonMetaDataTag.h>
#include <ZVDodudKit/Model/Script/ScriptElementTypeMetaData.h>

#include <tests/support/LogCapture.h>
#include <tests/support/ZVLoggingLevelScope.h>

#include <Platform/Core/UserDefaults.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <utility>
#include <vector>

namespace scripttest {

inline QStringList keywords(const std::shared_ptr<ScriptElementTypeMetaData>& table)
{
    QStringList words;
    if (table) {
        for (const platform::Value& tag : table->tags())
            words << ScriptElementTypeMetaData::keywordOfTag(tag);
    }
    return words;
}

inline std::vector<std::pair<QString, int>> balloonTags(const std::shared_ptr<ScriptElementTypeMetaData>& table)
{
    std::vector<std::pair<QString, int>> tags;
    for (const platform::Value& tag : table->tags()) {
        auto balloonTag = tag.objectAs<BalloonMetaDataTag>();
        tags.emplace_back(balloonTag ? balloonTag->keywordTag() : QStringLiteral("<no tag>"), balloonTag ? balloonTag->type() : -1);
    }
    return tags;
}

// While it lives, the main bundle's resources are a folder of its own whose English
// string table holds only the given entries.
class TranslatedResources {
public:
    explicit TranslatedResources(const QMap<QString, QString>& entries) : m_previous(qgetenv("TF_RESOURCES_DIR"))
    {
        QDir(m_folder.path()).mkpath(QStringLiteral("en.lproj"));
        QByteArray plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
        for (auto it = entries.begin(); it != entries.end(); ++it)
            plist += "<key>" + it.key().toUtf8() + "</key><string>" + it.value().toUtf8() + "</string>\n";
        plist += "</dict>\n</plist>\n";
        QFile file(m_folder.filePath(QStringLiteral("en.lproj/Localizable.strings")));
        if (file.open(QIODevice::WriteOnly))
            file.write(plist);
        qputenv("TF_RESOURCES_DIR", m_folder.path().toUtf8());
    }
    ~TranslatedResources() { qputenv("TF_RESOURCES_DIR", m_previous); }
    TranslatedResources(const TranslatedResources&) = delete;
    TranslatedResources& operator=(const TranslatedResources&) = delete;

private:
    QByteArray m_previous;
    QTemporaryDir m_folder;
};

// The log lines written at the given threshold while it lives.
class LogCapture {
public:
    explicit LogCapture(ZVLogLevel level) : m_level(level) {}
    int count(const QString& text) const { return m_log.count(text); }

private:
    tftest::ZVLoggingLevelScope m_level;
    tftest::LogCapture m_log;
};

// The standard defaults' "PageSizeUnitsPreference" for the scope.
class UnitsScope {
public:
    explicit UnitsScope(int units)
    {
        platform::UserDefaults::standard().setInteger(QStringLiteral("PageSizeUnitsPreference"), units);
    }
    ~UnitsScope() { platform::UserDefaults::standard().removeObject(QStringLiteral("PageSizeUnitsPreference")); }
    UnitsScope(const UnitsScope&) = delete;
    UnitsScope& operator=(const UnitsScope&) = delete;
};

}  // namespace scripttest
