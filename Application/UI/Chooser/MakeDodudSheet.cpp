/*
 * Puts a template browser on a sheet and feeds the accepted template to a document. The button and
 * a double click both end the sheet with code 1, Cancel with 0, and the reading waits until the
 * sheet's end handler runs. The document is held weakly, so an open sheet does not keep it alive
 * and the handler must cope with its loss.
 */
#include <Application/UI/Chooser/MakeDodudSheet.h>

#include <Application/Documents/DodudDocument.h>
#include <Application/Documents/Files/TFDocumentTypes.h>
#include <Application/Documents/Window/DodudWindowController.h>

#include <ZVFoundation/Logging/ZVLog.h>

#include <Platform/Core/Error.h>
#include <Platform/UI/Windows/Application.h>
#include <Platform/UI/Windows/Window.h>

#include <QVBoxLayout>

MakeDodudSheet::MakeDodudSheet(std::shared_ptr<DodudDocument> document) : m_document(std::move(document))
{
    registerAction(QStringLiteral("chooseMakeDodudTemplate:"), [this](QObject*) { chooseMakeDodudTemplate(); });
    registerAction(QStringLiteral("cancelMakeDodudSheet:"), [this](QObject*) { cancelMakeDodudSheet(); });
}

MakeDodudSheet::~MakeDodudSheet()
{
    // The delegate is a bare pointer to this sheet, so it is cleared before the controller goes.
    if (m_templateViewController)
        m_templateViewController->setDelegate(nullptr);
    m_templateViewController.reset();
    close();
}

void MakeDodudSheet::startDodud(platform::Window* scriptWindow)
{
    // Built once and reused by later calls. The outlet is a QPointer: it reads null again if the
    // window is destroyed, and the next call builds anew.
    if (!_makeDodudSheet) {
        loadNib();
        m_templateViewController = std::make_unique<TemplateViewController>();
        if (_templateHostingView && m_templateViewController->view()) {
            auto* layout = new QVBoxLayout(_templateHostingView);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(m_templateViewController->view());
        }
        m_templateViewController->setShowsScripts(false);
        m_templateViewController->setDelegate(this);
    }
    if (!_makeDodudSheet)
        return;
    platform::Application::sharedApplication().beginSheet(_makeDodudSheet, scriptWindow,
                                                          [this](int returnCode) { makeDodudSheetDidEnd(returnCode); });
}

void MakeDodudSheet::chooseMakeDodudTemplate()
{
    if (_makeDodudSheet)
        platform::Application::sharedApplication().endSheet(_makeDodudSheet, 1);
}

void MakeDodudSheet::cancelMakeDodudSheet()
{
    if (_makeDodudSheet)
        platform::Application::sharedApplication().endSheet(_makeDodudSheet, 0);
}

// The path is not used: the end handler asks the browser for its selection, which is what the
// double click reported.
void MakeDodudSheet::templateViewControllerOpenTemplateAtPath(TemplateViewController&, const QString&)
{
    chooseMakeDodudTemplate();
}

void MakeDodudSheet::makeDodudSheetDidEnd(int returnCode)
{
    const std::shared_ptr<DodudDocument> document = m_document.lock();
    // Cancel, a document gone while the sheet was up, or no browser: each leaves without touching
    // anything.
    if (returnCode != 1 || !document || !m_templateViewController)
        return;
    const QString path = m_templateViewController->selectedPath();
    if (path.isNull())
        return;
    platform::Error error;
    if (!document->readDodudFromPath(path, TFTemplateUTIType, &error)) {
        ZV_ERROR(QStringLiteral("failed to start comic from template: %1").arg(path));
        document->presentError(error);
        return;
    }
    if (const auto& window = document->windowController()) {
        window->prepareForDodudEditing();
        window->showComicEditingPanes();
    }
}
