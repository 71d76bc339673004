// Groups: the frame taken from the members along the group's axes, membership links,
// moving, scaling and turning the members with the group, the faded drawing, the
// document format.

#include "../Drawing/DrawingTestSupport.h"

#include <tests/support/ModelTestSupport.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Elements/GroupElement.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Paths/Path.h>
#include <ZVDodudKit/Model/Shapes/Shape.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>
#include <ZVFoundation/Services/ZVCoalescingUndoManager.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <Platform/Graphics/Color.h>

using platform::Point;
using platform::Rect;
using platform::Size;
using platform::Value;
using modeltest::near;
using namespace drawingtest;

namespace {

// Gives each test a red, borderless style and two builders, one for shapes placed by their frame
// and one for groups made from them.
class GroupElementTest : public modeltest::ModelTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, before any model object is made.
        ModelTest::SetUp();
        style = plainStyle(platform::Color::colorWithCalibratedRed(1, 0, 0, 1),
                           platform::Color::colorWithCalibratedWhite(0, 1), 0);
        // With the stroke switched off, nothing is painted outside a shape's own frame, so the
        // expected boxes and pixels below are plain sums of the frames.
        style->changeBoolValue(false, StyleStrokeEnabled);
    }

    // The frame is the one before turning: its size and middle are set, then the angle. At an
    // angle other than 0 the shape therefore covers another box than the one passed in.
    std::shared_ptr<Shape> shapeIn(Rect frame, float angle = 0) const
    {
        auto shape = std::make_shared<Shape>(frame.size, style);
        shape->setCenter(Point(frame.midX(), frame.midY()));
        shape->setAngle(angle);
        return shape;
    }

    // Starts from an empty group without a style and adds the members one at a time; the frame
    // comes from the members and not from the size given here.
    static std::shared_ptr<GroupElement> groupOf(std::initializer_list<std::shared_ptr<Element>> members)
    {
        auto group = std::make_shared<GroupElement>(Size(), nullptr);
        for (const auto& m : members)
            group->addElement(m);
        return group;
    }

    // Handed to every shape that shapeIn() makes. gtest builds a new fixture for each test, so a
    // change to it does not reach the next one.
    std::shared_ptr<StyleDef> style;
};

}  // namespace

TEST_F(GroupElementTest, TheFrameIsTheBoxOfTheMembersAndFollowsMembership)
{
    const auto a = shapeIn(Rect(0, 0, 10, 10));
    const auto b = shapeIn(Rect(20, 0, 10, 10));
    const auto group = groupOf({a, b});
    // The members span x from 0 to 30, gap included, and y from 0 to 10, which gives the size 30
    // by 10 and the middle (15, 5).
    EXPECT_TRUE(near(group->size(), Size(30, 10)));
    EXPECT_TRUE(near(group->center(), Point(15, 5)));
    EXPECT_EQ(a->group(), group);
    EXPECT_EQ(b->group(), group);
    EXPECT_FALSE(group->maintainAspectRatio());

    // An element that is not a member keeps its own group.
    const auto other = groupOf({shapeIn(Rect(50, 50, 5, 5))});
    const auto stranger = other->elements().front();
    // Asking a group to delete what it does not hold must do nothing: neither the stranger's link
    // to its own group nor this group's list may change.
    group->deleteElement(stranger);
    EXPECT_EQ(stranger->group(), other);
    EXPECT_EQ(group->elements().size(), 2u);

    // Deleting a member clears its link and shrinks the frame at once to what is left, here b
    // alone.
    group->deleteElement(a);
    EXPECT_EQ(a->group(), nullptr);
    EXPECT_TRUE(near(group->frame(), Rect(20, 0, 10, 10)));
    group->deleteElement(b);
    // An empty group has no extent and falls back to size zero at the origin, instead of keeping
    // the last member's frame.
    EXPECT_TRUE(group->styledExtent().isNull());
    EXPECT_EQ(group->size(), Size(0, 0));
    EXPECT_EQ(group->center(), Point(0, 0));
}

