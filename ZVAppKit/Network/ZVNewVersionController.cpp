/*
 * Downloads an announcement, decodes it as a property list and presents it in one reused floating
 * window. Both URL operations go through fetchNewVersionInfo, which moves to the main thread and
 * reports through a callback; one turns the result into a yes or no, the other passes it to the
 * shared controller. That controller keeps the announcement in _newVersionInfo, from which its
 * button handlers later read the web page and the identifier. Filling the window, showing it and
 * receiving the icon are separate steps on the event loop, so the icon handler checks that its
 * announcement is still the current one.
 */
#include <ZVAppKit/Network/ZVNewVersionController.h>

#include <ZVAppKit/Network/WebRequests.h>

#include <Platform/Core/MainThread.h>
#include <Platform/Core/PropertyListSerialization.h>
#include <Platform/Core/UserDefaults.h>
#include <Platform/UI/Windows/Window.h>

#include <QGuiApplication>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPixmap>
#include <QScreen>

namespace {

const QString kTitleKey = QStringLiteral("Title");
const QString kIconURLKey = QStringLiteral("IconURL");
const QString kSummaryKey = QStringLiteral("Summary");
const QString kBodyKey = QStringLiteral("Body");
const QString kDontTellKey = QStringLiteral("DontTell");
const QString kLearnMoreURLKey = QStringLiteral("LearnMoreURL");
const QString kNewVersionIDKey = QStringLiteral("NewVersionID");

// The side of the square the icon is shown in, in points.
constexpr int kIconSide = 64;

// Returns a reference to the pointer so that reading and first creation share one variable; merely
// asking for the controller does not create it.
ZVNewVersionController*& sharedController()
{
    static ZVNewVersionController* controller = nullptr;
    return controller;
}

QString stringValue(const platform::ValueMap& info, const QString& key)
{
    // A missing key and a value of another type both read as a null string, so a malformed entry
    // is treated like an absent one.
    const platform::Value value = info.value(key);
    return value.isString() ? value.toString() : QString();
}

// The identifier under which the announcement's dismissal is stored; empty for none.
QString announcementID(const platform::ValueMap& info)
{
    return stringValue(info, kNewVersionIDKey);
}

// On the main thread the work runs before this returns; from another thread it is queued and the
// caller does not wait.
void onMainThread(std::function<void()> work)
{
    if (platform::isMainThread())
        work();
    else
        platform::performOnMainThread(std::move(work), false);
}

}  // namespace

ZVNewVersionController::ZVNewVersionController() : platform::WindowController(QStringLiteral("ZVNewVersion"))
{
    registerAction(ZVNewVersionLearnMoreAction, [this](QObject* sender) { learnMore(sender); });
    registerAction(ZVNewVersionCancelAction, [this](QObject* sender) { cancel(sender); });
    registerAction(ZVNewVersionDontTellMeAgainAction, [this](QObject* sender) { dontTellMeAgain(sender); });
}

ZVNewVersionController* ZVNewVersionController::sharedNewVersionController()
{
    return sharedController();
}

void ZVNewVersionController::fetchNewVersionInfo(const QUrl& url,
                                                 std::function<void(std::optional<platform::ValueMap>)> done)
{
    onMainThread([url, done = std::move(done)] {
        // done is called without a test, so it must not be empty. For a URL that is refused here,
        // a caller on the main thread gets its answer before fetchNewVersionInfo returns.
        if (!ZVAppKit::isWebURL(url)) {
            done(std::nullopt);
            return;
        }
        QNetworkReply* reply = ZVAppKit::networkAccessManager().get(ZVAppKit::webRequest(url));
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done] {
            // Deletion waits for the event loop, so the reply can still be read in the rest of
            // this handler whichever way it leaves.
            reply->deleteLater();
            if (!ZVAppKit::replyFailure(reply).isEmpty()) {
                done(std::nullopt);
                return;
            }
            const platform::Value plist = platform::PropertyListSerialization::propertyListWithData(reply->readAll());
            if (!plist.isMap()) {
                done(std::nullopt);
                return;
            }
            done(plist.toMap());
        });
    });
}

void ZVNewVersionController::shouldShowNewVersionInfoAtURL(const QUrl& url, std::function<void(bool show)> answer)
{
    fetchNewVersionInfo(url, [answer = std::move(answer)](std::optional<platform::ValueMap> info) {
        if (!info) {
            answer(false);
            return;
        }
        const QString identifier = announcementID(*info);
        // An announcement without an identifier cannot be dismissed and gives true every time.
        // With one, the answer turns false once dontTellMeAgain has stored true under it.
        answer(identifier.isEmpty() || !platform::UserDefaults::standard().boolForKey(identifier));
    });
}

