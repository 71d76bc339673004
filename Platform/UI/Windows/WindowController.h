#pragma once

// The controller of one window: loads the window from its interface file (with itself
// as the file's owner) the first time the window is asked for, owns the file's
// top-level objects, and is the window's next responder for commands, before the
// document it belongs to (if any).
//
// Main thread only.

#include <Platform/UI/Events/Responder.h>

#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

namespace platform {

class Window;

class WindowController : public Responder {
public:
    explicit WindowController(const QString& windowNibName = {});
    // With a window made in code (no interface file); the controller owns it.
    explicit WindowController(Window* window);
    // Frees the interface file's top-level objects (the window among them) that are
    // still alive.
    ~WindowController() override;

    WindowController(const WindowController&) = delete;
    WindowController& operator=(const WindowController&) = delete;

    virtual QString windowNibName() const { return m_windowNibName; }
    // The window, loaded on first use; null when the interface file has none.
    Window* window();
    bool isWindowLoaded() const { return m_loaded; }
    void loadWindow();
    // The outlet the interface file connects.
    void setWindow(Window* window);

    // The document the window shows: the responder after the controller.
    Responder* document() const { return m_document; }
    void setDocument(Responder* document) { m_document = document; }

    void showWindow();
    void close();

protected:
    virtual void windowWillLoad() {}
    virtual void windowDidLoad() {}

private:
    QString m_windowNibName;
    QPointer<Window> m_window;
    Responder* m_document = nullptr;
    bool m_loaded = false;
    std::vector<QPointer<QObject>> m_topLevelObjects;
};

}  // namespace platform
