// Shapes: the ten outlines and their parameters, the user path with its end points, hit
// testing and transforms, making a shape editable, turning it into a panel, the
// document format.

#include "../Drawing/DrawingTestSupport.h"

#include <tests/support/LogCapture.h>
#include <tests/support/ModelTestSupport.h>
#include <tests/support/PathTestSupport.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Paths/Path.h>
#include <ZVDodudKit/Model/Paths/PathNode.h>
#include <ZVDodudKit/Model/Shapes/Shape.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>
#include <ZVFoundation/Services/ZVCoalescingUndoManager.h>
#include <ZVGraphicsKit/Colour/ZVGradient.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>
#include <ZVGraphicsKit/Shapes/ZVBezierPathAdditions.h>

#include <Platform/Graphics/Color.h>

#include <functional>

using platform::Point;
using platform::Rect;
using platform::Size;
using platform::Value;
using modeltest::near;

namespace {

// Google Test builds a new fixture for each test, so a test starts from the style that SetUp
// fetched. Shapes made by the helpers hold that same style object, so a change made to it reaches
// every shape using it, while a value set on a shape stays with that shape.
class ShapeTest : public modeltest::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        style = Stylesheet::defaultStyleForType(QStringLiteral("Shape"));
    }

    // The constructor takes a size and no position, so the centre is set afterwards. A frame of
    // (10, 20, 120, 80) gives the centre (70, 60).
    std::shared_ptr<Shape> shapeIn(Rect frame, std::int32_t type) const
    {
        auto shape = std::make_shared<Shape>(frame.size, style, type);
        shape->setCenter(Point(frame.midX(), frame.midY()));
        return shape;
    }

    // A user shape of the points, open unless told.
    std::shared_ptr<Shape> userShape(std::initializer_list<Point> points, bool closed = false) const
    {
        // The path is finished, with its nodes and its closed flag, before the shape receives it.
        // The shape starts with an empty size and takes its frame from the path in replacePath.
        auto path = std::make_shared<Path>();
        for (const Point p : points)
            path->addNode(PathNode::nodeWithPoint(p));
        path->setClosed(closed);
        auto shape = std::make_shared<Shape>(Size(), style, Shape::kShapeTypeUser);
        shape->replacePath(path);
        return shape;
    }

    // Compares outlines within a tolerance. Callers pass the looser 1e-3 where an outline has been
    // rebuilt from path nodes or read from a document.
    static bool same(const ZVBezierPath& a, const ZVBezierPath& b, float tolerance = 1e-4f)
    {
        return ZVGraphicsKit::isEqual(a, &b, tolerance);
    }

    // The shape written as the only element of a page and read back.
    std::shared_ptr<Shape> roundTrip(const std::shared_ptr<Shape>& shape) const
    {
        // Gives null when the page cannot be read, when it comes back empty or when its first
        // element is no Shape. Callers therefore assert the result before they use it.
        auto page = std::make_shared<Page>(Size(400, 400), nullptr);
        page->addElement(shape);
        // The call is qualified because the new variable already hides the inherited read function
        // inside its own initialiser.
        const auto read = ModelTest::read(write(Value(page))).objectAs<Page>();
        return read && !read->elements().empty() ? std::dynamic_pointer_cast<Shape>(read->elements().front()) : nullptr;
    }

    std::shared_ptr<StyleDef> style;
};

}  // namespace

