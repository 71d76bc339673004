#pragma once

// What a comic document tells its window, and asks it. The document owns one window
// controller (none while it has no window: opening for an import or an export, the
// tests); the controller of the document window (in the application's interface
// layer) implements this, besides being the platform's window controller, and
// forwards to its views and panes. Every call is made on the main thread.

#include <Application/Documents/Files/SaveProgress.h>

#include <Platform/Core/KeyValueObserving.h>

#include <QByteArray>

#include <memory>

class DodudDocument;

namespace ToonfoldDocuments {

class DodudWindowController {
public:
    virtual ~DodudWindowController();

    // The comic is about to be replaced, and has been (the comic view rebinds).
    virtual void dodudWillChange() {}
    virtual void dodudDidChange() {}
    // The comic's pages were inserted or removed (the pages pane reloads, the comic view
    // adds or drops the page); the element index changed (undo reselection); the
    // facing-pages setting changed (two pages a row).
    virtual void pagesChanged(const platform::KeyValueChange&) {}
    virtual void elementsChanged(const platform::KeyValueChange&) {}
    virtual void facingPagesChanged() {}
    // The page format changed: the pages pane reloads and the comic view redraws.
    virtual void pageFormatChanged() {}
    // An element of the comic changed: the Style toolbar item follows the selection.
    virtual void refreshStyleToolbarItem() {}
    // A tool is tracking the mouse or the keyboard in the comic view.
    virtual bool isRespondingToUserInput() const { return false; }
    // A script alone got a comic (the start-comic sheet): the window is prepared for
    // comic editing, then the element well, the pages-and-styles pane, the libraries
    // pane, the page editor and the format bar come into view.
    virtual void prepareForDodudEditing() {}
    virtual void showComicEditingPanes() {}
    // The document closes: the window's own steps of closing (selection, views, panes,
    // the thumbnail timer and queue) run here, before the document releases its comic.
    virtual void documentWillClose() {}

    // --- Saving

    // The window's layout goes into the comic's view settings (_updateViewSettings),
    // before every save.
    virtual void updateViewSettings() {}
    // The save-progress panel: its modal session begins (the bar determinate, drawn once)
    // before a write, what the writers report reaches it, and it is dismissed after.
    virtual void beginSaveProgress() {}
    virtual SaveProgress saveProgress() { return {}; }
    virtual void dismissSaveWarningSheet() {}
    // The thumbnail timer: stopped for a write and started again afterwards (starting a
    // running timer does nothing).
    virtual void disableSyncTimers() {}
    virtual void enableSyncTimers() {}
    // The script editor's text as RTF (null: the editor has none, the document's own
    // script data is saved) and its thumbnail for a comic of a script alone.
    virtual QByteArray scriptRTFData() const { return {}; }
    virtual QByteArray scriptThumbnailPNG() const { return {}; }
    // The pages pane shows the thumbnails a save wrote.
    virtual void syncPageIconView() {}
};

}  // namespace ToonfoldDocuments