TEST_F(GroupElementTest, WhatAMemberPanelClipsDoesNotWidenTheGroup)
{
    const auto panelStyle = Stylesheet::defaultStyleForType(QStringLiteral("Panel"));
    auto panel = std::make_shared<Panel>(Size(40, 40), panelStyle);
    panel->setCenter(Point(20, 20));
    const auto picture = shapeIn(Rect(-30, -30, 100, 100));
    // The picture reaches from -30 to 70 both ways, but its panel clips it to 0 to 40. Both the
    // panel link and the clip flag are set before grouping, so the first computed frame already
    // leaves it out.
    picture->setPanel(panel);
    picture->setShouldClip(true);
    const auto group = groupOf({std::shared_ptr<Element>(panel), picture});
    EXPECT_TRUE(near(group->frame(), Rect(0, 0, 40, 40)));

    // Clipped by a panel outside the group, it counts; so does everything when all that
    // is left is skipped: the box of nothing.
    const auto outside = std::make_shared<Panel>(Size(10, 10), panelStyle);
    const auto clippedAlone = groupOf({shapeIn(Rect(0, 0, 10, 10))});
    clippedAlone->elements().front()->setPanel(outside);
    clippedAlone->elements().front()->setShouldClip(true);
    // The panel and the flag were set after the member had joined, so the frame is computed again
    // by hand.
    clippedAlone->updateGeometryFromSubcomponents();
    EXPECT_TRUE(near(clippedAlone->frame(), Rect(0, 0, 10, 10)));
    group->deleteElement(panel);
    // With its panel gone from the group, the picture is still clipped but now counts in full, so
    // the frame grows to 100 by 100.
    EXPECT_TRUE(near(group->frame(), Rect(-30, -30, 100, 100)));
}

TEST_F(GroupElementTest, MembersMoveScaleAndTurnWithTheGroup)
{
    const auto a = shapeIn(Rect(0, 0, 10, 10));
    const auto b = shapeIn(Rect(20, 0, 10, 10));
    const auto group = groupOf({a, b});

    // Members always move along, whatever the flag says.
    group->moveToPoint(Point(20, 10), false);
    EXPECT_TRUE(near(a->center(), Point(10, 10)));
    EXPECT_TRUE(near(b->center(), Point(30, 10)));
    group->moveToPoint(Point(15, 5));

    // Turned by 90 degrees, the group keeps its box along its own axes; widening it then
    // spreads and widens the members along the group's x axis, which is the page's y.
    group->rotateByDegrees(90);
    EXPECT_EQ(group->angle(), 90.0f);
    EXPECT_TRUE(near(group->size(), Size(30, 10)));
    EXPECT_TRUE(near(a->center(), Point(15, -5)));
    // Doubling the width doubles the members' distances along the turned axis: a goes from 10 to
    // 20 before the middle, to y = -15, and b from 15 to 25. Their own width doubles to 20, and
    // the group's middle stays put.
    group->resizeToSize(Size(60, 10), false);
    EXPECT_TRUE(near(group->size(), Size(60, 10)));
    EXPECT_TRUE(near(group->center(), Point(15, 5)));
    EXPECT_TRUE(near(a->center(), Point(15, -15)));
    EXPECT_TRUE(near(b->center(), Point(15, 25)));
    EXPECT_TRUE(near(a->size(), Size(20, 10)));
    EXPECT_EQ(a->angle(), 90.0f);

    // A group of a line (no height) scales its width and keeps a finite frame.
    const auto line = std::make_shared<Shape>(Size(), style, Shape::kShapeTypeUser);
    line->replacePath(std::make_shared<Path>(Point(0, 0), Point(40, 0)));
    const auto flat = groupOf({line});
    // A height of 0 cannot be scaled to 20, so only the width follows. Doubled about the middle
    // (20, 0), the line runs from -20 to 60.
    flat->resizeToSize(Size(80, 20));
    EXPECT_TRUE(near(flat->frame(), Rect(-20, 0, 80, 0)));
}

