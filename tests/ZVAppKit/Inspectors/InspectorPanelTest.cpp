// Inspector panels: nine 25-point tabs on the 234-point panel, the panel sized to the
// shown pane with its top edge kept; the panel lists through show, hide, the close
// button, show-all and the menu toggle; option-click for a second panel; the documents
// the inspectors get from the main window; saving and restoring frames and tabs.

#include "InspectorTestSupport.h"

#include <ZVAppKit/Inspectors/ZVInspectorPanelButtonCell.h>
#include <ZVAppKit/Inspectors/ZVInspectorPanelSegmentedControl.h>
#include <ZVAppKit/Windows/ZVWindowPlacement.h>

#include <Platform/Core/GeometryText.h>
#include <Platform/Core/UserDefaults.h>
#include <Platform/UI/Interface/InterfaceRegistry.h>
#include <Platform/UI/Windows/Application.h>
#include <Platform/UI/Windows/ScreenGeometry.h>

#include <tests/support/LogCapture.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

using platform::Rect;
using inspectortest::NineTabPanel;

namespace {

// Works the inspector panels from outside, by clicking tabs, closing windows and changing the main
// window, then reads the static lists of open and hidden panels. As that state is shared by the
// whole process, the fixture resets the panels before and after each of its tests and drops the
// saved list before. Panels are owned through shared pointers, so tests watch them with weak ones
// to see whether a close destroyed or merely hid them. The last two tests need no fixture: one
// passes plain rectangles to the placement function, the other makes an inspector whose interface
// can't be loaded.
class InspectorPanels : public ::testing::Test {
protected:
    void SetUp() override
    {
        inspectortest::registerFormatBarForm();
        inspectortest::resetPanels();
        // Removed as well because the save and restore tests write this key, and a list left
        // behind would reach the next test.
        platform::UserDefaults::standard().removeObject(ZVInspectorPanel::SelectionAndFramePrefKey);
    }
    // TearDown() runs before the fixture's members are destroyed, so the panels are reset while
    // `delegate` still exists.
    void TearDown() override { inspectortest::resetPanels(); }

    // Where the interface file puts a panel's content (global Qt coordinates).
    static int interfaceFileX()
    {
        // Loads a throwaway copy of the interface to learn its position, so the expected values
        // aren't fixed in the tests. It relies on the window being the first top-level object, and
        // x has to be read before the objects are released.
        platform::Responder owner;
        std::vector<QPointer<QObject>> objects;
        platform::InterfaceRegistry::shared().loadInterface(QStringLiteral("ZVInspectorPanel"), &owner, objects);
        const int x = dynamic_cast<platform::Window*>(objects.front().data())->geometry().x();
        platform::InterfaceRegistry::releaseTopLevelObjects(objects);
        return x;
    }

    // Needs a panel already owned by a shared_ptr, as shared_from_this() requires. The result
    // doesn't prolong the panel's life.
    static std::weak_ptr<ZVInspectorPanel> weak(ZVInspectorPanel* panel) { return panel->shared_from_this(); }
    // An absent list counts as 0, just like an empty one. savePanels() does tell them apart: it
    // removes the key in the first case and stores an empty list in the second.
    static std::size_t openCount() { return ZVInspectorPanel::openInspectorPanels().value_or(ZVInspectorPanel::PanelList()).size(); }
    static std::size_t hiddenCount() { return ZVInspectorPanel::_hiddenInspectorPanels()->size(); }

