/*
 * Checks the rectangles an Element reports for its drawn area: the stroked extent, the styled
 * extent with the shadow added, the outline made from a path, and the caching of the styled
 * extent. The fixture starts from a Shape style with the shadow off and a stroke of 2 on a frame
 * of 100 x 50, so the expected numbers can be worked out by hand. CountingElement tells a cached
 * answer from a computed one by counting, and EndPointElement supplies end shapes of a known size.
 * Caching depends on the undo tracking of the element's Dodud, so the cache test attaches one and
 * switches tracking on halfway.
 */
#include <tests/support/ModelTestSupport.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Elements/Element.h>
#include <ZVDodudKit/Model/Elements/ElementNotifications.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <functional>

using namespace platform;
using modeltest::near;

namespace {

// An element that counts how often its stroked extent is computed.
class CountingElement : public Element {
public:
    using Element::Element;
    std::shared_ptr<Object> copy() const override { return copyElement(*this); }
    // One computation of the styled extent is expected to pass through here once, so a count that
    // stands still means the cache answered.
    Rect strokedExtent() const override
    {
        ++computations;
        return Element::strokedExtent();
    }
    // Mutable because the counted method is const.
    mutable int computations = 0;
};

// A line-like element whose end points are squares of 10 at its left and right edges.
class EndPointElement : public Element {
public:
    using Element::Element;
    std::shared_ptr<Object> copy() const override { return copyElement(*this); }
    bool hasEndpoints() const override { return true; }
    std::shared_ptr<ZVBezierPath> leftEndPointPathOfType(std::int32_t type) const override
    {
        // Type 0 gives no path. Other types give a square just outside the left edge: for the
        // frame (0, 0, 100, 50) it is (-10, 20, 10, 10).
        return type ? ZVBezierPath::bezierPathWithRect(Rect(frame().minX() - 10, center().y - 5, 10, 10)) : nullptr;
    }
    std::shared_ptr<ZVBezierPath> rightEndPointPathOfType(std::int32_t type) const override
    {
        // The mirror image at the right edge: (100, 20, 10, 10) for the same frame.
        return type ? ZVBezierPath::bezierPathWithRect(Rect(frame().maxX(), center().y - 5, 10, 10)) : nullptr;
    }
};

class StyledExtentTest : public modeltest::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        style = Stylesheet::defaultStyleForType(QStringLiteral("Shape"));
        // Set on the style and not on the element, so that revertToStyle() in a test comes back to
        // these values.
        style->changeBoolValue(false, StyleShadowEnabled);
        style->changeFloatValue(2.0f, StyleStrokeWidth);
        element = std::make_shared<CountingElement>(Size(100, 50), style);   // frame (0, 0, 100, 50)
    }
    std::shared_ptr<StyleDef> style;
    std::shared_ptr<CountingElement> element;
};

}  // namespace

TEST_F(StyledExtentTest, TheStrokedExtentGrowsByHalfTheStrokeOfAllOutlines)
{
    // Outlines of width w, n of them, make a stroke n * w wide, or w when compact, and half of it
    // lies outside the frame: 3 * 4 / 2 = 6, 4 / 2 = 2 and 2 / 2 = 1. With the stroke off, width
    // and count have no effect and 0.05 remains.
    const struct {
        const char* what;
        bool enabled;
        float width;
        int count;
        bool compact;
        double grow;   // beyond each edge of the frame
    } cases[] = {
        {"three outlines of 4", true, 4, 3, false, 6},
        {"three outlines packed into 4", true, 4, 3, true, 2},
        {"one outline of 2", true, 2, 1, false, 1},
        {"no stroke: a hairline", false, 4, 3, false, 0.05},
    };
    for (const auto& c : cases) {
        element->setBoolValue(c.enabled, StyleStrokeEnabled);
        element->setFloatValue(c.width, StyleStrokeWidth);
        element->setIntValue(c.count, StyleStrokeOutlineCount);
        element->setBoolValue(c.compact, StyleStrokeOutlineCompact);
        // A negative inset widens the rectangle: a growth of 6 turns the frame into (-6, -6, 112,
        // 62).
        EXPECT_TRUE(near(element->strokedExtent(), Rect(0, 0, 100, 50).insetBy(-c.grow, -c.grow))) << c.what;
    }

    // A turned element turns its stroked outline: 52 x 102 about the centre.
    element->revertToStyle();
    element->setAngle(90);
    // The centre is (50, 25), so x starts at 50 - 26 = 24 and y at 25 - 51 = -26. The tolerance
    // takes up the rounding of the rotation.
    EXPECT_TRUE(near(element->strokedExtent(), Rect(24, -26, 52, 102), 1e-3));

    // End points add to the outline they stroke.
    auto line = std::make_shared<EndPointElement>(Size(100, 50), style);
    EXPECT_TRUE(near(line->strokedExtent(), Rect(-1, -1, 102, 52)));
    // The squares reach 10 beyond the frame and the stroke adds 1, so x runs from -11 to 111, a
    // width of 122. In y they span 20 to 30, inside the frame, so the height stays 52.
    line->setIntValue(1, StyleStrokeLeftEndPoint);
    line->setIntValue(1, StyleStrokeRightEndPoint);
    EXPECT_TRUE(near(line->strokedExtent(), Rect(-11, -1, 122, 52)));
}

