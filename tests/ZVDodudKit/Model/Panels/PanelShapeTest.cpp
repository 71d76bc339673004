// A panel's outline: the nine frame shapes, a user path and the switches between them
// with their undo; template dictionaries; the document format.

#include <tests/support/LogCapture.h>
#include <tests/support/ModelTestSupport.h>
#include <tests/support/PathTestSupport.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Panels/ArtPanel.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Paths/Path.h>
#include <ZVDodudKit/Model/Paths/PathNode.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>
#include <ZVFoundation/Services/ZVCoalescingUndoManager.h>
#include <ZVFoundation/Services/ZVKeyPathUndoer.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>
#include <ZVGraphicsKit/Paths/ZVBezierPathString.h>
#include <ZVGraphicsKit/Shapes/ZVBezierPathAdditions.h>

#include <Platform/Core/GeometryText.h>
#include <Platform/Core/PropertyListSerialization.h>

#include <functional>

// platform has a Path of its own: name what is used.
using platform::Point;
using platform::Rect;
using platform::Size;
using platform::Value;
using platform::ValueList;
using platform::ValueMap;
using modeltest::near;
using namespace pathtest;

namespace {

// What the comic's undo tracking does with each observed change: the old value goes to
// the coalescing undo manager with this object as undoer.
class Tracker : public platform::Object, public ZVKeyPathUndoer {
public:
    // Shares ownership of the manager, so the manager lives at least as long as the tracker.
    explicit Tracker(std::shared_ptr<ZVCoalescingUndoManager> manager) : m_manager(std::move(manager)) {}
    // Changes made before this call are not recorded, so a test sets its starting state first. The
    // old value is asked for because that is what an undo has to put back.
    void track(Element& e)
    {
        for (const QString& key : Panel::otherUndoableProperties())
            e.addObserver(this, key, platform::KeyValueObservingOptionOld | platform::KeyValueObservingOptionNew, nullptr);
    }
    // Both objects are handed on through shared_from_this(), so the tracker and the observed
    // element must already be owned by a shared_ptr; on a stack object the call would throw.
    void observeValueForKeyPath(QStringView keyPath, platform::Object* object, const platform::KeyValueChange& change,
                                const void*) override
    {
        // The key path arrives as a view, so toString() makes a copy that can outlive this call.
        recorded << keyPath.toString();
        m_manager->registerUndoer(shared_from_this(), object->shared_from_this(), change.oldValue, keyPath.toString());
    }
    // Key paths in the order they were reported, repeats included, until a test clears the list.
    QStringList recorded;

private:
    std::shared_ptr<ZVCoalescingUndoManager> m_manager;
};

// Provides a stylesheet that has the default style for panels, and that style itself. Panels made
// here stand alone unless a test puts them on a page.
class PanelShapeTest : public modeltest::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        stylesheet = Stylesheet::defaultStylesheetForTypes({QStringLiteral("Panel")});
        // The stylesheet's own object, so tests can compare pointers to see whether a panel found
        // this very style again.
        style = stylesheet->styleWithName(StyleNameDefault, QStringLiteral("Panel"));
    }

    // A panel of the default style with the frame.
    std::shared_ptr<Panel> panelIn(Rect frame) const
    {
        auto panel = Panel::panelWithStyle(style, frame.size);
        panel->setCenter(Point(frame.midX(), frame.midY()));
        return panel;
    }

    // Its bounds run from x = 10 to 110 and y = 10 to 90, which is the Rect(10, 10, 100, 80)
    // expected in several tests. Each call makes a new path, so changing one does not affect
    // another.
    static std::shared_ptr<Path> triangle()
    {
        auto path = std::make_shared<Path>();
        for (const Point p : {Point(10, 10), Point(110, 30), Point(40, 90)})
            path->addNode(PathNode::nodeWithPoint(p));
        path->setClosed(true);
        return path;
    }

    std::shared_ptr<Stylesheet> stylesheet;
    std::shared_ptr<StyleDef> style;
};

}  // namespace

