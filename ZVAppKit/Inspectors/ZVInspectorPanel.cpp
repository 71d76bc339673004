/*
 * Runs the tabbed inspector panels: which exist, which tab each shows and which document they
 * edit. Two process-wide lists, open and hidden, hold the shared pointers that keep panels alive;
 * show and hide move a panel from one to the other, and a close takes it out of the open list. A
 * panel has to pass init before inspectors are added, because init loads the window and tab bar
 * that adding them uses. From show until hide or close, it follows the main window and hands that
 * window's document to its inspectors.
 */
#include <ZVAppKit/Inspectors/ZVInspectorPanel.h>

#include <ZVAppKit/Additions/NSView+ZVAdditions.h>
#include <ZVAppKit/Inspectors/ZVInspector.h>
#include <ZVAppKit/Inspectors/ZVInspectorPanelButtonCell.h>
#include <ZVAppKit/Inspectors/ZVInspectorPanelSegmentedControl.h>
#include <ZVAppKit/Inspectors/detail/InspectorPanelCloseButton.h>
#include <ZVAppKit/Windows/ZVWindowPlacement.h>

#include <ZVFoundation/Services/ZVNotificationCenter.h>

#include <Platform/Core/GeometryText.h>
#include <Platform/Core/UserDefaults.h>
#include <Platform/UI/Windows/Application.h>
#include <Platform/UI/Windows/ScreenGeometry.h>
#include <Platform/UI/Windows/Window.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QScreen>

#include <algorithm>

namespace {

const QString WindowCloseNotificationCategory = QStringLiteral("WindowCloseNotificationCategory");
const QString MainDocumentCategory = QStringLiteral("ZVInspectorPanelMainDocument");

// One copy for the base class and every subclass. Never freed: panels outlive static
// destruction at exit.
struct ClassState {
    // Having no list differs from having an empty one: savePanels removes its setting in the first
    // case and stores an empty list in the second. The destructor of a panel turns an empty list
    // back into none.
    std::optional<ZVInspectorPanel::PanelList> open;
    std::optional<ZVInspectorPanel::PanelList> hidden;
    // Not owned; whoever sets it has to reset it with setDelegate before the delegate is
    // destroyed.
    ZVInspectorPanelDelegate* delegate = nullptr;
};

ClassState& classState()
{
    static ClassState* state = new ClassState();
    return *state;
}

void addIfAbsent(ZVInspectorPanel::PanelList& list, const std::shared_ptr<ZVInspectorPanel>& panel)
{
    if (std::find(list.begin(), list.end(), panel) == list.end())
        list.push_back(panel);
}

// Takes the panel out of the list and hands back the list's reference, so that a panel
// the list alone kept alive goes only when the caller lets go (after the list is whole).
std::shared_ptr<ZVInspectorPanel> takeFrom(std::optional<ZVInspectorPanel::PanelList>& list, const ZVInspectorPanel* panel)
{
    if (!list)
        return {};
    const auto found = std::find_if(list->begin(), list->end(), [panel](const auto& p) { return p.get() == panel; });
    if (found == list->end())
        return {};
    std::shared_ptr<ZVInspectorPanel> taken = *found;
    list->erase(found);
    return taken;
}

}  // namespace

ZVInspectorPanel::ZVInspectorPanel() : platform::WindowController(QStringLiteral("ZVInspectorPanel")) {}

ZVInspectorPanel::~ZVInspectorPanel()
{
    // The handlers of this observer and of those below hold a bare pointer to the panel, so they
    // have to be removed before it is gone.
    stopObservingWindowClose();
    ZVNotificationCenter& center = ZVNotificationCenter::defaultCenter();
    for (const std::shared_ptr<platform::Object>& observer : m_mainWindowObservers)
        center.removeObserver(observer.get(), MainDocumentCategory);
    m_mainWindowObservers.clear();
    // The controls are bound to their inspectors, so the bindings are taken off while the
    // inspectors are still alive.
    for (const std::shared_ptr<ZVInspector>& inspector : _inspectors)
        if (QWidget* view = inspector->view())
            ZVAppKit::removeSubviewBindings(*view);
    _inspectors.clear();
    ClassState& state = classState();
    // The lists own their panels, so this panel has normally left them by now; when it was the
    // last one, the empty list goes too.
    if (state.open && state.open->empty())
        state.open.reset();
    if (state.hidden && state.hidden->empty())
        state.hidden.reset();
    _inspectorLookup.clear();
    m_closeButton.reset();
}

