/*
 * Runs one shared pop-up panel that edits a date, its style pair and an update flag. Setters
 * announce each change by key: one observer refreshes the controls at all times, while a second,
 * attached only from opening until key status is lost, informs the delegate and retitles the
 * format menu. openAtLocation reloads the window if it is gone, collapses the calendar, places the
 * window and fades it in. Losing key status detaches the second observer, starts the fade-out and
 * reports the close; the end of that fade orders the window out. _isObserving therefore also
 * serves as the open flag.
 */
#include <ZVAppKit/DateEditor/ZVDateEditorPanelController.h>

#include <ZVAppKit/Gradients/detail/ObservationRelay.h>
#include <ZVAppKit/Windows/ZVTitlelessKeyWindow.h>

#include <ZVGraphicsKit/Geometry/ZVScreenAdditions.h>

#include <ZVFoundation/Additions/NSDate+ZVAdditions.h>
#include <ZVFoundation/Services/ZVNotificationCategory.h>
#include <ZVFoundation/Services/ZVNotificationCenter.h>

#include <Platform/Core/KeyValueCoding.h>
#include <Platform/UI/Controls/PopUpButton.h>
#include <Platform/UI/Windows/Window.h>

#include <QPropertyAnimation>

#include <mutex>

namespace ZVAppKit {

namespace {

// The keys the panel reports to its delegate while it is open.
const QString kStyleKey = QStringLiteral("dateAndTimeStyle");
const QString kUpdateKey = QStringLiteral("updateOnOpen");
const QString kDateKey = QStringLiteral("date");
const QString kShownKey = QStringLiteral("calendarShown");

constexpr int kFadeMilliseconds = 250;

std::mutex& classLock()
{
    static std::mutex lock;
    return lock;
}

}  // namespace

}  // namespace ZVAppKit

// The lock is held while the constructor runs, interface loading included, and std::mutex is not
// recursive. Nothing called from the constructor may ask for the shared controller on the same
// thread.
ZVDateEditorPanelController& ZVDateEditorPanelController::sharedZVDateEditorPanelController()
{
    static ZVDateEditorPanelController* shared = nullptr;
    std::lock_guard guard(ZVAppKit::classLock());
    if (!shared)
        shared = new ZVDateEditorPanelController();   // kept for the process
    return *shared;
}

ZVDateEditorPanelController::ZVDateEditorPanelController()
    : _date(QDateTime::currentDateTime()), m_category(ZVNotificationCategory(__PRETTY_FUNCTION__))
{
    // Every change the panel makes while open goes to the delegate.
    m_selfObserver = std::make_shared<ZVAppKit::detail::ObservationRelay>(
        [this](QStringView keyPath, platform::Object*, const platform::KeyValueChange&) { observeValueForKeyPath(keyPath); });
    // The controls follow every change, open or not, as bound controls do.
    m_controlsObserver = std::make_shared<ZVAppKit::detail::ObservationRelay>(
        [this](QStringView, platform::Object*, const platform::KeyValueChange&) { updateControls(); });
    // The keys "dateStyle" and "timeStyle" need no observer of their own, because their setters
    // announce the pair key as well.
    for (const QString& key : {ZVAppKit::kStyleKey, ZVAppKit::kUpdateKey, ZVAppKit::kDateKey, ZVAppKit::kShownKey})
        keyValueObject().addObserver(m_controlsObserver.get(), key, 0, nullptr);
    // The format menu's choice: the chosen item's tag is the new style pair.
    registerAction(ZVDateEditorSelectFormatAction, [this](QObject* sender) {
        // A sender that is not a pop-up, or a selection without an item, leaves the style as it
        // is.
        if (auto* menu = dynamic_cast<platform::PopUpButton*>(sender))
            if (const platform::PopUpButtonCell::Item* item = menu->popUpCell()->itemAtIndex(menu->indexOfSelectedItem()))
                setDateAndTimeStyle(std::uint32_t(item->tag));
    });
    registerAction(ZVDateEditorTodayAction, [this](QObject* sender) { setDateToToday(sender); });
    loadInterface();
}

ZVDateEditorPanelController::~ZVDateEditorPanelController()
{
    ZVNotificationCenter::defaultCenter().removeObserver(m_keyObserver.get(), m_category);
    for (const QString& key : {ZVAppKit::kStyleKey, ZVAppKit::kUpdateKey, ZVAppKit::kDateKey, ZVAppKit::kShownKey})
        keyValueObject().removeObserver(m_controlsObserver.get(), key);
    _stopObserving();
}

