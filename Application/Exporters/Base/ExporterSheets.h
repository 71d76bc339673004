#pragma once

// What an export shows on the document window and asks of the user: the save panel, the
// progress sheet with its Cancel button, and alerts. The exporter drives it; the window
// layer binds real sheets to it, and tests record it. Main thread only.
//
// The progress sheet is modal while the page loop runs: the loop calls pumpProgress once
// after each page, which is where the sheet redraws and where its Cancel button reaches
// the exporter (Exporter::cancel).

#include <QString>
#include <QStringList>

#include <functional>

class ExporterSheets {
public:
    struct SavePanel {
        QString prompt;             // "Export"
        QString nameFieldValue;     // the exporter's display name
        QString directory;          // where the panel opens; empty: the panel's own current folder
        QStringList allowedExtensions;   // empty: any name
    };
    struct SavePanelResult {
        int returnCode = 0;         // 1 for the panel's OK
        QString path;               // the chosen file or folder
        QString directory;          // the folder the panel was left in
    };
    struct Alert {
        QString title;
        QString message;
        QString button;             // "OK"
        bool critical = false;
    };

    virtual ~ExporterSheets() = default;

    // Runs the save panel as a sheet; `completion` is called once, when it ends (it may be
    // called before this returns).
    virtual void beginSavePanel(const SavePanel& panel, std::function<void(const SavePanelResult&)> completion) = 0;

    // The progress sheet: begun with the number of pages (current page 1, range 1 to
    // numPages), told each page's one-based position in the range, pumped once a page.
    virtual void beginProgressSheet(int numPages) = 0;
    virtual void showPageProgress(int position) = 0;
    virtual void pumpProgress() {}
    virtual void endProgressSheet() = 0;

    virtual void showAlert(const Alert& alert) = 0;
};
