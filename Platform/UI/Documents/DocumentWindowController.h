#pragma once

// The controller of one of a document's windows. It shares the document (its
// DocumentResponder owns the document's window controllers), stands the document's
// responder after itself in the command chain, keeps the window's title to the
// document's display name with the edited mark ("[*]", shown while the document has
// unsaved changes), and gives the window the document's menus.
//
// Closing: the window's close button on the document's last window asks first when the
// document is edited (DocumentResponder::canCloseDocument) and closes it only on a yes;
// once the last window has closed, the document closes.
//
// Main thread only.

#include <Platform/UI/Windows/WindowController.h>

#include <QObject>
#include <QString>

#include <memory>

namespace platform {

class Document;
class DocumentResponder;

class DocumentWindowController : public WindowController {
public:
    explicit DocumentWindowController(const QString& windowNibName = {});
    // With a window made in code; the controller owns it.
    explicit DocumentWindowController(Window* window);
    ~DocumentWindowController() override;

    DocumentResponder* documentResponder() const { return m_responder; }
    const std::shared_ptr<Document>& sharedDocument() const { return m_document; }
    // Called by DocumentResponder::addWindowController: loads the window and ties it to
    // the document (title, menus, closing).
    void setDocumentResponder(DocumentResponder* responder);

    // Closing this window closes the document: by default when it is the document's last
    // window.
    virtual bool shouldCloseDocument() const;
    // The title for the document's name (the name by default).
    virtual QString windowTitleForDocumentDisplayName(const QString& displayName) const { return displayName; }
    void synchronizeWindowTitleWithDocumentName();
    // The document is closing (before its contents go): the window hides; subclasses
    // take their views apart first and call the base.
    virtual void documentIsClosing();

private:
    class CloseFilter;
    friend class CloseFilter;
    bool windowShouldClose();
    void windowMayHaveClosed();

    DocumentResponder* m_responder = nullptr;
    std::shared_ptr<Document> m_document;
    std::unique_ptr<QObject> m_closeFilter;
    bool m_closeApproved = false;
    std::shared_ptr<char> m_alive = std::make_shared<char>();
};

}  // namespace platform
