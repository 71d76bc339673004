// The new-version notice: what counts as a readable announcement (2xx and a property-list
// dictionary, from a web URL only), one notice per announcement identifier with the
// dismissal remembered, the icon arriving after the window shows, learn-more opening web
// pages only, and the hop to the main thread from another thread.

#include "NetworkTestSupport.h"

#include <ZVAppKit/Network/ZVNewVersionController.h>

#include <Platform/Core/PropertyListSerialization.h>
#include <Platform/Core/UserDefaults.h>
#include <Platform/UI/Windows/Window.h>

#include <tests/support/Screenshots.h>

#include <QCoreApplication>
#include <QFile>
#include <QPushButton>
#include <QThread>

#include <optional>
#include <thread>

namespace nettest {
namespace {

using Controller = ZVNewVersionController;

// Fixture for a controller that outlives a single test. The shared controller and the user
// defaults both carry over, so each test starts by closing the one and clearing the identifiers in
// the other. The two helpers turn the controller's callbacks into return values by running the
// event loop until the callback has come.
class NewVersionTest : public NetworkTest {
protected:
    void SetUp() override
    {
        NetworkTest::SetUp();
        // There may be no shared controller yet, hence the null check. Closing hides a notice left
        // over from an earlier test, which would otherwise already satisfy the visibility checks
        // below.
        if (Controller* shared = Controller::sharedNewVersionController())
            shared->close();
        // The announcement identifier itself is the defaults key. A tick left under it by an
        // earlier test would turn the first shouldShow of the next one to false.
        for (const char* id : {"toonfold-3.1", "toonfold-3.2"})
            platform::UserDefaults::standard().removeObject(QString::fromLatin1(id));
    }

    // Asks whether a notice is due, without showing one. If the callback does not come in time the
    // result stays empty, and since callers compare against std::optional<bool>(false), silence is
    // not mistaken for a "no".
    std::optional<bool> shouldShow(const QUrl& url)
    {
        std::optional<bool> answer;
        Controller::shouldShowNewVersionInfoAtURL(url, [&answer](bool show) { answer = show; });
        EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }));
        return answer;
    }

    // Shows the announcement at the URL and waits for the window.
    platform::Window* show(const QUrl& url)
    {
        // Showing does not consult the stored dismissal: OneNoticePerAnnouncementIdentifier
        // dismisses an announcement and still gets it shown through this helper. Only shouldShow
        // reflects the dismissal.
        std::optional<bool> shown;
        Controller::showNewVersionInfoAtURL(url, [&shown](bool s) { shown = s; });
        EXPECT_TRUE(waitUntil([&] { return shown.has_value(); }));
        EXPECT_TRUE(shown.value_or(false));
        Controller* controller = Controller::sharedNewVersionController();
        // The EXPECT lines above do not stop the helper, so a missing controller has to be caught
        // before window() is called on it. Callers that use the result assert that it is not null.
        if (!controller)
            return nullptr;
        platform::Window* window = controller->window();
        // The callback and the visible window are waited for separately, so the test does not
        // depend on which comes first. A null window makes the wait fail instead of crashing in
        // isVisible.
        EXPECT_TRUE(waitUntil([&] { return window && window->isVisible(); }));
        return window;
    }
};

