#pragma once

// The progress sheet of long work on the main thread: a bar, an estimate of the time
// remaining and a Cancel button, run as a sheet on a document window (or as a modal
// panel of its own without one). The caller does its work step by step and reports
// each finished step with setProgress, which also handles the events pending at that
// moment, once; so the user can press Cancel between two steps. Cancel only tells the
// delegate: the caller tests its own flag between steps and ends the work.
//
// Calling order: progressIndicatorForWindow, setDelegate (when the user may cancel),
// setMaxValue with the number of steps, startIndicatingProgress, setProgress after
// each step, stopIndicatingProgress.
//
// Main thread only.

#include <Platform/UI/Windows/Application.h>
#include <Platform/UI/Windows/Window.h>
#include <Platform/UI/Windows/WindowController.h>

#include <QAbstractButton>
#include <QDateTime>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>

#include <cstdint>
#include <memory>
#include <optional>

class ZVProgressIndicatorController;

class ZVProgressIndicatorDelegate {
public:
    virtual ~ZVProgressIndicatorDelegate() = default;
    virtual void progressIndicatorDidCancel(ZVProgressIndicatorController* controller) = 0;
};

inline const QString ZVProgressIndicatorCancelAction = QStringLiteral("cancel:");

class ZVProgressIndicatorController : public platform::WindowController {
public:
    // Loaded from "ZVProgressIndicatorController" (window loaded at once), to run on the
    // window (may be null).
    static std::unique_ptr<ZVProgressIndicatorController> progressIndicatorForWindow(platform::Window* window);
    ~ZVProgressIndicatorController() override;

    ZVProgressIndicatorDelegate* delegate() const { return _delegate; }
    void setDelegate(ZVProgressIndicatorDelegate* delegate) { _delegate = delegate; }
    void setTitle(const QString& title);
    // The bar's minimum only.
    void setMinValue(double value);
    // The units of work (truncated) and the bar's maximum.
    void setMaxValue(double value);

    void startIndicatingProgress();
    // The work done so far: the estimate and the bar follow, then the pending events
    // are handled once.
    void setProgress(double value);
    void stopIndicatingProgress();
    void reset();
    bool isRunning() const { return _startDate.has_value(); }

    // The Cancel button's command: tells the delegate.
    void cancel(QObject* sender);
    void updateEstimatedCompletionTime();

    // The estimate: (units − done) × (elapsed ÷ done) seconds, truncated toward zero;
    // 0 while nothing is done.
    static std::int64_t estimatedSecondsRemaining(std::int32_t unitsOfWork, std::int32_t workCompleted,
                                                  double elapsedSeconds);
    // "Less than a minute" below 61 seconds (negative ones too), "About one minute"
    // below 120, "About %d minutes" (whole minutes) from 120 on; localised.
    static QString timeRemainingText(std::int64_t seconds);

    std::int32_t unitsOfWork() const { return _unitsOfWork; }
    std::int32_t workCompleted() const { return _workCompleted; }
    platform::Window* parentWindow() const { return _parentWindow; }

    // ---- Outlets
    QPointer<platform::Window> _progressWindow;
    QPointer<QProgressBar> _progressIndicator;
    QPointer<QLabel> _timeRemainingField;
    QPointer<QAbstractButton> _cancelButton;

private:
    ZVProgressIndicatorController();
    void _setModalWindow(platform::Window* window) { _parentWindow = window; }

    QPointer<platform::Window> _parentWindow;
    std::optional<QDateTime> _startDate;
    std::int32_t _unitsOfWork = 0;
    std::int32_t _workCompleted = 0;
    platform::Application::ModalSession* _modalSession = nullptr;
    ZVProgressIndicatorDelegate* _delegate = nullptr;
};
