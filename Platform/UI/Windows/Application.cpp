/*
 * Holds the state shared by all windows: the list of live ones, the key and main windows, the
 * modal sessions and the progress of a quit. Windows report being made, activated, hidden or
 * destroyed, and the setters turn those reports into resign and become notifications. Sessions
 * form a stack whose last entry is the one that stop calls act on. A quit moves from terminate
 * through askShouldTerminate to finishTerminating, possibly pausing for a callback or a reply,
 * while m_terminating bars a second one.
 */
#include <Platform/UI/Windows/Application.h>

#include <Platform/Core/NotificationCenter.h>
#include <Platform/UI/Windows/ColorPanel.h>
#include <Platform/UI/Windows/Window.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>

#include <algorithm>

namespace platform {

// The code counts only once stopped is set. The loop pointer stays null for a session driven by
// runModalSession; runModalForWindow points it at a loop on its own stack, so it must not outlive
// that call.
struct Application::ModalSession {
    QPointer<Window> window;
    int code = ModalResponseContinue;
    bool stopped = false;
    QEventLoop* loop = nullptr;
};

Application& Application::sharedApplication()
{
    static Application* application = new Application();   // kept for the process
    return *application;
}

Application::Application()
{
    // The cast gives null when no QGuiApplication exists yet, and then activation is not followed,
    // so the first call of sharedApplication has to come after Qt's application object is made.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QObject::connect(gui, &QGuiApplication::applicationStateChanged, gui, [this](Qt::ApplicationState state) {
            setActive(state == Qt::ApplicationActive);
        });
    }
    registerAction(QStringLiteral("terminate:"), [this](QObject*) { terminate(); });
    registerAction(QStringLiteral("orderFrontColorPanel:"), [](QObject*) { ColorPanel::sharedColorPanel().orderFront(); });
}

std::vector<Window*> Application::windows() const
{
    return m_windows;
}

void Application::postWindowNotification(const QString& name, Window* window)
{
    NotificationCenter::defaultCenter().postNotificationName(name, window->runtimeObject());
}

void Application::setKeyWindow(Window* window)
{
    if (window == m_keyWindow)
        return;
    Window* old = m_keyWindow;
    // Stored before either notification goes out, so an observer of the resign notification
    // already sees the new key window.
    m_keyWindow = window;
    if (old)
        postWindowNotification(NSWindowDidResignKeyNotification, old);
    if (window)
        postWindowNotification(NSWindowDidBecomeKeyNotification, window);
}

void Application::setMainWindow(Window* window)
{
    // A window that cannot become main leaves the present main window in place; null passes the
    // test and clears it.
    if (window == m_mainWindow || (window && !window->canBecomeMainWindow()))
        return;
    Window* old = m_mainWindow;
    m_mainWindow = window;
    if (old)
        postWindowNotification(NSWindowDidResignMainNotification, old);
    if (window)
        postWindowNotification(NSWindowDidBecomeMainNotification, window);
}

void Application::setActive(bool active)
{
    if (active == m_active)
        return;
    // Set before any window is hidden: windowDidHide reads it to tell this hiding from an ordinary
    // one, and would otherwise take the key and main status away.
    m_active = active;
    if (!active) {
        for (Window* w : m_windows) {
            // Only visible windows are remembered, so one that was already hidden does not appear
            // on reactivation.
            if (w->hidesOnDeactivate() && w->isVisible()) {
                m_hiddenByDeactivation.emplace_back(w);
                w->hide();
            }
        }
    } else {
        // The list is taken over before any window is shown, so a deactivation during the loop
        // collects into an empty one. Windows destroyed meanwhile have become null and are
        // skipped.
        const auto hidden = std::move(m_hiddenByDeactivation);
        m_hiddenByDeactivation.clear();
        for (const QPointer<Window>& w : hidden)
            if (w)
                w->show();
    }
}

// ---- Windows

void Application::windowWasMade(Window* window)
{
    m_windows.push_back(window);
}

void Application::windowWillGo(Window* window)
{
    // Removed first, so observers of the resign notifications below no longer find the window in
    // windows().
    std::erase(m_windows, window);
    if (m_keyWindow == window)
        setKeyWindow(nullptr);
    if (m_mainWindow == window)
        setMainWindow(nullptr);
}

void Application::windowDidBecomeActive(Window* window)
{
    // The two tests are independent: a window that can become key but not main takes the key
    // status and leaves the main window as it was.
    if (window->canBecomeKeyWindow())
        setKeyWindow(window);
    if (window->canBecomeMainWindow())
        setMainWindow(window);
}

void Application::windowDidHide(Window* window)
{
    // Hiding because the application went inactive keeps the status.
    if (!m_active && window->hidesOnDeactivate())
        return;
    if (m_keyWindow == window)
        setKeyWindow(nullptr);
    if (m_mainWindow == window)
        setMainWindow(nullptr);
}

// ---- Modal windows and sessions

Application::ModalSession* Application::beginModalSessionForWindow(Window* window)
{
    auto session = std::make_unique<ModalSession>();
    session->window = window;
    // Modality is set before showing because Qt ignores a change on a visible window. One that is
    // already visible is left as it is.
    if (window && !window->isVisible()) {
        window->setWindowModality(Qt::ApplicationModal);
        window->show();
    }
    // The vector may move its elements as it grows, but each session lives on the heap, so the
    // returned pointer stays valid until endModalSession.
    m_sessions.push_back(std::move(session));
    return m_sessions.back().get();
}

