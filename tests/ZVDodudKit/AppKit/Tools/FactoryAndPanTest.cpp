// The editor factory and its Qt interfaces, the tool factory and the pan tool on the
// test comic view, driven by Qt events.

#include <tests/support/TestDodudView.h>

#include <ZVDodudKit/AppKit/DodudEditing/HVEditorAppKitFactory.h>
#include <ZVDodudKit/AppKit/DodudEditing/HVEditorAppKitInterface.h>
#include <ZVDodudKit/AppKit/Tools/HVPanAppKitTool.h>
#include <ZVDodudKit/AppKit/Tools/HVSelectionAppKitTool.h>
#include <ZVDodudKit/AppKit/Tools/HVToolAppKitFactory.h>
#include <ZVDodudKit/Model/Balloons/Balloon.h>
#include <ZVDodudKit/Model/Images/Image.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Affordances/HVEditorLockedAffordance.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVElementEditor.h>

#include <Platform/UI/Cursors/CursorStack.h>

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace editingtest;
using platform::Point;
using platform::Rect;

namespace {

// Compares pointers, so an element counts only when the list holds that very object, not an equal
// copy of it.
bool contains(const Element::ElementList& list, const std::shared_ptr<Element>& element)
{
    return std::find(list.begin(), list.end(), element) != list.end();
}

TEST(EditorAppKitFactory, EveryElementGetsItsEditorInOrderWithItsOwnInterface)
{
    EditingComic comic;
    TestDodudView view(comic);
    // Three kinds of element, so a factory that gave them all one editor class, or lost the order,
    // would fail in the loop below.
    const Element::ElementList elements{comic.first<Image>(0), comic.first<Panel>(0), comic.first<Balloon>(0)};
    for (const auto& element : elements)
        ASSERT_TRUE(element);

    const auto editors = HVEditorAppKitFactory::editorsForElements(elements, view.toolDelegate());
    // Fatal, because the loop uses one index for both lists and would read past the shorter one if
    // the sizes differed.
    ASSERT_EQ(editors.size(), elements.size());
    std::set<const HVOperatorInterface*> interfaces;
    for (std::size_t i = 0; i < editors.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& editor = editors[i];
        EXPECT_EQ(editor->element(), elements[i]);
        // Compares addresses: each editor class has a single class info object, and the factory
        // must name the same one for this element.
        EXPECT_EQ(&editor->classInfo(), HVEditorAppKitFactory::editorClassForElement(elements[i]));
        EXPECT_EQ(editor->delegate(), view.toolDelegate());
        const auto interface = std::dynamic_pointer_cast<HVEditorAppKitInterface>(editor->platformInterface());
        ASSERT_TRUE(interface);
        // The link runs both ways: the editor hands out its interface, and the interface must lead
        // back to that same editor.
        EXPECT_EQ(interface->operator_(), editor);
        interfaces.insert(interface.get());
    }
    // The set drops duplicates, so if two of the three editors shared an interface it would hold 2
    // entries instead of 3.
    EXPECT_EQ(interfaces.size(), editors.size());
    EXPECT_TRUE(HVEditorAppKitFactory::editorsForElements({}, view.toolDelegate()).empty());
    EXPECT_FALSE(HVEditorAppKitFactory::editorForElement(nullptr, view.toolDelegate()));
}

TEST(EditorAppKitInterface, TheKitRegistersTheLockedMarkerSoALockedElementShowsIt)
{
    // Asked before this test builds a view or an editor. It is fatal because the search below
    // looks for an affordance of just this class.
    ASSERT_EQ(HVElementEditorInterface::lockedAffordanceClass(), &HVEditorLockedAffordance::staticClassInfo());
    EditingComic comic;
    TestDodudView view(comic);
    const auto panel = comic.first<Panel>(0);
    // The panel is locked before its editor is made, so this covers an editor that finds the lock
    // in place, not one that sees it change.
    panel->setLocked(true);
    const auto editor = HVEditorAppKitFactory::editorForElement(panel, view.toolDelegate());
    const auto affordances = editor->affordances();
    // The locked marker may stand anywhere among the other affordances. The null test comes first,
    // because an empty entry must not be dereferenced.
    EXPECT_TRUE(std::any_of(affordances.begin(), affordances.end(), [](const auto& affordance) {
        return affordance && affordance->isKindOfClass(HVEditorLockedAffordance::staticClassInfo());
    }));
}

TEST(EditorAppKitInterface, ConvertsThroughTheViewAndAnswersZeroWithoutOne)
{
    EditingComic comic;
    TestDodudView view(comic);
    const auto page2 = comic.page(1);
    const auto editor = HVEditorAppKitFactory::editorForElement(comic.first<Panel>(1), view.toolDelegate());
    const auto interface = std::dynamic_pointer_cast<HVEditorAppKitInterface>(editor->platformInterface());
    ASSERT_TRUE(interface);

    // A point on the second page, in view coordinates, lies past the first page and the gap.
    const Point offset = comic.strip->offsetOfPage(page2);
    // With an offset of zero, page and view coordinates would be the same and the conversions
    // below would pass without converting anything.
    ASSERT_GT(offset.x, 0);
    // Only x carries the page's offset. The y of 40 is expected back unchanged, which relies on
    // the pages standing side by side at the same height.
    const Point inView(offset.x + 30, 40);
    EXPECT_EQ(interface->convertPointToPage(inView, page2), Point(30, 40));
    EXPECT_EQ(interface->convertPointFromPage(Point(30, 40), page2), inView);
    // Only the origin is shifted by the page's offset; the size of 5 x 6 must come through as it
    // is, in both directions.
    EXPECT_EQ(interface->convertRectToPage(Rect(inView, platform::Size(5, 6)), page2), Rect(30, 40, 5, 6));
    EXPECT_EQ(interface->convertRectFromPage(Rect(30, 40, 5, 6), page2), Rect(inView, platform::Size(5, 6)));
    EXPECT_EQ(interface->pageAtPoint(inView), page2);
    EXPECT_EQ(interface->pageAtPoint(Point(10, 10)), comic.page(0));

    // A delegate with no view: zero answers, no page.
    auto lonely = std::make_shared<TestToolDelegate>(comic.strip);
    const auto orphan = HVEditorAppKitFactory::editorForElement(comic.first<Panel>(1), lonely);
    // Used through the base interface, without the cast: the calls below need nothing that is
    // special to the AppKit class.
    const auto orphanInterface = orphan->platformInterface();
    EXPECT_EQ(orphanInterface->convertPointToPage(inView, page2), Point());
    // The whole rect is zero, size included: the 5 x 6 that went in must not come back with a zero
    // origin.
    EXPECT_EQ(orphanInterface->convertRectFromPage(Rect(30, 40, 5, 6), page2), platform::RectZero);
    EXPECT_FALSE(orphanInterface->pageAtPoint(inView));
}

// The pan tests' view: shown, at scale 2, scrolled into the middle of the strip.
struct PanView {
    // Declared before the view, which is built from it. Members are destroyed in reverse order, so
    // the view also goes before its comic.
    EditingComic comic;
    TestDodudView view{comic};