TEST_F(ShapeTest, EveryKindIsMadeFromItsFrameAndSurvivesTheDocument)
{
    using Make = std::function<std::shared_ptr<ZVBezierPath>(const Rect&)>;
    // Half the smaller side is 40, so neither the default radius of 10 nor the 30 by 30 arrow head
    // is cut down by the frame. The insets raised further below, at most 34 for these kinds, still
    // fit as well.
    const Rect frame(10, 20, 120, 80);
    // The type numbers are written out instead of using the constants, so a renumbered kind shows
    // up through its name or its outline. Each entry builds the expected outline straight from the
    // graphics library, independent of Shape.
    const struct {
        std::int32_t type;
        const char* name;
        Point inset;
        std::int32_t count;
        Make make;
    } kinds[] = {
        {0, "kShapeTypeRectangle", {0, 0}, 0, [](const Rect& r) { return ZVBezierPath::bezierPathWithRect(r); }},
        {1, "kShapeTypeRoundedRectangle", {10, 0}, 0,
         [](const Rect& r) { return ZVGraphicsKit::bezierPathWithRoundedRect(r, 10); }},
        {2, "kShapeTypeOval", {0, 0}, 0, [](const Rect& r) { return ZVBezierPath::bezierPathWithOvalInRect(r); }},
        {3, "kShapeTypeTriangle", {0, 0}, 0, [](const Rect& r) { return ZVGraphicsKit::bezierPathWithTriangleInRect(r); }},
        {4, "kShapeTypeRightTriangle", {0, 0}, 0,
         [](const Rect& r) { return ZVGraphicsKit::bezierPathWithRightTriangleInRect(r); }},
        {5, "kShapeTypeArrow", {30, 30}, 0,
         [](const Rect& r) { return ZVGraphicsKit::bezierPathWithArrowInRect(r, Size(30, 30)); }},
        {6, "kShapeTypeDoubleArrow", {30, 30}, 0,
         [](const Rect& r) { return ZVGraphicsKit::bezierPathWithDoubleArrowInRect(r, Size(30, 30)); }},
        {7, "kShapeTypeDiamond", {0, 0}, 0, [](const Rect& r) { return ZVGraphicsKit::bezierPathWithDiamondInRect(r); }},
        {8, "kShapeTypeStar", {50, 0}, 5, [](const Rect& r) { return ZVGraphicsKit::bezierPathWithStarInRect(r, 50, 5); }},
        {9, "kShapeTypePolygon", {0, 0}, 5, [](const Rect& r) { return ZVGraphicsKit::bezierPathWithPolygonInRect(r, 5); }},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const auto shape = shapeIn(frame, kind.type);
        // The outline is compared below with one made from the unrotated frame, so the angle must
        // not find its way into outlinePath.
        shape->setAngle(12);
        EXPECT_EQ(shape->_typeName(), QString::fromLatin1(kind.name));
        EXPECT_EQ(shape->inset(), kind.inset);
        EXPECT_EQ(shape->count(), kind.count);
        EXPECT_FALSE(shape->hasUserShape());
        EXPECT_FALSE(shape->hasEndpoints());
        EXPECT_TRUE(shape->convertableToPanel());
        EXPECT_TRUE(shape->shouldClipInterior());
        const auto outline = shape->outlinePath();
        EXPECT_TRUE(same(*outline, *kind.make(frame)));
        EXPECT_EQ(outline->miterLimit(), kTFMiterLimit);

        // Parameters of its own survive the document, and so does its outline.
        shape->setInset(Point(kind.inset.x + 3, kind.inset.y + 4));
        // Both parameters now differ from what the constructor gives, so a reader that merely fell
        // back to the defaults would fail. The star, for example, goes from 5 points and a depth
        // of 50 to 7 points and 53.
        shape->setCount(kind.count + 2);
        const auto read = roundTrip(shape);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->type(), kind.type);
        EXPECT_EQ(read->count(), kind.count + 2);
        EXPECT_EQ(read->inset(), Point(kind.inset.x + 3, kind.inset.y + 4));
        // A built-in kind has no path, before or after reading. Its outline is worked out again
        // from type, size, inset and count, which is why the comparison of the two outlines covers
        // them together.
        EXPECT_EQ(read->path(), nullptr);
        EXPECT_EQ(read->angle(), 12.0f);
        EXPECT_TRUE(same(*read->outlinePath(), *shape->outlinePath()));
    }

    // The user path, open with three nodes and closed.
    for (const bool closed : {false, true}) {
        const auto user = userShape({{10, 10}, {80, 30}, {40, 90}}, closed);
        // The count is stored for a user shape too, although its outline comes from the nodes.
        user->setCount(3);
        EXPECT_EQ(user->_typeName(), QStringLiteral("kShapeTypeUser"));
        // The shape was constructed with an empty size, so this holds only if replacePath took the
        // frame from the path.
        EXPECT_TRUE(near(user->frame(), user->path()->bounds()));
        EXPECT_EQ(user->outlinePath()->miterLimit(), kTFMiterLimit);
        const auto read = roundTrip(user);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->type(), Shape::kShapeTypeUser);
        EXPECT_EQ(read->count(), 3);
        ASSERT_TRUE(read->path());
        EXPECT_EQ(read->path()->closed(), closed);
        EXPECT_EQ(read->path()->nodes().size(), 3u);
        EXPECT_TRUE(same(*read->outlinePath(), *user->outlinePath(), 1e-3f));
        EXPECT_TRUE(near(read->frame(), user->frame(), 1e-3));
    }
}