// ---- Class operations

ZVInspectorPanel* ZVInspectorPanel::sharedPanelMadeBy(const Factory& factory)
{
    ClassState& state = classState();
    // The list has to exist before inspectorPanelMadeBy is called: without one that method comes
    // back here, and the two would call each other endlessly.
    if (!state.open)
        state.open = PanelList();
    if (!state.open->empty())
        return state.open->front().get();
    inspectorPanelMadeBy(factory);
    // Looked at afresh, since making the panel may have failed. A panel that fails init is
    // destroyed at once, and its destructor removes the still empty list, so even the list may be
    // gone.
    return state.open && !state.open->empty() ? state.open->front().get() : nullptr;
}

ZVInspectorPanel* ZVInspectorPanel::inspectorPanelMadeBy(const Factory& factory)
{
    ClassState& state = classState();
    // The first panel is made through the shared path, which creates the list and then calls back
    // here.
    if (!state.open)
        return sharedPanelMadeBy(factory);
    std::shared_ptr<ZVInspectorPanel> panel = factory();
    // A panel whose window or tab bar did not load is dropped here and never enters the list.
    if (!panel || !panel->init())
        return nullptr;
    // Kept so that openNewPanelAndSelectSegment can make another panel of the same class.
    panel->m_factory = factory;
    addIfAbsent(*state.open, panel);
    // Has to follow init, which empties the inspector list.
    panel->setupDefaultInspectors();
    // Each new panel 20 points right of where the interface file put it.
    platform::Rect frame = panel->panelWindow->frame();
    frame.origin.x += 20;
    panel->panelWindow->setFrame(frame);
    return panel.get();
}

bool ZVInspectorPanel::arePanelsVisible()
{
    // Goes by the list and not by the windows: a panel that was made but not yet shown counts as
    // well.
    const ClassState& state = classState();
    return state.open && !state.open->empty();
}

ZVInspectorPanelDelegate* ZVInspectorPanel::delegate()
{
    return classState().delegate;
}

void ZVInspectorPanel::setDelegate(ZVInspectorPanelDelegate* delegate)
{
    classState().delegate = delegate;
}

const std::optional<ZVInspectorPanel::PanelList>& ZVInspectorPanel::openInspectorPanels()
{
    return classState().open;
}

const std::optional<ZVInspectorPanel::PanelList>& ZVInspectorPanel::_hiddenInspectorPanels()
{
    ClassState& state = classState();
    // Created on demand, so that callers such as showInspectorsMadeBy can look into the list
    // without testing for it.
    if (!state.hidden)
        state.hidden = PanelList();
    return state.hidden;
}

void ZVInspectorPanel::_setHiddenInspectorPanels(std::optional<PanelList> panels)
{
    // The old list goes after the new one is in place (its panels may go with it).
    std::optional<PanelList> old = std::exchange(classState().hidden, std::move(panels));
    old.reset();
}

void ZVInspectorPanel::showAll()
{
    // A copy, because show() takes each panel out of the hidden list while the loop runs.
    const PanelList panels = _hiddenInspectorPanels().value_or(PanelList());
    for (const std::shared_ptr<ZVInspectorPanel>& panel : panels)
        panel->show();
}

void ZVInspectorPanel::hideAll()
{
    // A copy for the same reason: hide() removes the panel from the open list.
    const PanelList panels = openInspectorPanels().value_or(PanelList());
    for (const std::shared_ptr<ZVInspectorPanel>& panel : panels)
        panel->hide();
}

// Works as a toggle. With two panels open, the first call moves both to the hidden list and the
// next brings both back; the factory is used only when both lists are empty.
void ZVInspectorPanel::showInspectorsMadeBy(const Factory& factory)
{
    if (arePanelsVisible())
        hideAll();
    else if (!_hiddenInspectorPanels()->empty())
        showAll();
    else if (ZVInspectorPanel* panel = sharedPanelMadeBy(factory))
        panel->show();
}