TEST_F(StyledExtentTest, TheShadowGrowsTheStyledExtentTowardsItsOffset)
{
    element->setBoolValue(true, StyleShadowEnabled);
    element->setFloatValue(5, StyleShadowXOffset);
    element->setFloatValue(5, StyleShadowYOffset);
    element->setFloatValue(2, StyleShadowBlurRadius);
    // Stroked (-1, -1, 102, 52); the shadow lies 5 right and 5 towards smaller y, 2 blurred.
    const Rect styled = element->styledExtent();
    // On the sides the offset points to, the shadow reaches 5 + 2 = 7 beyond the stroke. On the
    // opposite sides it moves in by 5 and blurs out by 2, ending 3 inside the stroked edge, so
    // minX and maxY stay where the stroke puts them.
    EXPECT_DOUBLE_EQ(styled.maxX(), 101 + 7);
    EXPECT_DOUBLE_EQ(styled.minY(), -1 - 7);
    EXPECT_DOUBLE_EQ(styled.minX(), -1);
    EXPECT_DOUBLE_EQ(styled.maxY(), 51);
}

TEST_F(StyledExtentTest, StrokedPathsAreTheOutlineOfTheStyleStroke)
{
    auto path = ZVBezierPath::bezierPathWithRect(Rect(0, 0, 100, 50));
    element->setBoolValue(false, StyleStrokeEnabled);
    // Shared pointers are compared, so equality means the very same path object and not an equal
    // outline.
    EXPECT_EQ(element->strokedPathForPath(path), path);
    EXPECT_EQ(path->lineWidth(), 1.0) << "untouched";

    element->setBoolValue(true, StyleStrokeEnabled);
    element->setFloatValue(0.5f, StyleStrokeWidth);
    element->setIntValue(1, StyleStrokeJoinStyle);
    EXPECT_EQ(element->strokedPathForPath(path), path) << "a thin stroke is the path itself";
    // The path passed in has taken on the style's width and join, so a caller that keeps using its
    // path must expect it to be changed by the call.
    EXPECT_EQ(path->lineWidth(), 0.5);
    EXPECT_EQ(path->lineJoinStyle(), 1);

    element->setIntValue(0, StyleStrokeJoinStyle);
    element->setFloatValue(4, StyleStrokeWidth);
    const std::shared_ptr<ZVBezierPath> stroked = element->strokedPathForPath(path);
    ASSERT_NE(stroked, path);
    // Half of the width 4 lies outside the rectangle, hence 2 on every side. The point (0, 25) is
    // on the left edge and so within the band, while (50, 25) is far from any edge.
    EXPECT_TRUE(near(stroked->bounds(), Rect(-2, -2, 104, 54), 1e-3));
    EXPECT_TRUE(stroked->containsPoint(Point(0, 25)));
    EXPECT_FALSE(stroked->containsPoint(Point(50, 25))) << "the stroke, not the area";
}