int Application::runModalSession(ModalSession* session)
{
    // Answers with a code other than ModalResponseContinue, so a caller that repeats while it gets
    // that value stops.
    if (!session)
        return ModalResponseAbort;
    // Handles what is pending without waiting for more. A stop made by one of these events is seen
    // in the return below; a stopped session handles no further events.
    if (!session->stopped)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    return session->stopped ? session->code : ModalResponseContinue;
}

void Application::endModalSession(ModalSession* session)
{
    std::erase_if(m_sessions, [session](const std::unique_ptr<ModalSession>& s) { return s.get() == session; });
}

int Application::runModalForWindow(Window* window)
{
    ModalSession* session = beginModalSessionForWindow(window);
    QEventLoop loop;
    session->loop = &loop;
    // A window closed by the window manager ends its modal loop with its result.
    QMetaObject::Connection closed;
    if (window) {
        closed = QObject::connect(window, &QDialog::finished, window, [session](int code) {
            // A code already set by stopModalWithCode is kept when the window closes before the
            // loop has unwound.
            if (!session->stopped) {
                session->code = code;
                session->stopped = true;
                session->loop->exit(0);
            }
        });
        // The local loop is the context object, so this connection disappears when the function
        // returns.
        QObject::connect(window, &QObject::destroyed, &loop, [session] {
            if (!session->stopped) {
                session->code = ModalResponseAbort;
                session->stopped = true;
                session->loop->exit(0);
            }
        });
    }
    // QEventLoop::exit has no effect on a loop that is not running yet, so a session already
    // stopped must not enter it.
    if (!session->stopped)
        loop.exec(QEventLoop::DialogExec);
    // This connection belongs to the window, which can outlive the call, so it is cut before the
    // session its lambda captured is freed.
    QObject::disconnect(closed);
    const int code = session->code;
    endModalSession(session);
    return code;
}

void Application::stopModalWithCode(int code)
{
    if (m_sessions.empty())
        return;
    // With sessions A and then B open, only B is stopped. If B has no loop, its next
    // runModalSession returns the code.
    ModalSession& session = *m_sessions.back();
    session.code = code;
    session.stopped = true;
    if (session.loop)
        session.loop->exit(0);
}

void Application::stopModal()
{
    stopModalWithCode(ModalResponseStop);
}

void Application::abortModal()
{
    stopModalWithCode(ModalResponseAbort);
}

Window* Application::modalWindow() const
{
    return m_sessions.empty() ? nullptr : m_sessions.back()->window.data();
}

// ---- Sheets

void Application::beginSheet(Window* sheet, Window* documentWindow, SheetHandler handler)
{
    if (!sheet)
        return;
    // The lambda needs the connection that connect returns only afterwards, hence the shared
    // holder. Disconnecting before the handler runs makes it one-shot, so the handler may open the
    // same sheet again.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(sheet, &QDialog::finished, sheet, [connection, handler](int code) {
        QObject::disconnect(*connection);
        if (handler)
            handler(code);
    });
    if (!documentWindow) {
        sheet->setWindowModality(Qt::ApplicationModal);
        sheet->show();
        return;
    }
    documentWindow->willBeginSheet(sheet);
    // Giving a widget a new parent replaces its window flags; without Qt::Dialog the sheet would
    // be embedded as a child. The other hints are kept.
    if (sheet->parentWidget() != documentWindow)
        sheet->setParent(documentWindow, (sheet->windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
    // Centred along the top of the document window's content (placed again once shown,
    // when the window manager's frame is known).
    auto place = [sheet, documentWindow] {
        // A document window at x 100, 800 wide, with a sheet 400 wide puts the sheet at 100 + 400
        // / 2 = 300.
        const QRect parent = documentWindow->geometry();
        const QSize size = sheet->frameGeometry().size();
        sheet->move(parent.x() + (parent.width() - size.width()) / 2, parent.y());
    };
    place();
    sheet->open();
    place();
}

void Application::endSheet(Window* sheet, int returnCode)
{
    // QDialog::done hides the sheet and emits finished, which runs the handler given to
    // beginSheet.
    if (sheet)
        sheet->done(returnCode);
}

// ---- Quitting

void Application::terminate()
{
    if (m_terminating)
        return;
    m_terminating = true;
    if (!m_terminateReview) {
        askShouldTerminate();
        return;
    }
    // The review answers once, perhaps much later (each question is a sheet).
    auto answered = std::make_shared<bool>(false);
    m_terminateReview([this, answered](bool proceed) {
        if (*answered)
            return;
        *answered = true;
        if (proceed)
            askShouldTerminate();
        else
            m_terminating = false;
    });
}

void Application::askShouldTerminate()
{
    // Without a handler the quit goes ahead at once.
    const TerminateReply reply = m_shouldTerminate ? m_shouldTerminate() : TerminateReply::Now;
    if (reply == TerminateReply::Later) {
        // m_terminating stays set while the answer is pending, so terminate does nothing until the
        // reply arrives.
        m_awaitingReply = true;
        return;
    }
    if (reply == TerminateReply::Cancel) {
        m_terminating = false;
        return;
    }
    finishTerminating();
}

void Application::replyToApplicationShouldTerminate(bool shouldTerminate)
{
    if (!m_awaitingReply)
        return;
    // Cleared before acting, so a second reply is ignored.
    m_awaitingReply = false;
    if (shouldTerminate)
        finishTerminating();
    else
        m_terminating = false;
}

void Application::finishTerminating()
{
    // Cleared first, so a new quit can start if the terminator returns without ending the process.
    m_terminating = false;
    if (m_terminator) {
        m_terminator();
        return;
    }
    // windows() returns a copy, so m_windows may change while windows hide.
    for (Window* w : windows())
        w->hide();
    QCoreApplication::exit(0);
}

}  // namespace platform
