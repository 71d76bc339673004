#pragma once

// The window half of the document controller, and its place at the end of the command
// chain (after the application's delegate): "newDocument:", "openDocument:",
// "openRecentDocument:" and "clearRecentDocuments:". It opens documents with their
// windows (a document already open only comes to the front), keeps the recent
// documents, gives every document window the same menus, installs the error presenter,
// and reviews the edited documents before the application quits.
//
// The application tells it how a document's window half is made (the document class's
// DocumentResponder subclass and its window controllers); without that each document gets
// a plain responder and one empty window.
//
// Main thread only.

#include <Platform/UI/Documents/RecentDocuments.h>
#include <Platform/UI/Events/Responder.h>
#include <Platform/UI/Windows/MenuDescription.h>

#include <QList>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

class QMenu;

namespace platform {

class Document;
class DocumentController;
class DocumentResponder;
class Error;
class UserDefaults;

class DocumentControllerResponder : public Responder {
public:
    // Becomes the application's document controller responder and installs the error
    // presenter; gives both up when it goes.
    DocumentControllerResponder(std::shared_ptr<DocumentController> controller, UserDefaults& defaults);
    ~DocumentControllerResponder() override;

    DocumentControllerResponder(const DocumentControllerResponder&) = delete;
    DocumentControllerResponder& operator=(const DocumentControllerResponder&) = delete;

    const std::shared_ptr<DocumentController>& documentController() const { return m_controller; }
    RecentDocuments& recentDocuments() { return m_recents; }

    // Makes a document's responder with its window controllers added.
    using WindowFactory = std::function<std::shared_ptr<DocumentResponder>(const std::shared_ptr<Document>&)>;
    void setWindowFactory(WindowFactory factory) { m_windowFactory = std::move(factory); }

    // The menus of every document window (set before documents open).
    void setMenuDescription(MenuDescription description) { m_menus = std::move(description); }
    const MenuDescription& menuDescription() const { return m_menus; }
    // The File menu: New, Open…, Open Recent, Close, Save, Save As…, Save a Copy…,
    // Revert to Saved, Page Setup…, Print…, Quit, with the standard shortcuts.
    MenuDescription::Item standardFileMenu();
    // Fills a menu with the recent documents and "Clear Menu".
    void fillOpenRecentMenu(QMenu& menu);

    // ---- Opening
    // The document of the file, with its windows shown (an open one to the front); null
    // with the error, which has also been presented.
    std::shared_ptr<Document> openDocumentWithContentsOfURL(const QUrl& url, Error* error = nullptr);
    std::shared_ptr<Document> openUntitledDocument(Error* error = nullptr);
    // The open panel (on the main window when there is one), then each file chosen opened.
    void runOpenPanel();

    // ---- The open documents' window halves
    const std::vector<std::shared_ptr<DocumentResponder>>& documentResponders() const { return m_responders; }
    DocumentResponder* responderForDocument(const Document* document) const;
    // Adds a document made elsewhere (recovery, templates) with its windows.
    DocumentResponder* addDocument(const std::shared_ptr<Document>& document);

    // ---- Quitting
    // Each edited document is asked in turn ("Save", "Don't Save", "Cancel"), its window
    // to the front; a document answered is closed. Cancel, or a save that fails, stops
    // there: done(false) and no later document is asked. done(true) after the last.
    void reviewUnsavedDocuments(std::function<void(bool proceed)> done);

    bool validateUserInterfaceItem(UserInterfaceItem& item) override;

private:
    void documentDidClose(DocumentResponder& responder);
    void reviewNext(std::shared_ptr<std::vector<std::weak_ptr<Document>>> queue, std::function<void(bool)> done);

    std::shared_ptr<DocumentController> m_controller;
    RecentDocuments m_recents;
    WindowFactory m_windowFactory;
    MenuDescription m_menus;
    std::vector<std::shared_ptr<DocumentResponder>> m_responders;
    std::shared_ptr<char> m_alive = std::make_shared<char>();
};

}  // namespace platform