// Compares each type number with the path built directly from the same frame, and checks the name
// that goes with it.
TEST_F(PanelShapeTest, TheStyleChoosesOneOfNineFrameShapes)
{
    using Maker = std::shared_ptr<ZVBezierPath> (*)(const Rect&, float);
    // The rectangle and oval makers take no radius, and the scroll maker is called here with two
    // arguments, so small lambdas fit the three to the common signature.
    const struct {
        std::int32_t type;
        const char* name;
        Maker make;
    } shapes[] = {
        {0, "Square", [](const Rect& r, float) { return ZVBezierPath::bezierPathWithRect(r); }},
        {1, "Oval", [](const Rect& r, float) { return ZVBezierPath::bezierPathWithOvalInRect(r); }},
        {2, "Rounded", &ZVGraphicsKit::bezierPathWithRoundedRect},
        {3, "Beveled", &ZVGraphicsKit::bezierPathWithBeveledRect},
        {4, "Inset Rounded", &ZVGraphicsKit::bezierPathWithInsetRoundedRect},
        {5, "Inset Square", &ZVGraphicsKit::bezierPathWithInsetSquareRect},
        {6, "Skewed", &ZVGraphicsKit::bezierPathWithSkewedRect},
        {7, "Twisted", &ZVGraphicsKit::bezierPathWithTwistedRect},
        {8, "Scroll", [](const Rect& r, float radius) { return ZVGraphicsKit::bezierPathWithScrollRect(r, radius); }},
    };
    const Rect frame(10, 15, 100, 50);
    const auto panel = panelIn(frame);
    EXPECT_EQ(panel->intValueForKey(StyleShapeType), 0) << "a new panel is square";
    EXPECT_EQ(panel->floatValueForKey(StyleShapeFactor), 10.0f);
    std::vector<QString> outlines;
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.name);
        panel->setIntValue(shape.type, StyleShapeType);
        const auto outline = panel->outlinePath();
        // The 10 is the shape factor of the default style, checked above; the shapes with a radius
        // depend on it.
        EXPECT_TRUE(outline->isEqual(*shape.make(frame, 10))) << describe(*outline);
        EXPECT_EQ(Panel::localizedNameForShapeType(shape.type), QString::fromLatin1(shape.name));
        outlines.push_back(NSStringFromZVBezierPath(*outline));
        // Compares the newest outline with those before it. By the end each pair of shapes has
        // been compared, so two types cannot share an outline unnoticed.
        for (std::size_t i = 0; i + 1 < outlines.size(); ++i)
            EXPECT_NE(outlines[i], outlines.back()) << "the same outline as shape " << i;
    }
    // A radius of 10 in the rounded rect: the top edge starts 10 in from the corner.
    panel->setIntValue(2, StyleShapeType);
    EXPECT_TRUE(near(panel->outlinePath()->bounds(), frame));

    // Another number draws a rectangle and says so for each outline made.
    tftest::LogCapture log;
    // The number is accepted and kept; the fallback happens when an outline is made. The two calls
    // to outlinePath() below account for the two messages.
    panel->setIntValue(12, StyleShapeType);
    EXPECT_TRUE(panel->outlinePath()->isEqual(*ZVBezierPath::bezierPathWithRect(frame)));
    panel->outlinePath();
    EXPECT_EQ(log.count(QStringLiteral("unknown panel outline style: 12")), 2);
    // The names cover 0 to 8, so 9 and -1 are the nearest numbers outside, and both give a null
    // string.
    EXPECT_TRUE(Panel::localizedNameForShapeType(9).isNull());
    EXPECT_TRUE(Panel::localizedNameForShapeType(-1).isNull());
}

