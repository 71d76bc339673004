// The mailing-list sign-up: Join only for a plausible address, addresses with "+", "&"
// and "=" arriving intact as query values, error answers and time-outs reported, the
// address kept out of the log, the list name when the data source names none, the check
// box, and the social pages (web URLs only).

#include "NetworkTestSupport.h"

#include <ZVAppKit/Network/WebRequests.h>
#include <ZVAppKit/Network/ZVMailingListController.h>

#include <Platform/Core/UserDefaults.h>
#include <Platform/UI/Windows/Window.h>

#include <tests/support/LogCapture.h>
#include <tests/support/Screenshots.h>
#include <tests/support/ZVLoggingLevelScope.h>

#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>

namespace nettest {
namespace {

using Controller = ZVMailingListController;
// Compared with the path of a request and not with its whole target, because the list and the
// address follow as a query.
const QByteArray kEndpoint = "/services/mailinglists/add";

// A data source with answers fixed when it is made. An empty list name is possible, as the test of
// the social pages uses one.
class AppSource : public ZVMailingListDataSource {
public:
    AppSource(QString name, QString list) : m_name(std::move(name)), m_list(std::move(list)) {}
    QString appNameForMailingListController(ZVMailingListController*) override { return m_name; }
    QString listNameForMailingListController(ZVMailingListController*) override { return m_list; }

private:
    QString m_name;
    QString m_list;
};

// Answers only the required question.
class NameOnlySource : public ZVMailingListDataSource {
public:
    // Leaves the list name to the base class, so the controller has to fall back on its own.
    QString appNameForMailingListController(ZVMailingListController*) override { return QStringLiteral("Toonfold"); }
};

// The controller is one shared object, so each test starts by pointing it at this test's server
// and at a new data source, and by clearing the status line. A test calls join, then waits either
// for the status to begin with "Added" or for the failure alert, and checks the requests the
// server recorded.
class MailingListTest : public NetworkTest {
protected:
    void SetUp() override
    {
        NetworkTest::SetUp();
        platform::UserDefaults& defaults = platform::UserDefaults::standard();
        defaults.setString(ZVMailingListURLKey, m_server->url(kEndpoint).toString());
        defaults.setString(ZVSocialWebSiteURLKey, QStringLiteral("https://www.zorvane.com/"));
        // Set to true so that a test can see a sign-up turn it off.
        defaults.setBool(ZVShowMailingListDialogPreference, true);
        m_source = std::make_shared<AppSource>(QStringLiteral("Toonfold"), QStringLiteral("tfmac"));
        Controller& controller = Controller::sharedMailingListController();
        controller.setDataSource(m_source);
        controller.showWindow(nullptr);
        // An "Added" left over from an earlier test would satisfy the next wait for that word at
        // once.
        if (controller._emailConfirmField)
            controller._emailConfirmField->clear();
    }

    // An alert left open by a test that stopped early is closed before the window, and the base
    // class comes last.
    void TearDown() override
    {
        Controller& controller = Controller::sharedMailingListController();
        if (QWidget* alert = controller.alert())
            alert->close();
        controller.close();
        platform::UserDefaults& defaults = platform::UserDefaults::standard();
        // Removes the settings altogether, so that later tests do not find the address of a server
        // that is gone.
        for (const QString& key : {ZVMailingListURLKey, ZVSocialWebSiteURLKey, ZVShowMailingListDialogPreference})
            defaults.removeObject(key);
        NetworkTest::TearDown();
    }

    // Types the address and presses Join.
    void join(const QString& address)
    {
        Controller& controller = Controller::sharedMailingListController();
        controller._emailField->setText(address);
        // A disabled button ignores click(), and the caller would then wait for a request that
        // never comes. The ASSERT ends only this function, not the test.
        ASSERT_TRUE(controller._joinButton->isEnabled()) << address.toStdString();
        controller._joinButton->click();
    }

    QString status() const { return Controller::sharedMailingListController()._emailConfirmField->text(); }

    QMessageBox* waitForAlert()
    {
        Controller& controller = Controller::sharedMailingListController();
        // Unlike the bug reporter's, this alert is not told apart by name: only a failure brings
        // one up in these tests.
        const bool up = waitUntil([&] { return controller.alert() && controller.alert()->isVisible(); });
        EXPECT_TRUE(up);
        return up ? qobject_cast<QMessageBox*>(controller.alert()) : nullptr;
    }

