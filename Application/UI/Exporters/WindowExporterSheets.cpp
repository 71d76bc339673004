/*
 * Puts an export's save panel, progress and alerts on one document window. The progress sheet is
 * loaded at first use and kept for later exports, and _progressOpen marks the time between
 * beginProgressSheet and endProgressSheet: outside it, pumping and ending do nothing. A Cancel
 * click handled by pumpProgress goes to the exporter set with setExporter.
 */
#include <Application/UI/Exporters/WindowExporterSheets.h>

#include <Application/Exporters/Base/Exporter.h>

#include <Platform/UI/Interface/InterfaceRegistry.h>
#include <Platform/UI/Panels/AlertSheet.h>
#include <Platform/UI/Panels/FilePanel.h>
#include <Platform/UI/Windows/Application.h>
#include <Platform/UI/Windows/Window.h>

#include <QCoreApplication>

#include <algorithm>

const QString WindowExporterSheets::ProgressSheetNibName = QStringLiteral("ExporterProgressSheet");
const QString WindowExporterSheets::CancelAction = QStringLiteral("cancel:");

WindowExporterSheets::WindowExporterSheets(platform::Window* window) : _window(window)
{
    registerAction(CancelAction, [this](QObject*) { cancel(); });
}

WindowExporterSheets::~WindowExporterSheets()
{
    platform::InterfaceRegistry::releaseTopLevelObjects(_topLevelObjects);
}

// Needs this object to be owned by a shared_ptr, as shared_from_this throws otherwise. The panel's
// return code is passed on as it is, so telling a cancelled panel from a confirmed one is up to
// the completion.
void WindowExporterSheets::beginSavePanel(const SavePanel& panel, std::function<void(const SavePanelResult&)> completion)
{
    auto filePanel = platform::FilePanel::savePanel();
    filePanel->setPrompt(panel.prompt);
    filePanel->setNameFieldStringValue(panel.nameFieldValue);
    filePanel->setDirectory(panel.directory);
    filePanel->setAllowedFileTypes(panel.allowedExtensions);
    _savePanel = filePanel;
    // The panel holds the sheets until it ends: the export then shows its progress here.
    std::shared_ptr<WindowExporterSheets> self = shared_from_this();
    filePanel->beginSheetModalForWindow(_window, [self, completion = std::move(completion)](
                                                     const platform::FilePanel::Result& answer) {
        SavePanelResult result;
        result.returnCode = answer.returnCode;
        result.path = answer.path();
        result.directory = answer.directory;
        if (completion)
            completion(result);
    });
}

void WindowExporterSheets::loadProgressSheet()
{
    if (_progressSheet)
        return;
    // Reached again when the sheet has been destroyed, which clears its QPointer; what is left of
    // the earlier load is released before a new one.
    platform::InterfaceRegistry::releaseTopLevelObjects(_topLevelObjects);
    platform::InterfaceRegistry::shared().loadInterface(ProgressSheetNibName, this, _topLevelObjects);
}

void WindowExporterSheets::beginProgressSheet(int numPages)
{
    loadProgressSheet();
    if (!_progressSheet)
        return;
    // For 0 pages the bar's range is 1 to 1, while the label shows the number as given.
    const int count = std::max(numPages, 1);
    if (_currentPage)
        _currentPage->setText(QStringLiteral("1"));
    if (_numberOfPages)
        _numberOfPages->setText(QString::number(numPages));
    if (_progress) {
        _progress->setRange(1, count);
        _progress->setValue(1);
    }
    // The sheet is reused, and an earlier cancel() may have left the button disabled.
    if (_cancelButton)
        _cancelButton->setEnabled(true);
    _progressOpen = true;
    platform::Application::sharedApplication().beginSheet(_progressSheet, _window);
    // Painted at once, since update() would wait for the event loop.
    _progressSheet->repaint();
}

void WindowExporterSheets::showPageProgress(int position)
{
    // With 12 pages a position of 0 shows as 1 and 13 as 12 on the bar; the label gets the number
    // unclamped.
    if (_progress)
        _progress->setValue(std::clamp(position, _progress->minimum(), _progress->maximum()));
    if (_currentPage)
        _currentPage->setText(QString::number(position));
    if (_progressSheet && _progressSheet->isVisible())
        _progressSheet->repaint();
}

// Handlers run inside this call, so the caller can find the export cancelled or the sheet closed
// when it returns.
void WindowExporterSheets::pumpProgress()
{
    // What a modal session does between steps: the pending events, Cancel among them.
    if (_progressOpen)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void WindowExporterSheets::endProgressSheet()
{
    if (!_progressOpen)
        return;
    _progressOpen = false;
    if (_progressSheet) {
        platform::Application::sharedApplication().endSheet(_progressSheet, 0);
        _progressSheet->orderOut();
    }
}

void WindowExporterSheets::cancel()
{
    if (auto exporter = _exporter.lock()) {
        exporter->cancel();
        if (_cancelButton)
            _cancelButton->setEnabled(exporter->cancelButtonEnabled());
    }
}

void WindowExporterSheets::showAlert(const Alert& alert)
{
    auto sheet = platform::AlertSheet::alertWithMessage(
        alert.title, alert.message, alert.button,
        alert.critical ? platform::AlertSheet::Style::Critical : platform::AlertSheet::Style::Warning);
    _alertSheet = sheet;
    sheet->beginSheetModalForWindow(_window, {});
}
