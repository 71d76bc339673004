#pragma once

// What an export shows on a document window (ExporterSheets): the save panel as a
// window-modal file panel, the export's progress sheet with its Cancel button, and
// alerts as window-modal alert sheets. Nothing here waits in an event loop of its own:
// the panel and the alerts answer through their completions, and the progress sheet
// handles the events pending at each pumpProgress (once a page), which is where its
// Cancel button reaches the exporter (Exporter::cancel).
//
// The sheets object is held by its window's owner; while a save panel is open the
// panel holds it too, so an export whose picker has gone still gets its sheets.
//
// Main thread only.

#include <Application/Exporters/Base/ExporterSheets.h>

#include <Platform/UI/Events/Responder.h>
#include <Platform/UI/Windows/Window.h>

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <memory>
#include <vector>

class Exporter;

namespace platform {
class AlertSheet;
class FilePanel;
}  // namespace platform

class WindowExporterSheets : public ExporterSheets,
                             public platform::Responder,
                             public std::enable_shared_from_this<WindowExporterSheets> {
public:
    // The name of the progress sheet's interface file.
    static const QString ProgressSheetNibName;
    // The command of the progress sheet's Cancel button.
    static const QString CancelAction;

    explicit WindowExporterSheets(platform::Window* window);
    ~WindowExporterSheets() override;
    WindowExporterSheets(const WindowExporterSheets&) = delete;
    WindowExporterSheets& operator=(const WindowExporterSheets&) = delete;

    platform::Window* window() const { return _window; }
    // The exporter whose Cancel the progress sheet presses (not retained).
    void setExporter(const std::shared_ptr<Exporter>& exporter) { _exporter = exporter; }

    void beginSavePanel(const SavePanel& panel, std::function<void(const SavePanelResult&)> completion) override;
    void beginProgressSheet(int numPages) override;
    void showPageProgress(int position) override;
    void pumpProgress() override;
    void endProgressSheet() override;
    void showAlert(const Alert& alert) override;

    // The open save panel and the last alert shown (null when none is open), for tests.
    std::shared_ptr<platform::FilePanel> savePanel() const { return _savePanel.lock(); }
    std::shared_ptr<platform::AlertSheet> alertSheet() const { return _alertSheet.lock(); }
    bool isProgressSheetOpen() const { return _progressOpen; }

    // The progress sheet's outlets (its interface file connects them).
    QPointer<platform::Window> _progressSheet;
    QPointer<QLabel> _itemLabel;
    QPointer<QProgressBar> _progress;
    QPointer<QLabel> _numberOfPages;
    QPointer<QLabel> _currentPage;
    QPointer<QPushButton> _cancelButton;

private:
    void loadProgressSheet();
    void cancel();

    QPointer<platform::Window> _window;
    std::weak_ptr<Exporter> _exporter;
    std::weak_ptr<platform::FilePanel> _savePanel;
    std::weak_ptr<platform::AlertSheet> _alertSheet;
    bool _progressOpen = false;
    std::vector<QPointer<QObject>> _topLevelObjects;
};
