// Pictures to look at: a document window with the format bar above its content, an
// inspector panel with nine tabs beside it, and the warnings panel. Under Xvfb (xcb)
// the screen itself is taken as well.

#include "InspectorTestSupport.h"

#include <ZVAppKit/FormatBar/ZVFormatBar.h>
#include <ZVAppKit/FormatBar/ZVWindowWithFormatBar.h>
#include <ZVAppKit/Warnings/ZVDocumentWarningsController.h>

#include <Platform/UI/Windows/Application.h>

#include <tests/support/Screenshots.h>

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The order of the locals matters: the document and the delegate are handed over by address, so
// the document is declared before the controller that points to it, and the closing resetPanels()
// drops the delegate before it leaves scope.
TEST(InspectorScreenshots, AWindowWithTheFormatBarAndAnInspectorPanel)
{
    inspectortest::registerFormatBarForm();
    inspectortest::resetPanels();
    inspectortest::Document comic;
    // The controller owns the window.
    auto* documentWindow =
        new ZVWindowWithFormatBar(platform::Rect(60, 200, 560, 380), platform::TitledWindowMask | platform::ClosableWindowMask);
    platform::WindowController controller(documentWindow);
    controller.setDocument(&comic);
    ZVWindowWithFormatBar& window = *documentWindow;
    window.setWindowTitle(QStringLiteral("Issue 1 — Page 3"));
    auto* content = new QLabel(QStringLiteral("Page"));
    content->setAlignment(Qt::AlignCenter);
    content->setAutoFillBackground(true);
    content->setStyleSheet(QStringLiteral("background: white; color: #999; font-size: 28px;"));
    auto bar = std::make_shared<ZVFormatBar>(QStringLiteral("TestFormatBar"), &comic);
    // The bar takes the window's full width of 560, replacing the 300 points its form was built
    // with.
    bar->view()->resize(560, 30);
    window.setFormatBar(bar, content);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    platform::Application::sharedApplication().setMainWindow(&window);

    inspectortest::ComicDelegate delegate;
    ZVInspectorPanel::setDelegate(&delegate);
    ZVInspectorPanel* panel = ZVInspectorPanel::inspectorPanel<inspectortest::NineTabPanel>();
    // The document window starts at x 60 and is 560 wide, so it ends at 620; placing the panel at
    // 640 leaves a gap of 20 and both show side by side on the screen picture.
    panel->_panelWindow()->setFrameOrigin(platform::Point(640, 390));
    panel->setSelectionIndex(2);
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel->_panelWindow()));
    // Exposure alone does not mean that queued layout and painting are done, so the event loop
    // runs a little longer before the pictures are taken.
    QTest::qWait(50);

    EXPECT_TRUE(tftest::saveScreenshot(window.grab().toImage(), QStringLiteral("ui-format-bar-window")));
    EXPECT_TRUE(tftest::saveScreenshot(panel->_panelWindow()->grab().toImage(), QStringLiteral("ui-inspector-panel")));
    // The widget grabs above render each window by itself and work on other platforms too. Window
    // id 0 means the whole screen, which is taken only under xcb.
    if (QGuiApplication::platformName() == QStringLiteral("xcb"))
        EXPECT_TRUE(tftest::saveScreenshot(QGuiApplication::primaryScreen()->grabWindow(0).toImage(),
                                           QStringLiteral("ui-format-bar-and-inspector-screen")));

    platform::ValueMap missing;
    missing.insert(QStringLiteral("type"), QStringLiteral("Missing Image"));
    missing.insert(QStringLiteral("description"), QStringLiteral("The picture “inks-page3.tif” could not be found."));
    ZVDocumentWarningsController warnings({missing});
    // A new controller has its panel hidden, so one toggle shows it; the wait below depends on
    // that.
    warnings.toggleVisibility();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(warnings._documentWarningsPanel));
    EXPECT_TRUE(tftest::saveScreenshot(warnings._documentWarningsPanel->grab().toImage(), QStringLiteral("ui-document-warnings")));
    warnings.close();
    inspectortest::resetPanels();
}

}  // namespace
