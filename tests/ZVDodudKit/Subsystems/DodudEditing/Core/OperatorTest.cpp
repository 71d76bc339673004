/*
 * Checks the operator base class: hit testing, point conversion, extent, the life of affordances
 * and decorations, and behaviour without a delegate or interface. Most checks sit in one table of
 * small functions, each run on a fixture that is set up anew. The operator under test has a frame
 * and angle that the case sets directly, so expected rectangles and points can be worked out by
 * hand. Several cases also read the referrer center, which records who refers to the operator, to
 * see that registrations come and go with the affordances.
 */
#include <tests/support/EditingFixtures.h>
#include <tests/support/ModelTestSupport.h>

#include <ZVDodudKit/Subsystems/DodudEditing/Core/HVOperator.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Core/HVOperatorTags.h>

#include <ZVFoundation/Services/ZVReferrerCenter.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>

#include <gtest/gtest.h>

#include <functional>

using namespace platform;
using namespace editingtest;

namespace {

// An operator with a frame and an angle of the test's choice.
class FramedOperator : public HVOperator {
public:
    // The centre follows this rectangle, so changing it also moves the point that conversions turn
    // about.
    Rect frameValue;
    double angle = 0;

    Rect frame() const override { return frameValue; }
    Point center() const override { return ZVCenterOfRect(frameValue); }
    double editingAngle() const override { return angle; }
};

// Places every read-out of type t at (10 t, 5).
class LocatingInterface : public TestEditorInterface {
public:
    Point bestLocationForDecorationType(std::int64_t type) const override { return Point(10.0 * double(type), 5); }
};

class OperatorTest : public modeltest::ModelTest {
public:   // the table's cases reach in

    void SetUp() override
    {
        ModelTest::SetUp();
        delegate = std::make_shared<TestToolDelegate>(nullptr);
        // The operator comes first because the interface is initialised with it, and only then is
        // the interface set on the operator.
        op = std::make_shared<FramedOperator>();
        op->frameValue = Rect(0, 0, 100, 50);
        op->setDelegate(delegate);
        interface = std::make_shared<LocatingInterface>();
        interface->initWithOperator(op);
        op->setPlatformInterface(interface);
    }

    std::shared_ptr<TestAffordance> addAffordance(Rect handle, const QString& name = QString())
    {
        // Creation goes through the operator, which asks its delegate for consent; adding to the
        // operator's list is a separate step.
        auto affordance = std::static_pointer_cast<TestAffordance>(op->newAffordanceOfClass(&TestAffordance::staticClassInfo()));
        affordance->handleRect = handle;
        affordance->name = name;
        op->addAffordance(affordance);
        return affordance;
    }