TEST_F(NewVersionTest, OnlyAReadableDictionaryCounts)
{
    // The failing cases for 500, 404 and the dropped connection carry this same readable body, so
    // the status or the broken transfer alone must be what turns them down.
    const QByteArray dictionary = plistData(platform::Value(announcement(QStringLiteral("toonfold-3.1"))));
    const struct {
        const char* what;
        Answer answer;
        bool show;
    } cases[] = {
        {"a dictionary", {200, dictionary, "application/x-plist"}, true},
        {"a binary dictionary",
         {200, platform::PropertyListSerialization::dataWithPropertyList(platform::Value(announcement(QStringLiteral("x"))),
                                                                         platform::PropertyListFormat::Binary)},
         true},
        {"an error page with a dictionary", {500, dictionary}, false},
        {"not found", {404, dictionary}, false},
        {"a web page", {200, "<html><body>moved</body></html>", "text/html"}, false},
        {"a list", {200, plistData(platform::Value(platform::ValueList{platform::Value(1)}))}, false},
        {"a dropped connection", {200, dictionary, "text/plain", 0, true}, false},
    };
    int i = 0;
    // Each case gets its own path, so the requests recorded for it cannot include those of the
    // case before.
    for (const auto& c : cases) {
        const QByteArray path = "/announcement" + QByteArray::number(i++) + ".plist";
        m_server->serve(path, {c.answer});
        EXPECT_EQ(shouldShow(m_server->url(path)), std::optional<bool>(c.show)) << c.what;
        // A dropped GET is tried once more by the access manager.
        EXPECT_FALSE(m_server->requestsFor(path).isEmpty()) << c.what;
        // value(0) gives a default-constructed request when the list is empty, so a request that
        // never arrived fails the comparison rather than indexing out of range.
        EXPECT_EQ(m_server->requestsFor(path).value(0).method, "GET") << c.what;
    }

    // Nothing but http and https is fetched.
    const QString file = m_home.filePath(QStringLiteral("announcement.plist"));
    // The file holds the same dictionary that was accepted over http, so a false answer for it
    // comes from the kind of URL and not from the content.
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(dictionary);
    out.close();
    // The refused URLs, the empty one included, must still call back with false. A callback that
    // never came would leave the optional empty and fail here.
    for (const QUrl& url : {QUrl::fromLocalFile(file), QUrl(QStringLiteral("ftp://127.0.0.1/a.plist")), QUrl()})
        EXPECT_EQ(shouldShow(url), std::optional<bool>(false)) << url.toString().toStdString();
}

TEST_F(NewVersionTest, OneNoticePerAnnouncementIdentifier)
{
    m_server->serve("/a.plist", {{200, plistData(platform::Value(announcement(QStringLiteral("toonfold-3.1"))))}});
    m_server->serve("/b.plist", {{200, plistData(platform::Value(announcement(QStringLiteral("toonfold-3.2"))))}});
    const QUrl a = m_server->url("/a.plist");
    const QUrl b = m_server->url("/b.plist");

    // Asked before anything is stored under the identifier, which gives the starting point for the
    // change from true to false after the click below.
    EXPECT_EQ(shouldShow(a), std::optional<bool>(true));
    platform::Window* window = show(a);
    ASSERT_NE(window, nullptr);
    // This pointer is kept to the end of the test. That works because cancel only hides the
    // window, and the later notices reuse the same controller.
    Controller* controller = Controller::sharedNewVersionController();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Toonfold 3.1 is here"));
    EXPECT_EQ(controller->_summaryField->text(), QStringLiteral("A new version of Toonfold is available."));
    EXPECT_TRUE(controller->_bodyText->text().startsWith(u"Lettering follows"));
    EXPECT_EQ(controller->_dontTellCheckbox->text(), QStringLiteral("Don't tell me about this version again"));
    EXPECT_EQ(window->level(), platform::FloatingWindowLevel);

    // Dismissed for good: stored at once, and the same announcement is not due again.
    controller->_dontTellCheckbox->click();
    // Read while the window is still open: the click itself writes the value, and closing the
    // window is not needed to save it.
    EXPECT_TRUE(platform::UserDefaults::standard().boolForKey(QStringLiteral("toonfold-3.1")));
    EXPECT_EQ(shouldShow(a), std::optional<bool>(false));
    controller->cancel(nullptr);
    EXPECT_FALSE(window->isVisible());

    // Another announcement is due, and comes in the same window with the box clear.
    EXPECT_EQ(shouldShow(b), std::optional<bool>(true));
    // The helper returns the window it finds on the shared controller, so equality with the first
    // one shows that no second window was made.
    EXPECT_EQ(show(b), window);
    EXPECT_EQ(Controller::sharedNewVersionController(), controller);
    EXPECT_FALSE(controller->_dontTellCheckbox->isChecked());
    EXPECT_EQ(controller->newVersionInfo().value(QStringLiteral("NewVersionID")).toString(), QStringLiteral("toonfold-3.2"));

    // Unticking stores NO, and the first announcement is due again.
    show(a);
    // The box is filled from the defaults on every showing. The value stored for 3.1 comes back
    // ticked although 3.2, with a clear box, was shown in between.
    EXPECT_TRUE(controller->_dontTellCheckbox->isChecked());
    controller->_dontTellCheckbox->click();
    EXPECT_FALSE(platform::UserDefaults::standard().boolForKey(QStringLiteral("toonfold-3.1")));
    EXPECT_EQ(shouldShow(a), std::optional<bool>(true));

    // Without an identifier: always due, and the box stores nothing.
    m_server->serve("/anonymous.plist", {{200, plistData(platform::Value(announcement(QString())))}});
    const QUrl anonymous = m_server->url("/anonymous.plist");
    show(anonymous);
    // The click comes before the second query on purpose: had it stored a dismissal that the query
    // looks at, the answer below would be false.
    controller->_dontTellCheckbox->click();
    EXPECT_EQ(shouldShow(anonymous), std::optional<bool>(true));
    controller->close();
}