// Runs from the constructor and again from openAtLocation once the window is gone. After the load
// _calendarShown is assigned directly, so nothing is announced or resized; the
// setCalendarShown(false) that follows in openAtLocation then counts as a real change and shrinks
// the new window.
void ZVDateEditorPanelController::loadInterface()
{
    ZVNotificationCenter& center = ZVNotificationCenter::defaultCenter();
    // The old registration is removed while the pointer that identifies it is still held; the
    // reset comes after.
    if (m_keyObserver)
        center.removeObserver(m_keyObserver.get(), m_category);
    m_keyObserver.reset();
    // A window of an earlier load is gone (with everything in it).
    _window = nullptr;
    _menu = nullptr;
    _calendarView = nullptr;
    // The updater belongs to the earlier load and may refer to controls that no longer exist.
    // Until a new one is set, updateControls does nothing.
    m_updateControls = nullptr;
    loadNib();
    // The file is made with its calendar part shown.
    _calendarShown = true;
    // The handler captures the window itself instead of reading _window, because a QPointer can
    // already be null while its widget is being destroyed.
    if (_window)
        m_keyObserver = center.addObserverForName(platform::NSWindowDidResignKeyNotification, _window->runtimeObject().get(),
                                                  nullptr, m_category,
                                                  [this, window = static_cast<platform::Window*>(_window.data())](
                                                      const platform::Notification&) {
                                                      // Going with the window it opened beside: nothing is
                                                      // left to fade, but the close is still reported.
                                                      if (window->isGoing())
                                                          _windowWentAway();
                                                      else
                                                          _windowLostKey();
                                                  });
    _rebuildDateMenu();
    updateControls();
}

// Only stores the function. One set during loadNib gets its first call at the end of
// loadInterface; one set later waits for the next announced change.
void ZVDateEditorPanelController::setControlsUpdater(std::function<void()> updater)
{
    m_updateControls = std::move(updater);
}

void ZVDateEditorPanelController::updateControls()
{
    if (m_updateControls)
        m_updateControls();
}

// ---- Properties

void ZVDateEditorPanelController::setDateStyle(unsigned style)
{
    // Changing one half also changes the pair, so both keys are announced. The assignment sits
    // innermost, inside both announcements.
    changeValueForKey(u"dateStyle", [&] { changeValueForKey(ZVAppKit::kStyleKey, [&] { _dateStyle = style; }); });
}

void ZVDateEditorPanelController::setTimeStyle(unsigned style)
{
    changeValueForKey(u"timeStyle", [&] { changeValueForKey(ZVAppKit::kStyleKey, [&] { _timeStyle = style; }); });
}

// One change of the pair (a menu choice), so the delegate hears of it once.
void ZVDateEditorPanelController::setDateAndTimeStyle(std::uint32_t style)
{
    // The value 0x00030001 gives date style 3 and time style 1. Both halves are assigned inside a
    // single announcement of the pair key, so an observer of that key does not see a half-changed
    // pair.
    changeValueForKey(u"dateStyle", [&] {
        changeValueForKey(u"timeStyle", [&] {
            changeValueForKey(ZVAppKit::kStyleKey, [&] {
                _dateStyle = style >> 16;
                _timeStyle = style & 0xFFFF;
            });
        });
    });
}

void ZVDateEditorPanelController::setUpdateOnOpen(bool flag)
{
    changeValueForKey(ZVAppKit::kUpdateKey, [&] { _updateOnOpen = flag; });
}

void ZVDateEditorPanelController::setDate(const QDateTime& date)
{
    changeValueForKey(ZVAppKit::kDateKey, [&] { _date = date; });
}

void ZVDateEditorPanelController::setCalendarShown(bool flag)
{
    // This check keeps the window height right: hiding twice would take the calendar's height off
    // twice, and showing twice would add it twice.
    if (flag == _calendarShown)
        return;
    // The flag changes before the window does, so observers notified here still find the old
    // window size.
    changeValueForKey(ZVAppKit::kShownKey, [&] { _calendarShown = flag; });
    if (flag)
        _showCalendar();
    else
        _hideCalendar();
}

void ZVDateEditorPanelController::setDateToToday(QObject*)
{
    setDate(QDateTime::currentDateTime());
}