TEST_F(ShapeTest, TheInsetIsLimitedByTheFrameExceptForTheStar)
{
    // A rounded rectangle: the radius is limited to half the smaller side.
    const auto rounded = shapeIn(Rect(0, 0, 100, 16), Shape::kShapeTypeRoundedRectangle);
    // The limit is applied when the outline is made and the stored inset stays as it was. At a
    // height of 16 the radius drawn is 8 while inset still says 10. Once the height is 40 the
    // limit is 20, and the full 10 comes back.
    EXPECT_EQ(rounded->inset(), Point(10, 0));
    EXPECT_TRUE(same(*rounded->outlinePath(), *ZVGraphicsKit::bezierPathWithRoundedRect(rounded->frame(), 8)));
    rounded->resizeToSize(Size(100, 40));
    EXPECT_TRUE(same(*rounded->outlinePath(), *ZVGraphicsKit::bezierPathWithRoundedRect(rounded->frame(), 10)));

    // An arrow's head in both directions.
    const auto arrow = shapeIn(Rect(0, 0, 40, 200), Shape::kShapeTypeArrow);
    // The head is 30 by 30 by default. Half the width is 20, and that limits both directions, even
    // though half the height would allow 100.
    EXPECT_TRUE(same(*arrow->outlinePath(), *ZVGraphicsKit::bezierPathWithArrowInRect(arrow->frame(), Size(20, 20))));

    // The star's depth is a percentage: a small star keeps 50.
    const auto star = shapeIn(Rect(0, 0, 20, 20), Shape::kShapeTypeStar);
    // Treated as a length, the depth would be cut to 10 here, half of the side of 20.
    EXPECT_EQ(star->inset(), Point(50, 0));
    EXPECT_EQ(star->count(), 5);
    EXPECT_TRUE(same(*star->outlinePath(), *ZVGraphicsKit::bezierPathWithStarInRect(star->frame(), 50, 5)));

    // A number that is no type draws a rectangle and says so.
    const auto unknown = shapeIn(Rect(5, 5, 30, 20), 12);
    EXPECT_TRUE(same(*unknown->outlinePath(), *ZVBezierPath::bezierPathWithRect(unknown->frame())));
    EXPECT_TRUE(unknown->description().endsWith(QStringLiteral("type: UNKNOWN"))) << qPrintable(unknown->description());
    // The address differs from run to run, so the description is checked by its start and its end.
    EXPECT_TRUE(unknown->description().startsWith(QStringLiteral("class: Shape address: <0x")));
}

