#pragma once

// What stands for a document in the command chain. The document itself is window-less
// (platform::Document is no responder); every window of the document has this as its
// controller's document, so "saveDocument:", "saveDocumentAs:", "saveDocumentTo:",
// "revertDocumentToSaved:", "performClose:", "printDocument:" and "runPageLayout:" reach
// it from any of the document's windows. It runs the window half of those operations:
// the save panel, the question before closing, the question before reverting, and
// closing the document when its last window closes. A document class with a window of
// its own derives from it and fills the hooks.
//
// The flows never wait: each panel and question is a sheet on the document's window
// whose answer goes on with the flow, and a caller that needs the outcome passes a
// completion (told once).
//
// Main thread only.

#include <Platform/Core/Documents/Document.h>
#include <Platform/UI/Events/Responder.h>

#include <functional>
#include <memory>
#include <vector>

namespace platform {

class DocumentFilePanel;
class DocumentWindowController;
class MenuDescription;
class Window;

class DocumentResponder : public Responder {
public:
    using Completion = std::function<void(bool succeeded)>;

    explicit DocumentResponder(std::shared_ptr<Document> document);
    ~DocumentResponder() override;

    DocumentResponder(const DocumentResponder&) = delete;
    DocumentResponder& operator=(const DocumentResponder&) = delete;

    const std::shared_ptr<Document>& document() const { return m_document; }
    // Expires when the responder goes (for answers that arrive later).
    std::weak_ptr<const void> lifetime() const { return m_alive; }
    UndoManager* undoManager() const override;

    // ---- Windows
    const std::vector<std::shared_ptr<DocumentWindowController>>& windowControllers() const { return m_windowControllers; }
    void addWindowController(std::shared_ptr<DocumentWindowController> controller);
    // The window the document's sheets go on: the first window's; null without one.
    Window* windowForSheet() const;
    // Every window of the document to the front, the first one key.
    void showWindows();
    void synchronizeWindowTitles();
    // The menus each of its windows carries (null: none).
    void setMenuDescription(const MenuDescription* description);
    const MenuDescription* menuDescription() const { return m_menuDescription; }
    // Called by a window controller whose window closed: the last one closes the document.
    void windowControllerDidClose(DocumentWindowController* controller);

    // ---- The flows
    // Save to the document's file; a document without one runs the save panel.
    void saveDocument(Completion completion = {});
    // The save panel for Save As or Save To, then the save.
    void runSavePanel(Document::SaveOperation operation, Completion completion = {});
    // True at once for a document without changes; else the question "Save", "Don't
    // Save", "Cancel": Save saves (through the panel when untitled) and answers whether
    // the save succeeded; Cancel answers false.
    void canCloseDocument(Completion completion);
    // The question, then the document read again from its file.
    void revertDocumentToSaved(Completion completion = {});
    // Closes the windows and the document, without asking.
    void close();
    bool isClosing() const { return m_closing; }

    // Told once, when the document has closed.
    void setClosedHandler(std::function<void(DocumentResponder&)> handler) { m_closedHandler = std::move(handler); }
    // Told the URL after each save that gave the document a file (Save, Save As).
    void setSavedHandler(std::function<void(const QUrl&)> handler) { m_savedHandler = std::move(handler); }

    bool validateUserInterfaceItem(UserInterfaceItem& item) override;

protected:
    // ---- Hooks for the document class's window half
    // Before the question of closing (the comic deselects).
    virtual void willAskToClose() {}
    // Before every save and save panel (the comic deselects and keeps its layout).
    virtual void willSave(Document::SaveOperation) {}
    // After the panel is set up from the type table, before it shows; false: no panel.
    virtual bool prepareSavePanel(DocumentFilePanel&) { return true; }
    // A folder the save panel must start in (the administrator's preferred folder);
    // empty: the document's own folder, else the documents folder.
    virtual QString preferredSaveDirectory() const { return {}; }
    // A save went through (after the recent documents and titles were brought up to date).
    virtual void didSave(Document::SaveOperation) {}
    // Printing and page setup: disabled unless the document class prints.
    virtual bool canPrintDocument() const { return false; }
    virtual void printDocument() {}
    virtual void runPageLayout() {}

private:
    void saveToURL(const QUrl& url, const QString& type, Document::SaveOperation operation, const Completion& completion);
    void documentEditedChanged();

    std::shared_ptr<Document> m_document;
    std::vector<std::shared_ptr<DocumentWindowController>> m_windowControllers;
    const MenuDescription* m_menuDescription = nullptr;
    std::shared_ptr<Object> m_editedObserver;
    std::function<void(DocumentResponder&)> m_closedHandler;
    std::function<void(const QUrl&)> m_savedHandler;
    bool m_closing = false;
    bool m_questionShown = false;
    // Answers of panels and questions come from the event loop: they go on only while
    // this lives.
    std::shared_ptr<char> m_alive = std::make_shared<char>();
};

}  // namespace platform
