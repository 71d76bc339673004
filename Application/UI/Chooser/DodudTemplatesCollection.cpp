/*
 * Lists the templates of one folder on demand and keeps them in memory. An empty m_contents
 * optional means not loaded yet, while a loaded row without templates holds an empty vector;
 * templates() relies on that difference to load once. The collectScripts flag is read during
 * loading, so changing it later has no effect until loadTemplates runs again.
 */
#include <Application/UI/Chooser/DodudTemplatesCollection.h>

#include <Application/Documents/Files/DodudDocumentTypes.h>
#include <Application/UI/Chooser/DodudTemplate.h>

#include <ZVFoundation/Logging/ZVLog.h>

#include <Platform/Core/ClassInfo.h>

#include <QCollator>
#include <QDir>
#include <QUrl>

#include <algorithm>

DodudTemplatesCollection::DodudTemplatesCollection(QString name, QString path, bool categoryCollection)
    : m_name(std::move(name)), m_path(std::move(path)), m_categoryCollection(categoryCollection)
{
}

const platform::ClassInfo& DodudTemplatesCollection::staticClassInfo()
{
    static const platform::ClassInfo info =
        platform::ClassBuilder<DodudTemplatesCollection, platform::Object>("DodudTemplatesCollection").build();
    return info;
}

QString DodudTemplatesCollection::displayName() const
{
    return m_categoryCollection ? QStringLiteral("  ") + m_name : QStringLiteral("\t") + m_name;
}

void DodudTemplatesCollection::loadTemplates()
{
    // Set before the early return, so that a row without a folder also counts as loaded. Calling
    // this again drops the old contents, inserted items included.
    m_contents.emplace();
    if (m_path.isNull()) {
        m_contents->reserve(10);
        return;
    }
    ZV_INFO(QStringLiteral("loading templates in folder: %1").arg(m_path));
    QStringList entries = QDir(m_path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    QCollator collator;
    // Numeric mode compares digit runs as numbers: "Page 2" comes before "Page 10".
    collator.setNumericMode(true);
    std::sort(entries.begin(), entries.end(), [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    ZV_INFO(QStringLiteral("found %1 templates").arg(entries.size()));
    const QDir folder(m_path);
    for (const QString& entry : entries) {
        ZV_INFO(QStringLiteral("checking template candidate: %1").arg(entry));
        // The name is tested first because the next step decodes a picture. The match includes the
        // dot and is case-sensitive.
        if (!entry.endsWith(QLatin1Char('.') + ToonfoldDocuments::TF2TemplateTypeExtension) && !entry.endsWith(QLatin1Char('.') + ToonfoldDocuments::TFTemplateTypeExtension))
            continue;
        std::shared_ptr<DodudTemplate> item = DodudTemplate::templateWithURL(QUrl::fromLocalFile(folder.filePath(entry)));
        if (!item) {
            ZV_INFO(QStringLiteral("rejected candidate: %1").arg(entry));
            continue;
        }
        // Only a row that leaves scripts out needs to look for the comic's index.
        if (!m_collectScripts && item->isScript()) {
            ZV_INFO(QStringLiteral("rejected script template: %1").arg(entry));
            continue;
        }
        m_contents->push_back(std::move(item));
    }
}

const std::vector<std::shared_ptr<DodudTemplate>>& DodudTemplatesCollection::templates()
{
    if (!m_contents)
        loadTemplates();
    return *m_contents;
}

std::size_t DodudTemplatesCollection::countOfTemplates()
{
    return templates().size();
}

void DodudTemplatesCollection::insertObjectInTemplatesAtIndex(std::shared_ptr<DodudTemplate> item, std::size_t index)
{
    // Forces the load, without which m_contents could be empty here. An index past the end is
    // clamped: 9 in a row of three appends.
    templates();
    m_contents->insert(m_contents->begin() + std::ptrdiff_t(std::min(index, m_contents->size())), std::move(item));
}

const std::shared_ptr<DodudTemplate>& DodudTemplatesCollection::objectInTemplatesAtIndex(std::size_t index)
{
    // at throws std::out_of_range for a bad index. The reference lasts until the next insertion or
    // reload.
    return templates().at(index);
}

QString DodudTemplatesCollection::description() const
{
    QStringList contents;
    // Does not trigger loading, so a row not loaded yet prints like an empty one.
    if (m_contents)
        for (const auto& item : *m_contents)
            contents.append(item->description());
    return QStringLiteral("<%1 name: %2 path: %3 category: %4 contents: (%5)>")
        .arg(className(), m_name, m_path.isNull() ? QStringLiteral("(null)") : m_path,
             m_categoryCollection ? QStringLiteral("YES") : QStringLiteral("NO"), contents.join(QStringLiteral(", ")));
}
