/*
 * Runs a sign-up window and the single network request behind it. Control enters through the four
 * actions registered in the constructor. Joining stores the typed address, builds a GET from it
 * and keeps the reply in _connection until its finished signal leads to connectionDidFinishLoading
 * or connectionDidFailWithError. Both of these drop the reply through releaseConnection, as do a
 * new attempt and the destructor. windowDidLoad has to run before typing can enable the Join
 * button, because it connects the text field.
 */
#include <ZVAppKit/Network/ZVMailingListController.h>

#include <ZVAppKit/Network/WebRequests.h>

#include <ZVFoundation/Additions/NSString+ZVAdditions.h>
#include <ZVFoundation/Logging/ZVLog.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Core/UserDefaults.h>
#include <Platform/UI/Windows/Window.h>

#include <QGuiApplication>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QScreen>

namespace {

const QString kAppNamePlaceholder = QStringLiteral("<APPNAME>");

// A query value with everything but the unreserved characters and "@" percent-encoded
// (UTF-8), so that "+", "&" and "=" in an address arrive as themselves.
QByteArray queryValue(const QString& value)
{
    return QUrl::toPercentEncoding(value, "@");
}

// The web host's URL with the path put after its own.
QUrl webPage(const QString& path)
{
    QUrl url = ZVAppKit::endpointURL(ZVSocialWebSiteURLKey, ZVSocialWebSiteDefaultURL);
    if (url.isEmpty())
        return {};
    // The trailing slash goes because the added path brings its own: a base of "/" becomes "" and
    // gives "/social/facebook", while "/a/" gives "/a/social/facebook".
    QString base = url.path(QUrl::FullyEncoded);
    if (base.endsWith(u'/'))
        base.chop(1);
    // Both parts are already percent-encoded, and StrictMode keeps them so; the default decoded
    // mode would turn "%C3" into "%25C3".
    url.setPath(base + path, QUrl::StrictMode);
    url.setQuery(QString());
    url.setFragment(QString());
    return ZVAppKit::isWebURL(url) ? url : QUrl();
}

}  // namespace

ZVMailingListController& ZVMailingListController::sharedMailingListController()
{
    // Kept for the process.
    static auto* controller = new ZVMailingListController();
    return *controller;
}

ZVMailingListController::ZVMailingListController()
    : platform::WindowController(QStringLiteral("ZVMailingList")), m_context(std::make_unique<QObject>())
{
    registerAction(ZVMailingListJoinAction, [this](QObject* sender) { join(sender); });
    registerAction(ZVMailingListToggleCheckBoxAction, [this](QObject* sender) { toggleCheckBox(sender); });
    registerAction(ZVMailingListShowTwitterAction, [this](QObject* sender) { showTwitter(sender); });
    registerAction(ZVMailingListFacebookAction, [this](QObject* sender) { didPressFacebook(sender); });
}

ZVMailingListController::~ZVMailingListController()
{
    // The access manager owns the reply, so it can outlive the controller, and its finished
    // handler captures this. It has to be disconnected before the members go.
    releaseConnection();
}

bool ZVMailingListController::shouldDisplayAutomatically()
{
    return platform::UserDefaults::standard().boolForKey(ZVShowMailingListDialogPreference);
}

QString ZVMailingListController::localized(const QString& text) const
{
    return platform::Bundle::mainBundle().localizedString(text);
}

QString ZVMailingListController::appName()
{
    // Locking the weak pointer into a local keeps the data source alive for the length of the
    // call.
    const auto source = dataSource();
    return source ? source->appNameForMailingListController(this) : QString();
}

QString ZVMailingListController::listName()
{
    const auto source = dataSource();
    const QString name = source ? source->listNameForMailingListController(this) : QString();
    // Tests for null, not for empty: a data source that returns "" gets a request with an empty
    // list name instead of the default.
    return name.isNull() ? ZVMailingListDefaultListName : name;
}

void ZVMailingListController::windowDidLoad()
{
    // The names go in before the window is sized and centred, so that both steps work with the
    // final texts.
    awakeFromNib();
    platform::Window* w = window();
    if (!w)
        return;
    w->adjustSize();
    if (const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = w->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        w->move(frame.topLeft());
    }
    // m_context is the receiver, so the connection ends when the controller destroys it, even if
    // the field lives on.
    if (_emailField)
        QObject::connect(_emailField, &QLineEdit::textChanged, m_context.get(), [this] { controlTextDidChange(); });
    updateControlText();
}

void ZVMailingListController::awakeFromNib()
{
    // The method is public and also called from windowDidLoad; the flag makes later calls do
    // nothing, so a name that changes afterwards does not reach the labels. One placeholder per
    // label is replaced, and without a data source it is replaced by nothing.
    if (m_awoken)
        return;
    m_awoken = true;
    const QString name = appName();
    for (QLabel* field : {_welcomeField.data(), _descriptionField.data()}) {
        if (!field)
            continue;
        QString text = field->text();
        const qsizetype at = text.indexOf(kAppNamePlaceholder);
        if (at >= 0)
            field->setText(text.replace(at, kAppNamePlaceholder.size(), name));
    }
}

void ZVMailingListController::showWindow(QObject*)
{
    platform::WindowController::showWindow();
}

void ZVMailingListController::updateControlText()
{
    // Without an e-mail field there is nothing to validate, and the button stays disabled.
    if (_joinButton)
        _joinButton->setEnabled(_emailField && ZVAdditions::isValidEmailAddress(_emailField->text()));
}

void ZVMailingListController::controlTextDidChange()
{
    updateControlText();
}

