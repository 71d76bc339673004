/*
 * Checks elements as a tree: adding and deleting members, the links to page, panel, group and
 * comic, hit testing, copying, undo and the comparisons used for ordering. List membership and
 * links are separate here: putting an element into a list does not set its page, so tests that
 * need both set both. The list runs from back to front, and hits, panels and depth comparisons
 * follow that order. Undo is recorded through the comic an element is linked to, and it needs
 * tracking to be switched on there first.
 */
#include <tests/support/ModelTestSupport.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Elements/Element.h>
#include <ZVDodudKit/Model/Elements/GroupElement.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVFoundation/Services/ZVCoalescingUndoManager.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

using namespace platform;
using modeltest::near;

namespace {

// The angle turns the element about its centre, so the given rectangle remains its frame.
std::shared_ptr<Element> element(Rect frame, float angle = 0)
{
    auto e = std::make_shared<Element>(frame.size, std::make_shared<StyleDef>());
    e->setCenter(Point(frame.midX(), frame.midY()));
    e->setAngle(angle);
    return e;
}

// The same placement for the derived classes, without an angle and with a style of its own for
// each object.
template <class T>
std::shared_ptr<T> make(Rect frame)
{
    auto e = std::make_shared<T>(frame.size, std::make_shared<StyleDef>());
    e->setCenter(Point(frame.midX(), frame.midY()));
    return e;
}

// Counts the changes of one key.
class ChangeCounter : public Object {
public:
    // Keeps the kind of each change in order of arrival, so a test can tell an insertion from a
    // removal and notice calls that announce nothing.
    void observeValueForKeyPath(QStringView, Object*, const KeyValueChange& change, const void*) override
    {
        kinds.push_back(change.kind);
    }
    std::vector<KeyValueChangeKind> kinds;
};

class ElementTreeTest : public modeltest::ModelTest {};

}  // namespace

TEST_F(ElementTreeTest, InsertingTwiceAndDeletingWhatIsAbsentChangeNothing)
{
    auto parent = element(Rect(0, 0, 100, 100));
    auto a = element(Rect(0, 0, 10, 10));
    auto b = element(Rect(0, 0, 10, 10));
    auto counter = std::make_shared<ChangeCounter>();
    parent->addObserver(counter.get(), u"elements", KeyValueObservingOptionNew, nullptr);

    parent->addElement(a);
    // Index 0 is the back of the list, so b ends up before a.
    parent->addElement(b, 0);
    parent->addElement(a);        // already there
    parent->addElement(a, 0);     // already there, at another index
    ASSERT_EQ(parent->elements(), (Element::ElementList{b, a}));
    // Four calls gave two insertions. Adding a member again neither announces a change nor moves
    // it to the index asked for.
    EXPECT_EQ(counter->kinds, (std::vector<KeyValueChangeKind>{KeyValueChangeKind::Insertion, KeyValueChangeKind::Insertion}));

    // This element has the same frame as a and b, and still nothing is removed: members are
    // matched by identity and not by their values.
    parent->deleteElement(element(Rect(0, 0, 10, 10)));   // never added
    parent->deleteElement(nullptr);
    EXPECT_EQ(parent->elements().size(), 2u);
    EXPECT_EQ(counter->kinds.size(), 2u);

    parent->deleteElementAtIndex(0);
    EXPECT_EQ(parent->elements(), Element::ElementList{a});
    parent->deleteElement(b);   // gone already
    EXPECT_EQ(counter->kinds.back(), KeyValueChangeKind::Removal);
    EXPECT_EQ(counter->kinds.size(), 3u);
    // One member is left, so index 5 lies past the end. Unlike the deletions above, the indexed
    // accessor throws instead of doing nothing.
    EXPECT_THROW(parent->removeObjectFromElementsAtIndex(5), std::out_of_range);
    // The counter is registered as a raw pointer and is destroyed before parent, because it was
    // declared later, so it has to be unregistered first.
    parent->removeObserver(counter.get(), u"elements");
}

TEST_F(ElementTreeTest, ListChangesLeaveTheLinksAlone)
{
    // List and link are changed in separate steps, and whoever adds or removes an element has to
    // see to both.
    auto page = make<Page>(Rect(0, 0, 500, 500));
    auto e = element(Rect(0, 0, 10, 10));
    page->addElement(e);
    EXPECT_EQ(e->page(), nullptr) << "the list sets no link";
    e->setPage(page);
    page->deleteElement(e);
    EXPECT_EQ(e->page(), page) << "removal leaves the link";
}

