#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QtGlobal>
#if defined(TF_TEST_WIDGETS)
#include <QApplication>
using TestApplication = QApplication;
#elif defined(TF_TEST_GUI)
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

// One application object for the whole test program, so that tests can run the event
// loop, use timers and (for GUI tests) fonts and pictures on the offscreen platform.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                     : qgetenv("QT_QPA_PLATFORM"));
    // Fonts come from the private configuration only, so results do not depend on the
    // machine's fonts; resources from the source tree unless a caller names others.
    qputenv("FONTCONFIG_FILE", TF_TEST_FONTCONFIG_FILE);
    if (qgetenv("TF_RESOURCES_DIR").isEmpty())
        qputenv("TF_RESOURCES_DIR", TF_TEST_RESOURCES_DIR);
    // Settings, caches and data of a test program go to a private folder, never to the
    // user's own.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_STATE_HOME", (home.path() + QStringLiteral("/state")).toUtf8());
    ::testing::InitGoogleTest(&argc, argv);
    TestApplication app(argc, argv);
    TestApplication::setOrganizationName(QStringLiteral("zorvane LLC"));
    TestApplication::setApplicationName(QStringLiteral("ToonfoldTests"));
    return RUN_ALL_TESTS();
}
