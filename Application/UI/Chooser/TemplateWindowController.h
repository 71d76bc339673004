#pragma once

// The template chooser: a window hosting the template browser, with the recent
// documents in a pull-down, Open Existing File…, Cancel and Open. A template's menu
// (and the window's commands) delete or reveal the user's own templates. Opening a
// template or a recent document hides the chooser; one that fails stays listed and its
// error is shown. One chooser serves the application.
//
// Main thread only.

#include <Application/UI/Chooser/TemplateViewController.h>

#include <Platform/Core/Geometry.h>
#include <Platform/UI/Windows/WindowController.h>

#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QUrl>

#include <functional>
#include <memory>

class QAction;

namespace platform {
class DocumentControllerResponder;
class Error;
class UserInterfaceItem;
}

class TemplateWindowController : public platform::WindowController, public TemplateViewControllerDelegate {
public:
    TemplateWindowController();
    ~TemplateWindowController() override;

    // One chooser for the application, made at first use; the document controller's
    // window half opens what it chooses.
    static TemplateWindowController& sharedTemplateWindowController();
    // Frees the shared chooser (tests, quitting).
    static void releaseSharedTemplateWindowController();

    QString windowNibName() const override { return QStringLiteral("TemplateWindowController"); }
    void windowDidLoad() override;
    // Rebuilds the recents first.
    void showWindowAndRecents();
    // The zoomed frame: the default frame with half the screen's width.
    platform::Rect windowWillUseStandardFrame(const platform::Rect& defaultFrame);
    void zoom();

    TemplateViewController* viewController() const { return m_viewController.get(); }
    QMenu* recentsMenu() const { return m_recentsMenu; }
    QPushButton* recentsPopUp() const { return _recentsPopUp; }
    // A template is selected that is not inside the application's resources.
    bool selectedTemplateIsUserTemplate() const;
    bool validateUserInterfaceItem(platform::UserInterfaceItem& item) override;
    bool validateMenuItem(QAction* item);

    // ---- Commands
    void open();
    void cancel();
    void openRecentFile(const QUrl& url);
    void openExistingFile();
    void clearRecentsMenu();
    void deleteTemplate();
    void showInFinder();
    bool _openURL(const QUrl& url);
    void _buildRecentsMenu();
    void templateViewControllerOpenTemplateAtPath(TemplateViewController& controller, const QString& path) override;

    // What removes a template package (the file manager's deletion in tests).
    using PackageRemover = std::function<bool(const QString& path, platform::Error* error)>;
    static void setPackageRemover(PackageRemover remover);

    // The interface file's outlets.
    QPointer<QWidget> _hostingView;
    QPointer<QPushButton> _recentsPopUp;

private:
    void deleleteTemplateSheetDidEnd(int returnCode, const QString& path);
    platform::DocumentControllerResponder* documentControllerResponder() const;

    std::unique_ptr<TemplateViewController> m_viewController;
    QPointer<QMenu> m_recentsMenu;
    QPointer<QMenu> m_templateMenu;
};
