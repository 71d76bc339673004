/*
 * Checks the geometry of elements: centre, size and angle, and the frame and extent worked out
 * from them. The frame is the unturned rectangle about the centre, and the extent is the upright
 * box around that rectangle once it is turned, so several setters have to move the centre to hold
 * the extent in place. Further tests follow moves, resizes and rotations down into sub-elements,
 * which take part unless the caller passes false. The last ones look at the change announcements
 * and their order, and at the extents of lists.
 */
#include <tests/support/ModelTestSupport.h>

#include <ZVDodudKit/Model/Elements/Element.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVGraphicsKit/Geometry/ZVAffineTransform.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <cmath>

using namespace platform;
using modeltest::near;

namespace {

class ElementGeometryTest : public modeltest::ModelTest {
protected:
    // The constructor centres an element on its own size, so the centre is set afterwards to place
    // it anywhere else.
    static std::shared_ptr<Element> element(Size size, Point center)
    {
        auto e = std::make_shared<Element>(size, std::make_shared<StyleDef>());
        e->setCenter(center);
        return e;
    }
};

// Records the keys announced around each change, before (prior) and after.
class Announcements : public Object {
public:
    // The prior option makes the observer run twice for a change, once before it with isPrior set
    // and once after it, so a single registration fills both lists.
    void watch(Object& object, std::initializer_list<const char16_t*> keys)
    {
        for (const char16_t* key : keys)
            object.addObserver(this, QStringView(key), KeyValueObservingOptionPrior, nullptr);
    }
    void observeValueForKeyPath(QStringView keyPath, Object*, const KeyValueChange& change, const void*) override
    {
        (change.isPrior ? before : after) << keyPath.toString();
    }
    // Keys are appended as they arrive, so comparing the lists checks the order of the
    // announcements as well as their presence.
    QStringList before, after;
};

}  // namespace

TEST_F(ElementGeometryTest, NewElementIsCentredOnItsSize)
{
    auto style = std::make_shared<StyleDef>();
    auto e = std::make_shared<Element>(Size(100, 50), style);
    EXPECT_EQ(e->center(), Point(50, 25));
    EXPECT_EQ(e->frame(), Rect(0, 0, 100, 50));
    EXPECT_EQ(e->extent(), Rect(0, 0, 100, 50));
    EXPECT_EQ(e->styleDef(), style);
    EXPECT_TRUE(e->virgin());
    EXPECT_FALSE(e->locked());
    EXPECT_FALSE(e->shouldClip());
    EXPECT_EQ(e->angle(), 0.0f);
    EXPECT_FLOAT_EQ(e->aspectRatio(), 2.0f);
    // A height of zero would mean a division by zero; the ratio is then 1.
    EXPECT_FLOAT_EQ(Element(Size(10, 0), nullptr).aspectRatio(), 1.0f);
}

TEST_F(ElementGeometryTest, ExtentIsTheBoundingBoxOfTheTurnedFrame)
{
    // The value is about 53.03, which makes the extent at 45 degrees a square of about 106.07
    // starting at (-3.03, -28.03).
    const double half45 = 75 * std::sqrt(0.5);   // (100 + 50) / 2 turned by 45 degrees
    // A quarter turn swaps the sides about the centre (50, 25): 50 wide and 100 high, starting at
    // (25, -25).
    const struct {
        float angle;
        Rect extent;
    } cases[] = {
        {0, Rect(0, 0, 100, 50)},
        {90, Rect(25, -25, 50, 100)},
        {-90, Rect(25, -25, 50, 100)},
        {180, Rect(0, 0, 100, 50)},
        {45, Rect(50 - half45, 25 - half45, 2 * half45, 2 * half45)},
    };
    for (const auto& c : cases) {
        auto e = element(Size(100, 50), Point(50, 25));
        e->setAngle(c.angle);
        EXPECT_TRUE(near(e->extent(), c.extent)) << c.angle;
        EXPECT_EQ(e->frame(), Rect(0, 0, 100, 50)) << "the frame stays unturned";
        EXPECT_TRUE(near(Point(e->extentX(), e->extentY()), c.extent.origin));
        EXPECT_EQ(e->rotation(), c.angle);
    }
}

TEST_F(ElementGeometryTest, WidthAndHeightKeepTheOriginOfTheExtent)
{
    // To hold the extent's origin, the setter must shift the centre. At 90 degrees the extent
    // starts at (175, 50); a width of 140 then runs along y, so the centre has to go from (200,
    // 100) to (200, 120). Without a turn the same width moves the centre to (220, 100).
    const struct {
        float angle;
        bool width;   // else height
        double value;
    } cases[] = {
        {0, true, 140}, {45, true, 140}, {30, true, 20}, {90, true, 140},
        {0, false, 80}, {45, false, 80}, {-60, false, 5}, {180, false, 80},
    };
    for (const auto& c : cases) {
        auto e = element(Size(100, 50), Point(200, 100));
        e->setAngle(c.angle);
        // Taken before the change, since the setter is what could move it.
        const Point origin = e->extent().origin;
        if (c.width)
            e->setWidth(c.value);
        else
            e->setHeight(c.value);
        EXPECT_EQ(e->size(), c.width ? Size(c.value, 50) : Size(100, c.value)) << c.angle;
        // The tolerance is wider here because the origin is computed through the sine and cosine
        // of the angle.
        EXPECT_TRUE(near(e->extent().origin, origin, 1e-3)) << c.angle << (c.width ? " width" : " height");
        EXPECT_EQ(e->angle(), c.angle);
    }
}