void ZVNewVersionController::showNewVersionInfoAtURL(const QUrl& url, std::function<void(bool shown)> done)
{
    fetchNewVersionInfo(url, [done = std::move(done)](std::optional<platform::ValueMap> info) {
        // The stored dismissal is not consulted here; a caller who wants to respect it asks
        // shouldShowNewVersionInfoAtURL first. done(true) means the announcement was read and
        // handed over: the window itself appears on a later pass of the event loop.
        if (info)
            _showNewVersionControllerOnMainThread(*info);
        if (done)
            done(info.has_value());
    });
}

void ZVNewVersionController::_showNewVersionControllerOnMainThread(const platform::ValueMap& info)
{
    if (!platform::isMainThread()) {
        // The lambda holds its own copy of the announcement, as the caller's reference may be gone
        // by the time it runs.
        platform::performOnMainThread([info] { _showNewVersionControllerOnMainThread(info); }, false);
        return;
    }
    ZVNewVersionController*& shared = sharedController();
    if (!shared)
        shared = new ZVNewVersionController();   // kept for the process
    shared->_showNewVersionInfo(info);
}

void ZVNewVersionController::windowDidLoad()
{
    if (platform::Window* w = window())
        w->setLevel(platform::FloatingWindowLevel);
}

QString ZVNewVersionController::infoString(const QString& key) const
{
    return stringValue(_newVersionInfo, key);
}

void ZVNewVersionController::_showNewVersionInfo(const platform::ValueMap& info)
{
    // Stored and counted before anything else: infoString reads the stored copy, and loadIcon
    // notes the new count for its late reply.
    _newVersionInfo = info;
    ++m_shownCount;
    platform::Window* w = window();
    if (!w)
        return;
    w->setWindowTitle(infoString(kTitleKey));
    // The window is reused, so the previous picture must go now; it would otherwise stay if this
    // announcement has no icon or its download fails.
    if (_icon)
        _icon->clear();
    loadIcon(QUrl(infoString(kIconURLKey), QUrl::StrictMode));
    if (_summaryField)
        _summaryField->setText(infoString(kSummaryKey));
    if (_bodyText)
        _bodyText->setText(infoString(kBodyKey));
    if (_dontTellCheckbox) {
        _dontTellCheckbox->setText(infoString(kDontTellKey));
        const QString identifier = announcementID(info);
        // Shows the stored choice, which matters when an already dismissed announcement is shown
        // again. Without an identifier the box starts unticked.
        _dontTellCheckbox->setChecked(!identifier.isEmpty() && platform::UserDefaults::standard().boolForKey(identifier));
    }
    platform::performOnMainThread(
        [this, window = QPointer<platform::Window>(w)] {
            if (window)
                _showDialog(window);
        },
        false);
}

// The picture arrives later: the window shows at once and gets it when it is there.
void ZVNewVersionController::loadIcon(const QUrl& url)
{
    if (!ZVAppKit::isWebURL(url))
        return;
    QNetworkReply* reply = ZVAppKit::networkAccessManager().get(ZVAppKit::webRequest(url));
    // The count is copied at the start of the download. If the first announcement's icon arrives
    // after a second one is shown, 1 is compared with 2 and the picture is dropped.
    const std::uint64_t shown = m_shownCount;
    QPointer<QLabel> icon = _icon;
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, shown, icon] {
        reply->deleteLater();
        // The controller is never freed; the label may be.
        if (!icon || shown != m_shownCount || !ZVAppKit::replyFailure(reply).isEmpty())
            return;
        QImage picture;
        if (!picture.loadFromData(reply->readAll()) || picture.isNull())
            return;
        // At a ratio of 2 the picture is fitted into 128 by 128 pixels and then marked as double
        // density, so it fills at most 64 points and stays sharp. A 200 by 100 picture becomes 128
        // by 64 pixels, or 64 by 32 points.
        const qreal ratio = icon->devicePixelRatioF();
        QImage scaled = picture.scaled(QSize(kIconSide, kIconSide) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        scaled.setDevicePixelRatio(ratio);
        icon->setPixmap(QPixmap::fromImage(scaled));
    });
}

void ZVNewVersionController::_showDialog(platform::Window* window)
{
    if (!window)
        return;
    window->setLevel(platform::FloatingWindowLevel);
    // Sizing comes before the frame is read, because centring depends on the size the new texts
    // need.
    window->adjustSize();
    if (const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    showWindow();
}

void ZVNewVersionController::learnMore(QObject*)
{
    ZVAppKit::openWebPage(QUrl(infoString(kLearnMoreURLKey), QUrl::StrictMode));
    close();
}

void ZVNewVersionController::cancel(QObject*)
{
    close();
}

void ZVNewVersionController::dontTellMeAgain(QObject*)
{
    // The state is stored either way: unticking writes false, and the announcement counts as not
    // dismissed again.
    const QString identifier = announcementID(_newVersionInfo);
    if (identifier.isEmpty() || !_dontTellCheckbox)
        return;
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    defaults.setBool(identifier, _dontTellCheckbox->isChecked());
    defaults.synchronize();
}
