#pragma once

// Calls a function whenever a window is hidden: the palettes' pop-up windows are
// ordered out by Qt at a click outside them, which is how they lose the keyboard.

#include <QObject>

#include <functional>

namespace ZVAppKit::detail {

class WindowHideWatcher : public QObject {
public:
    WindowHideWatcher(QWidget* window, std::function<void()> hidden);

    // Calls nothing more: for an owner that goes before its window does.
    void disarm() { m_hidden = nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_hidden;
};

}  // namespace ZVAppKit::detail
