#pragma once

// The start-comic sheet of a document that holds a script alone: the template browser
// (comic templates only) on a sheet of the script's window. Choosing a template (the
// button or a double click) reads its comic into the document and brings the comic's
// panes and format bar into view; Cancel leaves the document as it was.
//
// Main thread only.

#include <Application/UI/Chooser/TemplateViewController.h>

#include <ZVAppKit/Controllers/ZVNibController.h>

#include <QPointer>

#include <memory>

class DodudDocument;

namespace platform {
class Window;
}

class MakeDodudSheet : public ZVNibController, public TemplateViewControllerDelegate {
public:
    explicit MakeDodudSheet(std::shared_ptr<DodudDocument> document);
    ~MakeDodudSheet() override;

    QString nibName() const override { return QStringLiteral("MakeDodud"); }

    // Loads the sheet the first time and runs it on the script's window.
    void startDodud(platform::Window* scriptWindow);
    void chooseMakeDodudTemplate();
    void cancelMakeDodudSheet();
    void templateViewControllerOpenTemplateAtPath(TemplateViewController& controller, const QString& path) override;
    // 1: the chosen template's comic becomes the document's; 0: nothing.
    void makeDodudSheetDidEnd(int returnCode);

    TemplateViewController* templateViewController() const { return m_templateViewController.get(); }
    platform::Window* sheet() const { return _makeDodudSheet; }

    // The interface file's outlets.
    QPointer<platform::Window> _makeDodudSheet;
    QPointer<QWidget> _templateHostingView;

private:
    std::weak_ptr<DodudDocument> m_document;
    std::unique_ptr<TemplateViewController> m_templateViewController;
};
