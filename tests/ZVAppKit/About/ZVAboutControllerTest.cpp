/*
 * Checks the text that the About window shows, the documents it opens and the way the application
 * controller hands it out. The tests build a real controller, ask for its window and then read the
 * fields directly. Expected text comes from one of three places: the fixed data source, the main
 * bundle's info values, or the wording already in the interface. The bundle and the URL opener
 * belong to the whole process, so VersionKeys and the saved opener put the earlier values back for
 * the tests that follow.
 */
#include <ZVAppKit/About/ZVAboutController.h>
#include <ZVAppKit/About/ZVAppController.h>
#include <ZVAppKit/Views/ZVSolidColorView.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Graphics/Color.h>
#include <Platform/UI/Windows/Window.h>
#include <Platform/UI/Workspace/Workspace.h>

#include <tests/support/Screenshots.h>

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {

struct FixedSource : ZVAboutDataSource {
    QString appNameForAboutController(ZVAboutController*) override { return QStringLiteral("Toonfold"); }
    QString copyrightTextForAboutController(ZVAboutController*) override { return QStringLiteral("Copyright line"); }
};

// Sets the bundle's version keys for one test and puts the old values back.
class VersionKeys {
public:
    // The old values are read in the initialiser list, before the body overwrites them; reading
    // them later would save the test's own values.
    VersionKeys(const platform::Value& shortVersion, const platform::Value& version)
        : m_short(bundle().objectForInfoDictionaryKey(platform::CFBundleShortVersionStringKey)),
          m_version(bundle().objectForInfoDictionaryKey(platform::CFBundleVersionKey))
    {
        bundle().setInfoValue(platform::CFBundleShortVersionStringKey, shortVersion);
        bundle().setInfoValue(platform::CFBundleVersionKey, version);
    }
    // Runs at the end of the scope even when an ASSERT leaves the test early, so changed keys do
    // not leak into later tests.
    ~VersionKeys()
    {
        bundle().setInfoValue(platform::CFBundleShortVersionStringKey, m_short);
        bundle().setInfoValue(platform::CFBundleVersionKey, m_version);
    }

private:
    static platform::Bundle& bundle() { return platform::Bundle::mainBundle(); }
    platform::Value m_short, m_version;
};

TEST(ZVAboutController, FillsNameCopyrightAndVersionFromTheBundle)
{
    VersionKeys keys(platform::Value(QStringLiteral("2.1")), platform::Value(QStringLiteral("2105")));
    auto source = std::make_shared<FixedSource>();
    ZVAboutController about;
    // The bundle keys and the data source are both in place before the window is first asked for.
    about.setDataSource(source);
    ASSERT_NE(about.window(), nullptr);
    EXPECT_EQ(about._appNameField->text(), QStringLiteral("Toonfold"));
    EXPECT_EQ(about._copyrightField->text(), QStringLiteral("Copyright line"));
    // Both keys go into one text: the short version, then the bundle version in brackets after a
    // "v".
    EXPECT_EQ(about._versionField->text(), QStringLiteral("2.1 (v2105)"));
    EXPECT_EQ(about._colorView->color(), platform::Color::whiteColor());

    about.showWindow();
    // Lets the events queued by showing the window run before its picture is taken.
    QCoreApplication::processEvents();
    tftest::saveScreenshot(about.window()->grab().toImage(), QStringLiteral("ui-about"));
    about.close();
}

TEST(ZVAboutController, KeepsTheInterfaceTextWhenAVersionKeyIsMissing)
{
    for (const bool shortMissing : {false, true}) {
        // Exactly one key is missing in each pass: first the bundle version, then the short one.
        // Either gap alone must leave the placeholder "Version" rather than a half-filled text.
        VersionKeys keys(shortMissing ? platform::Value() : platform::Value(QStringLiteral("2.1")),
                         shortMissing ? platform::Value(QStringLiteral("2105")) : platform::Value());
        ZVAboutController about;
        ASSERT_NE(about.window(), nullptr);
        EXPECT_EQ(about._versionField->text(), QStringLiteral("Version")) << shortMissing;
        // No data source: the fields keep what the interface file has.
        EXPECT_EQ(about._appNameField->text(), QStringLiteral("Toonfold"));
    }
}

TEST(ZVAboutController, OpensOnlyDocumentsThatExist)
{
    QList<QUrl> opened;
    // Collects the URLs instead of starting a viewer; returning true reports each one as opened.
    auto old = platform::Workspace::setURLOpener([&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    ZVAboutController about;
    // The PDF may or may not be in the bundle of the test program, so the expected result and
    // count follow from what is found there.
    const bool hasAcknowledgements = !platform::Bundle::mainBundle().pathForResource(QStringLiteral("Acknowledgements"), QStringLiteral("pdf")).isEmpty();
    EXPECT_EQ(about.showAcknowledgements(), hasAcknowledgements);
    EXPECT_EQ(opened.size(), hasAcknowledgements ? 1 : 0);
    // A resource that is not there opens nothing.
    EXPECT_FALSE(ZVAppKit::openBundledPDF(QStringLiteral("NoSuchDocument")));
    EXPECT_EQ(opened.size(), hasAcknowledgements ? 1 : 0);
    if (hasAcknowledgements) {
        EXPECT_TRUE(opened.front().isLocalFile());
        EXPECT_TRUE(opened.front().toLocalFile().endsWith(QStringLiteral("Acknowledgements.pdf")));
    }
    // The installed opener refers to the local list, so it has to be replaced before that list
    // goes out of scope.
    platform::Workspace::setURLOpener(old);
}

TEST(ZVAboutController, AppControllerShowsOneAboutWindowWithItsData)
{
    platform::Bundle::mainBundle().setInfoValue(QStringLiteral("CFBundleName"), platform::Value(QStringLiteral("Toonfold")));
    ZVAppController app;
    app.showAboutPanel();
    ZVAboutController* first = app.aboutController();
    ASSERT_NE(first, nullptr);
    app.showAboutPanel();
    // The second request must reuse the controller of the first, not build another one.
    EXPECT_EQ(app.aboutController(), first);
    EXPECT_EQ(first->_appNameField->text(), QStringLiteral("Toonfold"));
    EXPECT_FALSE(first->_copyrightField->text().isEmpty());
    // The application controller is itself the data source; the cast makes both sides pointers of
    // the same type.
    EXPECT_EQ(first->dataSource().get(), static_cast<ZVAboutDataSource*>(&app));
    first->close();
}

}  // namespace