TEST_F(ElementTreeTest, WeakLinksReadAsNullOnceTheirTargetIsGone)
{
    // The element outlives the block below. The block's own pointers are what keep the targets
    // alive, so leaving it destroys them.
    auto e = element(Rect(0, 0, 10, 10));
    {
        auto page = make<Page>(Rect(0, 0, 500, 500));
        auto panel = make<Panel>(Rect(0, 0, 50, 50));
        auto group = make<GroupElement>(Rect(0, 0, 50, 50));
        auto comic = std::make_shared<Dodud>();
        e->setPage(page);
        e->setPanel(panel);
        e->setGroup(group);
        e->setDodud(comic);
        e->setShouldClip(true);
        EXPECT_TRUE(e->isClipped());
        // With page, panel and group all set, the group is the owner.
        EXPECT_EQ(e->owner(), group);
    }
    EXPECT_EQ(e->page(), nullptr);
    EXPECT_EQ(e->panel(), nullptr);
    EXPECT_EQ(e->group(), nullptr);
    EXPECT_EQ(e->dodud(), nullptr);
    // The clip flag is still on, but clipping also needs a panel, and that is gone.
    EXPECT_FALSE(e->isClipped());
    EXPECT_EQ(e->owner(), nullptr);
    // Reading the link by key has to give nil as well, not a wrapped dead pointer.
    EXPECT_TRUE(e->valueForKey(u"page").isNil());
}

TEST_F(ElementTreeTest, ContainmentLooksDownTheWholeTree)
{
    auto root = element(Rect(0, 0, 100, 100));
    auto middle = element(Rect(0, 0, 50, 50));
    auto leaf = element(Rect(0, 0, 10, 10));
    middle->addElement(leaf);
    root->addElement(middle);
    // The search goes below the direct members: leaf sits two levels under root and is still
    // found.
    EXPECT_TRUE(root->containsElement(*middle));
    EXPECT_TRUE(root->containsElement(*leaf));
    EXPECT_FALSE(leaf->containsElement(*root));
    EXPECT_TRUE(root->hasSubElements());
    EXPECT_FALSE(leaf->hasSubElements());
}

TEST_F(ElementTreeTest, PanelsAreCollectedInListOrder)
{
    auto page = make<Page>(Rect(0, 0, 500, 500));
    EXPECT_TRUE(page->panels().empty());
    auto p1 = make<Panel>(Rect(0, 0, 100, 100));
    // This is a plain element used as a container, to show that panels are also collected from
    // inside other members.
    auto group = element(Rect(0, 0, 300, 300));
    auto p2 = make<Panel>(Rect(100, 0, 100, 100));
    group->addElement(element(Rect(0, 0, 5, 5)));
    group->addElement(p2);
    page->addElement(p1);
    page->addElement(element(Rect(0, 0, 5, 5)));
    page->addElement(group);
    EXPECT_EQ(page->panels(), (std::vector<std::shared_ptr<Panel>>{p1, p2}));
    // A panel counts itself, which is why a lone panel gives a list of one while the empty page
    // above gives none.
    EXPECT_EQ(p1->panels(), std::vector<std::shared_ptr<Panel>>{p1});
}

TEST_F(ElementTreeTest, HitsComeBackToFront)
{
    auto page = make<Page>(Rect(0, 0, 500, 500));
    auto back = element(Rect(0, 0, 100, 100));
    auto panel = make<Panel>(Rect(50, 50, 100, 100));
    auto front = element(Rect(80, 80, 100, 100));
    auto turned = element(Rect(300, 300, 100, 20), 45);
    // Added from back to front, which is the order the expected hits are written in.
    for (const auto& e : {back, std::static_pointer_cast<Element>(panel), front, turned})
        page->addElement(e);

    // The three upright frames overlap between 80 and 100 on both axes, so (90, 90) hits all of
    // them. At (170, 170) the back element and the panel have ended, and the front one, which runs
    // to 180, remains.
    const struct {
        Point point;
        Element::ElementList hits;
    } cases[] = {
        {Point(90, 90), {back, panel, front}},
        {Point(10, 10), {back}},
        {Point(170, 170), {front}},
        {Point(96, 50), {back, panel}},           // on the panel's top edge, inside the back element
        {Point(350, 310), {turned}},              // near the turned element's centre
        {Point(302, 302), {}},                    // inside its extent, outside its turned outline
        {Point(600, 600), {}},
    };
    // Names instead of pointers make a failed comparison readable.
    const auto names = [&](const Element::ElementList& list) {
        QStringList result;
        for (const auto& e : list)
            result << (e == back ? "back" : e == panel ? "panel" : e == front ? "front" : e == turned ? "turned" : "?");
        return result.join(u' ').toStdString();
    };
    for (const auto& c : cases) {
        EXPECT_EQ(names(page->subelementsAtPoint(c.point)), names(c.hits)) << c.point.x << ", " << c.point.y;
        // The single-hit call returns the first of the list, so the element furthest back, and
        // null when nothing is hit.
        EXPECT_EQ(page->subelementAtPoint(c.point), c.hits.empty() ? nullptr : c.hits.front());
    }
    // A class passed as the second argument keeps just the hits of that class.
    EXPECT_EQ(page->subelementsAtPoint(Point(90, 90), &Panel::staticClassInfo()), Element::ElementList{panel});
}

