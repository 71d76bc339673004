/*
 * Checks that edits to a comic are recorded for undo once a monitor begins monitoring. The fixture
 * wires a comic, an undo manager and a monitor together; a test prepares its elements, begins
 * monitoring, edits inside explicit undo groups, then undoes and redoes and compares the model.
 * The order matters: what is set up before monitoring begins leaves nothing to undo. Further tests
 * look at the monitor's lists of deleted pages and elements, and at which removed objects the
 * comic still tracks.
 */
#include <tests/support/ModelTestSupport.h>

#include <ZVDodudKit/Logic/HVSmartUndoMonitor.h>
#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Elements/Element.h>
#include <ZVDodudKit/Model/Formats/PageFormat.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>
#include <ZVFoundation/Services/ZVCoalescingUndoManager.h>

using namespace platform;

namespace {

// A comic with two pages, an undo manager and a monitor, as an open document has them.
class UndoTrackingTest : public modeltest::ModelTest {
protected:
    // The monitor is only constructed here, not started, so each test chooses the point from which
    // edits count. The master page is a page of its own; pages()[0] and pages()[1] are the two
    // added in the loop.
    void SetUp() override
    {
        ModelTest::SetUp();
        comic = Dodud::newDodud();
        comic->setMasterPage(comic->newPage());
        for (int i = 0; i < 2; ++i)
            comic->addPage(comic->newPage());
        undo = std::make_shared<ZVCoalescingUndoManager>();
        // No group is opened per event, so the tests must bracket their edits with inGroup, and
        // one undo() takes back one such bracket.
        undo->setGroupsByEvent(false);
        comic->setUndoManager(undo);
        monitor = std::make_shared<HVSmartUndoMonitor>(comic);
    }
    void TearDown() override
    {
        monitor.reset();
        ModelTest::TearDown();
    }

    // Adds through the comic rather than the page. No undo group is opened here, so tests call it
    // before beginMonitoring to keep the panel out of the history.
    std::shared_ptr<Panel> addPanel(const std::shared_ptr<Page>& page)
    {
        auto panel = std::make_shared<Panel>(Size(100, 50), comic->stylesheet()->styleWithName(StyleNameDefault, "Panel"));
        comic->addElementToElement(panel, page);
        return panel;
    }
    template <class F>
    void inGroup(F&& edit)
    {
        undo->beginUndoGrouping();
        edit();
        undo->endUndoGrouping();
    }
    // How many observations the element carries.
    static int changesHeard(Element& element, const char* key, const std::function<void()>& action)
    {
        // The result is the number of notifications a temporary observer receives for this key
        // while action runs. The observer is registered by raw pointer, so the recorder has to
        // stay alive until removeObserver.
        auto recorder = std::make_shared<modeltest::ChangeRecorder>();
        element.addObserver(recorder.get(), QString::fromLatin1(key), KeyValueObservingOptionNew, nullptr);
        action();
        element.removeObserver(recorder.get(), QString::fromLatin1(key));
        return int(recorder->changes.size());
    }

    std::shared_ptr<Dodud> comic;
    std::shared_ptr<ZVCoalescingUndoManager> undo;
    std::shared_ptr<HVSmartUndoMonitor> monitor;
};

}  // namespace

TEST_F(UndoTrackingTest, NothingIsRecordedBeforeMonitoringBegins)
{
    auto panel = addPanel(comic->pages()[0]);
    // Four different kinds of edit: a move, a style value, a property of the comic and a new page.
    // None may reach the undo manager, although the comic already has one.
    inGroup([&] {
        panel->moveToPoint(Point(10, 10));
        panel->setValueForKey(Value(0.5f), StyleFillOpacity);
        comic->setFacingPages(true);
        comic->addPage(comic->newPage());
    });
    EXPECT_FALSE(undo->canUndo());
    EXPECT_FALSE(comic->isDirty());
    EXPECT_FALSE(comic->isTrackingElement(*panel));
}