TEST_F(ShapeTest, AnOpenLineHasEndPointsAndIsHitNearItsStroke)
{
    // These values go into the shared style before any shape is made, so the line, the bend and
    // the closed shape below all start unfilled, with a stroke of 2 and end points asked for.
    style->changeFloatValue(2, StyleStrokeWidth);
    style->changeBoolValue(false, StyleFillEnabled);
    style->changeIntValue(1, StyleStrokeLeftEndPoint);
    style->changeIntValue(1, StyleStrokeRightEndPoint);
    const auto line = userShape({{10, 50}, {110, 50}});
    EXPECT_TRUE(line->hasEndpoints());
    EXPECT_FALSE(line->shouldClipInterior());
    EXPECT_FALSE(line->convertableToPanel());
    // The stroke covers y from 49 to 51, so a point at 52 is hit through some tolerance beyond the
    // painted width. A point 20 away is not.
    EXPECT_TRUE(line->containsPoint(Point(60, 52)));
    EXPECT_FALSE(line->containsPoint(Point(60, 70)));

    // The end point shapes sit on the end nodes, scaled by the stroke width, and reach
    // along the line inwards from each end.
    EXPECT_EQ(line->leftEndPointPathOfType(0), nullptr);
    const auto left = line->leftEndPointPathOfType(1);
    const auto right = line->rightEndPointPathOfType(1);
    ASSERT_TRUE(left && right);
    // The left node is at x = 10. The shape runs from 9 to 20, which is 1 outwards and 10 inwards,
    // and is 10 high around the line's y of 50. The right one mirrors this around x = 110, running
    // from 100 to 111.
    EXPECT_TRUE(near(left->bounds(), Rect(9, 45, 11, 10), 1e-3));
    EXPECT_TRUE(near(right->bounds(), Rect(100, 45, 11, 10), 1e-3));
    // The stroke alone is 2 high, so an extent above 9 means that the end point shapes are counted
    // in.
    EXPECT_GT(line->strokedExtent().height(), 9);

    // Filled and curved, the inside counts; a straight line is always tested against its
    // stroke.
    const auto bend = userShape({{0, 0}, {100, 0}, {100, 100}});
    // The point is 30 away from both segments, far from the stroke, but lies within the triangle
    // that a line back to the first node would complete. Turning the fill on makes that area
    // count, although the path itself stays open.
    EXPECT_FALSE(bend->containsPoint(Point(70, 30)));
    bend->setBoolValue(true, StyleFillEnabled);
    EXPECT_TRUE(bend->containsPoint(Point(70, 30)));
    // The bend's fill was an override of its own, so the line has to be given one too.
    line->setBoolValue(true, StyleFillEnabled);
    EXPECT_FALSE(line->containsPoint(Point(60, 70)));

    // Clipped, it is hit only inside its panel's outline.
    auto panel = std::make_shared<Panel>(Size(50, 100), Stylesheet::defaultStyleForType(QStringLiteral("Panel")));
    // The panel covers x from 10 to 60. Both probes lie on the line, at 30 and 90, so the panel
    // alone decides between them.
    panel->setCenter(Point(35, 50));
    line->setPanel(panel);
    line->setShouldClip(true);
    EXPECT_TRUE(line->containsPoint(Point(30, 50)));
    EXPECT_FALSE(line->containsPoint(Point(90, 50)));
    // With false as second argument the panel is left out of the test and the same point is hit
    // again.
    EXPECT_TRUE(line->containsPoint(Point(90, 50), false));

    // Closed, it has none of that.
    const auto closed = userShape({{0, 0}, {100, 0}, {100, 100}}, true);
    // The style still asks for end points at both ends, so it is the closed path that rules them
    // out.
    EXPECT_FALSE(closed->hasEndpoints());
    EXPECT_TRUE(closed->shouldClipInterior());
    EXPECT_TRUE(closed->convertableToPanel());
}

