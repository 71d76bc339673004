/*
 * Keeps a list of file paths in the user defaults and hands it out as file URLs. Nothing is
 * cached: the stored array is read afresh each time and a changed list is written back whole.
 * Noting and clearing store before they run the handlers, so a handler that reads the list sees
 * the new state.
 */
#include <Platform/UI/Documents/RecentDocuments.h>

#include <Platform/Core/UserDefaults.h>
#include <Platform/Core/Value.h>

#include <QFileInfo>

namespace platform {

namespace {

// Links are not resolved, so one file reached by two paths makes two entries.
QString pathOf(const QUrl& url)
{
    return QFileInfo(url.toLocalFile()).absoluteFilePath();
}

}  // namespace

RecentDocuments::RecentDocuments(UserDefaults& defaults) : m_defaults(defaults) {}

QStringList RecentDocuments::storedPaths() const
{
    QStringList paths;
    for (const Value& entry : m_defaults.arrayForKey(RecentDocumentsKey)) {
        const QString path = entry.toString();
        // Of equal paths the first, which is the newest, stays.
        if (!path.isEmpty() && !paths.contains(path))
            paths.append(path);
    }
    return paths;
}

void RecentDocuments::store(const QStringList& paths) const
{
    ValueList list;
    for (const QString& path : paths)
        list.push_back(Value(path));
    m_defaults.setObject(RecentDocumentsKey, Value(list));
}

QList<QUrl> RecentDocuments::recentDocumentURLs() const
{
    const QStringList stored = storedPaths();
    QStringList existing;
    for (const QString& path : stored)
        if (QFileInfo::exists(path))
            existing.append(path);
    // Written back only when a file has gone, so plain reading leaves the defaults alone.
    if (existing != stored)
        store(existing);
    QList<QUrl> urls;
    for (const QString& path : existing)
        urls.append(QUrl::fromLocalFile(path));
    return urls;
}

void RecentDocuments::noteNewRecentDocumentURL(const QUrl& url)
{
    if (!url.isLocalFile())
        return;
    const QString path = pathOf(url);
    QStringList paths;
    paths.append(path);
    // Leaving out the noted path moves it instead of doubling it: A, B, C with B noted becomes B,
    // A, C.
    for (const QString& old : storedPaths())
        if (old != path && QFileInfo::exists(old))
            paths.append(old);
    while (paths.size() > MaximumCount)
        paths.removeLast();
    store(paths);
    m_changeHandlers.call();
}

void RecentDocuments::clearRecentDocuments()
{
    store({});
    m_changeHandlers.call();
}

}  // namespace platform
