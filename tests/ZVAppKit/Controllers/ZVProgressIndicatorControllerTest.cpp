// The progress sheet: the estimate and its text as tables; a long loop on the main
// thread that pumps the sheet once per step stops between steps when Cancel is
// clicked (the click handled at the next step's pump, never before); without a
// delegate there is no Cancel button; without a document window the progress runs as
// a modal panel of its own.

#include <ZVAppKit/Controllers/ZVProgressIndicatorController.h>

#include <Platform/UI/Windows/Window.h>

#include <tests/support/Screenshots.h>

#include <QCoreApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

using Controller = ZVProgressIndicatorController;

TEST(ProgressEstimate, SecondsRemaining)
{
    struct Case {
        std::int32_t units, done;
        double elapsed;
        std::int64_t seconds;
    };
    const Case cases[] = {
        {10, 5, 200, 200},   // 5 left at 40 s each
        {10, 0, 200, 0},     // nothing done yet
        {10, 3, 10, 23},     // 23.33… truncated
        {4, 6, 60, -20},     // more done than announced
    };
    for (const Case& c : cases)
        EXPECT_EQ(Controller::estimatedSecondsRemaining(c.units, c.done, c.elapsed), c.seconds)
            << c.units << " " << c.done << " " << c.elapsed;
}

TEST(ProgressEstimate, Text)
{
    const std::pair<std::int64_t, const char*> cases[] = {
        {-20, "Less than a minute"}, {0, "Less than a minute"}, {60, "Less than a minute"},
        {61, "About one minute"},    {119, "About one minute"}, {120, "About 2 minutes"},
        {179, "About 2 minutes"},    {200, "About 3 minutes"},  {3600, "About 60 minutes"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(Controller::timeRemainingText(seconds), QString::fromLatin1(text)) << seconds;
}

class CancelFlag : public ZVProgressIndicatorDelegate {
public:
    void progressIndicatorDidCancel(ZVProgressIndicatorController*) override { cancelled = true; }
    bool cancelled = false;
};

// A press and a release on the button, waiting in the event queue.
void postClick(QWidget* button)
{
    const QPointF local = QRectF(button->rect()).center();
    const QPointF global = button->mapToGlobal(local);
    QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, local, global, Qt::LeftButton,
                                                        Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, local, global, Qt::LeftButton,
                                                        Qt::NoButton, Qt::NoModifier));
}

TEST(ProgressSheet, CancelStopsALongLoopBetweenSteps)
{
    platform::Window document(platform::Rect(100, 100, 640, 420), platform::TitledWindowMask);
    document.setWindowTitle(QStringLiteral("Comic"));
    document.makeKeyAndOrderFront();
    auto progress = Controller::progressIndicatorForWindow(&document);
    CancelFlag flag;
    progress->setDelegate(&flag);
    progress->setTitle(QStringLiteral("Placing photos"));
    const int steps = 10;
    progress->setMaxValue(steps);
    progress->startIndicatingProgress();
    ASSERT_TRUE(progress->_progressWindow->isVisible());
    EXPECT_EQ(progress->_progressWindow->parentWindow(), &document);
    EXPECT_EQ(progress->_progressWindow->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(progress->_cancelButton->isVisibleTo(progress->_progressWindow));

    int done = 0;
    for (int step = 1; step <= steps && !flag.cancelled; ++step) {
        ++done;   // the step's work
        if (step == 3) {
            postClick(progress->_cancelButton);
            EXPECT_FALSE(flag.cancelled);   // nothing happens during a step
        }
        if (step == 2)
            tftest::saveScreenshot(progress->_progressWindow->grab().toImage(), QStringLiteral("ui-progress-sheet"));
        progress->setProgress(step);
    }
    EXPECT_TRUE(flag.cancelled);
    EXPECT_EQ(done, 3);
    EXPECT_EQ(progress->workCompleted(), 3);
    EXPECT_EQ(progress->_progressIndicator->value(), 300);   // in hundredths of a step
    EXPECT_EQ(progress->_timeRemainingField->text(), QStringLiteral("Less than a minute"));
    progress->stopIndicatingProgress();
    EXPECT_FALSE(progress->_progressWindow->isVisible());
    EXPECT_FALSE(progress->isRunning());
}

TEST(ProgressSheet, WithoutADelegateOrAWindow)
{
    auto progress = Controller::progressIndicatorForWindow(nullptr);
    progress->setMaxValue(2.9);
    EXPECT_EQ(progress->unitsOfWork(), 2);
    progress->startIndicatingProgress();
    EXPECT_FALSE(progress->_cancelButton->isVisibleTo(progress->_progressWindow));
    EXPECT_TRUE(progress->_progressWindow->isVisible());
    EXPECT_EQ(progress->_progressWindow->parentWindow(), nullptr);
    EXPECT_EQ(progress->_progressWindow->windowModality(), Qt::ApplicationModal);
    progress->setProgress(1.5);
    EXPECT_EQ(progress->workCompleted(), 1);
    EXPECT_EQ(progress->_progressIndicator->value(), 150);
    progress->stopIndicatingProgress();
    EXPECT_FALSE(progress->_progressWindow->isVisible());
    progress->reset();
    EXPECT_EQ(progress->unitsOfWork(), 0);
    EXPECT_TRUE(progress->_timeRemainingField->text().isEmpty());
}

}  // namespace