TEST_F(ShapeTest, AUserShapeTransformsItsPathAndTheFrameFollows)
{
    const auto shape = userShape({{0, 0}, {40, 0}, {40, 20}}, true);
    // The point given is the new centre. The path's bounds are 40 by 20 around (20, 10), so every
    // node moves by (100, 100).
    shape->moveToPoint(Point(120, 110));
    EXPECT_TRUE(near(shape->frame(), Rect(100, 100, 40, 20)));
    EXPECT_TRUE(near(shape->path()->nodes().front()->location(), Point(100, 100)));
    // Resizing keeps the centre at (120, 110): half of 80 on either side gives x from 80 to 160,
    // and half of 10 gives y from 105 to 115.
    shape->resizeToSize(Size(80, 10));
    EXPECT_TRUE(near(shape->frame(), Rect(80, 105, 80, 10)));

    // A horizontal line has no height: resizing keeps it finite and flat.
    const auto line = userShape({{0, 10}, {50, 10}});
    // The width doubles around the centre x of 25, giving -25 to 75. The height is zero, so no
    // factor could bring it to 30, and dividing by it would put infinite or undefined coordinates
    // into the nodes.
    line->resizeToSize(Size(100, 30));
    EXPECT_TRUE(near(line->frame(), Rect(-25, 10, 100, 0)));

    // Each change of the path is announced as "path" (undo tracking observes it).
    const auto recorder = std::make_shared<modeltest::ChangeRecorder>();
    shape->addObserver(recorder.get(), u"path", platform::KeyValueObservingOptionOld, nullptr);
    // The quarter turn goes into the nodes themselves, so the size of 80 by 10 comes out as 10 by
    // 80. It is one edit and has to be heard once, not once per node.
    shape->applyTransform(ZVAffineTransform::transformToRotateByDegrees(90, shape->center()));
    shape->removeObserver(recorder.get(), u"path");
    EXPECT_EQ(recorder->keyPaths(), QStringList{QStringLiteral("path")});
    EXPECT_TRUE(near(shape->size(), Size(10, 80)));
}

TEST_F(ShapeTest, MakingAShapeEditableTurnsItsOutlineIntoTheUserPath)
{
    const auto star = shapeIn(Rect(10, 10, 100, 100), Shape::kShapeTypeStar);
    // Taken before the conversion, because afterwards outlinePath is built from the user path and
    // would be compared with itself.
    const auto outline = star->outlinePath();
    const auto recorder = std::make_shared<modeltest::ChangeRecorder>();
    for (const char16_t* key : {u"type", u"path"})
        star->addObserver(recorder.get(), QStringView(key), platform::KeyValueObservingOptionOld, nullptr);
    star->makeShapeEditable();
    // The recorded order counts here: the path is announced before the type.
    EXPECT_EQ(recorder->keyPaths(), (QStringList{QStringLiteral("path"), QStringLiteral("type")}));
    EXPECT_EQ(star->type(), Shape::kShapeTypeUser);
    ASSERT_TRUE(star->path());
    EXPECT_TRUE(star->path()->closed());
    // Five points give five outer and five inner corners.
    EXPECT_EQ(star->path()->nodes().size(), 10u);
    // Node by node on the star's corners, and the same area.
    for (std::size_t i = 0; i < star->path()->nodes().size(); ++i) {
        // A curve element fills three points, so the buffer needs room for three. For the star's
        // moves and lines the first one is the corner, and element i belongs to node i.
        Point p[3];
        outline->elementAtIndex(i, p);
        EXPECT_TRUE(near(star->path()->nodes()[i]->location(), p[0], 1e-3)) << "node " << i;
    }
    EXPECT_TRUE(near(star->outlinePath()->bounds(), outline->bounds(), 1e-3));
    // Matching corners and bounds would not reveal segments that bulge between the nodes, whereas
    // the area would.
    EXPECT_NEAR(ZVGraphicsKit::area(*star->outlinePath()), ZVGraphicsKit::area(*outline), 1e-2);
    const auto path = star->path();
    star->makeShapeEditable();
    // The pointers are compared, so replacing the path with an equal new one would fail as well.
    EXPECT_EQ(star->path(), path) << "a user shape is left alone";
    // The recorder is a local object, so it is unregistered before it goes out of scope.
    for (const char16_t* key : {u"type", u"path"})
        star->removeObserver(recorder.get(), QStringView(key));
}