void ZVMailingListController::join(QObject*)
{
    // One attempt to join is enough: the window no longer opens by itself.
    platform::UserDefaults::standard().setBool(ZVShowMailingListDialogPreference, false);
    // The address is copied before the field is cleared, since the request, the status line and
    // currentEmailAddress() all read the copy.
    m_currentEmailAddress = _emailField ? _emailField->text() : QString();
    if (_emailField)
        _emailField->clear();
    updateControlText();
    ZV_INFO(QStringLiteral("joining the mailing list"));
    addEmailAddress();
}

QUrl ZVMailingListController::subscriptionURL(const QString& emailAddress)
{
    QUrl url = ZVAppKit::endpointURL(ZVMailingListURLKey, ZVMailingListDefaultURL);
    if (url.isEmpty())
        return {};
    const QByteArray query = "list=" + queryValue(listName()) + "&email=" + queryValue(emailAddress);
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

void ZVMailingListController::addEmailAddress()
{
    // Dropping an earlier reply first keeps at most one request under way, and the dropped one no
    // longer reports a result.
    releaseConnection();
    const QString address = m_currentEmailAddress;
    const QUrl url = subscriptionURL(address);
    if (url.isEmpty()) {
        showFailureAlert(localized(QStringLiteral("The subscription server appears to be temporarily unavailable.")));
        ZV_ERROR(QStringLiteral("unable to connect to url: %1")
                     .arg(platform::UserDefaults::standard().stringForKey(ZVMailingListURLKey)));
    } else {
        QNetworkReply* reply = ZVAppKit::networkAccessManager().get(ZVAppKit::webRequest(url));
        _connection = reply;
        // The reply is also the context object, so the handler cannot run once the reply is gone.
        // The URL is captured because the failure alert shows it.
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, url] {
            const QString failure = ZVAppKit::replyFailure(reply);
            if (failure.isEmpty())
                connectionDidFinishLoading();
            else
                connectionDidFailWithError(failure, url);
        });
    }
    if (_emailConfirmField)
        _emailConfirmField->setText(localized(QStringLiteral("Adding %@...")).replace(QStringLiteral("%@"), address));
}

void ZVMailingListController::releaseConnection()
{
    if (_connection) {
        // The order matters: abort() can emit finished, so the member is cleared and the signals
        // are cut first, or the failure handler would run for a request given up on purpose.
        // deleteLater() is needed because this also runs inside the reply's own finished handler,
        // where deleting it directly would destroy the sender of the signal being delivered.
        QNetworkReply* reply = std::exchange(_connection, nullptr);
        reply->disconnect();
        reply->abort();
        reply->deleteLater();
    }
}

void ZVMailingListController::connectionDidFinishLoading()
{
    // From here isJoining() is false; the address stays stored for the message below.
    releaseConnection();
    if (!m_currentEmailAddress.isEmpty()) {
        if (_emailConfirmField)
            _emailConfirmField->setText(
                localized(QStringLiteral("Added %@ successfully")).replace(QStringLiteral("%@"), m_currentEmailAddress));
    } else {
        ZV_WARN(QStringLiteral("self.currentEmailAddress was not set, are we sure newsletter signup is working?"));
        if (_emailConfirmField)
            _emailConfirmField->clear();
    }
}

void ZVMailingListController::connectionDidFailWithError(const QString& description, const QUrl& failingURL)
{
    releaseConnection();
    // One arg() call with three values substitutes in a single pass. With chained calls, an escape
    // such as "%2B" in the URL could be taken for the placeholder %2.
    showFailureAlert(QStringLiteral("%1\n\n%2\n%3").arg(
        localized(QStringLiteral("The subscription server appears to be temporarily unavailable.")), description,
        failingURL.toString(QUrl::FullyEncoded)));
    // The query holds the address: only the endpoint goes into the log.
    ZV_ERROR(QStringLiteral("Connection failed! Error - %1 %2")
                 .arg(description, failingURL.adjusted(QUrl::RemoveQuery).toString(QUrl::FullyEncoded)));
}

void ZVMailingListController::showFailureAlert(const QString& text)
{
    // The alert deletes itself on closing, and m_alert is a QPointer, so alert() then returns null
    // without further bookkeeping. show() does not block, so callers carry on while the alert is
    // up.
    auto* alert = new QMessageBox(window());
    alert->setObjectName(QStringLiteral("subscriptionFailedAlert"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::ApplicationModal);
    alert->setIcon(QMessageBox::Warning);
    alert->setText(localized(QStringLiteral("Subscription failed")));
    alert->setInformativeText(text);
    alert->setDefaultButton(alert->addButton(localized(QStringLiteral("Try again later")), QMessageBox::AcceptRole));
    m_alert = alert;
    // Shown, not opened: open() would make it modal to the window only.
    alert->show();
}

void ZVMailingListController::toggleCheckBox(QObject* sender)
{
    // A null sender, or one that is not a button, counts as unticked and therefore sets the
    // default to true.
    const auto* box = qobject_cast<QAbstractButton*>(sender);
    const bool ticked = box && box->isChecked();
    platform::UserDefaults::standard().setBool(ZVShowMailingListDialogPreference, !ticked);
}

QUrl ZVMailingListController::twitterURL()
{
    QString name = appName();
    // "My App" gives "/social/twitter/MyApp". Encoding the name also escapes a "/" in it, which
    // would otherwise add a path segment.
    name.remove(u' ');
    return webPage(QStringLiteral("/social/twitter/") + QString::fromLatin1(QUrl::toPercentEncoding(name)));
}

QUrl ZVMailingListController::facebookURL()
{
    return webPage(QStringLiteral("/social/facebook"));
}

void ZVMailingListController::showTwitter(QObject*)
{
    ZVAppKit::openWebPage(twitterURL());
}

void ZVMailingListController::didPressFacebook(QObject*)
{
    ZVAppKit::openWebPage(facebookURL());
}