TEST_F(GroupElementTest, AMemberTurnedAgainstTheGroupIsScaledAlongTheGroupsAxes)
{
    // A square user path turned by 30 degrees in an unturned group: widening the group
    // must map each drawn corner as the page-wide scale maps it (a sheared square).
    const auto square = std::make_shared<Shape>(Size(), style, Shape::kShapeTypeUser);
    square->replacePath(std::make_shared<Path>(Rect(0, 0, 20, 20)));
    square->setAngle(30);
    const auto other = shapeIn(Rect(60, 0, 10, 10));
    const auto group = groupOf({square, other});
    // The drawn outline is taken before the change, and so is the transform, as it needs the
    // middle of the group at this point.
    const auto before = square->clippingPath();
    const ZVAffineTransform widen = ZVAffineTransform::transformToScaleXBy(2, 1, group->center());
    group->applyTransform(widen);
    const auto after = square->clippingPath();
    ASSERT_EQ(before->elementCount(), after->elementCount());
    for (std::size_t i = 0; i < before->elementCount(); ++i) {
        // A path element can carry up to three points, so the buffers hold three; only the first
        // is compared.
        Point p[3], q[3];
        before->elementAtIndex(i, p);
        after->elementAtIndex(i, q);
        EXPECT_TRUE(near(widen.transformPoint(p[0]), q[0], 1e-3)) << "corner " << i;
    }
}

TEST_F(GroupElementTest, AnOpacityFadesTheMembersAsOnePicture)
{
    // Two opaque red squares that overlap in the middle.
    const auto drawn = [&](const Value& opacity) {
        // The squares cover x from 10 to 50 and from 30 to 70. The probes below read x = 40 in the
        // overlap, x = 20 in the first square alone and x = 75 outside both.
        const auto group = groupOf({shapeIn(Rect(10, 10, 40, 40)), shapeIn(Rect(30, 10, 40, 40))});
        // Nil leaves the opacity unset, which gives the full drawing to compare with.
        if (!opacity.isNil())
            group->setValueForKey(opacity, StyleCompositeOpacity);
        auto canvas = std::make_unique<Canvas>(80, 60);
        group->drawWithContext(canvas->context());
        return canvas;
    };
    const auto full = drawn(Value());
    EXPECT_EQ(full->alpha(40, 30), 255);
    EXPECT_EQ(full->alpha(20, 30), 255);
    const auto half = drawn(Value(0.5));
    // Overlaps do not show through: the overlap is as faint as the rest.
    EXPECT_NEAR(half->alpha(20, 30), 128, 2);
    // Members faded one by one would add up to 1 - 0.5 * 0.5 = 0.75 here, an alpha of about 191.
    // Only fading the finished picture gives 128 in both places.
    EXPECT_NEAR(half->alpha(40, 30), 128, 2);
    EXPECT_EQ(half->alpha(75, 30), 0);
}

TEST_F(GroupElementTest, AMemberPanelsBorderIsDrawnOverWhatItClips)
{
    auto panelStyle = Stylesheet::defaultStyleForType(QStringLiteral("Panel"));
    panelStyle->changeFloatValue(6, StyleStrokeWidth);
    panelStyle->changeValue(platform::Color::colorWithCalibratedRed(0, 0, 1, 1).toValue(), StyleStrokeColor);
    auto panel = std::make_shared<Panel>(Size(40, 40), panelStyle);
    panel->setCenter(Point(30, 30));
    // The picture is red and larger than the panel, and it comes after it in the list. Drawing
    // each member whole in turn would therefore put red over the inner part of the blue border.
    const auto picture = shapeIn(Rect(0, 0, 60, 60));
    picture->setPanel(panel);
    picture->setShouldClip(true);
    const auto group = groupOf({std::shared_ptr<Element>(panel), picture});
    Canvas canvas(60, 60);
    group->drawWithContext(canvas.context());
    const tftest::Pixel border = canvas.pixel(10, 30);   // on the panel's left edge
    EXPECT_GT(border.b, 200);
    EXPECT_LT(border.r, 50);
}