TEST_F(StyledExtentTest, TheCacheIsUsedOnlyWhileTrackingAndDroppedByWhatMovesAnEdge)
{
    auto comic = std::make_shared<Dodud>();
    element->setDodud(comic);
    element->styledExtent();
    element->styledExtent();
    EXPECT_EQ(element->computations, 2) << "recomputed on every call while tracking is off";

    // What changed while tracking was off is not answered from an old cache later.
    element->setCenter(Point(60, 25));
    comic->beginUndoTracking();
    element->computations = 0;
    const Rect before = element->styledExtent();
    // Half the width and half the stroke left of the centre: 60 - 50 - 1 = 9. An extent kept from
    // before the move would give -1.
    EXPECT_DOUBLE_EQ(before.minX(), 9);
    EXPECT_EQ(element->styledExtent(), before);
    EXPECT_EQ(element->computations, 1) << "cached while tracking is on";

    // The cases run in turn on one element, so each starts from the changes of those before it.
    // The last two alter no value and pass empty arguments: there the call alone has to drop the
    // cache.
    const struct {
        const char* what;
        std::function<void(CountingElement&)> change;
    } drops[] = {
        {"centre", [](CountingElement& e) { e.setCenter(Point(70, 30)); }},
        {"size", [](CountingElement& e) { e.setSize(Size(120, 60)); }},
        {"angle", [](CountingElement& e) { e.setAngle(30); }},
        {"stroke width", [](CountingElement& e) { e.setFloatValue(8, StyleStrokeWidth); }},
        {"outline count", [](CountingElement& e) { e.setIntValue(3, StyleStrokeOutlineCount); }},
        {"shadow", [](CountingElement& e) { e.setBoolValue(true, StyleShadowEnabled); }},
        {"shadow offset", [](CountingElement& e) { e.setFloatValue(20, StyleShadowXOffset); }},
        {"a sub-element", [](CountingElement& e) { e.addElement(std::make_shared<Element>(Size(1, 1), nullptr)); }},
        {"the tracking's hook", [](CountingElement& e) { e.keyPathChangedFromValue(QStringLiteral("center"), {}, {}); }},
        {"the style's change", [](CountingElement& e) { e.styleChangedWithInfo({}); }},
    };
    for (const auto& d : drops) {
        // Fills the cache first; without one, the count would rise by one whether or not the
        // change drops anything.
        element->styledExtent();
        const int computed = element->computations;
        d.change(*element);
        const Rect after = element->styledExtent();
        EXPECT_EQ(element->computations, computed + 1) << d.what;
        // Computing once more from scratch must give the same rectangle, which shows that the
        // extent cached after the change already held the new values.
        element->dirtyCachedStyledExtent();
        EXPECT_EQ(element->styledExtent(), after) << d.what << ": the fresh extent";
    }

    // The tracking's hook leaves the cache for a transaction's name and inside one.
    element->styledExtent();
    int computed = element->computations;
    element->keyPathChangedFromValue(QStringLiteral("transactionName"), {}, {});
    element->setTransactionName(QStringLiteral("Move"));
    element->styledExtent();
    EXPECT_EQ(element->computations, computed);

    // Inside a transaction the extent from before the edit is answered until it ends.
    for (const QString& name : {kHVElementTransactionExtent, QStringLiteral("Move")}) {
        const Rect old = element->styledExtent();
        computed = element->computations;
        element->beginTransaction(name);
        // Outside a transaction the setter and the hook each drop the cache, as the table above
        // shows. Between begin and end neither may, so the old extent is answered although the
        // centre has moved.
        element->setCenter(ZVOffsetPoint(element->center(), 40, 0));
        element->keyPathChangedFromValue(QStringLiteral("center"), {}, {});
        EXPECT_EQ(element->styledExtent(), old) << name.toStdString();
        EXPECT_EQ(element->computations, computed) << name.toStdString();
        element->endTransaction();
        // The element still carries the angle, stroke and shadow set by the table, so the check is
        // relative: a pure move by 40 shifts the left edge by 40 whatever the rest adds.
        EXPECT_DOUBLE_EQ(element->styledExtent().minX(), old.minX() + 40) << name.toStdString();
    }
}