    // SetUp() doesn't install it. A test that wants inspectors to receive documents has to call
    // setDelegate() itself.
    inspectortest::ComicDelegate delegate;
};

TEST_F(InspectorPanels, NineTabsOfTwentyFivePoints)
{
    ZVInspectorPanel* panel = ZVInspectorPanel::inspectorPanel<NineTabPanel>();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->countOfInspectors(), 9u);
    platform::SegmentedCell* tabs = panel->tabBar()->segmentedCell();
    EXPECT_NE(dynamic_cast<ZVInspectorPanelButtonCell*>(tabs), nullptr);
    ASSERT_EQ(tabs->segmentCount(), 9);
    // One point more than a tab's own width. Nine steps of 26 make 234, the panel's width, and the
    // click positions in later tests count in the same steps.
    EXPECT_EQ(panel->_segmentWidth(), 26);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(tabs->widthForSegment(i), 25) << i;
        EXPECT_NE(tabs->imageForSegment(i), nullptr) << i;
    }
    EXPECT_EQ(panel->inspectorNamed(QStringLiteral("Tab4InspectorItemIdentifier")), panel->objectInInspectorsAtIndex(4));
    EXPECT_EQ(panel->inspectorNamed(QStringLiteral("NoSuchInspectorItemIdentifier")), nullptr);

    // The panel fits the pane under the 20-point row: 234 × 170, titled by the tab.
    EXPECT_EQ(panel->_panelWindow()->frame().size, platform::Size(234, 170));
    EXPECT_EQ(panel->_panelWindow()->windowTitle(), QStringLiteral("Tab0"));
    QWidget* pane = panel->objectInInspectorsAtIndex(0)->view();
    EXPECT_EQ(pane->parentWidget(), panel->_panelWindow()->contentView());
    // In the content view y grows downwards, so the pane starts at 20, below the tabs, and is 170
    // - 20 = 150 high.
    EXPECT_EQ(pane->geometry(), QRect(0, 20, 234, 150));

    // A taller pane: the window grows downwards, its top and left edges stay.
    const Rect before = panel->_panelWindow()->frame();
    // Resized before its tab is chosen, since the panel takes its height from the pane when it is
    // shown: 250 + 20 = 270.
    panel->objectInInspectorsAtIndex(5)->view()->resize(234, 250);
    panel->setSelectionIndex(5);
    const Rect after = panel->_panelWindow()->frame();
    EXPECT_EQ(after.size, platform::Size(234, 270));
    // Window frames have y growing upwards, so maxY is the top edge. Growing by 100 points
    // therefore has to lower minY by 100.
    EXPECT_EQ(after.maxY(), before.maxY());
    EXPECT_EQ(after.minX(), before.minX());
    EXPECT_EQ(pane->parentWidget(), nullptr);   // the old pane is taken out
    EXPECT_EQ(panel->_panelWindow()->windowTitle(), QStringLiteral("Tab5"));
    // Past the last tab: the last one.
    panel->setSelectionIndex(40);
    // Index 40 is limited to the last of nine tabs, 9 - 1 = 8.
    EXPECT_EQ(panel->selectionIndex(), 8u);
}

TEST_F(InspectorPanels, APanelWithoutInspectorsIsAHundredSquareAndKeepsItsTitle)
{
    ZVInspectorPanel* panel = ZVInspectorPanel::inspectorPanel();
    ASSERT_NE(panel, nullptr);
    // Set before show() so that the check below can tell whether showing the panel overwrites it.
    panel->_panelWindow()->setWindowTitle(QStringLiteral("Inspector"));
    panel->show();
    EXPECT_EQ(panel->_panelWindow()->frame().size, platform::Size(100, 100));
    EXPECT_EQ(panel->_panelWindow()->windowTitle(), QStringLiteral("Inspector"));
    panel->setSelectionIndex(3);
    // Without tabs there is no last index to fall back on, so the selection stays at 0, and asking
    // for the inspector at 0 gives null.
    EXPECT_EQ(panel->selectionIndex(), 0u);
    EXPECT_EQ(panel->objectInInspectorsAtIndex(0), nullptr);
}