void ZVInspectorPanel::savePanels()
{
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    const ClassState& state = classState();
    // Only open panels are saved; hidden ones are not part of the stored state.
    if (!state.open) {
        defaults.removeObject(SelectionAndFramePrefKey);
        return;
    }
    platform::ValueList panels;
    for (const std::shared_ptr<ZVInspectorPanel>& panel : *state.open) {
        platform::ValueMap entry;
        entry.insert(FramePrefKey, platform::NSStringFromRect(panel->panelWindow->frame()));
        entry.insert(SelectionPrefKey, platform::Value(qint64(panel->selectionIndex())));
        panels.push_back(entry);
    }
    defaults.setObject(SelectionAndFramePrefKey, platform::Value(panels));
}

void ZVInspectorPanel::loadPanelsMadeBy(const Factory& factory)
{
    const platform::Value stored = platform::UserDefaults::standard().objectForKey(SelectionAndFramePrefKey);
    if (!stored.isList())
        return;
    // The primary screen goes first and is skipped in the loop below, so that it is not listed
    // twice.
    std::vector<platform::Rect> screens;
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        screens.push_back(platform::screenVisibleFrame(primary));
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            screens.push_back(platform::screenVisibleFrame(screen));
    for (const platform::Value& item : stored.toList()) {
        const platform::ValueMap entry = item.toMap();
        const platform::Rect frame = platform::NSRectFromString(entry.value(FramePrefKey).toString());
        const std::int32_t selection = entry.value(SelectionPrefKey).toInt();
        ZVInspectorPanel* panel = inspectorPanelMadeBy(factory);
        // One panel that cannot be made ends the restoring, and the entries after it are not
        // tried.
        if (!panel)
            return;
        // The frame comes before the tab and the showing, because the layouts these cause keep the
        // window's top left corner and change only its size.
        panel->panelWindow->setFrame(frame);
        // A stored -1 turns into 4294967295 here, and setSelectionIndex brings it down to the last
        // tab.
        panel->setSelectionIndex(unsigned(selection));
        panel->show();
        // Again once shown, when the window manager's frame is known: where it was, unless
        // that is on no screen any more.
        const platform::Rect shown(frame.origin, panel->panelWindow->frame().size);
        panel->panelWindow->setFrameOrigin(ZVAppKit::windowFrameOnScreens(shown, screens).origin);
    }
}

// ---- The panel

bool ZVInspectorPanel::init()
{
    loadWindow();
    // The caller drops the panel on false, so the methods that run later may use panelWindow and
    // _tabBar without testing them.
    if (!panelWindow || !_tabBar || !window())
        return false;
    _tabButtonBarHeight = 20.0f;
    _panelWidth = 234;
    _selectionIndex = 0;
    _inspectors.clear();
    _inspectorLookup.clear();
    // Runs after the test above, since it uses the window and the tab bar unchecked.
    awakeFromNib();
    return true;
}

void ZVInspectorPanel::awakeFromNib()
{
    // The close button: the only open panel hides (it comes back with the next show-all),
    // any other closes for good.
    m_closeButton = std::make_unique<ZVAppKit::InspectorPanelCloseButton>(panelWindow, [this] {
        if (isOnlyOpenPanel()) {
            hide();
            return false;
        }
        return true;
    });
    // In place before the first inspector is added, because the count, widths and images of the
    // segments are set on this cell.
    _tabBar->setCell(std::make_unique<ZVInspectorPanelButtonCell>());
    _tabBar->_panel = this;
    registerAction(SelectTabAction, [this](QObject*) {
        // With no segment selected the index is negative; cast to unsigned it would be huge and
        // would select the last tab.
        if (_tabBar && _tabBar->selectedSegment() >= 0)
            setSelectionIndex(unsigned(_tabBar->selectedSegment()));
    });
}

void ZVInspectorPanel::addInspector(std::shared_ptr<ZVInspector> inspector)
{
    insertInspector(std::move(inspector), _inspectors.size());
}

void ZVInspectorPanel::insertInspector(std::shared_ptr<ZVInspector> inspector, std::size_t index)
{
    if (!inspector)
        return;
    // An index past the end appends: 9 with two inspectors becomes 2.
    index = std::min(index, _inspectors.size());
    // The inspector goes in first, because the segment count is taken from _inspectors and the
    // widths are worked out from that count.
    insertObjectInInspectorsAtIndex(inspector, index);
    _insertSegmentForInspector(*inspector, index);
    _layoutSegments();
    _inspectorLookup.insert(inspector->identifier(), inspector);
    _layout();
}

