/*
 * Shows the progress of long work in a modal session that the caller drives step by step. Starting
 * records the time and opens the session; each setProgress updates the estimate and the bar, then
 * lets the session handle events, which is when a Cancel press reaches the delegate. The start
 * date doubles as the running flag, and stopping clears it and ends the session.
 */
#include <ZVAppKit/Controllers/ZVProgressIndicatorController.h>

#include <Platform/Core/Bundle.h>
#include <Platform/UI/Windows/Application.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The bar counts in hundredths, so fractional progress shows.
constexpr double kBarScale = 100;

int barValue(double value)
{
    // A value of 12.34 becomes 1234. Values that are not finite give 0, and the clamp comes before
    // the cast because converting a double outside the range of int is undefined.
    const double scaled = value * kBarScale;
    if (!std::isfinite(scaled))
        return 0;
    return int(std::clamp(scaled, double(INT_MIN), double(INT_MAX)));
}

std::int32_t truncated(double value)
{
    if (!std::isfinite(value))
        return 0;
    return std::int32_t(std::clamp(std::trunc(value), double(INT32_MIN), double(INT32_MAX)));
}

}  // namespace

ZVProgressIndicatorController::ZVProgressIndicatorController()
    : platform::WindowController(QStringLiteral("ZVProgressIndicatorController"))
{
    registerAction(ZVProgressIndicatorCancelAction, [this](QObject* sender) { cancel(sender); });
}

ZVProgressIndicatorController::~ZVProgressIndicatorController()
{
    // The modal session must not outlive the controller that holds it.
    if (isRunning())
        stopIndicatingProgress();
    _delegate = nullptr;
}

std::unique_ptr<ZVProgressIndicatorController> ZVProgressIndicatorController::progressIndicatorForWindow(
    platform::Window* window)
{
    // The constructor is private, which rules out std::make_unique.
    std::unique_ptr<ZVProgressIndicatorController> controller(new ZVProgressIndicatorController());
    controller->loadWindow();
    controller->_setModalWindow(window);
    return controller;
}

void ZVProgressIndicatorController::setTitle(const QString& title)
{
    if (_progressWindow)
        _progressWindow->setWindowTitle(title);
}

void ZVProgressIndicatorController::setMinValue(double value)
{
    if (_progressIndicator)
        _progressIndicator->setMinimum(barValue(value));
}

void ZVProgressIndicatorController::setMaxValue(double value)
{
    // The estimate counts whole units, while the bar keeps the hundredths: 7.9 is 7 units and a
    // maximum of 790.
    _unitsOfWork = truncated(value);
    if (_progressIndicator)
        _progressIndicator->setMaximum(barValue(value));
}

void ZVProgressIndicatorController::startIndicatingProgress()
{
    // A second start is ignored, so the running session and its start time are kept.
    if (isRunning() || !_progressWindow)
        return;
    // The button shows only when there is a delegate to tell, so the delegate has to be set before
    // the start.
    if (_cancelButton)
        _cancelButton->setVisible(_delegate != nullptr);
    _startDate = QDateTime::currentDateTimeUtc();
    platform::Application& app = platform::Application::sharedApplication();
    // The handler holds its own guarded pointer to the window rather than the controller, so it
    // does not depend on the controller being alive.
    if (_parentWindow)
        app.beginSheet(_progressWindow, _parentWindow, [window = _progressWindow](int) {
            if (window)
                window->orderOut();
        });
    _modalSession = app.beginModalSessionForWindow(_progressWindow);
    if (_progressIndicator)
        _progressIndicator->setMinimum(0);
}

void ZVProgressIndicatorController::setProgress(double value)
{
    _workCompleted = truncated(value);
    // Needs the new _workCompleted, so it follows the assignment.
    updateEstimatedCompletionTime();
    if (_progressIndicator)
        _progressIndicator->setValue(barValue(value));
    // Comes last, so the new progress is in place before events are handled. A Cancel press calls
    // the delegate from inside this call, and the caller can test its flag as soon as setProgress
    // returns.
    if (_modalSession)
        platform::Application::sharedApplication().runModalSession(_modalSession);
}

void ZVProgressIndicatorController::stopIndicatingProgress()
{
    if (!isRunning())
        return;
    // Cleared first, so that a stop called again while the sheet is ending returns at once.
    _startDate.reset();
    platform::Application& app = platform::Application::sharedApplication();
    // With a parent, the handler given to beginSheet orders the window out; without one it is done
    // here.
    if (_parentWindow)
        app.endSheet(_progressWindow, 0);
    else if (_progressWindow)
        _progressWindow->orderOut();
    app.endModalSession(_modalSession);
    _modalSession = nullptr;
}

void ZVProgressIndicatorController::reset()
{
    _startDate = QDateTime::currentDateTimeUtc();
    _workCompleted = 0;
    // The next estimate needs setMaxValue again, though the bar keeps its maximum.
    _unitsOfWork = 0;
    if (_timeRemainingField)
        _timeRemainingField->setText(QString());
    if (_progressIndicator) {
        _progressIndicator->setValue(0);
        _progressIndicator->repaint();
    }
}

void ZVProgressIndicatorController::cancel(QObject*)
{
    if (_delegate)
        _delegate->progressIndicatorDidCancel(this);
}

std::int64_t ZVProgressIndicatorController::estimatedSecondsRemaining(std::int32_t unitsOfWork,
                                                                      std::int32_t workCompleted,
                                                                      double elapsedSeconds)
{
    // Avoids dividing by zero before the first whole unit is done.
    if (workCompleted == 0)
        return 0;
    // With 50 of 200 units done in 30 seconds, 150 units at 0.6 seconds each leave 90 seconds.
    // More work done than planned gives a negative result.
    const double remaining = (double(unitsOfWork) - double(workCompleted)) * (elapsedSeconds / double(workCompleted));
    if (!std::isfinite(remaining))
        return 0;
    // The limits lie just inside the 64-bit range, which keeps the cast defined.
    return std::int64_t(std::clamp(std::trunc(remaining), -9.0e18, 9.0e18));
}

QString ZVProgressIndicatorController::timeRemainingText(std::int64_t seconds)
{
    const platform::Bundle& bundle = platform::Bundle::mainBundle();
    // 60 seconds still counts as less than a minute; 61 to 119 read as about one.
    if (seconds < 61)
        return bundle.localizedString(QStringLiteral("Less than a minute"));
    if (seconds < 120)
        return bundle.localizedString(QStringLiteral("About one minute"));
    // The division drops the rest, so 179 seconds read as 2 minutes. The number is put in after
    // the lookup, so a translation has to keep the %d.
    return bundle.localizedString(QStringLiteral("About %d minutes")).replace(QStringLiteral("%d"), QString::number(seconds / 60));
}

void ZVProgressIndicatorController::updateEstimatedCompletionTime()
{
    // Without a start date the elapsed time is 0, and so is the estimate.
    const double elapsed = _startDate ? double(_startDate->msecsTo(QDateTime::currentDateTimeUtc())) / 1000.0 : 0.0;
    const QString text = timeRemainingText(estimatedSecondsRemaining(_unitsOfWork, _workCompleted, elapsed));
    if (_timeRemainingField) {
        _timeRemainingField->setText(text);
        // Paints at once, because work on the main thread may hold up the event loop that would
        // otherwise do it.
        _timeRemainingField->repaint();
    }
    if (_progressIndicator)
        _progressIndicator->repaint();
}