TEST_F(ElementTreeTest, OutlinesHitInsideAndWithinFivePointsOfTheirStroke)
{
    // An element whose outline is a diagonal line: only the stroke can be hit.
    class Diagonal : public Element {
    public:
        using Element::Element;
        // A single open line encloses no area, so a hit on it has to come from the stroke. The
        // flag makes no difference to this shape.
        std::shared_ptr<ZVBezierPath> outlinePathSimple(bool) const override
        {
            auto path = ZVBezierPath::bezierPath();
            path->moveToPoint(frame().origin);
            path->lineToPoint(Point(frame().maxX(), frame().maxY()));
            return path;
        }
    };
    // The frame is (0, 0, 100, 100), so the line runs along x = y, and a point's distance to it is
    // |x - y| divided by the square root of 2. (53, 50) is about 2.1 away and hits; (60, 40) is
    // about 14.1 away and misses.
    auto line = std::make_shared<Diagonal>(Size(100, 100), nullptr);
    EXPECT_TRUE(line->containsPoint(Point(50, 50)));
    EXPECT_TRUE(line->containsPoint(Point(53, 50)));
    EXPECT_FALSE(line->containsPoint(Point(60, 40)));
    EXPECT_FALSE(line->containsPoint(Point(90, 10)));
    // This point is just 1.4 from the start of the line and would be near enough to the stroke,
    // but the extent starts at 0.
    EXPECT_FALSE(line->containsPoint(Point(-1, -1))) << "outside the extent nothing is asked of the outline";
}

TEST_F(ElementTreeTest, ClippedElementsHitOnlyInsideTheirPanel)
{
    auto panel = make<Panel>(Rect(0, 0, 100, 100));
    auto picture = element(Rect(50, 50, 100, 100));
    picture->setPanel(panel);

    // The picture covers 50 to 150 and the panel 0 to 100, so the first point lies in both and the
    // second in the picture alone.
    const Point insideBoth(75, 75), outsidePanel(130, 130);
    EXPECT_TRUE(picture->containsPoint(outsidePanel)) << "not clipped while the flag is off";
    picture->setShouldClip(true);
    ASSERT_TRUE(picture->isClipped());
    EXPECT_TRUE(picture->containsPoint(insideBoth));
    EXPECT_FALSE(picture->containsPoint(outsidePanel));
    // Passing false leaves the panel out of the test and asks about the element's own shape.
    EXPECT_TRUE(picture->containsPoint(outsidePanel, false));

    // A turned panel clips along its turned outline.
    panel->setAngle(45);
    // Turned by 45 degrees, the panel becomes a diamond about (50, 50) whose corners lie about
    // 70.7 from the centre. A point is inside while its x and y distances add up to no more than
    // that: 96 for (98, 98), and 20 for (60, 60).
    EXPECT_FALSE(picture->containsPoint(Point(98, 98)));
    EXPECT_TRUE(picture->containsPoint(Point(60, 60)));

    picture->setPanel(nullptr);
    // The flag is still on; without a panel it has no effect, and the whole picture can be hit
    // again.
    EXPECT_FALSE(picture->isClipped());
    EXPECT_TRUE(picture->containsPoint(outsidePanel));
}