TEST_F(ShapeTest, AShapeTurnsIntoAPanelOfTheComicsDefaultStyle)
{
    const auto comic = Dodud::newDodud();
    const auto oval = shapeIn(Rect(20, 30, 100, 60), Shape::kShapeTypeOval);
    oval->setAngle(15);
    // The conversion finds the panel style through the shape's comic, so the comic has to be set
    // first.
    oval->setDodud(comic);
    const auto panel = oval->convertToPanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->angle(), 15.0f);
    EXPECT_TRUE(near(panel->center(), oval->center()));
    EXPECT_TRUE(near(panel->size(), oval->size()));
    // The new panel is not on a page yet; placing it is left to the caller.
    EXPECT_EQ(panel->page(), nullptr);
    ASSERT_TRUE(panel->styleDef());
    // This is the stylesheet's own object and not a copy, so later changes to that style reach the
    // panel.
    EXPECT_EQ(panel->styleDef(), comic->stylesheet()->styleWithName(StyleNameDefault, QStringLiteral("Panel")));
    ASSERT_TRUE(panel->path());
    // The oval's outline has been turned into path nodes for the panel, hence the looser
    // tolerance. The angle is carried separately and does not show in either outline.
    EXPECT_TRUE(same(*panel->outlinePath(), *oval->outlinePath(), 1e-3f));
    EXPECT_TRUE(same(*panel->clippingPath(), *oval->clippingPath(), 1e-3f));
    EXPECT_EQ(oval->type(), Shape::kShapeTypeOval) << "the shape is not changed";

    // A closed user shape hands over its own path.
    const auto user = userShape({{0, 0}, {60, 10}, {30, 50}}, true);
    // This shape was never given a comic. The conversion still succeeds, but the panel has no
    // style.
    const auto fromUser = user->convertToPanel();
    EXPECT_TRUE(same(*fromUser->outlinePath(), *user->outlinePath()));
    EXPECT_EQ(fromUser->styleDef(), nullptr) << "no comic, no stylesheet";
}

TEST_F(ShapeTest, DocumentsWithoutParametersOrWithAnEmptyPathStillOpen)
{
    // A star written without its count and inset reads both as zero.
    const auto star = shapeIn(Rect(0, 0, 50, 50), Shape::kShapeTypeStar);
    auto page = std::make_shared<Page>(Size(100, 100), nullptr);
    page->addElement(star);
    QByteArray document = write(Value(page));
    for (const QByteArray key : {QByteArray("count"), QByteArray("inset")}) {
        // Asserting that the tag is present keeps the test from passing on an untouched document
        // if the format changes.
        ASSERT_TRUE(document.contains("<tf:" + key + ">")) << document.constData();
        // The pattern leaves out the opening bracket, so it matches the start tag and the end tag
        // alike. The XML stays well formed, and the value ends up under a name that the reader
        // does not look for.
        document.replace("tf:" + key + ">", "tf:unused" + key + ">");
    }
    const auto read = ModelTest::read(document).objectAs<Page>();
    ASSERT_TRUE(read && !read->elements().empty());
    const auto readStar = std::dynamic_pointer_cast<Shape>(read->elements().front());
    ASSERT_TRUE(readStar);
    EXPECT_EQ(readStar->type(), Shape::kShapeTypeStar);
    // A new star has 5 points and a depth of 50, so zero shows that the reader does not fill in
    // those defaults. The outline must then cope with a star of no points.
    EXPECT_EQ(readStar->count(), 0);
    EXPECT_EQ(readStar->inset(), Point(0, 0));
    EXPECT_NO_THROW(readStar->outlinePath());

    // A user shape whose path lost its nodes keeps its frame and draws it.
    const auto user = userShape({{10, 10}, {60, 40}});
    // The frame is (10, 10, 50, 30). It is noted before setPath swaps in the empty path, which,
    // unlike replacePath in the helper, leaves the frame alone.
    const Rect frame = user->frame();
    auto empty = std::make_shared<Path>();
    user->setPath(empty);
    // The capture has to exist before the round trip, because the message is logged during it.
    tftest::LogCapture log;
    const auto readUser = roundTrip(user);
    ASSERT_TRUE(readUser);
    // The reader drops the empty path altogether. The shape keeps its user type with no path, so
    // its outline falls back to the frame's rectangle and there are no nodes to carry end points.
    EXPECT_EQ(readUser->path(), nullptr);
    EXPECT_TRUE(near(readUser->frame(), frame));
    EXPECT_TRUE(same(*readUser->outlinePath(), *ZVBezierPath::bezierPathWithRect(frame)));
    EXPECT_FALSE(readUser->hasEndpoints());
    EXPECT_TRUE(log.contains(QStringLiteral("path without nodes")));
}