platform::Value ZVDateEditorPanelController::valueForKey(QStringView key) const
{
    if (key == u"dateStyle")
        return platform::Value(std::uint32_t(_dateStyle));
    if (key == u"timeStyle")
        return platform::Value(std::uint32_t(_timeStyle));
    if (key == ZVAppKit::kStyleKey)
        return platform::Value(dateAndTimeStyle());
    if (key == ZVAppKit::kUpdateKey)
        return platform::Value(_updateOnOpen);
    // An invalid date is reported as an empty value.
    if (key == ZVAppKit::kDateKey)
        return _date.isValid() ? platform::Value(_date) : platform::Value();
    if (key == ZVAppKit::kShownKey)
        return platform::Value(_calendarShown);
    throw platform::UndefinedKeyError(QStringLiteral("ZVDateEditorPanelController"), key);
}

// Values go through the setters, so changes made by key are announced, and the calendar is
// resized, just as with direct calls.
void ZVDateEditorPanelController::setValueForKey(const platform::Value& value, QStringView key)
{
    if (key == u"dateStyle")
        setDateStyle(unsigned(value.toUInt64()));
    else if (key == u"timeStyle")
        setTimeStyle(unsigned(value.toUInt64()));
    else if (key == ZVAppKit::kStyleKey)
        setDateAndTimeStyle(std::uint32_t(value.toUInt64()));
    else if (key == ZVAppKit::kUpdateKey)
        setUpdateOnOpen(value.toBool());
    else if (key == ZVAppKit::kDateKey)
        setDate(value.toDate());
    else if (key == ZVAppKit::kShownKey)
        setCalendarShown(value.toBool());
    else
        throw platform::UndefinedKeyError(QStringLiteral("ZVDateEditorPanelController"), key);
}

// ---- The format menu

// Each item is titled with the date in its own pair of styles; the items tagged 0 go.
void ZVDateEditorPanelController::_rebuildDateMenu()
{
    // Called after a load, at each opening, and when the date changes while the panel is open.
    if (!_menu)
        return;
    platform::PopUpButtonCell& menu = *_menu->popUpCell();
    std::vector<int> untagged;
    for (int i = 0; i < menu.numberOfItems(); ++i) {
        platform::PopUpButtonCell::Item& item = *menu.itemAtIndex(i);
        if (item.tag == 0) {
            untagged.push_back(i);
            continue;
        }
        // A tag of 0x00020001 titles the item with date style 2 and time style 1.
        const unsigned tag = unsigned(item.tag);
        item.title = ZVAdditions::descriptionWithDateStyle(_date, ZVAdditions::DateFormatterStyle(tag >> 16),
                                                           ZVAdditions::DateFormatterStyle(tag & 0xFFFF));
    }
    // Removal runs from the highest index down, so the remaining indexes stay correct. With tags
    // 0, 0x00010001, 0 the list holds 0 and 2; item 2 goes first, then item 0. Removing inside the
    // loop above would make it skip items.
    for (auto it = untagged.rbegin(); it != untagged.rend(); ++it)
        menu.removeItemAtIndex(*it);
    _menu->update();
}

// ---- Observation of its own keys while open

void ZVDateEditorPanelController::_startObserving()
{
    // Opening a panel that is already open must not attach the observer a second time, or each
    // change would be reported twice.
    if (_isObserving)
        return;
    // The calendarShown key is not among these, so showing or hiding the calendar does not reach
    // the delegate.
    for (const QString& key : {ZVAppKit::kStyleKey, ZVAppKit::kUpdateKey, ZVAppKit::kDateKey})
        keyValueObject().addObserver(m_selfObserver.get(), key, 0, nullptr);
    _isObserving = true;
}

void ZVDateEditorPanelController::_stopObserving()
{
    if (!_isObserving)
        return;
    for (const QString& key : {ZVAppKit::kStyleKey, ZVAppKit::kUpdateKey, ZVAppKit::kDateKey})
        keyValueObject().removeObserver(m_selfObserver.get(), key);
    _isObserving = false;
}

void ZVDateEditorPanelController::observeValueForKeyPath(QStringView keyPath)
{
    if (_delegate)
        _delegate->dateFormatDidChangeForDateEditor(this);
    // The item titles depend on the date and their own tags, so a change of style or flag needs no
    // rebuild.
    if (keyPath == ZVAppKit::kDateKey)
        _rebuildDateMenu();
}

// ---- Opening and closing