TEST_F(NewVersionTest, TheIconArrivesAfterTheWindowShows)
{
    // The last value delays the picture's answer, while the announcement itself is answered
    // without delay. That leaves a gap in which the window is visible and the icon still empty.
    m_server->serve("/icon.png", {{200, pictureData(), "image/png", 400}});
    m_server->serve("/slow-icon.plist",
                    {{200, plistData(platform::Value(announcement(QStringLiteral("toonfold-3.1"), m_server->url("/icon.png"))))}});
    platform::Window* window = show(m_server->url("/slow-icon.plist"));
    ASSERT_NE(window, nullptr);
    Controller* controller = Controller::sharedNewVersionController();
    // The window is up while the picture is still on its way.
    EXPECT_TRUE(controller->_icon->pixmap().isNull());
    // The picture must really have arrived before going on. The loop below expects an empty icon,
    // which means something only once this view has held a picture.
    ASSERT_TRUE(waitUntil([&] { return !controller->_icon->pixmap().isNull(); }));
    EXPECT_EQ(m_server->requestsFor("/icon.png").size(), 1);

    // An icon that is not on the web is not loaded; an error page is no picture.
    const QString file = m_home.filePath(QStringLiteral("icon.png"));
    // Both refused icons have valid picture data behind them, so an empty view cannot be put down
    // to bytes that failed to decode.
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(pictureData());
    out.close();
    m_server->serve("/broken.png", {{500, pictureData(), "image/png"}});
    // Both rounds serve the same announcement path again with another icon URL. The window still
    // holds the picture from the first notice, so an empty view also shows that the old icon was
    // cleared.
    for (const QUrl& icon : {QUrl::fromLocalFile(file), m_server->url("/broken.png")}) {
        m_server->serve("/other-icon.plist",
                        {{200, plistData(platform::Value(announcement(QStringLiteral("toonfold-3.2"), icon)))}});
        show(m_server->url("/other-icon.plist"));
        // There is no event to wait for when nothing should happen, so the loop runs for a fixed
        // while to give a wrongly started load time to finish and be noticed.
        pump(300);
        EXPECT_TRUE(controller->_icon->pixmap().isNull()) << icon.toString().toStdString();
    }
    controller->close();
}