    // The controller does not keep its data source alive, so the fixture has to hold it for as
    // long as the test runs.
    std::shared_ptr<AppSource> m_source;
};

TEST_F(MailingListTest, JoinOnlyForAPlausibleAddress)
{
    // The refused addresses each lack something: one letter after the dot where two are enough,
    // nothing before the "@", nothing between "@" and dot, no "@", no dot, or nothing at all. The
    // last entry shows that "+", "&" and "=" do not make an address implausible.
    const struct {
        const char* address;
        bool enabled;
    } cases[] = {
        {"a@b.cd", true},          {"ann@example.com", true}, {"a@b.c", false},   {"@ab.cde", false},
        {"ab@.cde", false},        {"abcdef", false},         {"a@bcdef", false}, {"", false},
        {"a+b&c=d@example.org", true},
    };
    Controller& controller = Controller::sharedMailingListController();
    for (const auto& c : cases) {
        controller._emailField->setText(QString::fromUtf8(c.address));
        EXPECT_EQ(controller._joinButton->isEnabled(), c.enabled) << c.address;
    }
}

TEST_F(MailingListTest, AddressesArriveIntact)
{
    m_server->serve(kEndpoint, {{200, "added"}});
    // Opens the log to its most detailed level before anything is sent; at a higher one, the
    // address could be missing from the log merely because its message was held back.
    tftest::ZVLoggingLevelScope level(ZVLogLevelTrace);
    tftest::LogCapture log;
    Controller& controller = Controller::sharedMailingListController();
    // Each address would change if it were not escaped correctly: a raw "+" can be read as a
    // blank, "&list=" would start a second list pair, and "%20" must travel as "%2520" to come
    // back as typed. The last one also has letters outside ASCII, in both halves.
    const QString addresses[] = {
        QStringLiteral("a+b@example.com"),
        QStringLiteral("ann&list=evil=1@example.com"),
        QStringLiteral("zoë+comics%20@exämple.de"),
    };
    int sent = 0;
    for (const QString& address : addresses) {
        join(address);
        // At once: the field is empty, Join is off, the status names the address.
        EXPECT_TRUE(controller._emailField->text().isEmpty());
        EXPECT_FALSE(controller._joinButton->isEnabled());
        EXPECT_EQ(status(), QStringLiteral("Adding %1...").arg(address));
        // Only the first round sees this change from true; it stays false for the others.
        EXPECT_FALSE(platform::UserDefaults::standard().boolForKey(ZVShowMailingListDialogPreference));
        ++sent;
        // "Adding" does not begin with "Added", so this waits for the answer. The check of the
        // status above rules out a match with the previous round's text.
        ASSERT_TRUE(waitUntil([&] { return status().startsWith(u"Added"); })) << address.toStdString();
        EXPECT_EQ(status(), QStringLiteral("Added %1 successfully").arg(address));

        // Must stop the test if it fails, as last() needs a list that is not empty.
        ASSERT_EQ(m_server->requests().size(), sent);
        const Request& request = m_server->requests().last();
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.path, kEndpoint);
        QString error;
        const auto query = parseQuery(request.query, &error);
        ASSERT_TRUE(query) << error.toStdString() << " in " << request.query.toStdString();
        // Compares the full list of pairs, so an extra pair split off from the address would fail
        // as well.
        EXPECT_EQ(*query, (QList<std::pair<QString, QString>>{{QStringLiteral("list"), QStringLiteral("tfmac")},
                                                               {QStringLiteral("email"), address}}));
    }
    // The raw form: "+" is escaped, while "@" stays as it is.
    EXPECT_EQ(m_server->requests()[0].query, "list=tfmac&email=a%2Bb@example.com");