// Follows a user path through its life in a panel: copied in, used for frame, outline and clip,
// copied with the panel, edited, and dropped again.
TEST_F(PanelShapeTest, AUserPathGivesTheOutlineAndTheFrame)
{
    // This frame is replaced: once a user path is set, the panel's frame is the bounds of the
    // path.
    const auto panel = panelIn(Rect(0, 0, 50, 50));
    const auto triangle = PanelShapeTest::triangle();
    panel->replacePath(triangle);
    ASSERT_TRUE(panel->hasUserShape());
    EXPECT_NE(panel->path().get(), triangle.get()) << "the panel keeps a copy";
    EXPECT_TRUE(near(panel->frame(), Rect(10, 10, 100, 80)));
    expectElements(*panel->outlinePath(), {M(10, 10), L(110, 30), L(40, 90), L(10, 10), Z(10, 10)});
    // Both results are alive while they are compared, so different pointers really mean two
    // objects.
    EXPECT_NE(panel->outlinePath(), panel->outlinePath()) << "every caller gets a path of its own";

    // The shape type no longer matters; the clip is the outline turned by the angle.
    panel->setIntValue(8, StyleShapeType);
    // The angle is 0, so the clip equals the outline. If type 8 still counted, a scroll would
    // appear here.
    expectElements(*panel->clippingPath(), {M(10, 10), L(110, 30), L(40, 90), L(10, 10), Z(10, 10)});

    // A copy has a path of its own with the same nodes.
    const auto copy = platform::copyOf(*panel);
    ASSERT_TRUE(copy->hasUserShape());
    EXPECT_NE(copy->path(), panel->path());
    EXPECT_TRUE(copy->path()->nodes()[1]->isEqual(*panel->path()->nodes()[1]));
    EXPECT_TRUE(near(copy->frame(), panel->frame()));

    // Changing the path given does not change the panel's.
    triangle->nodes()[0]->changeLocation(Point(0, 0));
    EXPECT_TRUE(near(panel->frame(), Rect(10, 10, 100, 80)));

    // Sharpening first means the curve nodes checked below are the work of smoothPath(), whatever
    // type the nodes had before.
    panel->sharpenPath();
    panel->smoothPath();
    for (const auto& node : panel->path()->nodes())
        EXPECT_EQ(node->type(), PathNode::FullCurve);
    EXPECT_GT(panel->outlinePath()->elementCount(), 0u);

    panel->resetShape();
    EXPECT_FALSE(panel->hasUserShape());
    // Without a user path this does nothing, and in particular does not create one.
    panel->smoothPath();
    EXPECT_FALSE(panel->hasUserShape()) << "nothing to smooth";
}

// Turns a style shape into a user path, moves it, and undoes both steps. The order of the two
// undos matters: the move comes back first, then the conversion.
TEST_F(PanelShapeTest, MakingTheShapeEditableKeepsTheOutlineAndUndoPutsTheStyleShapeBack)
{
    const auto panel = panelIn(Rect(10, 15, 100, 50));
    // Set before the tracker is attached, so this change is not on the undo stack and the last
    // undo returns to the beveled shape.
    panel->setIntValue(3, StyleShapeType);   // beveled: eight corners
    const auto before = panel->outlinePath();
    auto manager = std::make_shared<ZVCoalescingUndoManager>();
    // Groups are opened and closed by hand here, so that each edit is exactly one undo step.
    manager->setGroupsByEvent(false);
    auto tracker = std::make_shared<Tracker>(manager);
    tracker->track(*panel);

    manager->beginUndoGrouping();
    panel->makeShapeEditable();
    manager->endUndoGrouping();
    ASSERT_TRUE(panel->hasUserShape());
    // The closing element has no corner of its own: nine elements give eight nodes. The assertion
    // also protects the indexing in the loop below.
    EXPECT_TRUE(panel->path()->closed());
    // A node at every corner of the outline (it starts in the middle of the top edge).
    ASSERT_EQ(panel->path()->nodes().size(), before->elementCount() - 1);
    for (std::size_t i = 0; i < panel->path()->nodes().size(); ++i) {
        // Room for the three points of a curve element. For a move or a line the first entry is
        // the corner.
        Point p[3];
        before->elementAtIndex(i, p);
        EXPECT_EQ(panel->path()->nodes()[i]->location(), p[0]) << i;
    }
    EXPECT_TRUE(near(panel->frame(), Rect(10, 15, 100, 50)));
    EXPECT_TRUE(tracker->recorded.contains(u"path"));

    // Editable already: nothing happens, nothing is recorded.
    tracker->recorded.clear();
    // Opens a group as before, so that a change made by mistake would be registered in the normal
    // way and then show up in the cleared list.
    manager->beginUndoGrouping();
    panel->makeShapeEditable();
    manager->endUndoGrouping();
    EXPECT_TRUE(tracker->recorded.isEmpty());

    // A moved path, then undo: the style's beveled frame again, where it was.
    manager->beginUndoGrouping();
    panel->moveToPoint(Point(200, 200));
    manager->endUndoGrouping();
    EXPECT_TRUE(near(panel->center(), Point(200, 200)));
    // Takes back the move alone. The first node returns to the middle of the top edge, at x = 10 +
    // 100 / 2 = 60 and y = 15.
    manager->undo();
    EXPECT_TRUE(near(panel->frame(), Rect(10, 15, 100, 50)));
    EXPECT_EQ(panel->path()->nodes().front()->location(), Point(60, 15));
    // Takes back the conversion: the user path is gone and the outline comes from the style again.
    manager->undo();
    EXPECT_FALSE(panel->hasUserShape());
    EXPECT_TRUE(panel->outlinePath()->isEqual(*before));
    manager->redo();
    EXPECT_TRUE(panel->hasUserShape());
}