TEST_F(ElementGeometryTest, ExtentOriginCanBeSet)
{
    auto e = element(Size(100, 50), Point(50, 25));
    // The turned extent is 50 by 100 and starts at (25, -25). Bringing its origin to zero moves
    // the centre by (-25, 25), from (50, 25) to (25, 50).
    e->setAngle(90);
    e->setExtentX(0);
    e->setExtentY(0);
    EXPECT_TRUE(near(e->extent(), Rect(0, 0, 50, 100)));
    EXPECT_TRUE(near(e->center(), Point(25, 50)));
}

TEST_F(ElementGeometryTest, ResizingScalesSubElementsAboutTheCentre)
{
    auto parent = element(Size(100, 100), Point(100, 100));
    // The child lies at (-30, 20) from the parent's centre. Factors of 2 across and 0.5 down turn
    // that into (-60, 10), so its centre becomes (40, 110) and its size 40 by 5.
    auto child = element(Size(20, 10), Point(70, 120));
    parent->addElement(child);

    parent->resizeToSize(Size(200, 50));
    EXPECT_EQ(parent->size(), Size(200, 50));
    EXPECT_EQ(parent->center(), Point(100, 100));
    EXPECT_TRUE(near(child->center(), Point(40, 110)));
    EXPECT_TRUE(near(child->size(), Size(40, 5)));

    // Without sub-elements only the size changes.
    parent->resizeToSize(Size(10, 10), false);
    EXPECT_EQ(parent->size(), Size(10, 10));
    EXPECT_TRUE(near(child->size(), Size(40, 5)));
}

TEST_F(ElementGeometryTest, ResizingAZeroSizedParentDoesNotPoisonItsGeometry)
{
    // Going from width 0 to 30 has no finite factor, and the child's offset of 0 multiplied by
    // infinity would be NaN. The test asks for finite values and leaves open which ones.
    auto parent = element(Size(0, 50), Point(10, 10));
    auto child = element(Size(20, 10), Point(10, 10));
    parent->addElement(child);
    parent->resizeToSize(Size(30, 60));
    EXPECT_EQ(parent->size(), Size(30, 60));
    EXPECT_TRUE(std::isfinite(child->center().x) && std::isfinite(child->center().y));
    EXPECT_TRUE(std::isfinite(child->size().width) && std::isfinite(child->size().height));
}

TEST_F(ElementGeometryTest, TransformsMoveAndScaleButNeverTurn)
{
    auto e = element(Size(100, 50), Point(50, 25));
    e->setAngle(30);
    // Translating by (10, 20) takes the centre from (50, 25) to (60, 45); size and angle stay as
    // they were.
    ZVAffineTransform t;
    t.translateXBy(10, 20);
    e->applyTransform(t);
    EXPECT_TRUE(near(e->center(), Point(60, 45)));
    EXPECT_TRUE(near(e->size(), Size(100, 50)));
    EXPECT_EQ(e->angle(), 30.0f);

    // Values that do not change are not set, so they are not announced.
    auto observer = std::make_shared<Announcements>();
    // The observer is attached after the first transform, so it records the second one alone.
    observer->watch(*e, {u"center", u"size"});
    ZVAffineTransform move;
    move.translateXBy(5, 0);
    e->applyTransform(move);
    EXPECT_EQ(observer->after, QStringList{QStringLiteral("center")});
}

TEST_F(ElementGeometryTest, RotatingSetsTheAngleAndTurnsSubElementsByTheDifference)
{
    // Turning the parent from 10 to 30 is a difference of 20. The child goes from 5 to 25 and the
    // grandchild from 0 to 20, and both circle the parent's centre (100, 100).
    auto parent = element(Size(100, 100), Point(100, 100));
    parent->setAngle(10);
    auto child = element(Size(10, 10), Point(150, 100));
    child->setAngle(5);
    auto grandchild = element(Size(4, 4), Point(150, 120));
    child->addElement(grandchild);
    parent->addElement(child);

    parent->rotateByDegrees(30);
    EXPECT_EQ(parent->angle(), 30.0f) << "the argument is the new angle, not an increment";
    EXPECT_FLOAT_EQ(child->angle(), 25.0f);
    EXPECT_FLOAT_EQ(grandchild->angle(), 20.0f);
    // A point at offset (x, y) turns to (xc - ys, xs + yc). The child's offset is (50, 0) and the
    // grandchild's is (50, 20), which gives the two expected centres below.
    const double c = std::cos(20 * M_PI / 180), s = std::sin(20 * M_PI / 180);
    EXPECT_TRUE(near(child->center(), Point(100 + 50 * c, 100 + 50 * s), 1e-3));
    // The grandchild turns about the parent's centre as well.
    EXPECT_TRUE(near(grandchild->center(), Point(100 + 50 * c - 20 * s, 100 + 50 * s + 20 * c), 1e-3));

    // Without sub-elements the children stay.
    const Point before = child->center();
    parent->rotateByDegrees(0, false);
    EXPECT_EQ(parent->angle(), 0.0f);
    EXPECT_EQ(child->center(), before);
    EXPECT_FLOAT_EQ(child->angle(), 25.0f);

    // The rotation property rotates with sub-elements.
    parent->setValueForKey(Value(10.0f), u"rotation");
    // The parent stood at 0 after the previous step, so the difference is 10 and the child goes
    // from 25 to 35.
    EXPECT_EQ(parent->angle(), 10.0f);
    EXPECT_FLOAT_EQ(child->angle(), 35.0f);
}

