/*
 * Runs the chooser window: it hosts the template browser, keeps a menu of recent documents and
 * handles commands on the selected template. Templates and recent documents open through one
 * helper, and the window is hidden only when that succeeds. Menu items carry their command as a
 * property, so they are judged by the same validation as other interface items. One shared
 * instance is made on demand, and hiding the window keeps it alive until it is released. The
 * browser and both menus exist only after windowDidLoad, so methods that may run earlier test for
 * them.
 */
#include <Application/UI/Chooser/TemplateWindowController.h>

#include <Application/UI/Chooser/DodudTemplate.h>
#include <Application/UI/Chooser/DodudTemplatesCollection.h>

#include <ZVAppKit/Browser/ZVImageBrowser.h>
#include <ZVFoundation/Logging/ZVLog.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Core/Documents/Document.h>
#include <Platform/Core/Documents/DocumentErrorPresenter.h>
#include <Platform/Core/Error.h>
#include <Platform/UI/Actions/UserInterfaceItem.h>
#include <Platform/UI/Documents/DocumentControllerResponder.h>
#include <Platform/UI/Panels/AlertSheet.h>
#include <Platform/UI/Windows/Application.h>
#include <Platform/UI/Windows/Window.h>
#include <Platform/UI/Workspace/Workspace.h>

#include <QAction>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

QString localized(const QString& key)
{
    return platform::Bundle::mainBundle().localizedString(key, {}, QStringLiteral("TemplateWindowController"));
}

const QString kOpenRecentFile = QStringLiteral("openRecentFile:");
const QString kClearRecentsMenu = QStringLiteral("clearRecentsMenu:");
const QString kDeleteTemplate = QStringLiteral("deleteTemplate:");
const QString kShowInFinder = QStringLiteral("showInFinder:");
// The command an item of the chooser's own menus stands for (what validation asks about).
const char* const kCommandProperty = "templateCommand";

void setItemCommand(QAction* item, const QString& command)
{
    item->setProperty(kCommandProperty, command);
}

// Owns the shared chooser. The holder is empty before first use and after release; asking again
// then makes a new one, so references from before a release must not be kept.
std::unique_ptr<TemplateWindowController>& sharedChooser()
{
    static std::unique_ptr<TemplateWindowController> chooser;
    return chooser;
}

// Empty until setPackageRemover fills it; a filled one replaces the removal from disk completely,
// errors included.
TemplateWindowController::PackageRemover& packageRemover()
{
    static TemplateWindowController::PackageRemover remover;
    return remover;
}

bool removePackage(const QString& path, platform::Error* error)
{
    if (const auto& remover = packageRemover())
        return remover(path, error);
    // removeRecursively() carries on past a file it cannot remove and then returns false, so a
    // failure may leave the package partly deleted. A package that is already gone counts as
    // removed.
    if (QDir(path).removeRecursively())
        return true;
    platform::setError(error, platform::Error(QStringLiteral("NSCocoaErrorDomain"), 513,
                                              {{platform::NSLocalizedDescriptionKey,
                                                QStringLiteral("“%1” couldn’t be removed.").arg(QFileInfo(path).fileName())}}));
    return false;
}

}  // namespace

TemplateWindowController::TemplateWindowController()
{
    registerAction(QStringLiteral("open:"), [this](QObject*) { open(); });
    registerAction(QStringLiteral("cancel:"), [this](QObject*) { cancel(); });
    registerAction(QStringLiteral("openExistingFile:"), [this](QObject*) { openExistingFile(); });
    registerAction(kClearRecentsMenu, [this](QObject*) { clearRecentsMenu(); });
    registerAction(kDeleteTemplate, [this](QObject*) { deleteTemplate(); });
    registerAction(kShowInFinder, [this](QObject*) { showInFinder(); });
    registerAction(QStringLiteral("performZoom:"), [this](QObject*) { zoom(); });
    // The action passes only its sender, so the URL has to come from the item's data, where
    // _buildRecentsMenu puts it. A sender that is not a QAction is ignored.
    registerAction(kOpenRecentFile, [this](QObject* sender) {
        if (auto* item = qobject_cast<QAction*>(sender))
            openRecentFile(item->data().toUrl());
    });
}