TEST_F(UndoTrackingTest, TwoMovesInOneGroupMakeOneUndo)
{
    auto panel = addPanel(comic->pages()[0]);
    const Point start = panel->center();
    monitor->beginMonitoring();
    inGroup([&] {
        panel->moveToPoint(Point(10, 10));
        panel->moveToPoint(Point(30, 40));
    });
    EXPECT_TRUE(comic->isDirty());
    // Undo must jump straight from (30, 40) to the start. Had both moves been recorded, it would
    // pass through (10, 10) and the observer would hear two changes.
    EXPECT_EQ(changesHeard(*panel, "center", [&] { undo->undo(); }), 1) << "one recorded move";
    EXPECT_EQ(panel->center(), start);
    ASSERT_TRUE(undo->canRedo());
    undo->redo();
    EXPECT_EQ(panel->center(), Point(30, 40));
}

TEST_F(UndoTrackingTest, UndoOfAnAdditionRemovesItThroughTheOwnerAndRedoPutsItBack)
{
    const auto page = comic->pages()[0];
    addPanel(page);
    addPanel(page);
    monitor->beginMonitoring();
    auto added = std::make_shared<Panel>(Size(40, 40), nullptr);
    // Index 1 lies between the two panels already there, so a redo that merely appended the panel
    // would be noticed.
    inGroup([&] { comic->addElement(added, page, 1); });
    EXPECT_TRUE(comic->isTrackingElement(*added)) << "tracked from the start";
    // This move can only be undone if the addition itself started the tracking of the new panel.
    inGroup([&] { added->moveToPoint(Point(5, 5)); });

    undo->undo();   // the move
    undo->undo();   // the addition
    EXPECT_EQ(page->zOrderIndexOfElement(*added), Page::NotFound);
    EXPECT_FALSE(comic->containsElement(*added));
    EXPECT_EQ(added->dodud(), nullptr);
    undo->redo();
    EXPECT_EQ(page->zOrderIndexOfElement(*added), 1u) << "back at the same index";
    EXPECT_TRUE(comic->containsElement(*added));
    EXPECT_EQ(added->dodud(), comic);
    undo->redo();
    EXPECT_EQ(added->center(), Point(5, 5));
}

TEST_F(UndoTrackingTest, DeletedPagesStayTrackedUntilMonitoringEnds)
{
    const auto page = comic->pages()[1];
    auto panel = addPanel(page);
    auto part = std::make_shared<Element>(Size(5, 5), nullptr);
    auto owner = std::make_shared<Element>(Size(20, 20), nullptr);
    // The part is never removed by name; it leaves the comic inside its owner and must stay
    // tracked along with it.
    owner->addElement(part);
    comic->addElementToElement(owner, comic->pages()[0]);
    monitor->beginMonitoring();

    inGroup([&] { comic->removeElement(owner, comic->pages()[0]); });
    inGroup([&] { comic->deletePage(page); });
    ASSERT_EQ(monitor->deletedPages().size(), 1u);
    EXPECT_EQ(monitor->deletedPages()[0], page);
    // Removed, but still observed: undo may bring them back.
    EXPECT_TRUE(comic->isTrackingElement(*page));
    EXPECT_TRUE(comic->isTrackingElement(*panel));
    EXPECT_TRUE(comic->isTrackingElement(*part));
    // The panel on the deleted page still takes an edit and announces its new centre once.
    EXPECT_EQ(changesHeard(*panel, "center", [&] { inGroup([&] { panel->moveToPoint(Point(1, 1)); }); }), 1);
    EXPECT_TRUE(undo->canUndo());

    monitor->endMonitoring();
    // The casts give the list a single element type. It covers the deleted page, the panel on it,
    // the removed owner and the part inside that owner.
    for (const Element* e : {static_cast<Element*>(page.get()), static_cast<Element*>(panel.get()), owner.get(), part.get()})
        EXPECT_FALSE(comic->isTrackingElement(*e));
    EXPECT_FALSE(comic->undoTrackingIsActive());
    EXPECT_TRUE(monitor->deletedElements().empty());
}

TEST_F(UndoTrackingTest, RedundantDeletionsAreLeftToTheirPageOrMainElement)
{
    const auto page = comic->pages()[1];
    auto panel = addPanel(page);
    auto kept = addPanel(comic->pages()[0]);
    monitor->beginMonitoring();
    inGroup([&] { comic->deletePage(page); });
    inGroup([&] { comic->removeElement(kept, comic->pages()[0]); });
    // Deleting the page also lists the panel that stood on it, next to the element removed from a
    // page that stays.
    ASSERT_EQ(monitor->deletedElements().size(), 2u);
    monitor->_eliminateRedundanciesInDeletedElements();
    ASSERT_EQ(monitor->deletedElements().size(), 1u) << "the panel goes with its page";
    EXPECT_EQ(monitor->deletedElements()[0], kept);
}

