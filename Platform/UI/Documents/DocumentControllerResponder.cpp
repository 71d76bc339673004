/*
 * Joins the document controller to the application's menus, windows and quitting. Opening a
 * document, from a command, the open panel or the recent files, goes through the controller and
 * then addDocument, which gives the document a responder with a window and lists it in
 * m_responders. That list is the shared state: error sheets and the quit review look documents up
 * in it, and a closing responder is taken out of it. Questions are answered in later callbacks,
 * which check m_alive before they touch this object.
 */
#include <Platform/UI/Documents/DocumentControllerResponder.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Core/Documents/Document.h>
#include <Platform/Core/Documents/DocumentController.h>
#include <Platform/UI/Documents/DocumentFilePanel.h>
#include <Platform/UI/Documents/DocumentResponder.h>
#include <Platform/UI/Documents/DocumentWindowController.h>
#include <Platform/UI/Actions/ActionRouter.h>
#include <Platform/UI/Documents/DocumentWindowErrorPresenter.h>
#include <Platform/UI/Windows/Application.h>
#include <Platform/UI/Windows/Window.h>

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>

namespace platform {

namespace {

QString localized(const char* text)
{
    // The titles contain characters beyond ASCII, such as the ellipsis, so they are read as UTF-8.
    return Bundle::mainBundle().localizedString(QString::fromUtf8(text));
}

// Carries a recent file's URL on its menu item: fillOpenRecentMenu writes it and the
// openRecentDocument: action reads it back.
constexpr const char* kURLProperty = "documentURL";

}  // namespace

DocumentControllerResponder::DocumentControllerResponder(std::shared_ptr<DocumentController> controller, UserDefaults& defaults)
    : m_controller(std::move(controller)), m_recents(defaults)
{
    Application& app = Application::sharedApplication();
    // These hooks are application-wide and capture this object, so the destructor has to take them
    // out again.
    app.setDocumentControllerResponder(this);
    app.setTerminateReview([this](std::function<void(bool)> done) { reviewUnsavedDocuments(std::move(done)); });
    // The window is looked up when an error is shown, not now; a document without a responder
    // gives no window.
    Document::setErrorPresenter(std::make_shared<DocumentWindowErrorPresenter>([this](const Document* document) -> QWidget* {
        DocumentResponder* responder = responderForDocument(document);
        return responder ? responder->windowForSheet() : nullptr;
    }));

    registerAction(QStringLiteral("newDocument:"), [this](QObject*) { openUntitledDocument(); });
    registerAction(QStringLiteral("openDocument:"), [this](QObject*) { runOpenPanel(); });
    registerAction(QStringLiteral("openRecentDocument:"), [this](QObject* sender) {
        // Without a sender, or with one that has no URL property, the URL is empty and nothing
        // opens.
        const QUrl url = sender ? sender->property(kURLProperty).toUrl() : QUrl();
        if (!url.isEmpty())
            openDocumentWithContentsOfURL(url);
    });
    registerAction(QStringLiteral("clearRecentDocuments:"), [this](QObject*) { m_recents.clearRecentDocuments(); });
}

DocumentControllerResponder::~DocumentControllerResponder()
{
    Application& app = Application::sharedApplication();
    // If another responder has been installed since, the hooks are that one's and stay.
    if (app.documentControllerResponder() == this) {
        app.setDocumentControllerResponder(nullptr);
        app.setTerminateReview({});
        Document::setErrorPresenter(nullptr);
    }
    for (const auto& responder : m_responders)
        responder->setClosedHandler({});
}

// ---- Menus

MenuDescription::Item DocumentControllerResponder::standardFileMenu()
{
    using Item = MenuDescription::Item;
    // Items hold only command names. newDocument: and openDocument: are registered in the
    // constructor; others, such as saveDocument:, are not and need another object to answer them.
    // The recent files submenu calls back into this object, so the menu must not be filled after
    // it is gone.
    return Item::submenu(localized("&File"), {
        Item::commandItem(localized("&New"), QStringLiteral("newDocument:"), QKeySequence::New),
        Item::commandItem(localized("&Open…"), QStringLiteral("openDocument:"), QKeySequence::Open),
        Item::filledSubmenu(localized("Open &Recent"), [this](QMenu& menu) { fillOpenRecentMenu(menu); }),
        Item::separatorItem(),
        Item::commandItem(localized("&Close"), QStringLiteral("performClose:"), QKeySequence::Close),
        Item::commandItem(localized("&Save"), QStringLiteral("saveDocument:"), QKeySequence::Save),
        Item::commandItem(localized("Save &As…"), QStringLiteral("saveDocumentAs:"), QKeySequence::SaveAs),
        Item::commandItem(localized("Save a &Copy…"), QStringLiteral("saveDocumentTo:")),
        Item::commandItem(localized("Re&vert to Saved"), QStringLiteral("revertDocumentToSaved:")),
        Item::separatorItem(),
        Item::commandItem(localized("Page Set&up…"), QStringLiteral("runPageLayout:")),
        Item::commandItem(localized("&Print…"), QStringLiteral("printDocument:"), QKeySequence::Print),
        Item::separatorItem(),
        Item::commandItem(localized("&Quit"), QStringLiteral("terminate:"), QKeySequence::Quit),
    });
}

void DocumentControllerResponder::fillOpenRecentMenu(QMenu& menu)
{
    for (QAction* action : menu.actions()) {
        menu.removeAction(action);
        // Deleted later rather than now, as an action may still be in the middle of being
        // triggered.
        action->deleteLater();
    }
    for (const QUrl& url : m_recents.recentDocumentURLs()) {
        // The label is only the file name, so two files of the same name are told apart by the
        // tooltip's full path.
        QAction* item = menu.addAction(QFileInfo(url.toLocalFile()).fileName());
        item->setToolTip(url.toLocalFile());
        item->setProperty(kURLProperty, url);
        ActionRouter::setCommand(item, QStringLiteral("openRecentDocument:"));
    }
    if (!menu.isEmpty())
        menu.addSeparator();
    ActionRouter::setCommand(menu.addAction(localized("Clear Menu")), QStringLiteral("clearRecentDocuments:"));
    // The items are new on each fill, so they are validated here; with no recent files,
    // validateUserInterfaceItem turns down the clear command.
    ActionRouter::shared().validateMenu(&menu);
}

// ---- Opening

DocumentResponder* DocumentControllerResponder::responderForDocument(const Document* document) const
{
    // Documents are compared by address. The pointer returned is owned by the list, so look it up
    // again after anything that may close the document.
    for (const auto& responder : m_responders)
        if (responder->document().get() == document)
            return responder.get();
    return nullptr;
}

DocumentResponder* DocumentControllerResponder::addDocument(const std::shared_ptr<Document>& document)
{
    if (!document)
        return nullptr;
    // A document that is already listed keeps its responder and window, so adding it twice is
    // harmless.
    if (DocumentResponder* known = responderForDocument(document.get()))
        return known;
    std::shared_ptr<DocumentResponder> responder = m_windowFactory ? m_windowFactory(document) : nullptr;
    // With no factory, or one that returns null, the document gets a plain window of 640 by 480.
    if (!responder) {
        responder = std::make_shared<DocumentResponder>(document);
        auto* window = new Window(Rect(120, 120, 640, 480),
                                  TitledWindowMask | ClosableWindowMask | MiniaturizableWindowMask | ResizableWindowMask);
        responder->addWindowController(std::make_shared<DocumentWindowController>(window));
    }
    if (!m_menus.menus.empty())
        responder->setMenuDescription(&m_menus);
    responder->setClosedHandler([this](DocumentResponder& closed) { documentDidClose(closed); });
    responder->setSavedHandler([this](const QUrl& url) { m_recents.noteNewRecentDocumentURL(url); });
    m_responders.push_back(responder);
    m_controller->addDocument(document);
    return responder.get();
}

std::shared_ptr<Document> DocumentControllerResponder::openDocumentWithContentsOfURL(const QUrl& url, Error* error)
{
    Error failure;
    std::shared_ptr<Document> document = m_controller->openDocumentWithContentsOfURL(url, &failure);
    if (!document) {
        // The failure is both shown to the user and handed to the caller, so callers need not
        // present it again.
        if (std::shared_ptr<DocumentErrorPresenter> presenter = Document::errorPresenter())
            presenter->presentError(failure, nullptr);
        setError(error, failure);
        return nullptr;
    }
    // An open document comes forward instead of opening again.
    DocumentResponder* responder = addDocument(document);
    if (responder)
        responder->showWindows();
    // Noted for a document that was already open too, under the document's own URL rather than the
    // one asked for.
    m_recents.noteNewRecentDocumentURL(document->fileURL());
    return document;
}

std::shared_ptr<Document> DocumentControllerResponder::openUntitledDocument(Error* error)
{
    Error failure;
    std::shared_ptr<Document> document = m_controller->openUntitledDocument(&failure);
    if (!document) {
        if (std::shared_ptr<DocumentErrorPresenter> presenter = Document::errorPresenter())
            presenter->presentError(failure, nullptr);
        setError(error, failure);
        return nullptr;
    }
    if (DocumentResponder* responder = addDocument(document))
        responder->showWindows();
    return document;
}

void DocumentControllerResponder::runOpenPanel()
{
    auto* panel = new DocumentFilePanel(DocumentFilePanel::Mode::Open, Application::sharedApplication().mainWindow(),
                                        m_controller->documentTypes());
    panel->setAllowsMultipleSelection(true);
    panel->setDirectoryPath(QStringLiteral("~/Documents"));
    QPointer<DocumentFilePanel> guard(panel);
    panel->begin([this, alive = std::weak_ptr<char>(m_alive), guard](bool accepted) {
        // The panel answers later, when this object or the panel itself may be gone; both are
        // checked before use.
        if (alive.expired() || !accepted || !guard)
            return;
        // Each file opens on its own: if the second of three fails, its error is shown and the
        // third is still opened.
        for (const QUrl& url : guard->URLs())
            openDocumentWithContentsOfURL(url);
    });
}

void DocumentControllerResponder::documentDidClose(DocumentResponder& responder)
{
    // Freed once the event that closed it has been handled (its own close is on the stack).
    auto it = std::find_if(m_responders.begin(), m_responders.end(),
                           [&responder](const auto& listed) { return listed.get() == &responder; });
    if (it == m_responders.end())
        return;
    // Once erased, the responder is no longer found by lookups, but this share keeps it alive. The
    // queued call below has an empty body and exists only to hold that share until the event loop
    // runs it.
    std::shared_ptr<DocumentResponder> gone = *it;
    m_responders.erase(it);
    QMetaObject::invokeMethod(QCoreApplication::instance(), [gone] {}, Qt::QueuedConnection);
}

// ---- Quitting

void DocumentControllerResponder::reviewUnsavedDocuments(std::function<void(bool proceed)> done)
{
    // Weak references, so that the review does not keep a document alive that closes while a
    // question is open. The queue itself is shared because it passes from one callback to the
    // next.
    auto queue = std::make_shared<std::vector<std::weak_ptr<Document>>>();
    for (const auto& responder : m_responders)
        if (responder->document() && responder->document()->isDocumentEdited())
            queue->push_back(responder->document());
    reviewNext(queue, std::move(done));
}

// Asks about one document at a time. With A and B edited, it asks about A and returns; a yes
// closes A and comes back here for B, while a no reports false and B is not asked about. An empty
// queue reports true at once.
void DocumentControllerResponder::reviewNext(std::shared_ptr<std::vector<std::weak_ptr<Document>>> queue,
                                             std::function<void(bool)> done)
{
    while (!queue->empty()) {
        std::shared_ptr<Document> document = queue->front().lock();
        // Taken off before asking, so the callback carries on with the next document.
        queue->erase(queue->begin());
        DocumentResponder* responder = document ? responderForDocument(document.get()) : nullptr;
        // Checked again because the document may have been closed or saved since the queue was
        // built.
        if (!responder || !document->isDocumentEdited())
            continue;
        std::weak_ptr<Document> weak = document;
        responder->canCloseDocument([this, alive = std::weak_ptr<char>(m_alive), queue, done, weak](bool canClose) {
            // If this object has gone, quitting is refused. The callback has its own copy of done,
            // so it can still report.
            if (alive.expired()) {
                done(false);
                return;
            }
            if (!canClose) {
                done(false);
                return;
            }
            // The responder is looked up anew, as the document may have closed while the question
            // was open.
            if (std::shared_ptr<Document> answered = weak.lock())
                if (DocumentResponder* r = responderForDocument(answered.get()))
                    r->close();
            reviewNext(queue, done);
        });
        // The callback now carries the review on; falling through to done(true) would approve
        // quitting before the answer.
        return;
    }
    done(true);
}

// ---- Validation

bool DocumentControllerResponder::validateUserInterfaceItem(UserInterfaceItem& item)
{
    // Only the clear command depends on state here; the other commands are always enabled.
    if (item.action() == u"clearRecentDocuments:")
        return !m_recents.recentDocumentURLs().isEmpty();
    return true;
}

}  // namespace platform