TEST_F(NewVersionTest, LearnMoreOpensWebPagesOnly)
{
    // The last two entries have no scheme at all, and are refused just as the file and javascript
    // ones are.
    const struct {
        const char* url;
        bool opened;
    } cases[] = {
        {"https://www.zorvane.com/toonfold/3.1", true},
        {"http://www.zorvane.com/toonfold/3.1", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"/usr/bin/xterm", false},
        {"", false},
    };
    int i = 0;
    for (const auto& c : cases) {
        const QByteArray path = "/learn" + QByteArray::number(i++) + ".plist";
        m_server->serve(path, {{200, plistData(platform::Value(announcement(QStringLiteral("toonfold-3.1"), {},
                                                                            QString::fromLatin1(c.url))))}});
        platform::Window* window = show(m_server->url(path));
        ASSERT_NE(window, nullptr);
        // Cleared after the window is up and just before the click, so what is counted next comes
        // from the button alone.
        m_opened.clear();
        Controller::sharedNewVersionController()->window()->findChild<QPushButton*>(QStringLiteral("learnMore"))->click();
        EXPECT_EQ(m_opened.size(), c.opened ? 1 : 0) << c.url;
        // The size check above does not stop the test, so an empty list must not be indexed here.
        if (c.opened && !m_opened.isEmpty()) {
            EXPECT_EQ(m_opened[0], QUrl(QString::fromLatin1(c.url)));
        }
        // The button closes the notice even when the link is refused. That also lets the next
        // round's wait see a fresh showing and not the old window.
        EXPECT_FALSE(window->isVisible()) << c.url;
    }
}

TEST_F(NewVersionTest, FromAnotherThreadTheWindowComesLater)
{
    const platform::ValueMap info = announcement(QStringLiteral("toonfold-3.1"));
    std::thread worker([&info] { Controller::_showNewVersionControllerOnMainThread(info); });
    // After the join the worker's call has returned, yet the main thread has run no events since.
    // Anything visible now would have been shown directly from the worker.
    worker.join();
    // Only queued: nothing is shown before the main thread's event loop runs.
    Controller* controller = Controller::sharedNewVersionController();
    // The controller may not exist yet, or may be left over from an earlier test with its window
    // closed. Both count as not shown.
    const bool shownAtOnce = controller && controller->window() && controller->window()->isVisible();
    EXPECT_FALSE(shownAtOnce);
    ASSERT_TRUE(waitUntil([] {
        // Looked up again on each try, because the shared controller may only come into being
        // while the queued call runs.
        Controller* c = Controller::sharedNewVersionController();
        return c && c->window() && c->window()->isVisible();
    }));

    // The fetching operations answer on the main thread too.
    m_server->serve("/thread.plist", {{200, plistData(platform::Value(info))}});
    const QUrl url = m_server->url("/thread.plist");
    std::optional<bool> answer;
    bool onMain = false;
    std::thread asker([&] {
        Controller::shouldShowNewVersionInfoAtURL(url, [&](bool show) {
            // Compares with the thread the application object lives in, which is the one running
            // this test and its event loop.
            onMain = QThread::currentThread() == QCoreApplication::instance()->thread();
            answer = show;
        });
    });
    // Joining first means the callback must arrive through the event loop run by the wait below.
    // Had it been called on the asking thread, onMain would be false.
    asker.join();
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(*answer);
    EXPECT_TRUE(onMain);
    Controller::sharedNewVersionController()->close();
}

TEST_F(NewVersionTest, Screenshot)
{
    m_server->serve("/icon.png", {{200, pictureData(128), "image/png"}});
    m_server->serve("/shot.plist", {{200, plistData(platform::Value(announcement(QStringLiteral("toonfold-3.1"),
                                                                                 m_server->url("/icon.png"),
                                                                                 QStringLiteral("https://www.zorvane.com/"))))}});
    platform::Window* window = show(m_server->url("/shot.plist"));
    ASSERT_NE(window, nullptr);
    Controller* controller = Controller::sharedNewVersionController();
    // The window shows before its icon has loaded, so without this wait the picture saved below
    // could lack it.
    ASSERT_TRUE(waitUntil([&] { return !controller->_icon->pixmap().isNull(); }));
    tftest::saveScreenshot(window->grab().toImage(), QStringLiteral("ui-new-version"));
    controller->close();
}

}  // namespace
}  // namespace nettest