ZVInspector* ZVInspectorPanel::inspectorNamed(const QString& identifier) const
{
    const auto found = _inspectorLookup.constFind(identifier);
    return found == _inspectorLookup.constEnd() ? nullptr : found.value().get();
}

ZVInspector* ZVInspectorPanel::objectInInspectorsAtIndex(std::size_t index) const
{
    return index < _inspectors.size() ? _inspectors[index].get() : nullptr;
}

void ZVInspectorPanel::insertObjectInInspectorsAtIndex(std::shared_ptr<ZVInspector> inspector, std::size_t index)
{
    _inspectors.insert(_inspectors.begin() + std::ptrdiff_t(std::min(index, _inspectors.size())), std::move(inspector));
}

void ZVInspectorPanel::removeObjectFromInspectorsAtIndex(std::size_t index)
{
    if (index < _inspectors.size())
        _inspectors.erase(_inspectors.begin() + std::ptrdiff_t(index));
}

void ZVInspectorPanel::replaceObjectInInspectorsAtIndex(std::size_t index, std::shared_ptr<ZVInspector> inspector)
{
    if (index < _inspectors.size())
        _inspectors[index] = std::move(inspector);
}

void ZVInspectorPanel::setSelectionIndex(unsigned index)
{
    // Past the last tab: the last one (the first while there is none).
    if (index >= _inspectors.size())
        index = _inspectors.empty() ? 0 : unsigned(_inspectors.size() - 1);
    // No layout in this case. A new panel opened on tab 0 still gets one, from insertInspector and
    // from show().
    if (index == _selectionIndex)
        return;
    // Done before _selectionIndex changes, because _selectedInspector reads it. The old view is
    // detached from the window but not destroyed, so that coming back to its tab can attach it
    // again.
    if (ZVInspector* shown = _selectedInspector(); shown && shown->view()) {
        shown->view()->hide();
        shown->view()->setParent(nullptr);
    }
    _selectionIndex = index;
    _layout();
}

ZVInspector* ZVInspectorPanel::_selectedInspector() const
{
    return objectInInspectorsAtIndex(_selectionIndex);
}

QWidget* ZVInspectorPanel::_rootView() const
{
    return panelWindow ? panelWindow->contentView() : nullptr;
}

int ZVInspectorPanel::_segmentWidth() const
{
    const int count = _tabBar ? _tabBar->segmentedCell()->segmentCount() : 0;
    // Whole points, with the remainder dropped: 234 over four tabs gives 58. Without segments the
    // full width is returned, which avoids a division by zero.
    return count > 0 ? _panelWidth / count : _panelWidth;
}

void ZVInspectorPanel::_layoutSegments()
{
    // Every segment is set again, since one more tab narrows the others: three tabs are 234 / 3 -
    // 1 = 77 wide, four are 57.
    platform::SegmentedCell* cell = _tabBar->segmentedCell();
    for (int i = 0; i < cell->segmentCount(); ++i)
        cell->setWidth(_segmentWidth() - 1, i);
}

void ZVInspectorPanel::_insertSegmentForInspector(ZVInspector& inspector, std::size_t index)
{
    platform::SegmentedCell* cell = _tabBar->segmentedCell();
    cell->setSegmentCount(int(_inspectors.size()));
    cell->setImage(inspector.tabIcon(), int(index));
}

platform::Rect ZVInspectorPanel::_panelBounds() const
{
    const ZVInspector* inspector = _selectedInspector();
    if (!inspector)
        return platform::Rect(0, 0, 100, 100);
    // An inspector whose interface file failed to load has no view and counts as zero high, which
    // leaves just the tab row.
    const double viewHeight = inspector->view() ? inspector->view()->height() : 0;
    // The window manager's frame around the content (none offscreen).
    const QRect outer = panelWindow->frameGeometry(), inner = panelWindow->geometry();
    // A view 300 high, in a window whose frame adds 2 across and 24 down, gives 236 by 344: 234 +
    // 2, and 20 + 300 + 24.
    return platform::Rect(0, 0, _panelWidth + (outer.width() - inner.width()),
                          _tabButtonBarHeight + viewHeight + (outer.height() - inner.height()));
}

