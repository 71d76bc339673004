#pragma once

// The template browser: the rows of collections (the user's, the bundled scripts and
// comics, the computer's, with "All" at the top) beside a grid of the selected row's
// templates. Hosted by the chooser window, the start-comic sheet and the preferences.
//
// Every controller keeps its lists current: the class's one folder watcher reports a
// change of a watched template folder on its thread, the controller posts the news to
// the main thread (never waiting: the watcher may be going while the main thread lets
// go of it) and reloads 2 s after the last change.
//
// Main thread only.

#include <ZVAppKit/Browser/ZVImageBrowser.h>
#include <ZVAppKit/Browser/ZVImageBrowserDataSource.h>
#include <ZVAppKit/Browser/ZVImageBrowserDelegate.h>
#include <ZVAppKit/Controllers/ZVNibController.h>

#include <Platform/Core/CallbackList.h>
#include <Platform/Core/Timers/Timer.h>

#include <QListWidget>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class DodudTemplate;
class DodudTemplatesCollection;
class TemplateViewController;
class ZVKQueue;

inline const QString TFLastTemplateCollectionSelectedKey = QStringLiteral("TFLastTemplateCollectionSelected");

class TemplateViewControllerDelegate {
public:
    virtual ~TemplateViewControllerDelegate() = default;
    // A double click on a template.
    virtual void templateViewControllerOpenTemplateAtPath(TemplateViewController& controller, const QString& path) = 0;
};

class TemplateViewController : public ZVNibController,
                               public ZVImageBrowserDataSource,
                               public ZVImageBrowserDelegate {
public:
    // Loads the lists, then the interface file, and selects the first template.
    TemplateViewController();
    ~TemplateViewController() override;

    // +initialize: the class's watcher over the computer's and the user's template folders.
    static void initialize();
    // Watches the folder the first time it is named.
    static void needsToObserveDirectory(const QString& path);
    static const std::shared_ptr<ZVKQueue>& watcher();

    QString nibName() const override { return QStringLiteral("TemplateViewController"); }
    void awakeFromNib();
    void close() override;

    QWidget* view() const { return _view; }
    ZVImageBrowser* templateBrowser() const { return _templateBrowser; }
    QListWidget* categories() const { return _categories; }
    const std::vector<std::shared_ptr<DodudTemplatesCollection>>& templateCollections() const { return m_templateCollections; }
    TemplateViewControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(TemplateViewControllerDelegate* delegate) { m_delegate = delegate; }
    bool showsScripts() const { return m_showsScripts; }
    // A change reloads the lists.
    void setShowsScripts(bool flag);

    std::shared_ptr<DodudTemplatesCollection> selectedCollection() const;
    std::shared_ptr<DodudTemplate> selectedTemplate() const;
    QString selectedPath() const;
    // Selects the row (and its first template).
    void selectCollectionAtIndex(int row);
    // The row of the collection of that name (the first), -1 for none.
    int indexOfCollectionNamed(const QString& name) const;

    // The delayed reload (2 s after the last request) and the reload itself.
    void reloadTemplateList();
    void mainReloadTemplateList();
    void handleReloadTemplateList();
    void loadCollectionsInFolder(const QString& folder, const QString& categoryName);
    // Told after every reload of the lists.
    platform::CallbackList<>& reloadHandlers() { return m_reloadHandlers; }

    // The browser's cells become v x v (the sender's integer value).
    void setPhotoCellSize(int size);
    void doubleClick();

    // ---- The browser's data source and delegate: no drags, no drops.
    std::size_t numberOfItemsInImageBrowser(ZVImageBrowser& browser) override;
    std::shared_ptr<platform::Image> imageBrowserImageForItemAtIndex(ZVImageBrowser& browser, std::size_t index) override;
    QString imageBrowserLabelForItemAtIndex(ZVImageBrowser& browser, std::size_t index) override;
    std::optional<bool> imageBrowserItemAtIndexIsDraggable(ZVImageBrowser&, std::size_t) override { return false; }
    std::optional<bool> imageBrowserWriteItems(ZVImageBrowser&, const std::vector<std::size_t>&, platform::Pasteboard&) override
    {
        return false;
    }

    // The interface file's outlets.
    QPointer<QWidget> _view;
    QPointer<ZVImageBrowser> _templateBrowser;
    QPointer<QListWidget> _categories;

private:
    void configureBrowser();
    void refillCategories();
    void selectionDidChange();
    std::vector<std::shared_ptr<DodudTemplatesCollection>> m_templateCollections;
    TemplateViewControllerDelegate* m_delegate = nullptr;
    bool m_showsScripts = true;
    bool m_refilling = false;
    platform::Timer m_reloadTimer;
    platform::CallbackList<> m_reloadHandlers;
    std::shared_ptr<platform::Object> m_watchToken;
    std::shared_ptr<char> m_alive = std::make_shared<char>();
};