// Covers the two kinds of template: one that stores a frame, and one that stores a path. Both are
// rebuilt with the same stylesheet, since a template holds its style by name.
TEST_F(PanelShapeTest, TemplateDictionariesRoundTripThroughPropertyLists)
{
    // Through the property-list form the layout files store them in.
    const auto throughFile = [](const ValueMap& dictionary) {
        // Writes the dictionary as XML and parses it again, so a value that the format cannot
        // carry would be lost here and fail the checks.
        platform::Error error;
        const QByteArray data =
            platform::PropertyListSerialization::dataWithPropertyList(Value(dictionary), platform::PropertyListFormat::XML, &error);
        EXPECT_FALSE(data.isEmpty()) << error.localizedDescription().toStdString();
        return platform::PropertyListSerialization::propertyListWithData(data).toMap();
    };

    const auto rectangular = panelIn(Rect(10, 15, 100, 50));
    const ValueMap plain = rectangular->asTemplate();
    EXPECT_EQ(plain.value(QStringLiteral("Irregular")), Value(false));
    EXPECT_EQ(plain.value(QStringLiteral("Frame")), Value(QStringLiteral("{{10, 15}, {100, 50}}")));
    EXPECT_EQ(plain.value(QStringLiteral("Style")), Value(QStringLiteral("default")));
    EXPECT_EQ(plain.value(QStringLiteral("Angle")), Value(0.0f));
    EXPECT_FALSE(plain.contains(QStringLiteral("Path")));
    const Panel back(throughFile(plain), *stylesheet);
    // The centre of {{10, 15}, {100, 50}}: 10 + 50 and 15 + 25.
    EXPECT_EQ(back.center(), Point(60, 40));
    EXPECT_EQ(back.size(), Size(100, 50));
    // Compares pointers: the name has led back to the style object in the stylesheet, not to an
    // equal copy.
    EXPECT_EQ(back.styleDef(), style);
    EXPECT_FALSE(back.hasUserShape());

    // A user shape at an angle, in a style of its own.
    auto framed = platform::copyOf(*style);
    framed->setName(QStringLiteral("Framed"));
    stylesheet->addStyle(framed, QStringLiteral("Panel"));
    const auto irregular = panelIn(Rect(0, 0, 10, 10));
    irregular->setStyleDef(framed);
    irregular->replacePath(triangle());
    irregular->setAngle(12.5f);
    const ValueMap shaped = throughFile(irregular->asTemplate());
    EXPECT_EQ(shaped.value(QStringLiteral("Irregular")), Value(true));
    // No frame is stored beside a path; the rebuilt panel takes its frame from the path.
    EXPECT_FALSE(shaped.contains(QStringLiteral("Frame")));
    const Panel copy(shaped, *stylesheet);
    ASSERT_TRUE(copy.hasUserShape());
    EXPECT_EQ(copy.styleDef(), framed);
    EXPECT_EQ(copy.angle(), 12.5f);
    EXPECT_TRUE(near(copy.frame(), irregular->frame()));
    expectElements(*copy.outlinePath(), {M(10, 10), L(110, 30), L(40, 90), L(10, 10), Z(10, 10)});
}