void ZVDateEditorPanelController::openAtLocation(platform::Point point, platform::Window* window)
{
    // A panel that went with the window it was a child of is made again.
    if (!_window)
        loadInterface();
    // Date changes made while the panel was closed did not reach the menu, since the observer that
    // retitles it was detached.
    _rebuildDateMenu();
    _startObserving();
    // Collapsing comes before placement, so displayNextToRect works with the final height.
    setCalendarShown(false);
    if (!_window)
        return;
    // Made transparent before it is ordered front, so the window does not flash at full opacity
    // ahead of the fade. The zero-sized rectangle below stands for the point itself.
    _window->setWindowOpacity(0.0);
    _window->displayNextToRect(platform::Rect(point, platform::Size(0, 0)), window);
    _window->makeKeyAndOrderFront();
    _fadeInWindow();
}

void ZVDateEditorPanelController::_showCalendar()
{
    // The window makes room first, so the part's layout never resizes the window.
    if (_calendarView) {
        _resizeWindowBy(_calendarView->height());
        _calendarView->show();
    }
}

void ZVDateEditorPanelController::_hideCalendar()
{
    if (_calendarView) {
        // The reverse of showing: the part is hidden before the window shrinks, so it is not
        // squeezed by the smaller window.
        _calendarView->hide();
        _resizeWindowBy(-_calendarView->height());
    }
}

// The top edge stays where it is; the window stays on its screen's visible part.
void ZVDateEditorPanelController::_resizeWindowBy(double delta)
{
    if (!_window)
        return;
    const platform::Rect old = _window->frame();
    const double height = old.size.height + delta;
    // The y axis points up, so the top edge is origin plus height. With y 300, height 200 and
    // delta 150 the top is 500, the new height 350 and the new y 500 - 350 = 150.
    const double y = double(float(old.origin.y + old.size.height)) - height;
    platform::Rect wanted(old.origin.x, y, old.size.width, height);
    // A hidden window is not fitted to a screen here; openAtLocation places it afterwards.
    if (_window->isVisible())
        wanted = ZVGraphicsKit::rectInsideScreenForRect(_window->screen(), wanted);
    _window->setFrame(wanted);
    _window->update();
}

void ZVDateEditorPanelController::_fadeInWindow()
{
    _fade(0.0, 1.0);
}

void ZVDateEditorPanelController::_fadeOutWindow()
{
    // Starts from the current opacity, so a fade-in interrupted at 0.4 fades out from 0.4 without
    // a jump.
    _fade(_window ? _window->windowOpacity() : 1.0, 0.0);
}

void ZVDateEditorPanelController::_fade(double from, double to)
{
    if (!_window)
        return;
    // Stopping does not emit finished, so animationDidEnd is not run for the interrupted fade. The
    // stopped animation deletes itself, and m_animation, a QPointer, never dangles.
    if (m_animation)
        m_animation->stop();   // a fade-out overtakes a fade-in that is still running
    auto* animation = new QPropertyAnimation(_window, "windowOpacity");
    animation->setDuration(ZVAppKit::kFadeMilliseconds);
    animation->setStartValue(from);
    animation->setEndValue(to);
    QObject::connect(animation, &QPropertyAnimation::finished, animation, [this] { animationDidEnd(); });
    m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ZVDateEditorPanelController::animationDidEnd()
{
    // Both fades end here, and the opacity tells them apart: 1.0 after a fade-in, 0.0 after a
    // fade-out.
    if (!_window || _window->windowOpacity() > 0.0)
        return;   // a fade-in ended: nothing more
    if (platform::Window* parent = _window->parentWindow())
        parent->removeChildWindow(_window);
    // The opacity returns to 1.0 only after the window is ordered out; the other order would show
    // it again for a moment.
    _window->orderOut();
    _window->setWindowOpacity(1.0);
}

// Starts no animation because its target is being destroyed. The next openAtLocation finds _window
// null and loads the interface again.
void ZVDateEditorPanelController::_windowWentAway()
{
    if (!_isObserving)
        return;
    _stopObserving();
    if (_delegate)
        _delegate->dateEditorPanelDidClose(this);
}

void ZVDateEditorPanelController::_windowLostKey()
{
    // Key is given up again when the closed window is ordered out: once is enough.
    if (!_isObserving)
        return;
    // Comes before the delegate call, so values the delegate sets in response to the close are not
    // reported back to it.
    _stopObserving();
    _fadeOutWindow();
    if (_delegate)
        _delegate->dateEditorPanelDidClose(this);
}