TEST_F(ElementGeometryTest, MovingCarriesSubElementsAlong)
{
    // The parent moves by (10, 30), and the child by the same amount: (120, 80) becomes (130,
    // 110).
    auto parent = element(Size(100, 100), Point(100, 100));
    auto child = element(Size(10, 10), Point(120, 80));
    parent->addElement(child);
    parent->moveToPoint(Point(110, 130));
    EXPECT_EQ(child->center(), Point(130, 110));
    parent->moveToPoint(Point(0, 0), false);
    EXPECT_EQ(child->center(), Point(130, 110));
}

TEST_F(ElementGeometryTest, PointsConvertIntoTheUnturnedFrameAndBack)
{
    auto e = element(Size(100, 50), Point(50, 25));
    // At angle 0 there is no transform at all, so points pass through unchanged and can be
    // compared exactly.
    EXPECT_FALSE(e->rotationTransformWithAngle(0).has_value());
    EXPECT_EQ(e->convertPointToElement(Point(3, 4)), Point(3, 4));

    e->setAngle(90);
    // The point is 50 from the centre along y. Undoing the quarter turn puts it 50 along x
    // instead, at (100, 25) on the right edge of the frame.
    const Point inFrame = e->convertPointToElement(Point(50, 75));
    EXPECT_TRUE(near(inFrame, Point(100, 25)));
    EXPECT_TRUE(near(e->convertPointFromElement(inFrame), Point(50, 75)));
    // The clipping path follows the turned shape and so fills the extent, while the outline path
    // is that of the unturned frame.
    EXPECT_TRUE(near(e->clippingPath()->bounds(), e->extent()));
    EXPECT_TRUE(near(e->outlinePath()->bounds(), e->frame()));
}

TEST_F(ElementGeometryTest, GeometrySettersAnnounceTheirDependentKeys)
{
    // The key being changed is announced last before the change and first after it, with the keys
    // that depend on it in between or behind.
    const struct {
        const char* what;
        void (*change)(Element&);
        QStringList before;
        QStringList after;
    } cases[] = {
        {"centre", [](Element& e) { e.setCenter(Point(1, 2)); },
         {"extentX", "extentY", "center"}, {"center", "extentX", "extentY"}},
        {"size", [](Element& e) { e.setSize(Size(3, 4)); },
         {"width", "height", "extentX", "extentY", "size"}, {"size", "width", "height", "extentX", "extentY"}},
        {"angle", [](Element& e) { e.setAngle(12); },
         {"rotation", "extentX", "extentY", "angle"}, {"angle", "extentX", "extentY", "rotation"}},
    };
    for (const auto& c : cases) {
        auto e = element(Size(100, 50), Point(50, 25));
        auto observer = std::make_shared<Announcements>();
        // All eight keys are watched for each setter, so announcing one too many fails the test
        // just as leaving one out does.
        observer->watch(*e, {u"center", u"size", u"angle", u"rotation", u"width", u"height", u"extentX", u"extentY"});
        c.change(*e);
        EXPECT_EQ(observer->before, c.before) << c.what;
        EXPECT_EQ(observer->after, c.after) << c.what;
    }
}

TEST_F(ElementGeometryTest, ExtentsOfListsStartFromZeroAndFromNull)
{
    // The two functions differ for an empty list: one gives the zero rectangle, which is not null,
    // and the other gives a null one.
    EXPECT_EQ(Element::extentOfElementsInArray({}), RectZero);
    EXPECT_FALSE(Element::extentOfElementsInArray({}).isNull());
    EXPECT_TRUE(Element::styledExtentOfElementsInArray({}).isNull());

    // The frames are (10, 10, 10, 10) and (40, 0, 20, 10), and their union is (10, 0, 50, 20).
    const Element::ElementList two = {element(Size(10, 10), Point(15, 15)), element(Size(20, 10), Point(50, 5))};
    EXPECT_EQ(Element::extentOfElementsInArray(two), Rect(10, 0, 50, 20));
    // Without a stroke the outline is measured as a hairline of 0.1: 0.05 beyond each edge.
    EXPECT_TRUE(modeltest::near(Element::styledExtentOfElementsInArray(two), Rect(9.95, -0.05, 50.1, 20.1)));
}