    // The log knows that someone joined, never who.
    EXPECT_TRUE(log.contains(QStringLiteral("joining the mailing list")));
    for (const QString& address : addresses) {
        EXPECT_FALSE(log.contains(address)) << address.toStdString();
        EXPECT_FALSE(log.contains(QString::fromLatin1(QUrl::toPercentEncoding(address, "@"))));
    }
}

TEST_F(MailingListTest, FailuresAreReportedAndTheAddressStaysOutOfTheLog)
{
    tftest::ZVLoggingLevelScope level(ZVLogLevelTrace);
    tftest::LogCapture log;
    ZVAppKit::setTransferTimeoutMs(300);
    // The fourth value of an answer is its delay: 3000 ms against a limit of 300 makes the last
    // case a time-out although its status is 200.
    const struct {
        const char* what;
        Answer answer;
        const char* reason;
    } cases[] = {
        {"an error answer", {500, "<html>down</html>", "text/html"}, "HTTP status 500"},
        {"not found", {404, "gone"}, "HTTP status 404"},
        {"a time-out", {200, "late", "text/plain", 3000}, "The request timed out."},
    };
    Controller& controller = Controller::sharedMailingListController();
    const QString address = QStringLiteral("kim+deitch@example.com");
    for (const auto& c : cases) {
        m_server->serve(kEndpoint, {c.answer});
        join(address);
        QMessageBox* alert = waitForAlert();
        ASSERT_NE(alert, nullptr) << c.what;
        EXPECT_EQ(alert->text(), QStringLiteral("Subscription failed"));
        EXPECT_TRUE(alert->informativeText().startsWith(u"The subscription server appears to be temporarily unavailable.\n\n"));
        EXPECT_TRUE(alert->informativeText().contains(QLatin1StringView(c.reason))) << alert->informativeText().toStdString();
        EXPECT_EQ(alert->buttons().size(), 1);
        EXPECT_EQ(alert->buttons().value(0)->text(), QStringLiteral("Try again later"));
        EXPECT_EQ(alert->windowModality(), Qt::ApplicationModal);
        // A failure leaves the status line as it was; only the alert reports it.
        EXPECT_EQ(status(), QStringLiteral("Adding %1...").arg(address)) << c.what;
        alert->buttons().value(0)->click();
        // The alert must be gone before the next round, whose waitForAlert would otherwise take it
        // for the new one.
        EXPECT_TRUE(waitUntil([&] { return !controller.alert(); }));
    }
    // One for each case in the table.
    EXPECT_EQ(log.count(QStringLiteral("Connection failed! Error - ")), 3);
    EXPECT_TRUE(log.contains(QStringLiteral("Connection failed! Error - ") + QLatin1StringView("The request timed out.")));
    // The part before the "+" reads the same escaped or not, so this one search covers both forms.
    EXPECT_FALSE(log.contains(QStringLiteral("kim")));
}

TEST_F(MailingListTest, TheListNameWhenTheDataSourceNamesNone)
{
    m_server->serve(kEndpoint, {{200, "added"}});
    Controller& controller = Controller::sharedMailingListController();
    // Held only by this local pointer, so that the reset further down really ends its life.
    auto nameOnly = std::make_shared<NameOnlySource>();
    controller.setDataSource(nameOnly);
    EXPECT_EQ(controller.listName(), QStringLiteral("zorvane"));
    join(QStringLiteral("ann@example.com"));
    ASSERT_TRUE(waitUntil([&] { return m_server->requests().size() == 1; }));
    EXPECT_EQ(m_server->requests()[0].query, "list=zorvane&email=ann@example.com");

    // The data source is not retained: once it is gone there is none.
    nameOnly.reset();
    EXPECT_EQ(controller.dataSource(), nullptr);
    EXPECT_TRUE(controller.appName().isEmpty());
    EXPECT_EQ(controller.listName(), QStringLiteral("zorvane"));
}

TEST_F(MailingListTest, TheWindowsTextsTheCheckBoxAndTheSocialPages)
{
    Controller& controller = Controller::sharedMailingListController();
    EXPECT_EQ(controller._welcomeField->text(), QStringLiteral("Welcome to Toonfold!"));
    EXPECT_TRUE(controller._descriptionField->text().contains(u"new versions of Toonfold,"));
    // The placeholder must be replaced wherever it occurs in the text, not just once.
    EXPECT_FALSE(controller._descriptionField->text().contains(u"<APPNAME>"));

    // A ticked box keeps the window from opening by itself.
    auto* box = controller.window()->findChild<QCheckBox*>(QStringLiteral("dontShow"));
    ASSERT_NE(box, nullptr);
    // Gives the box a known state, so the first click ticks it and the second unticks it. The
    // clicks are what must change the setting.
    box->setChecked(false);
    box->click();
    EXPECT_FALSE(Controller::shouldDisplayAutomatically());
    box->click();
    EXPECT_TRUE(Controller::shouldDisplayAutomatically());

    // The social pages, with the application's name run together.
    const auto blanks = std::make_shared<AppSource>(QStringLiteral("Toon Fold Pro"), QString());
    controller.setDataSource(blanks);
    controller.window()->findChild<QPushButton*>(QStringLiteral("twitter"))->click();
    controller.window()->findChild<QPushButton*>(QStringLiteral("facebook"))->click();
    QStringList opened;
    // Fully encoded, so that a blank left in the name would show up as "%20".
    for (const QUrl& url : m_opened)
        opened.append(url.toString(QUrl::FullyEncoded));
    // The name belongs to the first address only, and the order is that of the clicks.
    EXPECT_EQ(opened.join(u' ').toStdString(),
              "https://www.zorvane.com/social/twitter/ToonFoldPro https://www.zorvane.com/social/facebook");

    // A web-site setting that is not a web URL opens nothing.
    m_opened.clear();
    // Two schemes that are not web ones and a path with no scheme at all. The actions are called
    // directly here, without going through the buttons.
    for (const char* site : {"javascript:alert(1)", "file:///etc", "/social"}) {
        platform::UserDefaults::standard().setString(ZVSocialWebSiteURLKey, QString::fromLatin1(site));
        controller.showTwitter(nullptr);
        controller.didPressFacebook(nullptr);
    }
    EXPECT_TRUE(m_opened.isEmpty());
    // The local source is destroyed when the test returns, while TearDown still uses the
    // controller.
    controller.setDataSource(m_source);
}

TEST_F(MailingListTest, Screenshot)
{
    m_server->serve(kEndpoint, {{200, "added"}});
    join(QStringLiteral("jaime+gilbert@example.com"));
    ASSERT_TRUE(waitUntil([&] { return status().startsWith(u"Added"); }));
    Controller& controller = Controller::sharedMailingListController();
    // Typed after the answer has come, so the picture shows the success message together with an
    // unfinished address, which has no dot and so leaves Join disabled.
    controller._emailField->setText(QStringLiteral("mario@example"));
    tftest::saveScreenshot(controller.window()->grab().toImage(), QStringLiteral("ui-mailing-list"));
}

}  // namespace
}  // namespace nettest
