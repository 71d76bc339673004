#pragma once

// Stands for the target and action of a panel window's close button: a close that the
// window manager (or anyone but closeWindow) asks for goes through only when the
// handler answers true; otherwise the handler has dealt with it and the window stays.
// closeWindow closes it for good.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace ZVAppKit {

class InspectorPanelCloseButton : public QObject {
public:
    InspectorPanelCloseButton(QWidget* window, std::function<bool()> shouldClose);
    ~InspectorPanelCloseButton() override;

    void closeWindow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
    std::function<bool()> m_shouldClose;
    bool m_closingFromCode = false;
};

}  // namespace ZVAppKit
