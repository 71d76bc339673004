// The balloon's own "autocurve" over its tails and connecting tails, undone as the comic's
// undo tracking records it, and turning a single bubble.

#include "../Balloons/BalloonTestSupport.h"

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Paths/PathNode.h>
#include <ZVFoundation/Services/ZVCoalescingUndoManager.h>

using namespace balloontest;
using modeltest::near;
using platform::Point;
using platform::Size;
using platform::Value;

namespace {

// A comic whose undo tracking is on, with a balloon of three bubbles and two tails.
class AutocurveTest : public modeltest::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        comic = Dodud::newDodud();
        comic->setMasterPage(comic->newPage());
        page = comic->newPage();
        comic->addPage(page);
        balloon = Balloon::balloonWithTypeStyleAndText(kBalloonTypeSpeech, balloonStyle(), QStringLiteral("First"));
        balloon->moveToPoint(Point(120, 100));
        addBubble(*balloon, Point(260, 200), QStringLiteral("Second"));
        addBubble(*balloon, Point(380, 320), QStringLiteral("Third"));
        balloon->addElement(std::make_shared<Tail>(Point(60, 260), balloon));
        balloon->updateTails();
        comic->addElementToElement(balloon, page);
        undo = std::make_shared<ZVCoalescingUndoManager>();
        undo->setGroupsByEvent(false);
        comic->setUndoManager(undo);
        comic->beginUndoTracking();
    }
    void TearDown() override
    {
        comic->endUndoTracking();
        ModelTest::TearDown();
    }
    template <class F>
    void inGroup(F&& edit)
    {
        undo->beginUndoGrouping();
        edit();
        undo->endUndoGrouping();
    }
    // Which parts are automatic, tails first, then bubbles.
    std::vector<bool> automatic() const
    {
        std::vector<bool> parts;
        for (const auto& t : balloon->tails())
            parts.push_back(t->autocurve());
        for (const auto& b : balloon->bubbles())
            parts.push_back(b->autocurve());
        return parts;
    }

    std::shared_ptr<Dodud> comic;
    std::shared_ptr<Page> page;
    std::shared_ptr<Balloon> balloon;
    std::shared_ptr<ZVCoalescingUndoManager> undo;
};

TEST_F(AutocurveTest, TheBalloonAnswersTheCommonValueAndSetsEveryPart)
{
    undo->beginUndoGrouping();
    EXPECT_EQ(balloon->autocurve(), std::optional<bool>(true));
    EXPECT_EQ(balloon->valueForKey(u"autocurve"), Value(true));
    balloon->tails().front()->changeAutocurve(false);
    EXPECT_EQ(balloon->autocurve(), std::nullopt) << "parts differ";
    EXPECT_TRUE(balloon->valueForKey(u"autocurve").isNilOrNull());

    balloon->setAutocurve(false);
    EXPECT_EQ(automatic(), std::vector<bool>(5, false));
    EXPECT_EQ(balloon->autocurve(), std::optional<bool>(false));
    // Through the key, and through the primary bubble, which speaks for its balloon.
    balloon->setValueForKey(Value(true), u"autocurve");
    EXPECT_EQ(automatic(), std::vector<bool>(5, true));
    balloon->primaryBubble()->setAutocurve(false);
    EXPECT_EQ(automatic(), std::vector<bool>(5, false));
    // Setting none (a mixed balloon read back) changes nothing.
    balloon->setValueForKey(Value(), u"autocurve");
    EXPECT_EQ(automatic(), std::vector<bool>(5, false));
    // Automatic again: the connecting tails bend as they would by themselves.
    balloon->bubbles()[1]->setCurvature(std::make_shared<PathNode>(Point(0, 0)));
    balloon->setAutocurve(true);
    const auto bent = balloon->bubbles()[1]->curvature();
    ASSERT_TRUE(bent);
    EXPECT_FALSE(near(bent->location(), Point(0, 0), 1));

    EXPECT_EQ(balloon->styleOverrides().count(QStringLiteral("autocurve")), 0) << "no style value named autocurve";
    undo->endUndoGrouping();
}

TEST_F(AutocurveTest, UndoSetsTheFlagsBackAndLeavesTheStyleAlone)
{
    const auto second = balloon->bubbles()[1];
    inGroup([&] { second->changeAutocurve(false); });
    EXPECT_TRUE(second->isTailEdited());
    undo->undo();
    EXPECT_FALSE(second->isTailEdited());
    EXPECT_EQ(automatic(), std::vector<bool>(5, true));
    undo->redo();
    EXPECT_TRUE(second->isTailEdited());
    undo->undo();
    // Both names of the flag are the bubble's undo keys; a change through either is undone.
    const QStringList tracked = Dodud::trackedKeysOfClass(Bubble::staticClassInfo());
    EXPECT_TRUE(tracked.contains(QStringLiteral("isTailEdited")) && tracked.contains(QStringLiteral("tailIsEdited")));
    for (const char16_t* key : {u"isTailEdited", u"tailIsEdited"}) {
        inGroup([&] { second->setValueForKey(Value(true), key); });
        EXPECT_TRUE(second->isTailEdited());
        undo->undo();
        EXPECT_FALSE(second->isTailEdited()) << QString::fromUtf16(key).toStdString();
    }

    inGroup([&] { balloon->setAutocurve(false); });
    EXPECT_EQ(automatic(), std::vector<bool>(5, false));
    undo->undo();
    EXPECT_EQ(automatic(), std::vector<bool>(5, true));
    undo->redo();
    EXPECT_EQ(automatic(), std::vector<bool>(5, false));

    // From a mixed balloon only the part that changed goes back.
    inGroup([&] { balloon->tails().front()->changeAutocurve(true); });
    inGroup([&] { second->changeAutocurve(true); });
    const std::vector<bool> mixed = automatic();
    inGroup([&] { balloon->bubbles()[2]->changeAutocurve(true); });
    undo->undo();
    EXPECT_EQ(automatic(), mixed);

    for (const auto& part : balloon->elements())
        EXPECT_FALSE(part->hasOverrideForKey(u"autocurve"));
    EXPECT_FALSE(balloon->hasOverrideForKey(u"autocurve"));
}

TEST_F(AutocurveTest, TurningOneBubbleKeepsTheBalloonsFrameCurrent)
{
    const auto third = balloon->bubbles()[2];
    inGroup([&] { third->resizeToSize(Size(200, 60)); });
    const platform::Rect before = balloon->frame();
    inGroup([&] { third->rotateByDegrees(90); });
    EXPECT_FLOAT_EQ(third->angle(), 90);
    const platform::Rect turned = balloon->frame();
    EXPECT_FALSE(near(turned, before, 1)) << "the balloon's frame did not follow";
    balloon->updateGeometryFromSubcomponents();
    EXPECT_TRUE(near(balloon->frame(), turned, 1e-3));

    // Undo turns it back through the same operation.
    undo->undo();
    EXPECT_FLOAT_EQ(third->angle(), 0);
    EXPECT_TRUE(near(balloon->frame(), before, 1e-3));
}

}  // namespace
