// The selection tool at the speed a click and a drag need it, each against a floor
// measured in the same run, on a page of 200 shapes (a 20 x 10 grid of 24-point squares)
// with 20 of them selected, each editor with a handle square on its corner:
//
// - hit at 64 points (on shapes, on handles, on empty page) against the page's own
//   subelementsAtPoint at the same points; goal at most 1.5x;
// - one move step of the 20 editors with smart guides (against the 180 others) and grid
//   snapping on, against moving the same 20 shapes by the same offsets with
//   moveToPoint:withSubElements: alone; goal at most 2x.
//
//   taskset -c 6 nice bench_select [--rounds=N]

#include <bench/support/BenchmarkComparison.h>

#include <ZVDodudKit/Subsystems/DodudEditing/Core/HVOperatorAffordance.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVElementEditorFactory.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVElementEditorInterface.h>
#include <ZVDodudKit/Subsystems/Tools/HVSelectionTool.h>
#include <ZVDodudKit/Subsystems/Tools/HVSelectionToolDelegate.h>
#include <ZVDodudKit/Subsystems/Tools/HVSmartGridSnapper.h>
#include <ZVDodudKit/Subsystems/Tools/HVSmartGridSnapperDelegate.h>
#include <ZVDodudKit/Subsystems/Tools/HVSmartGuideLiner.h>
#include <ZVDodudKit/Subsystems/Tools/HVSmartGuideLinerDataSource.h>
#include <ZVDodudKit/Subsystems/Tools/HVSmartGuideLinerDelegate.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Formats/ViewSettings.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Shapes/Shape.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>
#include <ZVDodudKit/Model/ZVDodudModelInitialize.h>
#include <ZVFoundation/Services/ZVReferrerCenter.h>

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using platform::Point;
using platform::Rect;
using platform::Size;

// A handle placed by its editor's frame alone: an 8-point square centred on the frame's origin. It
// stores no geometry, so it follows the editor when MoveStep moves the shape.
class CornerHandle : public HVOperatorAffordance {
public:
    static const platform::ClassInfo& staticClassInfo()
    {
        static const platform::ClassInfo info = platform::ClassBuilder<CornerHandle, HVOperatorAffordance>("BenchCornerHandle").build();
        return info;
    }
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    Rect handle() const
    {
        // With no operator the square falls around (0, 0). Otherwise an editor whose frame starts
        // at (369, 208) gets a handle from (365, 204) to (373, 212).
        const auto owner = operator_();
        const Point c = owner ? owner->frame().origin : Point();
        return Rect(c.x - 4, c.y - 4, 8, 8);
    }
    // The extent and the hit test use the same rectangle, so a point that hits lies within the
    // area the handle reports.
    Rect extent() const override { return handle(); }
    bool hitTest(Point p) override { return handle().contains(p); }
};