TemplateWindowController::~TemplateWindowController()
{
    if (m_viewController) {
        m_viewController->setDelegate(nullptr);
        m_viewController->close();
    }
}

TemplateWindowController& TemplateWindowController::sharedTemplateWindowController()
{
    if (!sharedChooser())
        sharedChooser() = std::make_unique<TemplateWindowController>();
    return *sharedChooser();
}

void TemplateWindowController::releaseSharedTemplateWindowController()
{
    sharedChooser().reset();
}

void TemplateWindowController::setPackageRemover(PackageRemover remover)
{
    packageRemover() = std::move(remover);
}

platform::DocumentControllerResponder* TemplateWindowController::documentControllerResponder() const
{
    return dynamic_cast<platform::DocumentControllerResponder*>(platform::Application::sharedApplication().documentControllerResponder());
}

// Builds what depends on the loaded outlets. The browser must exist before its menu can be
// attached, and the recents menu before _buildRecentsMenu, which returns at once without it.
void TemplateWindowController::windowDidLoad()
{
    m_viewController = std::make_unique<TemplateViewController>();
    m_viewController->setDelegate(this);
    if (_hostingView && m_viewController->view()) {
        auto* layout = new QVBoxLayout(_hostingView);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_viewController->view());
    }
    platform::Window* chooser = window();

    // The template's menu: delete and reveal, for the user's own templates.
    m_templateMenu = new QMenu(chooser);
    QAction* reveal = m_templateMenu->addAction(localized(QStringLiteral("Show in File Manager")));
    setItemCommand(reveal, kShowInFinder);
    QAction* remove = m_templateMenu->addAction(localized(QStringLiteral("Delete Template…")));
    setItemCommand(remove, kDeleteTemplate);
    // The selection can change between openings, so the items are judged each time the menu is
    // about to show.
    QObject::connect(m_templateMenu, &QMenu::aboutToShow, m_templateMenu, [this] {
        for (QAction* item : m_templateMenu->actions())
            item->setEnabled(validateMenuItem(item));
    });
    QObject::connect(reveal, &QAction::triggered, reveal, [this] { showInFinder(); });
    QObject::connect(remove, &QAction::triggered, remove, [this] { deleteTemplate(); });
    if (ZVImageBrowser* browser = m_viewController->templateBrowser())
        browser->setMenu(m_templateMenu);

    m_recentsMenu = new QMenu(chooser);
    if (_recentsPopUp)
        _recentsPopUp->setMenu(m_recentsMenu);
    QObject::connect(m_recentsMenu, &QMenu::aboutToShow, m_recentsMenu, [this] {
        for (QAction* item : m_recentsMenu->actions())
            if (!item->isSeparator())
                item->setEnabled(validateMenuItem(item));
    });
    _buildRecentsMenu();
}

void TemplateWindowController::showWindowAndRecents()
{
    // Called for its effect, the result is dropped: the recents menu is made in windowDidLoad, and
    // the rebuild below needs it.
    window();
    _buildRecentsMenu();
    showWindow();
}

// Height and position stay as given; the width becomes half of the whole screen, not of the area
// passed in: on a screen 1920 wide that is 960. Without a screen of the window's own, the primary
// screen is measured.
platform::Rect TemplateWindowController::windowWillUseStandardFrame(const platform::Rect& defaultFrame)
{
    platform::Rect frame = defaultFrame;
    platform::Window* chooser = window();
    QScreen* screen = chooser && chooser->screen() ? chooser->screen() : QGuiApplication::primaryScreen();
    if (screen)
        frame.size.width = screen->geometry().width() / 2.0;
    return frame;
}

// Applies the standard frame each time and does not remember the previous one, so it is not a
// toggle.
void TemplateWindowController::zoom()
{
    platform::Window* chooser = window();
    if (!chooser)
        return;
    platform::Rect standard = chooser->screenVisibleFrame();
    chooser->setFrame(windowWillUseStandardFrame(standard));
}