void ZVInspectorPanel::_resizeWindow()
{
    const platform::Rect old = panelWindow->frame();
    const platform::Rect bounds = _panelBounds();
    // The top and left edges stay.
    const float rise = float(old.height() - bounds.height());
    // The origin is the lower left corner with y going up, so a lower window has to rise by the
    // difference. From y 400 and height 500 to height 344 the rise is 156: the new y is 556 and
    // the top stays at 900.
    panelWindow->setFrame(platform::Rect(old.minX(), old.minY() + rise, bounds.width(), bounds.height()));
}

void ZVInspectorPanel::_loadInspectorView()
{
    ZVInspector* inspector = _selectedInspector();
    QWidget* root = _rootView();
    if (!inspector || !root)
        return;
    if (QWidget* view = inspector->view()) {
        // At the content's lower left, below the tab row.
        view->setParent(root);
        view->move(0, int(_tabButtonBarHeight));
        view->show();
    }
    // Set even when the inspector has no view, so that the title follows the tab.
    panelWindow->setWindowTitle(inspector->tabTitle());
}

void ZVInspectorPanel::_layout()
{
    if (!panelWindow || !_tabBar)
        return;
    _resizeWindow();
    _loadInspectorView();
}

// ---- Following the main window's document

void ZVInspectorPanel::_activeDocumentChanged()
{
    ZVInspectorPanelDelegate* delegate = classState().delegate;
    if (!delegate)
        return;
    platform::Window* main = platform::Application::sharedApplication().mainWindow();
    // No main window, a window without a controller and a controller without a document all come
    // out as null.
    platform::Responder* document = main && main->windowController() ? main->windowController()->document() : nullptr;
    // A document of a class the delegate does not accept is treated like none, so the inspectors
    // are cleared rather than left on the previous document.
    platform::Responder* shown = document && delegate->isOfDocumentClass(*document) ? document : nullptr;
    // Compared here although setDocument compares too: an override refreshes itself after calling
    // the base, and this spares it a refresh for the same document.
    for (const std::shared_ptr<ZVInspector>& inspector : _inspectors)
        if (inspector->document() != shown)
            inspector->setDocument(shown);
}

void ZVInspectorPanel::_resetDocument()
{
    if (!classState().delegate)
        return;
    for (const std::shared_ptr<ZVInspector>& inspector : _inspectors)
        inspector->setDocument(nullptr);
}

void ZVInspectorPanel::_beginObservingCurrentDocument()
{
    // Brings the inspectors up to date at once, since the observers below report later changes
    // only.
    _activeDocumentChanged();
    // Keeps a second call from registering the observers twice.
    if (m_observingDocument)
        return;
    m_observingDocument = true;
    // The main window's document changes with the main window; a change to the same
    // document is no change (_activeDocumentChanged compares).
    ZVNotificationCenter& center = ZVNotificationCenter::defaultCenter();
    auto changed = [this](const platform::Notification&) { _activeDocumentChanged(); };
    // Losing the main window counts as well as gaining it, so that the inspectors are cleared when
    // no main window is left.
    for (const QString& name : {platform::NSWindowDidBecomeMainNotification, platform::NSWindowDidResignMainNotification})
        m_mainWindowObservers.push_back(center.addObserverForName(name, nullptr, nullptr, MainDocumentCategory, changed));
}

void ZVInspectorPanel::_stopObservingCurrentDocument()
{
    ZVNotificationCenter& center = ZVNotificationCenter::defaultCenter();
    for (const std::shared_ptr<platform::Object>& observer : m_mainWindowObservers)
        center.removeObserver(observer.get(), MainDocumentCategory);
    m_mainWindowObservers.clear();
    m_observingDocument = false;
    // Comes after the observers are removed; otherwise a notification could put a document back
    // into a panel that no longer shows.
    _resetDocument();
}

void ZVInspectorPanel::stopObservingWindowClose()
{
    // May be called at any time, and does nothing without an observer; show, hide, the close and
    // the destructor rely on that.
    if (!m_closeObserver)
        return;
    ZVNotificationCenter::defaultCenter().removeObserver(m_closeObserver.get(), WindowCloseNotificationCategory);
    m_closeObserver.reset();
}