// The comic view stand-in: one page, view and page coordinates the same; the selection
// stays as it is (a click does not rebuild the editors).
class BenchView : public platform::Object,
                  public HVSelectionToolDelegate,
                  public HVSmartGuideLinerDataSource,
                  public HVSmartGuideLinerDelegate,
                  public HVSmartGridSnapperDelegate {
public:
    // Must be set before a tool asks for its page rectangle, as pageRectForTool dereferences it.
    std::shared_ptr<Page> page;
    // The selection queries below hand this list out as it stands, with no filter for main or
    // unlocked elements.
    Element::ElementList selection;
    Element::ElementList unselected;
    std::shared_ptr<HVSmartGuideLiner> liner;
    std::shared_ptr<HVSmartGridSnapper> snapper;

    bool operatorShouldProvideAffordanceOfClass(HVOperator&, const platform::ClassInfo*) override { return true; }
    bool operatorShouldProvideDecorationOfClass(HVOperator&, const platform::ClassInfo*) override { return true; }
    bool operatorShouldProvideExtendedAction(HVOperator&, const QString&) override { return true; }
    void beginUndoGroupingForOperator(HVOperator&) override {}
    void endUndoGroupingForOperator(HVOperator&) override {}
    std::shared_ptr<HVSmartGuideLiner> smartGuideLinerForOperator(HVOperator&) override { return liner; }
    std::shared_ptr<HVSmartGridSnapper> smartGridSnapperForOperator(HVOperator&) override { return snapper; }
    float scaleForOperator(HVOperator&) override { return 1; }
    bool isOperatorRespondingToUserInput(HVOperator&) override { return false; }
    std::shared_ptr<platform::Object> dodudViewForOperator(HVOperator&) override { return nullptr; }

    // View and page coordinates coincide, so the fixture's points, taken from shape centres on the
    // page, can go to the tool unchanged.
    Point convertPointToPage(Point p, const std::shared_ptr<Page>&) override { return p; }
    Point convertPointFromPage(Point p, const std::shared_ptr<Page>&) override { return p; }
    Rect pageRectForTool(HVTool&) override { return page->frame(); }
    std::shared_ptr<Page> toolPageUnderPoint(HVTool&, Point) override { return page; }
    std::shared_ptr<Page> editingPageForTool(HVTool&) override { return page; }
    float drawingScaleForTool(HVTool&) override { return 1; }
    Element::ElementList selectedElementsForTool(HVTool&) override { return selection; }
    void toolDidCreateElement(HVTool&, const std::shared_ptr<Element>&) override {}
    void toolNeedsRedisplayInRect(HVTool&, Rect) override {}
    std::shared_ptr<HVSmartGridSnapper> smartGridSnapperForTool(HVTool&) override { return snapper; }
    std::shared_ptr<HVSmartGuideLiner> smartGuideLinerForTool(HVTool&) override { return liner; }

    std::vector<std::shared_ptr<Page>> pagesForSelectionTool(HVSelectionTool&) override { return {page}; }
    Element::ElementList selectedElementsForSelectionTool(HVSelectionTool&) override { return selection; }
    Element::ElementList selectedMainElementsForSelectionTool(HVSelectionTool&) override { return selection; }
    Element::ElementList unlockedSelectedElementsForSelectionToolOnPage(HVSelectionTool&, const std::shared_ptr<Page>&) override
    {
        return selection;
    }
    void selectionToolDidClearSelection(HVSelectionTool&) override {}
    void selectionToolSelectedElement(HVSelectionTool&, const std::shared_ptr<Element>&) override {}
    void selectionToolDeselectedElement(HVSelectionTool&, const std::shared_ptr<Element>&) override {}
    void selectionToolExtendedSelectionWithElement(HVSelectionTool&, const std::shared_ptr<Element>&) override {}
    void selectionToolDidRemoveHorizontalGuideAtIndex(HVSelectionTool&, std::int64_t) override {}
    void selectionToolDidRemoveVerticalGuideAtIndex(HVSelectionTool&, std::int64_t) override {}
    bool selectionToolShouldPresentVarietyAffordanceForElement(HVSelectionTool&, const std::shared_ptr<Element>&) override
    {
        return false;
    }

    std::shared_ptr<Page> pageForSmartGuideLiner(HVSmartGuideLiner&) override { return page; }
    Element::ElementList unselectedElementsForSmartGuideLiner(HVSmartGuideLiner&) override { return unselected; }
    void smartGuideLinerDidDirtyRect(HVSmartGuideLiner&, Rect) override {}
    std::shared_ptr<Page> pageForSmartGridSnapper(HVSmartGridSnapper&) override { return page; }
    bool smartGridSnapperShouldCenterGridOnPage(HVSmartGridSnapper&) override { return false; }
};

// The scene the four benchmarks share. The constructor works outwards from the model: the view
// needs the page, the liner and the snapper need the view, and the editors need the tool as their
// delegate.
struct Fixture {
    Fixture()
    {
        comic = Dodud::newDodud();
        Stylesheet& styles = *comic->stylesheet();
        // A stylesheet with no styles for shapes gets the default one first, so that the lookup
        // below has something to find.
        if (!styles.stylesForType(QStringLiteral("Shape")))
            styles.addStyle(Stylesheet::defaultStyleForType(QStringLiteral("Shape")), QStringLiteral("Shape"));
        const auto style = styles.styleWithName(StyleNameDefault, QStringLiteral("Shape"));
        page = comic->newPage();
        comic->addPage(page);
        view = std::make_shared<BenchView>();
        view->page = page;
        // Indices ending in 3 are selected, which puts two in each row (columns 3 and 13), 20 in
        // total, and leaves 180. The choice of test points further down relies on these two
        // counts.
        for (int i = 0; i < 200; ++i) {
            auto shape = std::make_shared<Shape>(Size(24, 24), style);
            // Twenty columns lie 27 points apart and ten rows 60 apart: i = 47 is column 7 of row
            // 2, centred at (219, 160). Squares of 24 points leave 3 points between neighbours and
            // 36 between rows.
            shape->setCenter(Point(30 + 27.0 * (i % 20), 40 + 60.0 * (i / 20)));
            comic->addElementToElement(shape, page);
            (i % 10 == 3 ? view->selection : view->unselected).push_back(shape);
        }
        const auto settings = comic->viewSettings();
        settings->setSglEnabled(true);
        settings->setSnapToGrid(true);
        view->liner = std::make_shared<HVSmartGuideLiner>();
        view->liner->initWithViewSettings(settings);
        view->liner->setDataSource(view);
        view->liner->setDelegate(view);
        view->snapper = std::make_shared<HVSmartGridSnapper>();
        view->snapper->initWithViewSettings(settings);
        view->snapper->setDelegate(view);

        HVElementEditorInterface::setResizeAffordanceClass(&CornerHandle::staticClassInfo());
        tool = std::make_shared<HVSelectionTool>();
        tool->setDelegate(view);
        HVSelectionTool::EditorList editors;
        for (const auto& element : view->selection) {
            // The editors get the tool as their delegate, which is why the tool is created before
            // this loop.
            auto editor = HVElementEditorFactory::editorForElement(element, tool->asEditorDelegate());
            auto interface = std::make_shared<HVElementEditorInterface>();
            interface->initWithOperator(editor);
            ZVReferrerCenter::defaultCenter().addReferrer(interface.get(), editor.get(), QStringLiteral("operator"));
            editor->setPlatformInterface(interface);
            editors.push_back(editor);
        }
        tool->setEditors(editors);
        // On shapes, on the selected shapes' handles, and on empty page.
        for (int i = 0; i < 64; ++i) {
            // Odd i picks from the 20 selected shapes, even i from the 180 others. The factor 7
            // shares no divisor with either count, which spreads the picks: i = 1 takes
            // selection[7], which is shape 73.
            const auto& element = (i % 2 ? view->selection : view->unselected)[std::size_t(i * 7) % (i % 2 ? 20 : 180)];
            const Point c = element->center();
            // A quarter of the points lie 25 below a centre, past the shape's edge at 12 and short
            // of the next row at 48. Another quarter lie 11 up and left, inside the handle, which
            // spans 16 to 8 from the centre on both axes. The other 32 are centres, half of them
            // of selected shapes.
            points.push_back(i % 4 == 0 ? Point(c.x, c.y + 25) : i % 4 == 1 ? Point(c.x - 11, c.y - 11) : c);
        }
    }
    static Fixture& shared()
    {
        static Fixture fixture;
        return fixture;
    }