// ---- Validation

bool TemplateWindowController::selectedTemplateIsUserTemplate() const
{
    if (!m_viewController)
        return false;
    const QString path = m_viewController->selectedPath();
    if (path.isNull())
        return false;
    // "User" here means outside the application's resources, so templates of the computer's shared
    // folder pass too. Both paths are cleaned and the folder ends in a slash: with resources in
    // /app/res, /app/res/Templates/A is bundled, but /app/res2/A is not taken for it.
    const QString bundle = QDir::cleanPath(platform::Bundle::mainBundle().resourcePath()) + QLatin1Char('/');
    return !QDir::cleanPath(path).startsWith(bundle);
}

bool TemplateWindowController::validateMenuItem(QAction* item)
{
    const QString action = item->property(kCommandProperty).toString();
    platform::UserInterfaceItem ui(action, 0, item->text(), platform::ControlState::Off);
    return validateUserInterfaceItem(ui);
}

bool TemplateWindowController::validateUserInterfaceItem(platform::UserInterfaceItem& item)
{
    if (item.action() == kClearRecentsMenu) {
        platform::DocumentControllerResponder* documents = documentControllerResponder();
        return documents && !documents->recentDocuments().recentDocumentURLs().isEmpty();
    }
    if (item.action() == kDeleteTemplate || item.action() == kShowInFinder)
        return selectedTemplateIsUserTemplate();
    return true;
}

// ---- Recents

void TemplateWindowController::_buildRecentsMenu()
{
    if (!m_recentsMenu)
        return;
    // Read before the rebuild and written back after it, so the button keeps its label whatever
    // happens to the menu.
    const QString title = _recentsPopUp ? _recentsPopUp->text() : QString();
    m_recentsMenu->clear();
    platform::DocumentControllerResponder* documents = documentControllerResponder();
    const QList<QUrl> urls = documents ? documents->recentDocuments().recentDocumentURLs() : QList<QUrl>();
    // A shared name shows every one of its documents with its path: the clash is
    // looked for among the names, not the titles already made longer.
    QStringList names;
    std::vector<QAction*> items;
    QFileIconProvider icons;
    for (const QUrl& url : urls) {
        const QFileInfo file(url.toLocalFile());
        const QString name = file.completeBaseName();
        QString itemTitle = name;
        // With /a/Pirates.x and /b/Pirates.x, the first is added as "Pirates". The second finds
        // that name, retitles the first to "Pirates - /a/Pirates.x" and takes "Pirates -
        // /b/Pirates.x" itself. A third of that name matches both and sets their longer titles
        // again, which changes nothing. names and items grow in step, so index i means the same
        // document in both.
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (names[qsizetype(i)] != name)
                continue;
            items[i]->setText(QStringLiteral("%1 - %2").arg(name, items[i]->data().toUrl().toLocalFile()));
            itemTitle = QStringLiteral("%1 - %2").arg(name, url.toLocalFile());
        }
        QAction* item = m_recentsMenu->addAction(icons.icon(file).pixmap(16, 16), itemTitle);
        item->setData(url);
        setItemCommand(item, kOpenRecentFile);
        QObject::connect(item, &QAction::triggered, item, [this, url] { openRecentFile(url); });
        names.append(name);
        items.push_back(item);
    }
    m_recentsMenu->addSeparator();
    QAction* clear = m_recentsMenu->addAction(localized(QStringLiteral("Clear Menu")));
    setItemCommand(clear, kClearRecentsMenu);
    clear->setEnabled(validateMenuItem(clear));
    QObject::connect(clear, &QAction::triggered, clear, [this] { clearRecentsMenu(); });
    if (_recentsPopUp) {
        _recentsPopUp->setText(title);
        _recentsPopUp->setEnabled(true);
    }
}

// ---- Opening

