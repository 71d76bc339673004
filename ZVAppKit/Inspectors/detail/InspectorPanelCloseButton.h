#pragma once

// Stands for the target and action of a panel window's close button: a close that the
// window manager (or anyone but closeWindow) asks for is turned into the handler's
// call and the window stays; closeWindow closes it for good.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace ZVAppKit {

class InspectorPanelCloseButton : public QObject {
public:
    InspectorPanelCloseButton(QWidget* window, std::function<void()> action);
    ~InspectorPanelCloseButton() override;

    void closeWindow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
    std::function<void()> m_action;
    bool m_closingFromCode = false;
};

}  // namespace ZVAppKit