    std::shared_ptr<Dodud> comic;
    std::shared_ptr<Page> page;
    std::shared_ptr<BenchView> view;
    std::shared_ptr<HVSelectionTool> tool;
    std::vector<Point> points;
};

// One iteration covers the whole set of points, as it does in the floor, so the two times compare
// directly.
void Hit(benchmark::State& state)
{
    Fixture& f = Fixture::shared();
    for (auto _ : state)
        for (const Point p : f.points) {
            // A hit may leave an editor active, which could change the next answer. Clearing it
            // gives each point the same start; the call is inside the timed loop and counts
            // towards the hit.
            f.tool->setActiveEditor(nullptr);
            benchmark::DoNotOptimize(f.tool->hit(p));
        }
}

// The floor for Hit: the page's own search, with no tool, editors or handles involved.
void PageSubelementsAtPoint(benchmark::State& state)
{
    Fixture& f = Fixture::shared();
    for (auto _ : state)
        for (const Point p : f.points)
            benchmark::DoNotOptimize(f.page->subelementsAtPoint(p));
}

// Back and forth by 3 points, so the shapes stay where they are over the run.
void MoveStep(benchmark::State& state)
{
    Fixture& f = Fixture::shared();
    const auto& editors = f.tool->editors();
    // The drag starts from the centre of the first selected shape, which the fixture puts at (111,
    // 40).
    const Point start = editors.front()->center();
    f.tool->setLastPoint(start);
    double dx = 3;
    for (auto _ : state) {
        // Read back from the tool at each step, because a snap may leave the last point elsewhere
        // than where the step aimed. The next step is then 3 points from where the tool says the
        // drag is.
        const Point last = f.tool->lastPoint();
        f.tool->setCurrPoint(Point(last.x + dx, last.y));
        f.tool->movePrimaryEditor(editors.front(), editors);
        dx = -dx;
    }
}

// The floor for MoveStep: the same shapes moved 3 points right and then left, with no editors,
// guides or grid.
void BareMoves(benchmark::State& state)
{
    Fixture& f = Fixture::shared();
    double dx = 3;
    for (auto _ : state) {
        for (const auto& element : f.view->selection) {
            const Point c = element->center();
            element->moveToPoint(Point(c.x + dx, c.y), false);
        }
        // Flipped after the whole selection has moved; flipping for each shape would send them in
        // opposite directions.
        dx = -dx;
    }
}

}  // namespace

// Benchmarks are registered under their function names, which the comparisons in main repeat as
// strings. A renamed function needs its string changed as well.
BENCHMARK(Hit)->Unit(benchmark::kMicrosecond);
BENCHMARK(PageSubelementsAtPoint)->Unit(benchmark::kMicrosecond);
BENCHMARK(MoveStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BareMoves)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when the application object is constructed, so the variable has
    // to be set before that; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ZVDodudModelInitialize();
    // Built here so that no benchmark's time includes the setup, and after the model's
    // initialisation because it creates model objects at once.
    Fixture::shared();
    using C = benchsupport::Comparison;
    return benchsupport::runComparisons(argc, argv,
                                        {C{"hit at 64 points / the page's subelementsAtPoint", {"Hit"}, {"PageSubelementsAtPoint"}},
                                         C{"move step of 20, guides and grid / bare moves", {"MoveStep"}, {"BareMoves"}}},
                                        {.alsoUnderHugePages = false, .rounds = 5, .warmupSeconds = 0.3});
}