bool TemplateWindowController::_openURL(const QUrl& url)
{
    platform::DocumentControllerResponder* documents = documentControllerResponder();
    if (!documents)
        return false;
    platform::Error error;
    // The document controller's window half presents a failure (a sheet on the front
    // window: the chooser).
    if (documents->openDocumentWithContentsOfURL(url, &error))
        return true;
    ZV_ERROR(QStringLiteral("failed to open file at url: %1").arg(url.toString()));
    return false;
}

// The chooser is hidden after a successful open, not before: on failure it is still there to carry
// the error and let the user pick again.
void TemplateWindowController::open()
{
    if (!m_viewController)
        return;
    const QString path = m_viewController->selectedPath();
    if (!path.isNull() && _openURL(QUrl::fromLocalFile(path)))
        cancel();
}

void TemplateWindowController::templateViewControllerOpenTemplateAtPath(TemplateViewController&, const QString& path)
{
    if (_openURL(QUrl::fromLocalFile(path)))
        cancel();
}

void TemplateWindowController::openRecentFile(const QUrl& url)
{
    if (_openURL(url))
        cancel();
}

// Hides the window without destroying the controller, so the browser and its lists are kept for
// the next showing.
void TemplateWindowController::cancel()
{
    if (platform::Window* chooser = window())
        chooser->orderOut();
}

// Unlike open(), the chooser goes first, so it stays hidden even when the panel is dismissed
// without a choice.
void TemplateWindowController::openExistingFile()
{
    cancel();
    if (platform::DocumentControllerResponder* documents = documentControllerResponder())
        documents->runOpenPanel();
}

void TemplateWindowController::clearRecentsMenu()
{
    if (platform::DocumentControllerResponder* documents = documentControllerResponder())
        documents->recentDocuments().clearRecentDocuments();
    _buildRecentsMenu();
}

// ---- The user's templates

void TemplateWindowController::deleteTemplate()
{
    // Asked again here because the registered action can be reached without the menu's validation.
    // A true answer also means that the view controller and a non-null path exist, which the next
    // line counts on.
    if (!selectedTemplateIsUserTemplate())
        return;
    const QString path = m_viewController->selectedPath();
    auto alert = platform::AlertSheet::alert();
    alert->setMessageText(localized(QStringLiteral("Are you sure you want to delete this template?")));
    alert->setInformativeText(QString());
    alert->addButtonWithTitle(localized(QStringLiteral("Delete")));
    alert->addButtonWithTitle(localized(QStringLiteral("Cancel")), true);
    // The path is captured as it was when the question was asked; a reload while the alert is up
    // can move the selection without changing what gets deleted.
    alert->beginSheetModalForWindow(window(), [this, path](int response) { deleleteTemplateSheetDidEnd(response, path); });
}

void TemplateWindowController::deleleteTemplateSheetDidEnd(int returnCode, const QString& path)
{
    // The first button added is Delete, so any other response leaves the template alone.
    if (returnCode != platform::AlertFirstButtonReturn)
        return;
    ZV_INFO(QStringLiteral("Delete template '%1'").arg(path));
    platform::Error error;
    if (removePackage(path, &error))
        return;   // the folder watcher brings the list up to date
    ZV_ERROR(QStringLiteral("Can't delete template at '%1' - error : %2").arg(path, error.localizedDescription()));
    auto alert = platform::AlertSheet::alertWithMessage(error.localizedDescription(), error.localizedFailureReason(),
                                                       QString(), platform::AlertSheet::Style::Critical);
    alert->beginSheetModalForWindow(window(), {});
}

// Bundled templates are refused here as in the menu. A failed reveal is only logged; no alert is
// raised here.
void TemplateWindowController::showInFinder()
{
    if (!selectedTemplateIsUserTemplate())
        return;
    const QString path = m_viewController->selectedPath();
    ZV_INFO(QStringLiteral("Show in Finder '%1'").arg(path));
    if (!platform::Workspace::revealFiles({QUrl::fromLocalFile(path)}))
        ZV_ERROR(QStringLiteral("Can't show template at '%1'").arg(path));
}