    PanView()
    {
        // At scale 2 these 400 x 300 points show at most 200 x 150 document units, which leaves
        // the strip room to scroll. The scroll comes after the zoom, so that zooming cannot shift
        // the origin the tests start from.
        view.resize(400, 300);
        view.show();
        view.zoomViewToAbsoluteScale(2);
        view.scrollPoint(Point(100, 100));
    }
    // The cursor stack outlives the view. Emptying it here keeps a test that stopped in the middle
    // of a drag from upsetting the depth counted by the next one.
    ~PanView() { platform::CursorStack::popAll(); }

    // Keys go to the view itself, while mouse() below sends to the viewport. sendEvent delivers
    // before it returns, so a test can check the result on the next line.
    void key(QEvent::Type type)
    {
        QKeyEvent event(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(&view, &event);
    }
    void mouse(QEvent::Type type, QPoint at)
    {
        // Qt reports the buttons still held after the event, so a release of the left button
        // carries none, while a press and a move carry the left one.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        const QPointF global = view.viewport()->mapToGlobal(QPointF(at));
        QMouseEvent event(type, QPointF(at), global, Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &event);
    }
    // In document units, not screen points: at scale 2 a change of 1 here is 2 points on the
    // screen.
    Point origin() const { return view.documentVisibleRect().origin; }
};

TEST(PanAppKitTool, SpaceShowsTheHandAndADragScrollsByTheScreenDistanceOverTheScale)
{
    PanView pan;
    const Point start = pan.origin();
    ASSERT_EQ(start, Point(100, 100));

    pan.key(QEvent::KeyPress);
    ASSERT_TRUE(std::dynamic_pointer_cast<HVPanAppKitTool>(pan.view.activeTool()));
    ASSERT_TRUE(pan.view.documentCursor());
    EXPECT_EQ(pan.view.documentCursor()->shape(), Qt::OpenHandCursor);

    pan.mouse(QEvent::MouseButtonPress, QPoint(100, 100));
    EXPECT_EQ(platform::CursorStack::depth(), 1);   // the closed hand
    // Two moves of 4 and 6 points make up the 10 expected below, so a step that was lost or
    // counted twice would show in the origin.
    pan.mouse(QEvent::MouseMove, QPoint(104, 100));
    pan.mouse(QEvent::MouseMove, QPoint(110, 100));
    // 10 screen points right at scale 2: 5 units to the left.
    EXPECT_EQ(pan.origin(), Point(95, 100));
    pan.mouse(QEvent::MouseMove, QPoint(110, 120));
    // 20 points down at scale 2 take 10 units off y, from 100 to 90. The x of 95 from the earlier
    // moves must stay.
    EXPECT_EQ(pan.origin(), Point(95, 90));
    pan.mouse(QEvent::MouseButtonRelease, QPoint(110, 120));
    // The release alone pops the closed hand: Space is still down here, and the pan tool goes only
    // with the key release that follows.
    EXPECT_EQ(platform::CursorStack::depth(), 0);

    pan.key(QEvent::KeyRelease);
    EXPECT_EQ(pan.view.activeTool(), pan.view.selectionTool());
    ASSERT_TRUE(pan.view.documentCursor());
    EXPECT_EQ(pan.view.documentCursor()->shape(), Qt::ArrowCursor);
}

TEST(PanAppKitTool, EveryWayOutOfTheDragPopsTheClosedHand)
{
    enum class End { Escape, LostRelease, SpaceReleasedFirst };
    for (const End end : {End::Escape, End::LostRelease, End::SpaceReleasedFirst}) {
        SCOPED_TRACE(int(end));
        // A new view each round; the old one's destructor empties the cursor stack, so every
        // ending starts from depth 0.
        PanView pan;
        pan.key(QEvent::KeyPress);
        pan.mouse(QEvent::MouseButtonPress, QPoint(100, 100));
        pan.mouse(QEvent::MouseMove, QPoint(110, 100));
        // Shows that there is a closed hand to pop. Without this the final check for depth 0 would
        // also pass if the drag had never begun.
        ASSERT_EQ(platform::CursorStack::depth(), 1);
        switch (end) {
        case End::Escape: {
            // Sent by hand, since key() only makes Space events. Space stays down, so Escape alone
            // has to end the drag.
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&pan.view, &escape);
            break;
        }
        case End::LostRelease:
            // No release event follows in this case: hiding the view is all that tells it the drag
            // is over.
            pan.view.hide();
            break;
        case End::SpaceReleasedFirst:
            // The view drops the tool; the gesture keeps it and goes on panning.
            pan.key(QEvent::KeyRelease);
            EXPECT_EQ(pan.view.activeTool(), pan.view.selectionTool());
            pan.mouse(QEvent::MouseMove, QPoint(120, 100));
            // Measured from the press at 100: 20 points at scale 2 are 10 units, so x goes from
            // 100 to 90 although the selection tool is already the active one.
            EXPECT_EQ(pan.origin(), Point(90, 100));
            pan.mouse(QEvent::MouseButtonRelease, QPoint(120, 100));
            break;
        }
        // A session that is gone and one that is still there but no longer tracking both count as
        // ended.
        EXPECT_FALSE(pan.view.eventRouter().dragSession() && pan.view.eventRouter().dragSession()->isTracking());
        EXPECT_EQ(platform::CursorStack::depth(), 0);
    }
}

TEST(ToolAppKitFactory, EachPanToolIsNewWithTheViewAsItsDelegate)
{
    EditingComic comic;
    TestDodudView view(comic);
    const auto a = HVToolAppKitFactory::panToolForDodudView(view.services().get());
    const auto b = HVToolAppKitFactory::panToolForDodudView(view.services().get());
    // Both tools are alive here, so different addresses do mean two objects and not one address
    // used twice.
    EXPECT_NE(a, b);
    EXPECT_EQ(a->dodudView(), view.services().get());
    EXPECT_EQ(a->delegate(), view.toolDelegate());
    // Only the mouse is the hand's; keys, modifiers and gestures are the view's.
    const platform::Event key = platform::Event::keyEvent(platform::EventType::KeyDown, QStringLiteral("a"), 0, 0, 0, &view);
    EXPECT_FALSE(a->keyDown(key));
    // The key event is passed here too, since the answer has to be false whatever the event holds.
    EXPECT_FALSE(a->flagsChanged(key));
}

}  // namespace