TEST_F(ElementTreeTest, StyledExtentsOfClippedElementsAreCutToTheirPanel)
{
    // The picture's styled extent runs from 49.95 to 150.05 and is cut at the panel's edge at 100,
    // which leaves 50.05. The other element is not clipped and reaches 310.05, so the union is
    // 260.1 wide.
    auto panel = make<Panel>(Rect(0, 0, 100, 100));
    auto picture = element(Rect(50, 50, 100, 100));
    picture->setPanel(panel);
    picture->setShouldClip(true);
    auto other = element(Rect(300, 0, 10, 10));
    // Styled extents reach 0.05 beyond the frames (the hairline of an outline without
    // stroke); the panel's extent cuts the clipped one.
    EXPECT_TRUE(modeltest::near(Element::styledExtentOfElementsInArray({picture}), Rect(49.95, 49.95, 50.05, 50.05)));
    EXPECT_TRUE(modeltest::near(Element::styledExtentOfElementsInArray({picture, other}), Rect(49.95, -0.05, 260.1, 100.05)));
    // Plain extents take no account of clipping, so the picture counts to 150 in full.
    EXPECT_EQ(Element::extentOfElementsInArray({picture, other}), Rect(50, 0, 260, 150));
}

TEST_F(ElementTreeTest, ACopySharesTheStyleAndCopiesTheRest)
{
    auto comic = std::make_shared<Dodud>();
    auto page = make<Page>(Rect(0, 0, 500, 500));
    auto panel = make<Panel>(Rect(0, 0, 200, 200));
    auto group = make<GroupElement>(Rect(0, 0, 300, 300));
    auto style = std::make_shared<StyleDef>();
    auto original = std::make_shared<Element>(Size(40, 30), style);
    original->setCenter(Point(70, 80));
    original->setAngle(15);
    // The three flags are set away from what a new element has, so the checks can tell a copied
    // value from a default.
    original->setShouldClip(true);
    original->setLocked(true);
    original->setVirgin(false);
    original->setDodud(comic);
    original->setPage(page);
    original->setPanel(panel);
    original->setGroup(group);
    // The child is a Panel, to show that copying keeps the actual class of a member and does not
    // turn it into a plain Element.
    auto child = make<Panel>(Rect(60, 70, 10, 10));
    original->addElement(child);

    auto copy = copyOf(*original);
    EXPECT_NE(copy, original);
    EXPECT_EQ(copy->styleDef(), style) << "the same style object";
    EXPECT_EQ(copy->center(), Point(70, 80));
    EXPECT_EQ(copy->size(), Size(40, 30));
    EXPECT_EQ(copy->angle(), 15.0f);
    EXPECT_TRUE(copy->shouldClip());
    EXPECT_FALSE(copy->locked()) << "a copy is unlocked";
    EXPECT_EQ(copy->group(), nullptr) << "and in no group";
    EXPECT_EQ(copy->dodud(), comic);
    EXPECT_EQ(copy->page(), page);
    EXPECT_EQ(copy->panel(), panel);
    EXPECT_FALSE(copy->virgin());
    ASSERT_EQ(copy->elements().size(), 1u);
    // Sub-elements are copied and not shared, unlike the style.
    EXPECT_NE(copy->elements()[0], child);
    EXPECT_EQ(copy->elements()[0]->classInfo().name(), QStringLiteral("Panel"));
    EXPECT_EQ(copy->elements()[0]->center(), child->center());
    EXPECT_TRUE(copyOf(*std::make_shared<Element>(Size(1, 1), nullptr))->virgin()) << "the fresh flag is copied";
    EXPECT_EQ(copyOf(*page)->classInfo().name(), QStringLiteral("Page"));
}