void ZVInspectorPanel::_panelDidCloseNotification(const platform::Notification&)
{
    stopObservingWindowClose();
    _stopObservingCurrentDocument();
    // The window is still inside its close: the panel (and the window with it) goes once
    // the close is over.
    std::shared_ptr<ZVInspectorPanel> closing = takeFrom(classState().open, this);
    // The queued call holds its own copy of the reference, so the panel outlives this function and
    // is let go from the event loop. Nothing is queued for a panel that was not in the open list.
    if (closing)
        QMetaObject::invokeMethod(QCoreApplication::instance(), [closing]() mutable { closing.reset(); },
                                  Qt::QueuedConnection);
}

// ---- Showing, hiding and closing

void ZVInspectorPanel::show()
{
    ClassState& state = classState();
    if (!state.open)
        state.open = PanelList();
    // Joins the open list before it leaves the hidden one at the end, so that a list owns the
    // panel throughout.
    addIfAbsent(*state.open, shared_from_this());
    // Only the step from invisible to visible registers observers; showing a visible panel again
    // just lays it out and brings it to the front.
    if (!panelWindow->isVisible()) {
        stopObservingWindowClose();
        // Tied to this panel's own window, so that another window's close does not end this panel.
        m_closeObserver = ZVNotificationCenter::defaultCenter().addObserverForName(
            platform::NSWindowWillCloseNotification, panelWindow->runtimeObject().get(), nullptr,
            WindowCloseNotificationCategory, [this](const platform::Notification& n) { _panelDidCloseNotification(n); });
        _beginObservingCurrentDocument();
    }
    _layout();
    panelWindow->makeKeyAndOrderFront();
    // Once shown the window has the window manager's frame, which the size includes.
    _resizeWindow();
    // A tab chosen in code before the panel was shown, as loadPanelsMadeBy does, reaches the tab
    // bar here.
    _tabBar->segmentedCell()->setSelectedSegment(int(_selectionIndex));
    std::shared_ptr<ZVInspectorPanel> keep = takeFrom(state.hidden, this);
}

void ZVInspectorPanel::hide()
{
    // The hidden list keeps it alive from here on.
    ClassState& state = classState();
    if (!state.hidden)
        state.hidden = PanelList();
    addIfAbsent(*state.hidden, shared_from_this());
    // Asked before the window is ordered out, since afterwards it would be invisible and the
    // observers would stay registered.
    if (panelWindow->isVisible()) {
        stopObservingWindowClose();
        _stopObservingCurrentDocument();
    }
    panelWindow->orderOut();
    // An open list left empty here still exists, so savePanels then stores an empty list and the
    // next start restores no panel.
    std::shared_ptr<ZVInspectorPanel> keep = takeFrom(state.open, this);
}

bool ZVInspectorPanel::isOnlyOpenPanel() const
{
    const ClassState& state = classState();
    // Fewer than two entries also covers no list at all. With two panels open, closing either one
    // is a real close; the one that remains can then only be hidden.
    return !state.open || state.open->size() < 2;
}

void ZVInspectorPanel::hideInspector(QObject*)
{
    // The same rule as for the close button: the last panel is kept in the hidden list, any other
    // is closed.
    if (isOnlyOpenPanel())
        hide();
    else
        m_closeButton->closeWindow();
}

void ZVInspectorPanel::openNewPanelAndSelectSegment(int segment)
{
    // The stored factory makes a panel of the same subclass; the base class stands in for a panel
    // that was not made through inspectorPanelMadeBy.
    ZVInspectorPanel* panel = inspectorPanelMadeBy(m_factory ? m_factory : factoryOf<ZVInspectorPanel>());
    if (!panel)
        return;
    // Without the lower limit a segment of -1 would become a huge unsigned number and select the
    // last tab instead of the first.
    panel->setSelectionIndex(unsigned(std::max(0, segment)));
    panel->show();
}

platform::UndoManager* ZVInspectorPanel::windowWillReturnUndoManager() const
{
    // Undo in the panel goes to the main window's document, whether or not the delegate accepts
    // its class for the inspectors; without a document the result is null.
    platform::Window* main = platform::Application::sharedApplication().mainWindow();
    platform::Responder* document = main && main->windowController() ? main->windowController()->document() : nullptr;
    return document ? document->undoManager() : nullptr;
}
