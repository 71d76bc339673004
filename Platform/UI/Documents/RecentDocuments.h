#pragma once

// The recent documents: at most ten file URLs, newest first, kept in the user defaults
// under "RecentDocuments" (paths). A document goes to the front when it is opened or
// saved; the list read back holds only files that still exist. This is the list the
// "Open Recent" menu shows and the template chooser's recents pop-up reads.
//
// Main thread only.

#include <Platform/Core/CallbackList.h>

#include <QList>
#include <QString>
#include <QUrl>

namespace platform {

class UserDefaults;

inline const QString RecentDocumentsKey = QStringLiteral("RecentDocuments");

class RecentDocuments {
public:
    static constexpr int MaximumCount = 10;

    explicit RecentDocuments(UserDefaults& defaults);

    // Newest first; files that are gone are left out (and dropped from the stored list).
    QList<QUrl> recentDocumentURLs() const;
    void noteNewRecentDocumentURL(const QUrl& url);
    void clearRecentDocuments();

    // Told after every change of the list.
    CallbackList<>& changeHandlers() { return m_changeHandlers; }

private:
    QStringList storedPaths() const;
    void store(const QStringList& paths) const;

    UserDefaults& m_defaults;
    CallbackList<> m_changeHandlers;
};

}  // namespace platform
