#pragma once

// The mailing-list sign-up: a small window that invites the user to join the maker's
// mailing list, with a welcome text and a description naming the application, an e-mail
// field, a Join button enabled only for a plausible address, a check box that stops the
// window from opening by itself, and buttons that open the maker's pages on two social
// networks. Joining sends one GET with the list name and the address, each percent-
// encoded as a query value, to the mailing-list service; any answer other than 2xx is a
// failure. The address is never written to the log.
//
// Settings (user defaults, http or https URLs): "ZVMailingListURL", shipped as
// ZVMailingListDefaultURL, and "ZVSocialWebSiteURL", the web host of the social pages,
// shipped as ZVSocialWebSiteDefaultURL. Main thread only; one shared controller.

#include <Platform/UI/Windows/WindowController.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QUrl>

#include <memory>

class QNetworkReply;
class ZVMailingListController;

// The key of the boolean user default that lets the window open by itself at launch.
inline const QString ZVShowMailingListDialogPreference = QStringLiteral("ShowMailingListDialog");
inline const QString ZVMailingListURLKey = QStringLiteral("ZVMailingListURL");
inline const QString ZVMailingListDefaultURL = QStringLiteral("https://lists.zorvane.com/services/mailinglists/add");
inline const QString ZVSocialWebSiteURLKey = QStringLiteral("ZVSocialWebSiteURL");
inline const QString ZVSocialWebSiteDefaultURL = QStringLiteral("https://www.zorvane.com/");
// The list joined when the data source names none.
inline const QString ZVMailingListDefaultListName = QStringLiteral("zorvane");

inline const QString ZVMailingListJoinAction = QStringLiteral("join:");
inline const QString ZVMailingListToggleCheckBoxAction = QStringLiteral("toggleCheckBox:");
inline const QString ZVMailingListShowTwitterAction = QStringLiteral("showTwitter:");
inline const QString ZVMailingListFacebookAction = QStringLiteral("didPressFacebook:");

class ZVMailingListDataSource {
public:
    virtual ~ZVMailingListDataSource() = default;
    virtual QString appNameForMailingListController(ZVMailingListController* controller) = 0;
    // Optional: a null string means that the data source does not answer it.
    virtual QString listNameForMailingListController(ZVMailingListController*) { return {}; }
};

class ZVMailingListController : public platform::WindowController {
public:
    static ZVMailingListController& sharedMailingListController();
    ~ZVMailingListController() override;

    // The user default "ShowMailingListDialog".
    static bool shouldDisplayAutomatically();

    // Not retained: a data source that dies reads as none.
    std::shared_ptr<ZVMailingListDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(const std::shared_ptr<ZVMailingListDataSource>& dataSource) { m_dataSource = dataSource; }

    QString appName();
    QString listName();
    QString currentEmailAddress() const { return m_currentEmailAddress; }

    // Shows the window; the application's name goes into its texts the first time.
    void showWindow(QObject* sender);
    // Puts the application's name in place of "<APPNAME>" in the welcome and
    // description texts.
    void awakeFromNib();
    void updateControlText();
    void controlTextDidChange();

    void join(QObject* sender);
    void addEmailAddress();
    // The check box: a ticked box means that the window does not open by itself.
    void toggleCheckBox(QObject* sender);
    void showTwitter(QObject* sender);
    void didPressFacebook(QObject* sender);

    // The request for the address: the endpoint with "list" and "email" as query values.
    QUrl subscriptionURL(const QString& emailAddress);
    // The social pages: "/social/twitter/<name without blanks>" and "/social/facebook".
    QUrl twitterURL();
    QUrl facebookURL();

    void connectionDidFinishLoading();
    void connectionDidFailWithError(const QString& description, const QUrl& failingURL);

    // The alert shown, if any (tests and screenshots).
    QWidget* alert() const { return m_alert; }
    bool isJoining() const { return _connection != nullptr; }

    // ---- Outlets
    QPointer<QAbstractButton> _joinButton;
    QPointer<QLineEdit> _emailField;
    QPointer<QLabel> _welcomeField;
    QPointer<QLabel> _descriptionField;
    QPointer<QLabel> _emailConfirmField;   // the status line

private:
    ZVMailingListController();
    void windowDidLoad() override;
    void showFailureAlert(const QString& text);
    void releaseConnection();
    QString localized(const QString& text) const;

    std::weak_ptr<ZVMailingListDataSource> m_dataSource;
    QString m_currentEmailAddress;
    QNetworkReply* _connection = nullptr;   // owned by the kit's access manager
    bool m_awoken = false;
    QPointer<QWidget> m_alert;
    std::unique_ptr<QObject> m_context;
};