TEST_F(InspectorPanels, TheMenuToggleAndTheCloseButton)
{
    EXPECT_FALSE(ZVInspectorPanel::arePanelsVisible());
    // The first show makes the shared panel, 20 points right of the file's position, on tab 0.
    ZVInspectorPanel::showInspectors<NineTabPanel>();
    ASSERT_EQ(openCount(), 1u);
    ZVInspectorPanel* panel = ZVInspectorPanel::sharedPanel<NineTabPanel>();
    EXPECT_TRUE(ZVInspectorPanel::arePanelsVisible());
    EXPECT_TRUE(panel->_panelWindow()->isVisible());
    EXPECT_EQ(panel->_panelWindow()->geometry().x(), interfaceFileX() + 20);
    EXPECT_EQ(panel->tabBar()->selectedSegment(), 0);

    // Choosing a tab goes through the control's command.
    ASSERT_TRUE(inspectortest::click(*panel->tabBar(), platform::Point(3 * 26 + 10, 10)));
    EXPECT_EQ(panel->selectionIndex(), 3u);

    // The close button of the only panel hides it; the toggle brings it back on its tab.
    const std::weak_ptr<ZVInspectorPanel> alive = weak(panel);
    panel->_panelWindow()->close();
    EXPECT_FALSE(panel->_panelWindow()->isVisible());
    EXPECT_EQ(openCount(), 0u);
    EXPECT_EQ(hiddenCount(), 1u);
    EXPECT_FALSE(ZVInspectorPanel::arePanelsVisible());
    // Lets any release put off to the event loop happen first; only then does a live pointer show
    // that the panel was kept.
    QCoreApplication::processEvents();
    ASSERT_FALSE(alive.expired());
    ZVInspectorPanel::showInspectors<NineTabPanel>();
    EXPECT_TRUE(panel->_panelWindow()->isVisible());
    // `panel` is still valid because the same object came back from the hidden list, which is also
    // why it remembers tab 3.
    EXPECT_EQ(panel->selectionIndex(), 3u);
    EXPECT_EQ(panel->tabBar()->selectedSegment(), 3);
    EXPECT_EQ(hiddenCount(), 0u);

    // With two open, the close button closes the clicked panel for good.
    ZVInspectorPanel* second = ZVInspectorPanel::inspectorPanel<NineTabPanel>();
    second->show();
    ASSERT_EQ(openCount(), 2u);
    const std::weak_ptr<ZVInspectorPanel> secondAlive = weak(second);
    second->_panelWindow()->close();
    EXPECT_EQ(openCount(), 1u);
    // The second panel must not turn up among the hidden ones, or the next toggle would bring it
    // back.
    EXPECT_EQ(hiddenCount(), 0u);
    // The panel may outlive the close() call itself, so pending events are handled before its end
    // is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(secondAlive.expired());
    EXPECT_TRUE(panel->_panelWindow()->isVisible());

    // The toggle hides all, then shows them again.
    ZVInspectorPanel::showInspectors<NineTabPanel>();
    EXPECT_FALSE(panel->_panelWindow()->isVisible());
    EXPECT_EQ(hiddenCount(), 1u);
    ZVInspectorPanel::showInspectors<NineTabPanel>();
    EXPECT_TRUE(panel->_panelWindow()->isVisible());
}

TEST_F(InspectorPanels, OptionClickOpensOneMorePanelOnThatTab)
{
    ZVInspectorPanel::showInspectors<NineTabPanel>();
    ZVInspectorPanel* panel = ZVInspectorPanel::sharedPanel();
    // Moved away from its first position, so that the x checked below must come from the interface
    // file and not from the clicked panel.
    panel->_panelWindow()->setFrameOrigin(platform::Point(300, 300));
    inspectortest::click(*panel->tabBar(), platform::Point(3 * 26 + 10, 10), platform::AlternateKeyMask);
    ASSERT_EQ(openCount(), 2u);
    // A new panel is added at the end of the open list, so back() is the one the click made.
    ZVInspectorPanel* opened = ZVInspectorPanel::openInspectorPanels()->back().get();
    EXPECT_NE(dynamic_cast<NineTabPanel*>(opened), nullptr);   // of the clicked panel's class
    EXPECT_EQ(opened->selectionIndex(), 3u);
    EXPECT_EQ(opened->tabBar()->selectedSegment(), 3);
    EXPECT_TRUE(opened->_panelWindow()->isVisible());
    EXPECT_EQ(opened->_panelWindow()->geometry().x(), interfaceFileX() + 20);
    // The option-click must leave the clicked panel on its own tab; only the new one goes to tab
    // 3.
    EXPECT_EQ(panel->selectionIndex(), 0u);
    EXPECT_EQ(panel->tabBar()->selectedSegment(), 0);
}