// Builds panels straight from hand-made dictionaries, to pin down which key wins when several are
// present and what is used when they are missing.
TEST_F(PanelShapeTest, OlderAndSparseTemplatesRead)
{
    ValueList points;
    // Corners and side points in turn, with the side points 5 beyond the square. The bounds
    // therefore tell which points were used.
    for (const Point p : {Point(0, 0), Point(50, -5), Point(100, 0), Point(105, 50), Point(100, 100), Point(50, 105),
                          Point(0, 100), Point(-5, 50)})
        points.append(Value(platform::NSStringFromPoint(p)));
    // With four of eight points the frame is 100 × 100, so the corners were taken; the first four
    // in the list would give Rect(0, -5, 105, 55). Usable points win over a path, a path over the
    // frame, and an empty dictionary gives an empty frame.
    const struct {
        const char* name;
        ValueMap dictionary;
        std::size_t nodes;   // 0: no user shape
        Rect frame;
    } cases[] = {
        {"eight points, four taken",
         {{QStringLiteral("Irregular"), Value(true)}, {QStringLiteral("Points"), Value(points)}, {QStringLiteral("NumPoints"), Value(4)}},
         4, Rect(0, 0, 100, 100)},
        {"eight points, all taken, before a path",
         {{QStringLiteral("Irregular"), Value(true)},
          {QStringLiteral("Points"), Value(points)},
          {QStringLiteral("NumPoints"), Value(8)},
          {QStringLiteral("Path"), Value(QStringLiteral("M 0 0 L 1 1 Z "))}},
         8, Rect(-5, -5, 110, 110)},
        {"too few points: the path instead",
         {{QStringLiteral("Irregular"), Value(true)},
          {QStringLiteral("Points"), Value(points.mid(0, 3))},
          {QStringLiteral("Path"), Value(QStringLiteral("M 0 0 L 40 0 L 40 30 Z "))}},
         3, Rect(0, 0, 40, 30)},
        {"irregular without anything readable: the frame",
         {{QStringLiteral("Irregular"), Value(true)}, {QStringLiteral("Frame"), Value(QStringLiteral("{{1, 2}, {3, 4}}"))}}, 0,
         Rect(1, 2, 3, 4)},
        {"nothing at all", {}, 0, Rect()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tftest::LogCapture log;
        const Panel panel(c.dictionary, *stylesheet);
        EXPECT_EQ(panel.styleDef(), style) << "without a style name: the default panel style";
        EXPECT_EQ(panel.hasUserShape(), c.nodes > 0);
        // Nodes are looked at just where a user shape is expected; the other cases have no path to
        // ask.
        if (c.nodes > 0) {
            EXPECT_EQ(panel.path()->nodes().size(), c.nodes);
            EXPECT_TRUE(panel.path()->closed());
        }
        EXPECT_TRUE(near(panel.frame(), c.frame));
    }

    // A style name the stylesheet lacks: the default style rather than none.
    const Panel unknown({{QStringLiteral("Style"), Value(QStringLiteral("Gone"))}}, *stylesheet);
    EXPECT_EQ(unknown.styleDef(), style);
}

// Writes a page with a user-shaped panel, a plain one and an art panel, reads it back, then alters
// the stored data to see which part the reader believes.
TEST_F(PanelShapeTest, ThePathIsStoredAndTheFrameFollowsIt)
{
    auto page = std::make_shared<Page>(Size(600, 800), nullptr);
    const auto shaped = panelIn(Rect(0, 0, 10, 10));
    shaped->replacePath(triangle());
    const auto plain = panelIn(Rect(20, 30, 40, 50));
    plain->setIntValue(4, StyleShapeType);
    auto art = std::make_shared<ArtPanel>(Size(30, 20), style);
    // The casts give the list one element type, as a braced list of different pointer types would
    // not compile.
    for (const auto& e : {std::static_pointer_cast<Element>(shaped), std::static_pointer_cast<Element>(plain),
                          std::static_pointer_cast<Element>(art)}) {
        e->setPage(page);
        page->addElement(e);
    }

    const QByteArray first = write(Value(page));
    EXPECT_EQ(first.count("<tf:path>"), 1) << "only the user shape is stored";
    QList<ZVXMLUnarchiver::Warning> warnings;
    const auto decoded = read(first, &warnings).objectAs<Page>();
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(warnings.isEmpty()) << warningTypes(warnings).join(u", ").toStdString();
    // Writing the decoded page must give the same bytes, which also covers values that are not
    // checked one by one below.
    EXPECT_EQ(write(Value(decoded)), first);
    ASSERT_EQ(decoded->elements().size(), 3u);
    const auto shapedBack = std::dynamic_pointer_cast<Panel>(decoded->elements()[0]);
    const auto plainBack = std::dynamic_pointer_cast<Panel>(decoded->elements()[1]);
    ASSERT_TRUE(shapedBack && plainBack);
    EXPECT_TRUE(shapedBack->hasUserShape());
    EXPECT_TRUE(near(shapedBack->frame(), Rect(10, 10, 100, 80)));
    EXPECT_FALSE(plainBack->hasUserShape());
    EXPECT_EQ(plainBack->intValueForKey(StyleShapeType), 4);
    EXPECT_EQ(decoded->elements()[2]->className(), QStringLiteral("ArtPanel"));

    // A stored frame that disagrees with the path gives way to the path's bounds; a path
    // without nodes is no outline and is left out.
    QByteArray moved = first;
    moved.replace("zva:x=\"10\" zva:y=\"10\" zva:w=\"100\" zva:h=\"80\"", "zva:x=\"500\" zva:y=\"500\" zva:w=\"1\" zva:h=\"1\"");
    // Shows that the text to replace was found. If the format changed, the check after it would
    // otherwise pass on unaltered data.
    ASSERT_NE(moved, first);
    // The page read here is a temporary; the shared pointer taken from its list keeps the panel
    // alive after it.
    const auto fixed = std::dynamic_pointer_cast<Panel>(read(moved).objectAs<Page>()->elements()[0]);
    EXPECT_TRUE(near(fixed->frame(), Rect(10, 10, 100, 80)));

    // The panel accepts an empty path, and the test goes on to show that it does not come back
    // from the stored form as a user shape.
    shaped->replacePath(std::make_shared<Path>());
    tftest::LogCapture log;
    const auto emptied = std::dynamic_pointer_cast<Panel>(read(write(Value(page))).objectAs<Page>()->elements()[0]);
    EXPECT_FALSE(emptied->hasUserShape());
    EXPECT_TRUE(log.contains(QStringLiteral("without nodes")));
}

// Uses the comic's own undo tracking in place of the Tracker above, and checks that undoing a
// panel's move also restores the picture it carried.
TEST_F(PanelShapeTest, TheComicsUndoTrackingRecordsThePathAndTheContentsMovedWithIt)
{
    auto comic = Dodud::newDodud();
    comic->addPage(comic->newPage());
    const std::shared_ptr<Page> page = comic->pages().front();
    auto undo = std::make_shared<ZVCoalescingUndoManager>();
    undo->setGroupsByEvent(false);
    comic->setUndoManager(undo);
    auto panel = Panel::panelWithStyle(comic->stylesheet()->styleWithName(StyleNameDefault, QStringLiteral("Panel")), Size(100, 50));
    panel->setCenter(Point(60, 40));
    comic->addElementToElement(panel, page);
    auto picture = std::make_shared<Element>(Size(20, 20), nullptr);
    picture->setCenter(Point(50, 50));
    picture->setPanel(panel);
    picture->setShouldClip(true);
    comic->addElementToElement(picture, page);
    // Started after the panel and picture are in place, so building them is not on the undo stack
    // and the two edits below are the whole of it.
    comic->beginUndoTracking();
    // Wraps an edit in one undo group, so however many properties it changes, a single undo takes
    // it back.
    const auto inGroup = [&](const std::function<void()>& edit) {
        undo->beginUndoGrouping();
        edit();
        undo->endUndoGrouping();
    };

    inGroup([&] { panel->replacePath(triangle()); });
    EXPECT_TRUE(near(panel->frame(), Rect(10, 10, 100, 80)));
    // The path's frame has its centre at (60, 50), so this is a shift of 20 to the right: the
    // picture goes from (50, 50) to (70, 50).
    inGroup([&] { panel->moveToPoint(Point(80, 50), true); });
    EXPECT_TRUE(near(panel->frame(), Rect(30, 10, 100, 80)));
    EXPECT_TRUE(near(picture->center(), Point(70, 50)));

    undo->undo();
    EXPECT_TRUE(near(panel->frame(), Rect(10, 10, 100, 80)));
    EXPECT_TRUE(near(picture->center(), Point(50, 50)));
    // The path's own nodes have to return as well, not just the frame derived from them.
    EXPECT_EQ(panel->path()->nodes().front()->location(), Point(10, 10));
    undo->undo();
    EXPECT_FALSE(panel->hasUserShape());
    // Back to the first centre and size: 60 - 50 = 10 and 40 - 25 = 15.
    EXPECT_TRUE(near(panel->frame(), Rect(10, 15, 100, 50)));
    // Brings back the first edit alone, so the frame is the triangle's before it was moved.
    undo->redo();
    EXPECT_TRUE(panel->hasUserShape());
    EXPECT_TRUE(near(panel->frame(), Rect(10, 10, 100, 80)));
    comic->endUndoTracking();
}