    // The fixture has to keep the delegate alive, since the operator does not: once this pointer
    // is reset, the operator reports no delegate.
    std::shared_ptr<TestToolDelegate> delegate;
    // This is meant to be the only owner, so that resetting it runs the destructor while the
    // interface and any affordance held by a case live on.
    std::shared_ptr<FramedOperator> op;
    std::shared_ptr<LocatingInterface> interface;
};

TEST_F(OperatorTest, Cases)
{
    struct Case {
        const char* name;
        std::function<void(OperatorTest&)> check;
    };
    const std::vector<Case> cases = {
        {"with no affordances nothing is hit and no command is taken",
         [](OperatorTest& t) {
             EXPECT_EQ(t.op->hitAffordance(Point(10, 10)), nullptr);
             EXPECT_FALSE(t.op->drag(Point(10, 10)));
             EXPECT_FALSE(t.op->delete_());
             EXPECT_FALSE(t.op->align(1));
             EXPECT_FALSE(t.op->nudge(0));
         }},
        {"of two accepting affordances the later one wins",
         [](OperatorTest& t) {
             auto first = t.addAffordance(Rect(0, 0, 20, 20));
             auto second = t.addAffordance(Rect(10, 10, 20, 20));
             // (15, 15) lies in both rectangles. The search starts at the affordance added last
             // and stops at the first that accepts, which is why the earlier one is never asked
             // and its list of hit points stays empty.
             EXPECT_EQ(t.op->hitAffordance(Point(15, 15)), second);
             EXPECT_EQ(t.op->activeAffordance(), second);
             EXPECT_TRUE(first->hitPoints.empty());
             // A miss leaves the active affordance as it was.
             EXPECT_EQ(t.op->hitAffordance(Point(90, 40)), nullptr);
             EXPECT_EQ(t.op->activeAffordance(), second);
             // The active one now takes the drag, unconverted, and the read-outs move.
             EXPECT_TRUE(t.op->drag(Point(3, 4)));
             ASSERT_EQ(second->dragPoints.size(), 1u);
             EXPECT_EQ(second->dragPoints[0], Point(3, 4));
         }},
        {"conversions are the identity at 0 degrees and inverse at 90",
         [](OperatorTest& t) {
             const Point p(70.25, 12.5);
             EXPECT_EQ(t.op->convertPointToOperator(p), p);
             EXPECT_EQ(t.op->convertPointFromOperator(p), p);
             t.op->angle = 90;
             // Relative to the centre, p is (20.25, -12.5). The turn into operator coordinates
             // takes it to (-12.5, -20.25), that is the point (37.5, 4.75), and the way back must
             // restore p.
             const Point turned = t.op->convertPointToOperator(p);
             EXPECT_FALSE(modeltest::near(turned, p, 1));
             EXPECT_TRUE(modeltest::near(t.op->convertPointFromOperator(turned), p, 1e-4));
             // A quarter turn about the centre (50, 25): (70.25, 12.5) is 20.25 right and
             // 12.5 up of it.
             EXPECT_TRUE(modeltest::near(t.op->convertPointFromOperator(Point(70.25, 25)), Point(50, 45.25), 1e-4));
         }},
        {"an empty frame gives a 2 by 2 extent about its origin",
         [](OperatorTest& t) {
             t.op->frameValue = Rect(5, 7, 0, 0);
             // The frame grows by 1 on each side: the origin goes from (5, 7) to (4, 6) and the
             // size from 0 to 2, so the extent is not empty even for an empty frame.
             EXPECT_EQ(t.op->extent(), Rect(4, 6, 2, 2));
         }},
        {"the extent is the grown frame turned by the editing angle",
         [](OperatorTest& t) {
             t.op->frameValue = Rect(0, 0, 20, 10);
             t.op->angle = 90;
             // Grown by 1 the frame is 22 by 12 about its centre (10, 5). A quarter turn swaps the
             // sides to 12 by 22, which puts the origin at (10 - 6, 5 - 11).
             EXPECT_TRUE(modeltest::near(t.op->extent(), Rect(4, -6, 12, 22), 1e-3));
         }},
        {"a disabled affordance is not hit nor counted in the extent",
         [](OperatorTest& t) {
             auto handle = t.addAffordance(Rect(200, 0, 10, 10));
             // Frame and handle together span 0 to 210 across and 0 to 50 down; growing by 1 on
             // each side gives 212 by 52. Once the handle is disabled the width falls back to 102.
             EXPECT_EQ(t.op->extent(), Rect(-1, -1, 212, 52));
             handle->setEnabled(false);
             EXPECT_EQ(t.op->extent(), Rect(-1, -1, 102, 52));
             EXPECT_EQ(t.op->hitAffordance(Point(205, 5)), nullptr);
             EXPECT_FALSE(t.op->affordanceHandleContainsPoint(Point(205, 5)));
         }},
        {"a disabled decoration is left out of the extent but still placed",
         [](OperatorTest& t) {
             auto decoration = std::make_shared<HVOperatorDecoration>();
             decoration->initWithOperator(t.op);
             decoration->setType(3);
             decoration->setEnabled(false);
             t.op->addDecoration(decoration);
             t.op->updateDecorationsLocations();
             // Type 3 is placed at (10 * 3, 5) by the test interface, although the decoration is
             // disabled.
             EXPECT_EQ(decoration->location(), Point(30, 5));
             EXPECT_EQ(t.op->extent(), Rect(-1, -1, 102, 52));
         }},
        {"an affordance that turns invalid is dropped at the next listing, once told",
         [](OperatorTest& t) {
             auto keep = t.addAffordance(Rect(0, 0, 10, 10));
             auto drop = t.addAffordance(Rect(20, 0, 10, 10));
             // Makes the affordance active first, so that the null check below shows that dropping
             // it also clears the active one.
             ASSERT_EQ(t.op->hitAffordance(Point(25, 5)), drop);
             drop->valid = false;
             // Listing is more than a read: it removes affordances that have turned invalid and
             // tells them so. The second listing below must not tell them again.
             EXPECT_EQ(t.op->affordances(), (HVOperator::AffordanceList{keep}));
             EXPECT_EQ(t.op->activeAffordance(), nullptr);
             EXPECT_EQ(drop->willBeRemovedCalls, 1);
             EXPECT_EQ(t.op->affordances().size(), 1u);
             EXPECT_EQ(drop->willBeRemovedCalls, 1);
             EXPECT_EQ(keep->willBeRemovedCalls, 0);
         }},
        {"retiring tells every affordance twice, each override acting once",
         [](OperatorTest& t) {
             auto handle = t.addAffordance(Rect(0, 0, 10, 10));
             t.op->wasDeactivated();
             // Retiring calls the removal hook twice on the same affordance, so an override has to
             // tolerate a second call; the action count of 1 shows the test affordance doing so.
             EXPECT_EQ(handle->willBeRemovedCalls, 2);
             EXPECT_EQ(handle->removalActions, 1);
             EXPECT_TRUE(t.op->affordances().empty());
             EXPECT_EQ(t.op->delegate(), nullptr);
             EXPECT_EQ(t.interface->endEditingCalls, 1);
         }},
        {"an operator freed without retiring tells its affordances from its destructor",
         [](OperatorTest& t) {
             auto handle = t.addAffordance(Rect(0, 0, 10, 10));
             // The case still holds the affordance, so it outlives the operator and must then
             // report no operator, both directly and by key.
             t.op.reset();
             EXPECT_EQ(handle->willBeRemovedCalls, 1);
             EXPECT_EQ(handle->removalActions, 1);
             EXPECT_EQ(handle->operator_(), nullptr);
             EXPECT_TRUE(handle->valueForKey(u"operator").isNil());
         }},
        {"removing an affordance tells it once and forgets its registration",
         [](OperatorTest& t) {
             auto handle = t.addAffordance(Rect(0, 0, 10, 10));
             handle->setTag(HVEditorRotationAffordanceTag);
             ASSERT_EQ(t.op->hitAffordance(Point(5, 5)), handle);
             // The affordance is the operator's one registered referrer here; the delegate and the
             // interface do not show up.
             EXPECT_EQ(ZVReferrerCenter::defaultCenter().referencesToObject(t.op.get()).size(), 1);
             t.op->removeAffordanceWithTag(HVEditorRotationAffordanceTag);
             EXPECT_EQ(handle->willBeRemovedCalls, 1);
             EXPECT_EQ(t.op->activeAffordance(), nullptr);
             // The registration ends with the removal and not with the affordance's life, for the
             // case still holds it.
             EXPECT_TRUE(ZVReferrerCenter::defaultCenter().referencesToObject(t.op.get()).isEmpty());
         }},
        {"a refused, null or foreign class record gives nothing and registers nothing",
         [](OperatorTest& t) {
             t.delegate->refusedClasses.insert(&TestAffordance::staticClassInfo());
             EXPECT_EQ(t.op->newAffordanceOfClass(&TestAffordance::staticClassInfo()), nullptr);
             EXPECT_EQ(t.op->newAffordanceOfClass(nullptr), nullptr);
             // A decoration's class record is valid but does not describe an affordance, and only
             // the test affordance was refused by the delegate.
             EXPECT_EQ(t.op->newAffordanceOfClass(&HVOperatorDecoration::staticClassInfo()), nullptr);
             EXPECT_TRUE(ZVReferrerCenter::defaultCenter().referencesToObject(t.op.get()).isEmpty());
         }},
        {"an affordance made by the operator refers to it and is its referrer",
         [](OperatorTest& t) {
             auto affordance = t.op->newAffordanceOfClass(&TestAffordance::staticClassInfo());
             ASSERT_NE(affordance, nullptr);
             EXPECT_EQ(affordance->operator_(), t.op);
             // The initial point stays invalid on an affordance that no drag has touched.
             EXPECT_EQ(affordance->initialPoint(), ZVPointInvalid);
             const auto references = ZVReferrerCenter::defaultCenter().referencesToObject(t.op.get());
             EXPECT_EQ(references.value(affordance->identity()), QStringList{QStringLiteral("operator")});
         }},
        {"an affordance without an extent of its own does not make the extent ask itself",
         [](OperatorTest& t) {
             auto plain = t.op->newAffordanceOfClass(&HVOperatorAffordance::staticClassInfo());
             ASSERT_NE(plain, nullptr);
             t.op->addAffordance(plain);
             EXPECT_EQ(t.op->extent(), Rect(-1, -1, 102, 52));
             // This affordance answers with the operator's extent. If the operator asked it in
             // turn while working out its own, the two would call each other without end.
             EXPECT_EQ(plain->extent(), t.op->extent());
         }},
        {"a nudge goes to the active affordance",
         [](OperatorTest& t) {
             auto handle = t.addAffordance(Rect(0, 0, 10, 10));
             handle->acceptsNudge = true;
             // The hit is needed because a nudge goes to the active affordance, and nothing is
             // active before it.
             ASSERT_EQ(t.op->hitAffordance(Point(5, 5)), handle);
             EXPECT_TRUE(t.op->nudge(2));
             EXPECT_EQ(handle->nudges, (std::vector<std::int64_t>{2}));
         }},
        {"the operator's endEditing removes the read-outs and ends the interface's editing",
         [](OperatorTest& t) {
             auto decoration = std::make_shared<HVOperatorDecoration>();
             decoration->initWithOperator(t.op);
             t.op->addDecoration(decoration);
             t.op->endEditing();
             EXPECT_TRUE(t.op->decorations().empty());
             EXPECT_EQ(t.interface->endEditingCalls, 1);
         }},
        {"the delegate freed first leaves the operator without one",
         [](OperatorTest& t) {
             // The reference is registered by hand under the key "delegate", so that the lookup by
             // key can be checked before and after the delegate is freed.
             ZVReferrerCenter::defaultCenter().addReferrer(t.op.get(), t.delegate.get(), QStringLiteral("delegate"));
             EXPECT_EQ(t.op->valueForKey(u"delegate").toObject(), t.delegate);
             t.delegate.reset();
             EXPECT_EQ(t.op->delegate(), nullptr);
             EXPECT_TRUE(t.op->valueForKey(u"delegate").isNil());
             // With no delegate left to consent, creation yields null.
             EXPECT_EQ(t.op->newAffordanceOfClass(&TestAffordance::staticClassInfo()), nullptr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The test framework runs SetUp once per test, not once per table row. Calling it here
        // gives each case a new delegate, operator and interface. A failed assertion returns only
        // from that case's function, so the following cases still run.
        SetUp();
        c.check(*this);
    }
}

TEST_F(OperatorTest, WithNeitherDelegateNorInterfaceEveryAnswerIsZero)
{
    auto bare = std::make_shared<FramedOperator>();
    bare->frameValue = Rect(10, 10, 20, 20);
    EXPECT_EQ(bare->newAffordanceOfClass(&TestAffordance::staticClassInfo()), nullptr);
    EXPECT_FALSE(bare->isRespondingToUserInput());
    EXPECT_EQ(bare->dodudView(), nullptr);
    EXPECT_EQ(bare->extension(), nullptr);
    EXPECT_EQ(bare->extent(), Rect(9, 9, 22, 22));
    auto decoration = std::make_shared<HVOperatorDecoration>();
    decoration->initWithOperator(bare);
    // A location other than zero shows that the update really writes: without an interface the
    // decoration is put at the zero point.
    decoration->setLocation(Point(4, 4));
    bare->addDecoration(decoration);
    bare->updateDecorationsLocations();
    EXPECT_EQ(decoration->location(), Point());
    bare->drawRect(bare->extent());
    // Ending and retiring must both work with nobody to tell, and the decoration is gone
    // afterwards.
    bare->endEditing();
    bare->wasDeactivated();
    EXPECT_TRUE(bare->decorations().empty());
    bare->setPlatformInterface(nullptr);
    EXPECT_EQ(bare->platformInterface(), nullptr);
}

TEST_F(OperatorTest, FourCharacterTagsPutTheFirstLetterHighest)
{
    // The letters R, S, Z, R are 52, 53, 5A, 52 in hex, and the first fills the top byte. The
    // numbers must not depend on the byte order of the machine.
    EXPECT_EQ(HVOperatorResizeAffordanceTag, 0x52535A52);   // "RSZR"
    EXPECT_EQ(HVEditorMatchSizeDecorationTag, 0x4D74537A);  // "MtSz"
    EXPECT_EQ(HVEditorLockedAffordanceTag, ('L' << 24) | ('C' << 16) | ('K' << 8) | 'D');
    // Being a compile-time check, this also requires fourCharTag to be usable in constant
    // expressions; a wrong value stops the build.
    static_assert(ZVDodudSubsystems::fourCharTag("ROTN") == 0x524F544E);
}

}  // namespace