TEST_F(InspectorPanels, InspectorsShowTheMainWindowsDocument)
{
    inspectortest::Document comic, other(false);
    // Two windows share one document, so a change of main window can be told from a change of
    // document.
    inspectortest::DocumentWindow comicWindow(&comic), otherWindow(&other), secondComicWindow(&comic);
    platform::Application& app = platform::Application::sharedApplication();
    app.setMainWindow(comicWindow.window());

    // Without a delegate nothing is given.
    ZVInspectorPanel* panel = ZVInspectorPanel::inspectorPanel<NineTabPanel>();
    panel->show();
    EXPECT_EQ(panel->objectInInspectorsAtIndex(0)->document(), nullptr);
    panel->hide();

    ZVInspectorPanel::setDelegate(&delegate);
    ZVInspector* inspector = panel->objectInInspectorsAtIndex(2);
    int announced = 0;
    struct Observer : platform::Object {
        int* count;
        void observeValueForKeyPath(QStringView, platform::Object*, const platform::KeyValueChange&, const void*) override
        {
            ++*count;
        }
    };
    auto observer = std::make_shared<Observer>();
    // Set before the observer is registered, as the pointer has no initial value and each
    // notification writes through it.
    observer->count = &announced;
    // With empty options there is no call at registration, so the count begins at 0 and the show
    // below brings it to 1.
    inspector->keyValueObject().addObserver(observer.get(), u"document", {}, nullptr);

    // Shown: every inspector gets the main window's document before the window is up.
    panel->show();
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_EQ(panel->objectInInspectorsAtIndex(i)->document(), &comic) << i;
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(inspector->keyValueObject().valueForKey(u"document"), platform::Value(comic.runtimeObject()));

    struct Step {
        const char* name;
        platform::Window* main;
        platform::Responder* expected;
        // A running total since the observer was added, not the number for this step.
        int announcements;
    };
    // The steps build on each other and have to stay in order. An announcement comes only when the
    // document really changes: comic to comic leaves the total at 1, comic to none makes it 2,
    // none to none keeps it at 2, and none to comic makes it 3.
    const Step steps[] = {
        {"another window of the same document changes nothing", secondComicWindow.window(), &comic, 1},
        {"a document of another class: none", otherWindow.window(), nullptr, 2},
        {"no main window: none", nullptr, nullptr, 2},
        {"back to the comic", comicWindow.window(), &comic, 3},
    };
    for (const Step& step : steps) {
        app.setMainWindow(step.main);
        EXPECT_EQ(inspector->document(), step.expected) << step.name;
        EXPECT_EQ(panel->objectInInspectorsAtIndex(7)->document(), step.expected) << step.name;
        EXPECT_EQ(announced, step.announcements) << step.name;
    }
    // Undo in the panel is the document's.
    EXPECT_EQ(panel->undoManager(), comic.undoManager());

    // Hidden: no document, and no following.
    panel->hide();
    EXPECT_EQ(inspector->document(), nullptr);
    // Switching to the other window and back gives a panel that still followed the main window two
    // chances to pick up the comic again.
    app.setMainWindow(secondComicWindow.window());
    app.setMainWindow(comicWindow.window());
    EXPECT_EQ(inspector->document(), nullptr);
    // The observer was registered by plain pointer and dies with this test, while the inspector
    // belongs to a panel that lasts until the reset.
    inspector->keyValueObject().removeObserver(observer.get(), u"document");
}