TEST_F(ShapeTest, TheStyleAndTheKeysUndoObserves)
{
    const auto fresh = Stylesheet::defaultStyleForType(QStringLiteral("Shape"));
    EXPECT_TRUE(fresh->valueForKey(StyleFillEnabled).toBool());
    EXPECT_TRUE(fresh->valueForKey(StyleStrokeEnabled).toBool());
    EXPECT_EQ(fresh->valueForKey(StyleStrokeWidth).toFloat(), 1.0f);
    EXPECT_EQ(Shape::requiredStyleFragments(),
              (QStringList{QStringLiteral("composite"), QStringLiteral("fill"), QStringLiteral("texture"),
                           QStringLiteral("stroke"), QStringLiteral("shadow")}));
    EXPECT_EQ(Shape::geometryProperties().last(), QStringLiteral("inset"));
    // Undo tracking observes the keys listed here, so a property missing from the list could be
    // changed without being taken back. The test asks for these seven and allows others.
    const QStringList undoable = Shape::otherUndoableProperties();
    for (const char* key : {"inset", "type", "path", "count", "center", "size", "angle"})
        EXPECT_TRUE(undoable.contains(QString::fromLatin1(key))) << key;

    // Copies take the parameters and a path of their own.
    const auto user = userShape({{0, 0}, {30, 30}});
    user->setCount(7);
    user->setInset(Point(2, 3));
    const auto copy = std::dynamic_pointer_cast<Shape>(platform::copyOf(*user));
    ASSERT_TRUE(copy && copy->path());
    // With a shared path, editing the nodes of one shape would alter the other.
    EXPECT_NE(copy->path(), user->path());
    EXPECT_EQ(copy->count(), 7);
    EXPECT_EQ(copy->inset(), Point(2, 3));
    EXPECT_EQ(copy->type(), Shape::kShapeTypeUser);
}

TEST_F(ShapeTest, UndoTakesBackTheParametersAndAnEditableShape)
{
    const auto comic = Dodud::newDodud();
    const auto page = comic->newPage();
    comic->addPage(page);
    const auto star = std::make_shared<Shape>(Size(80, 80), comic->stylesheet()->styleWithName(StyleNameDefault, "Shape"),
                                              Shape::kShapeTypeStar);
    // The star is added before the undo manager is set and tracking begins, so its insertion is
    // not a step that undo could take back.
    comic->addElementToElement(star, page);
    const auto undo = std::make_shared<ZVCoalescingUndoManager>();
    // Grouping by event relies on a running event loop. Here each edit is put into an explicit
    // group instead, which makes one call to undo take back exactly one edit.
    undo->setGroupsByEvent(false);
    comic->setUndoManager(undo);
    comic->beginUndoTracking();
    const auto inGroup = [&](const std::function<void()>& edit) {
        undo->beginUndoGrouping();
        edit();
        undo->endUndoGrouping();
    };

    // Two properties change in one group, so a single undo has to restore both of them.
    inGroup([&] {
        star->setInset(Point(20, 0));
        star->setCount(7);
    });
    inGroup([&] { star->makeShapeEditable(); });
    EXPECT_EQ(star->type(), Shape::kShapeTypeUser);
    // This takes back the conversion alone: the type returns and the path goes away, while the
    // inset of 20 and the count of 7 stay until the second undo.
    undo->undo();
    EXPECT_EQ(star->type(), Shape::kShapeTypeStar);
    EXPECT_EQ(star->path(), nullptr);
    undo->undo();
    EXPECT_EQ(star->inset(), Point(50, 0));
    EXPECT_EQ(star->count(), 5);
    undo->redo();
    undo->redo();
    EXPECT_EQ(star->type(), Shape::kShapeTypeUser);
    ASSERT_TRUE(star->path());
    // Seven points give 14 corners, so the redone path is that of the changed star and not of the
    // default one, which would have 10.
    EXPECT_EQ(star->path()->nodes().size(), 14u);
    comic->endUndoTracking();
}