TEST_F(ElementTreeTest, SubElementChangesAreRecordedForUndoThroughTheComic)
{
    auto comic = std::make_shared<Dodud>();
    auto undo = std::make_shared<ZVCoalescingUndoManager>();
    // There is no event loop to open and close groups here, so the test brackets each change by
    // hand.
    undo->setGroupsByEvent(false);
    comic->setUndoManager(undo);
    auto owner = element(Rect(0, 0, 100, 100));
    // The comic is set on the owner and not on the members, since it is the owner's list that
    // changes and records.
    owner->setDodud(comic);
    auto a = element(Rect(0, 0, 10, 10));
    auto b = element(Rect(0, 0, 10, 10));

    owner->addElement(a);   // tracking is off: nothing is recorded
    EXPECT_FALSE(undo->canUndo());
    EXPECT_FALSE(comic->isDirty());

    comic->beginUndoTracking();
    undo->beginUndoGrouping();
    owner->addElement(b, 0);
    undo->endUndoGrouping();
    // The same call left the comic unchanged while tracking was off; now it also marks it as
    // dirty.
    EXPECT_TRUE(comic->isDirty());
    undo->undo();
    EXPECT_EQ(owner->elements(), Element::ElementList{a});
    undo->redo();
    EXPECT_EQ(owner->elements(), (Element::ElementList{b, a}));

    undo->beginUndoGrouping();
    owner->deleteElement(b);
    undo->endUndoGrouping();
    undo->undo();
    // The deleted member stood at index 0 and must return there, not to the end of the list.
    EXPECT_EQ(owner->elements(), (Element::ElementList{b, a})) << "back at its index";

    // A copy is built before it has a comic: copying records nothing.
    undo->removeAllActions();
    // Tracking is still on and the list was emptied just before, so anything that can be undone
    // now would come from the copying.
    auto copy = copyOf(*owner);
    EXPECT_FALSE(undo->canUndo());
    EXPECT_EQ(copy->dodud(), comic);
}

TEST_F(ElementTreeTest, MovingToAnotherPageChangesEveryPageLink)
{
    auto from = make<Page>(Rect(0, 0, 500, 500));
    auto to = make<Page>(Rect(0, 0, 500, 500));
    auto e = element(Rect(0, 0, 100, 100));
    auto child = element(Rect(0, 0, 10, 10));
    e->addElement(child);
    from->addElement(e);
    // The link to the old page is set explicitly, since adding to the list does not do it.
    e->changePage(from);
    // The target page already has a member, so finding the moved element at the back of the list
    // shows that it was added in front of it.
    to->addElement(element(Rect(0, 0, 1, 1)));

    e->moveToPage(to);
    EXPECT_TRUE(from->elements().empty());
    EXPECT_EQ(to->elements().back(), e) << "frontmost on the new page";
    // Unlike plain list changes, moving to a page updates the links too, including those of the
    // sub-elements.
    EXPECT_EQ(e->page(), to);
    EXPECT_EQ(child->page(), to);
}

TEST_F(ElementTreeTest, ComparisonsOrderByPositionAndDepth)
{
    auto page = make<Page>(Rect(0, 0, 500, 500));
    // The centres are (20, 310) for this one and (0, 110) for the next, so this one comes later on
    // both axes. Among the visible parts it starts at x = 10 against 0, and at y = 300 against
    // 100.
    auto a = element(Rect(10, 300, 20, 20));
    auto b = element(Rect(-50, 100, 100, 20));   // partly off the page: visible from x = 0
    page->addElement(a);
    page->addElement(b);
    a->setPage(page);
    b->setPage(page);
    // Depth follows the index in the page's list, where a stands at 0 and b at 1.
    EXPECT_EQ(a->zIndexCompare(*b), -1);
    EXPECT_EQ(b->zIndexCompare(*a), 1);
    EXPECT_EQ(a->zIndexCompare(*a), 0);
    EXPECT_EQ(a->compareCenterX(*b), 1);
    EXPECT_EQ(a->compareCenterY(*b), 1);
    EXPECT_EQ(a->compareElementVisibleX(*b), 1);
    EXPECT_EQ(b->compareElementVisibleX(*a), -1);
    EXPECT_EQ(b->compareElementVisibleY(*a), -1);

    auto loose = element(Rect(10, 300, 20, 20));   // no page: the element against the zero rect
    // The loose element is in no list and has no index to compare; the one on the page sorts
    // before it.
    EXPECT_EQ(a->zIndexCompare(*loose), -1);
}

TEST_F(ElementTreeTest, FixedAnswersOfTheBase)
{
    // These are the answers of a plain element, the starting point for classes that override them.
    auto e = element(Rect(0, 0, 10, 10));
    EXPECT_TRUE(e->canBeTransparent());
    EXPECT_TRUE(e->isMainElement());
    EXPECT_EQ(e->mainElement(), e);
    EXPECT_TRUE(e->canBeResized());
    EXPECT_TRUE(e->canBeRotated());
    EXPECT_FALSE(e->canBeFlipped());
    EXPECT_FALSE(e->hasComplexShape());
    // Both answers are false for a plain element.
    EXPECT_EQ(e->canUseFastPath(), e->hasComplexShape());
    EXPECT_FALSE(e->isImage());
    EXPECT_FALSE(e->containsText(QStringLiteral("x")));
    EXPECT_FALSE(e->hasPageNumberToken());
}
