#pragma once

// A floating inspector panel: a utility window with a row of icon tabs along its top,
// each tab an inspector (ZVInspector) that shows the main window's document. Any number
// of panels may be open; all follow the main window's document, are hidden and shown
// together, and are saved at termination and reopened at launch with their frames and
// selected tabs (savePanels, loadPanels).
//
// The open and hidden panel lists and the delegate are one class-wide state, shared by
// every subclass; the lists own the panels. The class operations that make panels are
// templates on the class to make (the "receiving class"); a panel remembers its class,
// so option-clicking a tab opens another panel of it.
//
// Main thread only.

#include <ZVAppKit/Inspectors/ZVInspectorPanelDelegate.h>
#include <ZVAppKit/Inspectors/ZVInspectorPanelSegmentedControl.h>

#include <Platform/Core/Geometry.h>
#include <Platform/UI/Windows/Window.h>
#include <Platform/UI/Windows/WindowController.h>

#include <QHash>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ZVInspector;

namespace platform {
class Object;
class Notification;
class UndoManager;
}  // namespace platform

namespace ZVAppKit {
class InspectorPanelCloseButton;
}

class ZVInspectorPanel : public platform::WindowController, public std::enable_shared_from_this<ZVInspectorPanel> {
public:
    using PanelList = std::vector<std::shared_ptr<ZVInspectorPanel>>;
    using Factory = std::function<std::shared_ptr<ZVInspectorPanel>()>;

    inline static const QString SelectionAndFramePrefKey = QStringLiteral("ZVInspectorPanelSelectionAndFramePrefKey");
    inline static const QString FramePrefKey = QStringLiteral("ZVInspectorPanelFramePrefKey");
    inline static const QString SelectionPrefKey = QStringLiteral("ZVInspectorPanelSelectionPrefKey");
    inline static const QString SelectTabAction = QStringLiteral("selectInspectorTab:");

    ZVInspectorPanel();
    ~ZVInspectorPanel() override;

    // ---- Class operations
    // The first open panel; one of the class is made when none is open.
    template <class Panel = ZVInspectorPanel>
    static ZVInspectorPanel* sharedPanel()
    {
        return sharedPanelMadeBy(factoryOf<Panel>());
    }
    // A new panel of the class with its default tabs, in the open list, not shown yet.
    template <class Panel = ZVInspectorPanel>
    static ZVInspectorPanel* inspectorPanel()
    {
        return inspectorPanelMadeBy(factoryOf<Panel>());
    }
    static bool arePanelsVisible();
    static ZVInspectorPanelDelegate* delegate();
    static void setDelegate(ZVInspectorPanelDelegate* delegate);
    static void showAll();
    static void hideAll();
    // The menu command: hides the open panels, else shows the hidden ones, else the
    // shared panel.
    template <class Panel = ZVInspectorPanel>
    static void showInspectors()
    {
        showInspectorsMadeBy(factoryOf<Panel>());
    }
    static void savePanels();
    template <class Panel = ZVInspectorPanel>
    static void loadPanels()
    {
        loadPanelsMadeBy(factoryOf<Panel>());
    }
    // The lists, for the class's own bookkeeping and tests (none before first use).
    static const std::optional<PanelList>& openInspectorPanels();
    static const std::optional<PanelList>& _hiddenInspectorPanels();
    static void _setHiddenInspectorPanels(std::optional<PanelList> panels);

    // ---- The panel
    // Loads the interface file; false when it cannot be loaded (then there is no panel).
    bool init();
    virtual void awakeFromNib();
    // Adds the tabs of a new panel; none in the base.
    virtual void setupDefaultInspectors() {}

    void addInspector(std::shared_ptr<ZVInspector> inspector);
    void insertInspector(std::shared_ptr<ZVInspector> inspector, std::size_t index);
    ZVInspector* inspectorNamed(const QString& identifier) const;

    // The inspectors list (tab order); these change the list only.
    std::size_t countOfInspectors() const { return _inspectors.size(); }
    ZVInspector* objectInInspectorsAtIndex(std::size_t index) const;
    void insertObjectInInspectorsAtIndex(std::shared_ptr<ZVInspector> inspector, std::size_t index);
    void removeObjectFromInspectorsAtIndex(std::size_t index);
    void replaceObjectInInspectorsAtIndex(std::size_t index, std::shared_ptr<ZVInspector> inspector);

    unsigned selectionIndex() const { return _selectionIndex; }
    void setSelectionIndex(unsigned index);

    void show();
    void hide();
    // The window's close button: the only open panel hides, another one closes for good.
    void hideInspector(QObject* sender);
    // A new panel of this panel's class showing the tab.
    void openNewPanelAndSelectSegment(int segment);

    // The main window's document's, so undo in a panel acts on that document.
    platform::UndoManager* windowWillReturnUndoManager() const;
    platform::UndoManager* undoManager() const override { return windowWillReturnUndoManager(); }

    platform::Window* _panelWindow() const { return panelWindow; }
    ZVInspectorPanelSegmentedControl* tabBar() const { return _tabBar; }
    ZVInspector* _selectedInspector() const;
    int _segmentWidth() const;
    platform::Rect _panelBounds() const;
    double _panelHeight() const { return _panelBounds().height(); }

    // Outlets the interface file connects.
    QPointer<platform::Window> panelWindow;
    QPointer<ZVInspectorPanelSegmentedControl> _tabBar;

private:
    template <class Panel>
    static Factory factoryOf()
    {
        return [] { return std::shared_ptr<ZVInspectorPanel>(std::make_shared<Panel>()); };
    }
    static ZVInspectorPanel* sharedPanelMadeBy(const Factory& factory);
    static ZVInspectorPanel* inspectorPanelMadeBy(const Factory& factory);
    static void showInspectorsMadeBy(const Factory& factory);
    static void loadPanelsMadeBy(const Factory& factory);

    QWidget* _rootView() const;
    void _activeDocumentChanged();
    void _resetDocument();
    void _beginObservingCurrentDocument();
    void _stopObservingCurrentDocument();
    void _panelDidCloseNotification(const platform::Notification& notification);
    void _layoutSegments();
    void _insertSegmentForInspector(ZVInspector& inspector, std::size_t index);
    void _loadInspectorView();
    void _resizeWindow();
    void _layout();
    void stopObservingWindowClose();
    bool isOnlyOpenPanel() const;

    QHash<QString, std::shared_ptr<ZVInspector>> _inspectorLookup;
    std::vector<std::shared_ptr<ZVInspector>> _inspectors;
    unsigned _selectionIndex = 0;
    float _tabButtonBarHeight = 20.0f;
    std::int32_t _panelWidth = 234;

    Factory m_factory;
    std::unique_ptr<ZVAppKit::InspectorPanelCloseButton> m_closeButton;
    std::shared_ptr<platform::Object> m_closeObserver;
    std::vector<std::shared_ptr<platform::Object>> m_mainWindowObservers;
    bool m_observingDocument = false;
};
