#pragma once

// The new-version notice. The maker publishes an announcement (of a new version, say)
// as a property-list dictionary at a fixed address; when it can be read and the user has
// not dismissed that very announcement for good, a floating window shows its title,
// icon, summary and body, a learn-more button that opens its web page, and a check box
// with which the user asks not to be told about it again. Version numbers are not
// compared: an announcement shows while its identifier has not been dismissed.
//
// The announcement's keys: "Title", "IconURL", "Summary", "Body", "DontTell" (the check
// box's title), "LearnMoreURL" and "NewVersionID", under which the dismissal is stored as
// a boolean user default. Only http and https addresses are fetched or opened; an answer
// other than 2xx counts as unreadable.
//
// The class operations may be called from any thread: fetching runs asynchronously on
// the main thread (nothing ever waits for the network) and answers there; the window is
// only touched on the main thread. The shared controller is made at the first
// announcement shown and kept for the process.

#include <Platform/Core/Value.h>
#include <Platform/UI/Windows/WindowController.h>

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <optional>

inline const QString ZVNewVersionLearnMoreAction = QStringLiteral("learnMore:");
inline const QString ZVNewVersionCancelAction = QStringLiteral("cancel:");
inline const QString ZVNewVersionDontTellMeAgainAction = QStringLiteral("dontTellMeAgain:");

class ZVNewVersionController : public platform::WindowController {
public:
    // Fetches the announcement at the URL and answers on the main thread: false when it
    // cannot be read or is not a dictionary; else true unless the user default named by
    // its "NewVersionID" is set.
    static void shouldShowNewVersionInfoAtURL(const QUrl& url, std::function<void(bool show)> answer);
    // Fetches the announcement again and, when it reads as a dictionary, shows it; `done`
    // (optional) is told on the main thread whether it was.
    static void showNewVersionInfoAtURL(const QUrl& url, std::function<void(bool shown)> done = {});
    // On the main thread: makes the shared controller if needed and fills and shows its
    // window. From another thread: queues itself for the main thread and returns at once.
    static void _showNewVersionControllerOnMainThread(const platform::ValueMap& info);

    // The announcement at the URL, handed to `done` on the main thread; null when it
    // cannot be read (not a web URL, a network error, an answer other than 2xx, a body
    // that is not a property-list dictionary).
    static void fetchNewVersionInfo(const QUrl& url, std::function<void(std::optional<platform::ValueMap>)> done);

    // The shared controller; null until the first announcement is shown.
    static ZVNewVersionController* sharedNewVersionController();

    // Fills the window from the announcement (the icon follows when it has arrived) and
    // shows it on the next pass of the event loop, floating and centred.
    void _showNewVersionInfo(const platform::ValueMap& info);
    void _showDialog(platform::Window* window);

    // The learn-more button: opens "LearnMoreURL" (a web URL only) and closes the window.
    void learnMore(QObject* sender);
    void cancel(QObject* sender);
    // The check box: stores its state under the announcement's "NewVersionID" and writes
    // the defaults out at once; nothing without an identifier.
    void dontTellMeAgain(QObject* sender);

    const platform::ValueMap& newVersionInfo() const { return _newVersionInfo; }

    // ---- Outlets
    QPointer<QLabel> _icon;
    QPointer<QLabel> _summaryField;
    QPointer<QLabel> _bodyText;
    QPointer<QCheckBox> _dontTellCheckbox;

private:
    ZVNewVersionController();
    void windowDidLoad() override;
    void loadIcon(const QUrl& url);
    QString infoString(const QString& key) const;

    platform::ValueMap _newVersionInfo;
    // Counts the announcements shown, so that an icon that arrives late for an earlier
    // one is dropped.
    std::uint64_t m_shownCount = 0;
};