namespace {

// The rubber-band tests' view: the whole strip in sight at a quarter scale.
struct BandView {
    EditingComic comic;
    TestDodudView view{comic};

    BandView()
    {
        // At a quarter scale 500 x 400 points cover up to 2000 x 1600 document units, which brings
        // both pages and the gap between them into view.
        view.resize(500, 400);
        view.show();
        view.zoomViewToAbsoluteScale(0.25f);
        view.scrollPoint(Point(0, 0));
    }
    ~BandView() { platform::CursorStack::popAll(); }

    // Takes document points and converts them through the view, so the tests can aim at elements
    // without knowing the scale or the scroll position.
    void mouse(QEvent::Type type, Point documentPoint, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        const QPointF at = view.convertPointToViewport(documentPoint);
        QMouseEvent event(type, at, view.viewport()->mapToGlobal(at), Qt::LeftButton, held, modifiers);
        QApplication::sendEvent(view.viewport(), &event);
    }
    // The gap between the two pages, beside the point's height: on no page.
    Point inTheGap(double y) const { return Point(comic.strip->pageSize().width + 20, y); }
    // The extent is in page coordinates. The result is in the strip's, which is what mouse()
    // expects.
    Point centreInView(const std::shared_ptr<Element>& element) const
    {
        const Rect extent = element->extent();
        return comic.strip->fromPage(Point(extent.midX(), extent.midY()), element->page());
    }
    // Looks at the delegate's selection, which is the settled one, not at what the tool previews
    // during a drag.
    bool selected(const std::shared_ptr<Element>& element) const
    {
        const auto& selection = view.toolDelegate()->selection;
        return std::find(selection.begin(), selection.end(), element) != selection.end();
    }
};

TEST(SelectionAppKitTool, ARubberBandTakesThePanelNeverItsClippedPhotoAndPreviewsItsEditors)
{
    BandView band;
    const auto panel = band.comic.first<Panel>(0);
    const auto photo = band.comic.first<Image>(0);
    // The photo has to be clipped by this very panel; otherwise its absence from the band would
    // prove nothing about clipped photos.
    ASSERT_TRUE(photo->shouldClip() && photo->panel() == panel);
    const auto& tool = band.view.selectionTool();

    const Point centre = band.centreInView(panel);
    // The press lands on no page, so it starts a band instead of grabbing an element. The 10 units
    // off the centre's height, 2.5 points on screen, give the band some height as well as width.
    band.mouse(QEvent::MouseButtonPress, band.inTheGap(centre.y + 10));
    EXPECT_EQ(tool->state(), HVSelectionTool::HVSelectionToolStateRubberBand);
    band.mouse(QEvent::MouseMove, centre);
    EXPECT_TRUE(contains(tool->dragSelectedElements(), panel));
    EXPECT_FALSE(contains(tool->dragSelectedElements(), photo));
    EXPECT_EQ(tool->dragSelectedEditors().size(), tool->dragSelectedElements().size());
    EXPECT_TRUE(band.view.toolDelegate()->selection.empty());   // only previewed so far
    // A copy, not a reference, because the release ends the preview and the result still has to be
    // compared with it.
    const Element::ElementList chosen = tool->dragSelectedElements();

    band.mouse(QEvent::MouseButtonRelease, centre);
    EXPECT_EQ(tool->state(), HVSelectionTool::HVSelectionToolStateIdle);
    EXPECT_EQ(band.view.toolDelegate()->selection, chosen);
    // The preview's editors are gone after the release, and the tool now has one regular editor
    // for each selected element.
    EXPECT_EQ(tool->editors().size(), chosen.size());
    EXPECT_TRUE(tool->dragSelectedEditors().empty());
}

TEST(SelectionAppKitTool, ShiftTogglesTheBandAgainstTheSelectionAndEscapePutsTheSelectionBack)
{
    // The same band is drawn twice, ended once by the release, which settles it, and once by
    // Escape, which drops it.
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape);
        BandView band;
        const auto panel = band.comic.first<Panel>(0);
        band.view.toolDelegate()->setSelection({panel});
        const Point centre = band.centreInView(panel);

        band.mouse(QEvent::MouseButtonPress, band.inTheGap(centre.y + 10), Qt::ShiftModifier);
        band.mouse(QEvent::MouseMove, centre, Qt::ShiftModifier);
        // The panel was selected already, so Shift takes it out of the preview instead of adding
        // it a second time.
        EXPECT_FALSE(contains(band.view.selectionTool()->dragSelectedElements(), panel));
        if (escape) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&band.view, &key);
            // The preview had lost the panel, so finding exactly the panel here shows that Escape
            // discarded the preview.
            EXPECT_EQ(band.view.toolDelegate()->selection, Element::ElementList{panel});
        } else {
            band.mouse(QEvent::MouseButtonRelease, centre, Qt::ShiftModifier);
            EXPECT_FALSE(band.selected(panel));
        }
        EXPECT_EQ(band.view.selectionTool()->state(), HVSelectionTool::HVSelectionToolStateIdle);
    }
}

}  // namespace
