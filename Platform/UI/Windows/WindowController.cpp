/*
 * Ties a controller to its window, loading it from an interface the first time window() is asked
 * for. Both sides point at each other, and setWindow and the destructor cut a window's link only
 * where it still names this controller. The QPointers read as null once a window is destroyed
 * elsewhere.
 */
#include <Platform/UI/Windows/WindowController.h>

#include <Platform/UI/Interface/InterfaceRegistry.h>
#include <Platform/UI/Windows/Window.h>

namespace platform {

WindowController::WindowController(const QString& windowNibName) : m_windowNibName(windowNibName) {}

WindowController::WindowController(Window* window) : m_loaded(true)
{
    setWindow(window);
    if (window)
        m_topLevelObjects.emplace_back(window);
}

WindowController::~WindowController()
{
    if (m_window && m_window->windowController() == this)
        m_window->setWindowController(nullptr);
    InterfaceRegistry::releaseTopLevelObjects(m_topLevelObjects);
}

Window* WindowController::window()
{
    if (!m_loaded)
        loadWindow();
    return m_window;
}

void WindowController::loadWindow()
{
    if (m_loaded)
        return;
    // Set before the hooks and the load run, so a call to window() from inside them returns what
    // is there so far and starts no second load.
    m_loaded = true;
    windowWillLoad();
    const QString name = windowNibName();
    if (!name.isEmpty())
        InterfaceRegistry::shared().loadInterface(name, this, m_topLevelObjects);
    windowDidLoad();
}

void WindowController::setWindow(Window* window)
{
    if (m_window && m_window->windowController() == this)
        m_window->setWindowController(nullptr);
    m_window = window;
    if (window)
        window->setWindowController(this);
}

void WindowController::showWindow()
{
    if (Window* w = window())
        w->makeKeyAndOrderFront();
}

void WindowController::close()
{
    if (Window* w = window())
        w->close();
}

}  // namespace platform
