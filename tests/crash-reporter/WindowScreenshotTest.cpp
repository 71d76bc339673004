// The reporter's window as the user sees it, written among the build's screenshots.

#include "ReporterTestSupport.h"

#include <tests/support/Screenshots.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QWidget>

using namespace crashtest;

namespace {

class WindowScreenshotTest : public ReporterTest {};

TEST_F(WindowScreenshotTest, TheReporterWindow)
{
    QString report = reportText(QStringLiteral("2024-06-01 12:00:00.000 +0000"), currentVersion());
    // Adds frames 1 to 13 below frame 0 of reportText(), in the same columns. For i = 7 the
    // address is 0x00007f3a1c2007b1c2 and the offset 259.
    for (int i = 1; i < 14; ++i)
        report += QString::number(i).leftJustified(4) + QStringLiteral("libToonfoldKit.so").leftJustified(32)
                  + QStringLiteral("0x00007f3a1c2%1b1c2 _ZN8Renderer9drawLayerEi + %2\n").arg(i, 3, 10, QLatin1Char('0')).arg(i * 37);
    addReport(QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).fileName()
                  + QStringLiteral("_2024-06-01-120000-000_host.crash"),
              report);
    writeApplicationLog();
    // The report and the log have to be on disk by now, as the reporter is null when it has no
    // report to offer.
    auto reporter = zvCrashReporter::defaultCrashReporter();
    ASSERT_NE(reporter, nullptr);
    reporter->crashDescriptionTextView()->setPlainText(QStringLiteral("I dragged a balloon onto the second page."));
    reporter->contactNameTextField()->setText(QStringLiteral("Ana Müller"));
    reporter->contactEmailAddressTextField()->setText(QStringLiteral("ana@example.org"));
    QWidget* window = reporter->crashWindow();
    // Several rounds let layout and painting that queue further events settle before the picture
    // is taken.
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();

    const QImage shot = window->grab().toImage();
    // The picture is in device pixels: a window of 800 by 600 at a ratio of 2 gives 1600 by 1200.
    EXPECT_EQ(shot.size(), window->size() * window->devicePixelRatioF());
    // The platform's name keeps runs under different Qt platforms from overwriting each other's
    // picture.
    EXPECT_TRUE(tftest::saveScreenshot(shot, QStringLiteral("crash-reporter-window-%1").arg(QGuiApplication::platformName())));
    // This fixture has no TearDown that closes the reporter, so the test does it.
    closeReporter(reporter);
}

}  // namespace
