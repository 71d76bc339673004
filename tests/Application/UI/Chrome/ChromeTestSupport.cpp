/*
 * Deploys the colour scheme ahead of the first test, and gives tests the two steps their pixel
 * checks rest on: showing a widget on a named screen and reading it back.
 */
#include <tests/Application/UI/Chrome/ChromeTestSupport.h>

#include <Application/UI/Chrome/TFColorScheme.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace chrometest {

namespace {

class ColorSchemeEnvironment : public ::testing::Environment {
public:
    void SetUp() override { TFColorScheme::deploy(); }
};

// The constant exists so that registration runs during static initialisation, before the tests
// start; gtest owns the environment object.
const ::testing::Environment* const kScheme = ::testing::AddGlobalTestEnvironment(new ColorSchemeEnvironment());

}  // namespace

bool showOnScreen(QWidget& topLevel, const char* screenName)
{
    // An unknown name matches nothing, and the widget is then shown wherever it already was.
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == QLatin1String(screenName)) {
            topLevel.setScreen(screen);
            topLevel.move(screen->geometry().topLeft() + QPoint(40, 40));
        }
    }
    topLevel.show();
    return QTest::qWaitForWindowExposed(&topLevel);
}

QImage grabbed(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

}  // namespace chrometest