TEST_F(UndoTrackingTest, APageRemovedAndPutBackIsNotDeleted)
{
    const auto page = comic->pages()[1];
    monitor->beginMonitoring();
    inGroup([&] { comic->deletePage(page); });
    // Checked before the undo, so that the empty list further down shows an entry being taken out
    // again.
    EXPECT_EQ(monitor->deletedPages().size(), 1u);
    undo->undo();
    EXPECT_EQ(comic->pages()[1], page);
    EXPECT_TRUE(monitor->deletedPages().empty());
    monitor->endMonitoring();
    EXPECT_FALSE(comic->isTrackingElement(*page));
}

TEST_F(UndoTrackingTest, APageFormatChangeRecordsTheOldFormatObject)
{
    monitor->beginMonitoring();
    const std::shared_ptr<PageFormat> before = comic->pageFormat();
    const float left = comic->leftMargin();
    inGroup([&] { comic->setLeftMargin(72); });
    // Setting a margin replaces the whole format object instead of changing it in place. That is
    // why undo can bring back the old object itself, which the pointer comparison below relies on.
    EXPECT_NE(comic->pageFormat(), before);
    undo->undo();
    EXPECT_EQ(comic->pageFormat(), before) << "the very object";
    EXPECT_EQ(comic->leftMargin(), left);
    undo->redo();
    EXPECT_EQ(comic->leftMargin(), 72.0f);
    inGroup([&] { comic->setFacingPages(true); });
    undo->undo();
    EXPECT_FALSE(comic->facingPages());
}

TEST_F(UndoTrackingTest, AnElementTrackedTwiceRecordsItsTransactionsOnce)
{
    auto panel = addPanel(comic->pages()[0]);
    monitor->beginMonitoring();
    // Taken out and added again through the comic: its tracking starts a second time.
    inGroup([&] {
        comic->removeElement(panel, comic->pages()[0]);
        comic->addElementToElement(panel, comic->pages()[0]);
    });
    const Point start = panel->center();
    // Begin, move and end are recorded in one group. If the second start of tracking doubled the
    // records, undo could step the transaction level more than once and miss 0.
    inGroup([&] {
        panel->beginTransaction(QStringLiteral("move"));
        panel->moveToPoint(Point(7, 7));
        panel->endTransaction();
    });
    undo->undo();
    EXPECT_EQ(panel->transactionLevel(), 0) << "each step undone once";
    EXPECT_TRUE(panel->transactionName().isNull());
    EXPECT_EQ(panel->center(), start);
    undo->redo();
    EXPECT_EQ(panel->transactionLevel(), 0);
    EXPECT_EQ(panel->center(), Point(7, 7));
}

TEST_F(UndoTrackingTest, StyleKeysAreTrackedOnTheElement)
{
    auto panel = addPanel(comic->pages()[0]);
    monitor->beginMonitoring();
    const QStringList& keys = Dodud::trackedKeysOfClass(Panel::staticClassInfo());
    EXPECT_TRUE(keys.contains(StyleFillOpacity));
    EXPECT_TRUE(keys.contains(QStringLiteral("center")));
    EXPECT_TRUE(Dodud::trackedKeysOfClass(Page::staticClassInfo()).contains(QStringLiteral("useMasterPage")));
    inGroup([&] { panel->setValueForKey(Value(0.25f), StyleFillOpacity); });
    EXPECT_TRUE(panel->hasOverrideForKey(StyleFillOpacity));
    undo->undo();
    // Undo has to remove the override. Writing the earlier value back as a new override would look
    // the same but cut the panel off from later changes to its style.
    EXPECT_FALSE(panel->hasOverrideForKey(StyleFillOpacity)) << "back to the style's value: no override";
    inGroup([&] { comic->pages()[0]->setUseMasterPage(false); });
    undo->undo();
    EXPECT_TRUE(comic->pages()[0]->useMasterPage());
}