TEST_F(GroupElementTest, TheDocumentKeepsTheStoredFlagAndTheMembersPage)
{
    auto page = std::make_shared<Page>(Size(200, 200), nullptr);
    const auto a = shapeIn(Rect(0, 0, 10, 10));
    const auto b = shapeIn(Rect(20, 0, 10, 10));
    page->addElement(a);
    page->addElement(b);
    const auto group = page->groupElements({a, b});
    ASSERT_EQ(group->elements().size(), 2u);

    // The stored flag, set as a document may hold it.
    const auto flagAt = [](const QByteArray& document, char value) {
        const qsizetype key = document.indexOf("maintainAspectRatio");
        const QByteArray number = QByteArray("zva:number=\"") + value + "\"";
        const qsizetype at = document.indexOf(number, key);
        return key >= 0 && at > key && at - key < 60 ? at + number.size() - 2 : qsizetype(-1);
    };
    QByteArray document = write(Value(page));
    const qsizetype unset = flagAt(document, '0');
    ASSERT_GE(unset, 0) << document.constData();
    // One digit replaces another, so the document keeps its length and the rest of it is
    // untouched.
    document[unset] = '1';
    const auto readPage = read(document).objectAs<Page>();
    ASSERT_TRUE(readPage);
    const auto readGroup = std::dynamic_pointer_cast<GroupElement>(readPage->elements().front());
    ASSERT_TRUE(readGroup);
    for (const auto& member : readGroup->elements()) {
        // Reading must restore both links of each member, to the page and to the group.
        EXPECT_EQ(member->page(), readPage);
        EXPECT_EQ(member->group(), readGroup);
    }
    EXPECT_TRUE(near(readGroup->frame(), group->frame()));
    // The document says 1, yet the group answers false both by method and by key. The stored value
    // is only carried along, as the next check shows.
    EXPECT_FALSE(readGroup->maintainAspectRatio());
    EXPECT_FALSE(readGroup->valueForKey(u"maintainAspectRatio").toBool());
    EXPECT_GE(flagAt(write(Value(readPage)), '1'), 0) << "the stored flag is written back";
    // A copy does not take the stored flag.
    const auto copied = std::dynamic_pointer_cast<GroupElement>(platform::copyOf(*readGroup));
    // The copy is put on a page of its own so that it can be written in the same form and searched
    // the same way.
    auto copyPage = std::make_shared<Page>(Size(200, 200), nullptr);
    copyPage->addElement(copied);
    EXPECT_GE(flagAt(write(Value(copyPage)), '0'), 0);
    EXPECT_EQ(copied->elements().front()->group(), copied);
}

TEST_F(GroupElementTest, UndoPutsTheMembersAndTheGroupBack)
{
    const auto comic = Dodud::newDodud();
    const auto page = comic->newPage();
    comic->addPage(page);
    const auto a = shapeIn(Rect(0, 0, 10, 10));
    // b has an angle of its own, so the check at the end can tell an angle that was put back from
    // one that was merely reset to 0.
    const auto b = shapeIn(Rect(20, 0, 10, 10), 30);
    comic->addElementToElement(a, page);
    comic->addElementToElement(b, page);
    const auto group = page->groupElements({a, b});
    // Taken before any change, as the values that undo must bring back.
    const Rect frame = group->frame();
    const Rect frameA = a->frame(), frameB = b->frame();
    const auto undo = std::make_shared<ZVCoalescingUndoManager>();
    // Groups are opened and closed by hand here and do not depend on an event loop. The manager is
    // attached only after the page is built, so undo cannot reach back into the setup.
    undo->setGroupsByEvent(false);
    comic->setUndoManager(undo);
    comic->beginUndoTracking();

    // The turn, the resize and the move form one group, so the single undo() below must take back
    // all three, for the group and for its members.
    undo->beginUndoGrouping();
    group->rotateByDegrees(45);
    group->resizeToSize(Size(group->width() * 2, group->height()));
    group->moveToPoint(Point(100, 100));
    undo->endUndoGrouping();
    // Shows that the changes took effect; without it, the checks after the undo would also pass if
    // nothing had moved.
    EXPECT_TRUE(near(group->center(), Point(100, 100)));
    undo->undo();
    EXPECT_TRUE(near(group->frame(), frame));
    EXPECT_EQ(group->angle(), 0.0f);
    EXPECT_TRUE(near(a->frame(), frameA));
    EXPECT_TRUE(near(b->frame(), frameB));
    EXPECT_EQ(b->angle(), 30.0f);
    comic->endUndoTracking();
}
