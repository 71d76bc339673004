#pragma once

// The small pop-up panel that edits a date and the style it is written in: the date
// (with a calendar part that can be shown or hidden), a menu of date-and-time formats
// whose items show the date in each format, "Today" and the update-on-open flag that the
// date token keeps. One shared instance for the process, never freed.
//
// While the panel is open, every change of the date, the style pair or the flag reaches
// the delegate at once (the controller observes its own keys); once the panel loses key
// status it fades out, tells the delegate it closed, and sends nothing more. The values
// stay in the controller between openings until the next caller sets them.
//
// The style pair "dateAndTimeStyle" packs the date style in the high 16 bits and the
// time style in the low 16 bits (formatter styles: none 0, short 1, medium 2, long 3,
// full 4); the format menu's item tags use the same packing, and a tag of 0 marks an
// item that is taken out of the menu.
//
// Every property is observable through keyValueObject(). Main thread only.

#include <ZVAppKit/Controllers/ZVNibController.h>
#include <ZVAppKit/DateEditor/ZVDateEditorPanelDelegate.h>

#include <Platform/Core/Geometry.h>
#include <Platform/UI/Bindings/KeyValueHost.h>

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>

#include <functional>

class QPropertyAnimation;
class ZVTitlelessKeyWindow;

namespace platform {
class Object;
class PopUpButton;
class Window;
}  // namespace platform

// The commands the panel's controls send to the controller: the format menu's choice
// and "Today".
inline const QString ZVDateEditorSelectFormatAction = QStringLiteral("selectDateFormat:");
inline const QString ZVDateEditorTodayAction = QStringLiteral("setDateToToday:");

class ZVDateEditorPanelController final : public ZVNibController, public platform::KeyValueHost {
public:
    // The shared controller, made at the first request under the class lock.
    static ZVDateEditorPanelController& sharedZVDateEditorPanelController();

    ZVDateEditorPanelController(const ZVDateEditorPanelController&) = delete;
    ZVDateEditorPanelController& operator=(const ZVDateEditorPanelController&) = delete;

    QString nibName() const override { return QStringLiteral("ZVDateEditorPanelController"); }

    // ---- Properties
    ZVDateEditorPanelDelegate* delegate() const { return _delegate; }
    // Not retained: the caller sets itself before every opening.
    void setDelegate(ZVDateEditorPanelDelegate* delegate) { _delegate = delegate; }
    unsigned dateStyle() const { return _dateStyle; }
    void setDateStyle(unsigned style);
    unsigned timeStyle() const { return _timeStyle; }
    void setTimeStyle(unsigned style);
    std::uint32_t dateAndTimeStyle() const { return (std::uint32_t(_dateStyle) << 16) | (_timeStyle & 0xFFFF); }
    void setDateAndTimeStyle(std::uint32_t style);
    bool updateOnOpen() const { return _updateOnOpen; }
    void setUpdateOnOpen(bool flag);
    const QDateTime& date() const { return _date; }
    void setDate(const QDateTime& date);
    bool calendarShown() const { return _calendarShown; }
    void setCalendarShown(bool flag);

    // Opens the panel beside the point (screen coordinates) of the window, without its
    // calendar part, and fades it in.
    void openAtLocation(platform::Point point, platform::Window* window);
    // The date becomes now.
    void setDateToToday(QObject* sender = nullptr);

    // Key-value coding of the properties above.
    platform::Value valueForKey(QStringView key) const override;
    void setValueForKey(const platform::Value& value, QStringView key) override;

    // Whether the panel reports changes to its delegate (while it is open).
    bool isObserving() const { return _isObserving; }

    // ---- Outlets of the interface file
    QPointer<ZVTitlelessKeyWindow> _window;
    // The pop-up whose items are the format menu.
    QPointer<platform::PopUpButton> _menu;
    // The calendar part at the bottom of the window; its height is what the window
    // grows and shrinks by.
    QPointer<QWidget> _calendarView;

    // The file's controls show the properties through this (set by the interface file).
    void setControlsUpdater(std::function<void()> updater);

private:
    ZVDateEditorPanelController();
    ~ZVDateEditorPanelController() override;

    void loadInterface();
    void _rebuildDateMenu();
    void _startObserving();
    void _stopObserving();
    void _showCalendar();
    void _hideCalendar();
    void _resizeWindowBy(double delta);
    void _fadeInWindow();
    void _fadeOutWindow();
    void _fade(double from, double to);
    void _windowLostKey();
    void _windowWentAway();
    void observeValueForKeyPath(QStringView keyPath);
    void animationDidEnd();
    void updateControls();

    bool _isObserving = false;
    bool _calendarShown = true;
    ZVDateEditorPanelDelegate* _delegate = nullptr;
    unsigned _dateStyle = 0;
    unsigned _timeStyle = 0;
    bool _updateOnOpen = false;
    QDateTime _date;

    QString m_category;
    std::shared_ptr<platform::Object> m_selfObserver;
    std::shared_ptr<platform::Object> m_controlsObserver;
    std::shared_ptr<platform::Object> m_keyObserver;
    QPointer<QPropertyAnimation> m_animation;
    std::function<void()> m_updateControls;
};