TEST_F(InspectorPanels, FramesAndTabsAreSavedAndRestored)
{
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    // No panel ever made: the key goes.
    defaults.setObject(ZVInspectorPanel::SelectionAndFramePrefKey, platform::Value(platform::ValueList{platform::Value(1)}));
    // A value was stored just before, so that its removal can be seen; with no key to begin with
    // the check would pass whatever savePanels() did.
    ZVInspectorPanel::savePanels();
    EXPECT_FALSE(defaults.hasValueForKey(ZVInspectorPanel::SelectionAndFramePrefKey));

    ZVInspectorPanel* first = ZVInspectorPanel::inspectorPanel<NineTabPanel>();
    first->show();
    first->setSelectionIndex(2);
    first->_panelWindow()->setFrameOrigin(platform::Point(140, 200));
    ZVInspectorPanel* second = ZVInspectorPanel::inspectorPanel<NineTabPanel>();
    second->show();
    second->setSelectionIndex(6);
    second->_panelWindow()->setFrameOrigin(platform::Point(420, 260));
    // Taken as copies because the reset below drops the panels, after which `first` and `second`
    // must no longer be used.
    const Rect firstFrame = first->_panelWindow()->frame(), secondFrame = second->_panelWindow()->frame();
    ZVInspectorPanel* hidden = ZVInspectorPanel::inspectorPanel<NineTabPanel>();
    hidden->show();
    hidden->hide();   // hidden panels are not saved
    ZVInspectorPanel::savePanels();

    const platform::ValueList stored = defaults.arrayForKey(ZVInspectorPanel::SelectionAndFramePrefKey);
    // Three panels were made but the third is hidden, so two entries remain, in the order the
    // panels were opened.
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].toMap().value(ZVInspectorPanel::FramePrefKey).toString(), platform::NSStringFromRect(firstFrame));
    // Each entry is a map with the frame as text and the tab as a 64-bit integer; the value is
    // compared with its type, hence the qint64.
    EXPECT_EQ(stored[1].toMap().value(ZVInspectorPanel::SelectionPrefKey), platform::Value(qint64(6)));

    // The next launch: the panels where they were, on their tabs.
    inspectortest::resetPanels();
    ZVInspectorPanel::loadPanels<NineTabPanel>();
    ASSERT_EQ(openCount(), 2u);
    // A reference into the static list, good only until the next reset, so it isn't used after the
    // panels are reset again below.
    const auto& restored = *ZVInspectorPanel::openInspectorPanels();
    EXPECT_NE(dynamic_cast<NineTabPanel*>(restored[0].get()), nullptr);
    EXPECT_EQ(restored[0]->_panelWindow()->frame(), firstFrame);
    EXPECT_EQ(restored[0]->selectionIndex(), 2u);
    EXPECT_EQ(restored[0]->tabBar()->selectedSegment(), 2);
    EXPECT_EQ(restored[1]->_panelWindow()->frame().origin, secondFrame.origin);
    EXPECT_EQ(restored[1]->selectionIndex(), 6u);
    EXPECT_TRUE(restored[1]->_panelWindow()->isVisible());

    // Every panel hidden: an empty list, and the next launch opens none.
    ZVInspectorPanel::hideAll();
    ZVInspectorPanel::savePanels();
    // The key must be present although its list is empty; that records that panels existed and all
    // were hidden.
    EXPECT_TRUE(defaults.hasValueForKey(ZVInspectorPanel::SelectionAndFramePrefKey));
    EXPECT_TRUE(defaults.arrayForKey(ZVInspectorPanel::SelectionAndFramePrefKey).empty());
    inspectortest::resetPanels();
    ZVInspectorPanel::loadPanels<NineTabPanel>();
    EXPECT_EQ(openCount(), 0u);
}

