#pragma once

// The application object: the end of the command chain (then its delegate), the key
// and main windows, whether the application is active, modal windows and sessions, and
// sheets.
//
// - Key window: the window that last became active and can become key. Main window:
//   the document window commands act on, kept explicitly (see Window.h): it changes
//   only when a window that can become main becomes key, or is made main, and is given
//   up when that window hides or goes. Each change posts the platform's
//   NSWindowDid{Become,Resign}{Key,Main}Notification on the default centre.
// - Inactive (another program has the focus): windows that hide on deactivate are
//   hidden, and shown again when the application becomes active.
// - Modal windows: runModalForWindow shows the window application-modal and waits in
//   a local event loop until stopModal; a modal session instead hands control back
//   after each runModalSession, which handles the events pending at that moment (the
//   way long work on the main thread lets a Cancel button be pressed between steps).
// - Sheets are window-modal dialogs opened with QDialog::open(): beginSheet returns at
//   once and the handler gets the return code when endSheet ends it (or when the
//   window manager closes it: code 0).
// - Quitting ("terminate:"): first the review (the document windows ask about each
//   edited document in turn, asynchronously), then the should-terminate handler (the
//   application's clean-up; it may answer later through replyToApplicationShouldTerminate),
//   then the terminator (by default: close every window and leave the event loop). A
//   "no" at any step stops the quit and nothing after it runs.
//
// Main thread only.

#include <Platform/UI/Events/Responder.h>

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

namespace platform {

class Window;

// The platform's modal responses.
enum : int { ModalResponseStop = -1000, ModalResponseAbort = -1001, ModalResponseContinue = -1002 };

class Application : public Responder {
public:
    static Application& sharedApplication();

    // The application's delegate: the responder after the application for commands.
    Responder* delegate() const { return m_delegate; }
    void setDelegate(Responder* delegate) { m_delegate = delegate; }

    Window* keyWindow() const { return m_keyWindow; }
    Window* mainWindow() const { return m_mainWindow; }
    // Makes a window that can become main the main window (null: none).
    void setMainWindow(Window* window);
    // Every window alive, in the order they were made.
    std::vector<Window*> windows() const;

    bool isActive() const { return m_active; }
    // Called when Qt reports that the application became active or inactive; tests
    // call it to stand for the desktop.
    void setActive(bool active);

    // ---- Modal windows and sessions
    struct ModalSession;
    int runModalForWindow(Window* window);
    ModalSession* beginModalSessionForWindow(Window* window);
    // Handles the pending events once; ModalResponseContinue unless the session was
    // stopped meanwhile, then the stop code.
    int runModalSession(ModalSession* session);
    void endModalSession(ModalSession* session);
    // Stop the innermost modal loop or session (with ModalResponseStop, the code, or
    // ModalResponseAbort).
    void stopModal();
    void stopModalWithCode(int code);
    void abortModal();
    Window* modalWindow() const;

    // ---- Sheets
    using SheetHandler = std::function<void(int returnCode)>;
    // Opens the sheet on the document window (centred along its top edge); without a
    // document window, as an application-modal window of its own.
    void beginSheet(Window* sheet, Window* documentWindow, SheetHandler handler = {});
    // Ends it: the sheet hides and its handler gets the code.
    void endSheet(Window* sheet, int returnCode = 0);

    // ---- Quitting
    enum class TerminateReply { Cancel, Now, Later };
    using TerminateReview = std::function<void(std::function<void(bool proceed)> done)>;
    void setTerminateReview(TerminateReview review) { m_terminateReview = std::move(review); }
    void setShouldTerminateHandler(std::function<TerminateReply()> handler) { m_shouldTerminate = std::move(handler); }
    // Ends the quit itself; tests install one that only records it.
    void setTerminator(std::function<void()> terminator) { m_terminator = std::move(terminator); }
    void terminate();
    // The answer of a should-terminate handler that said Later.
    void replyToApplicationShouldTerminate(bool shouldTerminate);
    bool isTerminating() const { return m_terminating; }

    // The document controller's responder: the last one of the command chain, after the
    // delegate (new, open, recent documents).
    Responder* documentControllerResponder() const { return m_documentControllerResponder; }
    void setDocumentControllerResponder(Responder* responder) { m_documentControllerResponder = responder; }

    // ---- Called by windows
    void windowWasMade(Window* window);
    void windowWillGo(Window* window);
    void windowDidBecomeActive(Window* window);
    void windowDidHide(Window* window);

private:
    Application();
    void setKeyWindow(Window* window);
    void postWindowNotification(const QString& name, Window* window);

    void askShouldTerminate();
    void finishTerminating();

    Responder* m_delegate = nullptr;
    Responder* m_documentControllerResponder = nullptr;
    TerminateReview m_terminateReview;
    std::function<TerminateReply()> m_shouldTerminate;
    std::function<void()> m_terminator;
    bool m_terminating = false;
    bool m_awaitingReply = false;
    Window* m_keyWindow = nullptr;
    Window* m_mainWindow = nullptr;
    std::vector<Window*> m_windows;
    bool m_active = true;
    std::vector<QPointer<Window>> m_hiddenByDeactivation;
    std::vector<std::unique_ptr<ModalSession>> m_sessions;
};

}  // namespace platform