TEST_F(InspectorPanels, AStoredTabPastTheLastAndAFrameOffEveryScreen)
{
    // Read from the running system because the size of the screen varies, so the expected corner
    // has to be worked out from it.
    const Rect primary = platform::screenVisibleFrame(QGuiApplication::primaryScreen());
    platform::ValueMap pastTheEnd, offScreen;
    pastTheEnd.insert(ZVInspectorPanel::FramePrefKey, platform::NSStringFromRect(Rect(200, 300, 234, 170)));
    pastTheEnd.insert(ZVInspectorPanel::SelectionPrefKey, platform::Value(qint64(12)));
    offScreen.insert(ZVInspectorPanel::FramePrefKey, platform::NSStringFromRect(Rect(5000, -3000, 234, 170)));
    offScreen.insert(ZVInspectorPanel::SelectionPrefKey, platform::Value(qint64(1)));
    platform::UserDefaults::standard().setObject(ZVInspectorPanel::SelectionAndFramePrefKey,
                                                 platform::Value(platform::ValueList{pastTheEnd, offScreen}));
    ZVInspectorPanel::loadPanels<NineTabPanel>();
    ASSERT_EQ(openCount(), 2u);
    const auto& restored = *ZVInspectorPanel::openInspectorPanels();
    // The stored 12 is limited to 8, the last of nine tabs, just as setSelectionIndex() does.
    EXPECT_EQ(restored[0]->selectionIndex(), 8u);
    EXPECT_EQ(restored[0]->_panelWindow()->frame().origin, platform::Point(200, 300));
    // Moved onto the primary screen, into its bottom right corner, as close as it fits.
    const Rect moved = restored[1]->_panelWindow()->frame();
    EXPECT_TRUE(primary.contains(moved)) << platform::NSStringFromRect(moved).toStdString();
    // x = 5000 lies beyond the right edge and y = -3000 below the bottom, as y grows upwards. Each
    // axis is limited by itself, which gives the right edge and the bottom edge.
    EXPECT_EQ(moved.maxX(), primary.maxX());
    EXPECT_EQ(moved.minY(), primary.minY());
}

TEST(InspectorPanelPlacement, FramesOffEveryScreenComeBack)
{
    // Two screens side by side, the second starting at x = 1440. Frames that touch neither are
    // brought back to the first one in the list.
    const std::vector<Rect> screens = {Rect(0, 0, 1440, 877), Rect(1440, 0, 1920, 1080)};
    struct Case {
        const char* name;
        Rect frame;
        Rect expected;
    };
    // A frame that still shows in part stays put: from x = -200 a width of 234 leaves 34 points on
    // the screen. Otherwise each axis moves only as far as needed: 877 - 170 = 707 for the one
    // above, 1440 - 234 = 1206 for the one to the right. A frame of 1200 can't fit into 877, so
    // its top edge wins and its bottom goes to 877 - 1200 = -323.
    const Case cases[] = {
        {"on the first screen", Rect(100, 100, 234, 170), Rect(100, 100, 234, 170)},
        {"on the second screen", Rect(2000, 500, 234, 170), Rect(2000, 500, 234, 170)},
        {"partly on a screen", Rect(-200, 100, 234, 170), Rect(-200, 100, 234, 170)},
        {"left of every screen", Rect(-900, 300, 234, 170), Rect(0, 300, 234, 170)},
        {"above every screen", Rect(300, 2400, 234, 170), Rect(300, 707, 234, 170)},
        {"below and right", Rect(9000, -900, 234, 170), Rect(1206, 0, 234, 170)},
        {"taller than the screen: top on it", Rect(-900, 300, 234, 1200), Rect(0, -323, 234, 1200)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZVAppKit::windowFrameOnScreens(c.frame, screens), c.expected) << c.name;
    // With no screens there is nothing to move the frame to, so it comes back unchanged.
    EXPECT_EQ(ZVAppKit::windowFrameOnScreens(Rect(-900, 0, 10, 10), {}), Rect(-900, 0, 10, 10));
}

TEST(Inspector, ABaseInspectorAndAFileThatCannotBeLoaded)
{
    struct Missing : ZVInspector {
        QString nibName() const override { return QStringLiteral("NoSuchInspector"); }
    };
    // Created before the inspector, so that the message logged while the interface is loading is
    // captured.
    tftest::LogCapture log;
    auto inspector = ZVInspector::inspector<Missing>();
    // A failed load still yields an inspector, only without a view; its title, icon and identifier
    // can be asked for and give the base class's defaults.
    EXPECT_EQ(inspector->view(), nullptr);
    EXPECT_TRUE(log.contains(QStringLiteral("can't load NoSuchInspector nib!")));
    EXPECT_EQ(inspector->tabTitle(), QStringLiteral("Default Tab Name"));
    EXPECT_EQ(inspector->tabIcon(), nullptr);
    EXPECT_TRUE(inspector->identifier().isEmpty());
}

}  // namespace
