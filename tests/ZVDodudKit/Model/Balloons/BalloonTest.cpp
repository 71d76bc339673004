// Balloons and their bubbles: the factory, structure, retyping, moving and turning with
// the parts, tail width, text and style forwarding, copies.

#include "BalloonTestSupport.h"

#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <tests/support/LogCapture.h>

#include <Platform/Core/Geometry.h>

#include <cmath>

using namespace balloontest;
using modeltest::near;
using platform::Point;
using platform::Rect;
using platform::Size;
using platform::Value;

namespace {

// Checks that a balloon and the bubbles and tails it owns stay in step in geometry, type and
// style. The tests build a balloon through the factory or by hand, add a second bubble where the
// primary one must behave differently, change one object and then read both the balloon and its
// parts. The primary bubble anchors the tails, and a type or font set through it reaches the
// balloon, while another bubble keeps such a change to itself. Positions are copied before a move
// or turn, because the parts change in place. A log capture has to exist before the call whose
// warning it looks for.
class BalloonTest : public modeltest::ModelTest {};

// Each case is built by the same factory call, so the table holds just what varies by type: the
// starting width and the kind of tail. The height is 50 in all of them.
TEST_F(BalloonTest, FactoryMakesOneBubbleAndOneTailAtTheTypesSize)
{
    struct Case {
        std::int32_t type;
        double width;
        std::int32_t tailType;
    };
    // 42 is no known type. The factory must still return a complete balloon for it, with width 100
    // and a curved tail, and keep the number 42 as the bubble's type.
    for (const Case& c : {Case{kBalloonTypeSpeech, 100, kTailTypeCurved}, Case{kBalloonTypeThought, 110, kTailTypeCurved},
                          Case{kBalloonTypeExclaim2, 110, kTailTypeJagged}, Case{kBalloonTypeTV, 100, kTailTypeCurved},
                          Case{42, 100, kTailTypeCurved}}) {
        // Adds the type to any failure message, since the cases share the same assertions. A
        // failed ASSERT below leaves the whole test, so later cases do not run after it.
        SCOPED_TRACE(c.type);
        auto balloon = Balloon::balloonWithTypeStyleAndText(c.type, balloonStyle(), QStringLiteral("Hi!"));
        // Both counts are asserted, not just expected, because taking the front of an empty list
        // would be undefined behaviour.
        ASSERT_EQ(balloon->bubbles().size(), 1u);
        ASSERT_EQ(balloon->tails().size(), 1u);
        const auto bubble = balloon->primaryBubble();
        const auto tail = balloon->tails().front();
        EXPECT_EQ(bubble->balloon(), balloon);
        EXPECT_EQ(tail->balloon(), balloon);
        EXPECT_EQ(bubble->styleDef(), balloon->styleDef());
        EXPECT_NEAR(bubble->width(), c.width, 1e-9);
        EXPECT_NEAR(bubble->height(), 50, 1e-9);
        EXPECT_EQ(balloon->tailType(), c.tailType);
        EXPECT_EQ(bubble->type(), c.type);
        EXPECT_FLOAT_EQ(bubble->variety(), Balloon::defaultVarietyForType(c.type));
        // The tail starts at the bubble's centre and points at the lower-left corner
        // where the bubble stood before it rose by 10.
        EXPECT_TRUE(near(tail->startPoint(), bubble->center()));
        // The y axis grows downwards here, so maxY is the bottom edge. The extra 10 undoes the
        // bubble's rise: the tip stays at the old corner while the bubble has moved up.
        EXPECT_TRUE(near(tail->endPoint(), Point(bubble->frame().minX(), bubble->frame().maxY() + 10)));
        EXPECT_EQ(tail->isThoughtTail(), c.type == kBalloonTypeThought);
        // The balloon's frame covers its parts (an unknown type has no outline at all); a
        // curved tail is a fitted band, so its tip is met within a hundredth.
        if (c.type > kBalloonTypeTV)
            continue;
        const Rect frame = balloon->frame();
        EXPECT_LE(frame.minX(), bubble->frame().minX() + 0.02);
        EXPECT_GE(frame.maxY(), tail->endPoint().y - 0.02);
    }
}

// Ten lines in a bubble of the starting width would need more height than width. The factory has
// to widen the bubble until it is wider than tall, and the text must still fit, which the
// isTooSmall check guards.
TEST_F(BalloonTest, FactoryWidensABubbleWhoseTextMakesItTallerThanWide)
{
    auto balloon = Balloon::balloonWithTypeStyleAndText(kBalloonTypeSpeech, balloonStyle(), kFiveLines() + kFiveLines());
    const auto bubble = balloon->primaryBubble();
    EXPECT_GT(bubble->width(), bubble->height());
    EXPECT_FALSE(bubble->isTooSmall());
}

// Looks up known types by number and also goes past both ends of the table: 12 yields the name
// Invalid and -1 yields variety 0, so an out-of-range type gets a fallback value.
TEST_F(BalloonTest, TypeTable)
{
    EXPECT_EQ(Balloon::nameForBubbleType(7), QStringLiteral("kBalloonTypeRoundedSquare"));
    EXPECT_EQ(Balloon::localizedNameForBubbleType(7), QStringLiteral("Robot"));
    EXPECT_EQ(Balloon::nameForBubbleType(12), QStringLiteral("Invalid"));
    EXPECT_FLOAT_EQ(Balloon::defaultVarietyForType(9), 0.8f);
    EXPECT_FLOAT_EQ(Balloon::defaultVarietyForType(-1), 0);
    EXPECT_EQ(Balloon::factoryWidthForType(10), 110);
}

TEST_F(BalloonTest, NoBubbleIsWarnedAndLeavesEmptyOutlines)
{
    tftest::LogCapture log;
    // The constructor alone adds no parts, unlike the factory, which makes this the short way to a
    // balloon without bubbles.
    auto balloon = std::make_shared<Balloon>(kBalloonTypeSpeech, balloonStyle());
    EXPECT_EQ(balloon->primaryBubble(), nullptr);
    EXPECT_TRUE(log.contains(QStringLiteral("Balloon with no bubble!")));
    // The merged outline is an empty path, not null, so callers can use the result without a
    // check. The getters below likewise fall back to fixed values: 0 for tail width and alignment,
    // -1 for line spacing.
    EXPECT_TRUE(balloon->mainBubbleAndTailOutlineMerged(true)->isEmpty());
    EXPECT_EQ(balloon->tailWidth(), 0);
    EXPECT_EQ(balloon->lineSpacing(), -1);
    EXPECT_EQ(balloon->textAlignment(), 0);
}

TEST_F(BalloonTest, TailWidthIsASixthOfThePrimaryBubbleCappedByTheStyle)
{
    auto balloon = Balloon::balloonWithTypeStyleAndText(kBalloonTypeSpeech, balloonStyle(), QStringLiteral("Hi"));
    // With a size of 180 × 90 the uncapped tail width is 90 / 6 = 15. The style's own limit then
    // brings it down to 10.
    balloon->primaryBubble()->resizeToSize(Size(180, 90));
    EXPECT_FLOAT_EQ(balloon->tailWidth(), 10);
    // A style width of 0 means no cap, not a tail of no width, so the full 15 comes back. With 4
    // the cap applies again, as 4 is less than 15.
    balloon->setIntValue(0, StyleBalloonTailWidth);
    EXPECT_FLOAT_EQ(balloon->tailWidth(), 15);
    balloon->setIntValue(4, StyleBalloonTailWidth);
    EXPECT_FLOAT_EQ(balloon->tailWidth(), 4);
}

TEST_F(BalloonTest, RetypingChangesEveryBubbleAndTheThoughtTails)
{
    auto balloon = Balloon::balloonWithTypeStyleAndText(kBalloonTypeSpeech, balloonStyle(), QStringLiteral("Hi"));
    const auto second = addBubble(*balloon, Point(200, 100), QStringLiteral("And more"));
    // Retyping from the balloon reaches the added bubble as well as the primary one, and sets each
    // bubble's variety to the thought type's default of 0.5. The existing tail turns into a
    // thought tail in place.
    balloon->changeType(kBalloonTypeThought);
    for (const auto& bubble : balloon->bubbles()) {
        EXPECT_EQ(bubble->type(), kBalloonTypeThought);
        EXPECT_FLOAT_EQ(bubble->variety(), 0.5f);
    }
    EXPECT_TRUE(balloon->tails().front()->isThoughtTail());
    // Through a bubble: the primary one retypes the balloon, another only itself.
    second->setBalloonType(kBalloonTypeSquare);
    EXPECT_EQ(balloon->type(), kBalloonTypeThought);
    EXPECT_EQ(second->type(), kBalloonTypeSquare);
    // Going through the primary bubble must have the full effect of retyping the balloon, so the
    // tail also loses its thought form.
    balloon->primaryBubble()->setBalloonType(kBalloonTypeSpeech);
    EXPECT_EQ(balloon->type(), kBalloonTypeSpeech);
    EXPECT_FALSE(balloon->tails().front()->isThoughtTail());
    // The same type again changes nothing, not even the variety.
    second->setVariety(0.3f);
    second->changeType(second->type());
    EXPECT_FLOAT_EQ(second->variety(), 0.3f);
}

TEST_F(BalloonTest, PartsMoveAndTurnWithTheBalloon)
{
    auto balloon = Balloon::balloonWithTypeStyleAndText(kBalloonTypeSpeech, balloonStyle(), QStringLiteral("Over here"));
    const auto second = addBubble(*balloon, Point(190, 120), QStringLiteral("And here"));
    const auto first = balloon->primaryBubble();
    const auto tail = balloon->tails().front();
    // Copies of the positions before anything moves. Every expected value in the first half is one
    // of these plus the same offset of (30, -20).
    const Point c1 = first->center(), c2 = second->center(), tip = tail->endPoint(), c = balloon->center();

    balloon->moveToPoint(Point(c.x + 30, c.y - 20));
    EXPECT_TRUE(near(balloon->center(), Point(c.x + 30, c.y - 20), 1e-6));
    EXPECT_TRUE(near(first->center(), Point(c1.x + 30, c1.y - 20), 1e-6));
    EXPECT_TRUE(near(second->center(), Point(c2.x + 30, c2.y - 20), 1e-6));
    EXPECT_TRUE(near(tail->endPoint(), Point(tip.x + 30, tip.y - 20), 1e-6));
    EXPECT_TRUE(near(tail->startPoint(), first->center(), 1e-6));

    // Turning: every bubble takes the angle, centres and tip turn about the balloon's centre.
    const Point m = balloon->center();
    const Point b2 = second->center(), t2 = tail->endPoint();
    balloon->rotateByDegrees(30);
    // The expected positions come from a separate rotation about the same pivot, applied to the
    // points saved just before the turn. The tolerance is wider here than for the plain move, 1e-3
    // against 1e-6.
    const ZVAffineTransform r = ZVAffineTransform::transformToRotateByDegrees(30, m);
    EXPECT_FLOAT_EQ(first->angle(), 30);
    EXPECT_FLOAT_EQ(second->angle(), 30);
    EXPECT_TRUE(near(second->center(), r.transformPoint(b2), 1e-3));
    EXPECT_TRUE(near(tail->endPoint(), r.transformPoint(t2), 1e-3));

    // Moving the primary bubble alone takes the tails' start along, not their tips.
    const Point tipNow = tail->endPoint();
    first->moveToPoint(Point(first->center().x - 15, first->center().y));
    EXPECT_TRUE(near(tail->startPoint(), first->center(), 1e-6));
    EXPECT_TRUE(near(tail->endPoint(), tipNow, 1e-6));
}

// A reader defers a balloon's geometry while it moves the parts: the balloon keeps its
// centre and size meanwhile, and resuming gives exactly what the moves would have given;
// with nothing asked for, resuming leaves the balloon as it was.
TEST_F(BalloonTest, DeferredGeometryIsWorkedOutOnceWhenResumed)
{
    // Each call builds a separate balloon from the same input, so one can be moved normally and
    // serve as the reference for the deferred one.
    const auto make = [] {
        auto balloon = Balloon::balloonWithTypeStyleAndText(kBalloonTypeThought, balloonStyle(), QStringLiteral("Over here"));
        addBubble(*balloon, Point(190, 120), QStringLiteral("And here"));
        return balloon;
    };
    auto moved = make();
    auto deferred = make();
    const Point c = moved->center();
    const Size size = moved->size();
    // The offsets 30.25 and -20.5 are exact in binary floating point. The results are later
    // compared with EXPECT_EQ and no tolerance, so both balloons must go through the same moves
    // and the same tail update.
    moved->moveToPoint(Point(c.x + 30.25, c.y - 20.5));
    moved->updateTails();

    deferred->deferGeometryUpdates();
    deferred->moveToPoint(Point(c.x + 30.25, c.y - 20.5));
    deferred->updateTails();
    // While deferred, the balloon still reports its old centre although its parts have already
    // moved. Code running between the defer and resume calls must not rely on the balloon's own
    // centre or size.
    EXPECT_EQ(deferred->center(), c);
    EXPECT_EQ(deferred->size(), size);
    EXPECT_EQ(deferred->primaryBubble()->center(), moved->primaryBubble()->center()) << "the parts move all the same";
    deferred->resumeGeometryUpdates();
    EXPECT_EQ(deferred->center(), moved->center());
    EXPECT_EQ(deferred->size(), moved->size());

    auto untouched = make();
    // Puts the centre out of step with the parts on purpose. If resuming recalculated without
    // need, the centre would jump back to c and the next check would fail.
    untouched->setCenter(Point(0, 0));
    untouched->deferGeometryUpdates();
    untouched->resumeGeometryUpdates();
    EXPECT_EQ(untouched->center(), Point(0, 0));
    // Resumed, the balloon follows its parts again.
    untouched->updateGeometryFromSubcomponents();
    EXPECT_EQ(untouched->center(), c);
}

TEST_F(BalloonTest, ResizingScalesThePartsAboutTheCentre)
{
    auto balloon = Balloon::balloonWithTypeStyleAndText(kBalloonTypeSpeech, balloonStyle(), QStringLiteral("Grow"));
    const auto bubble = balloon->primaryBubble();
    const Size before = bubble->size();
    // Only the width doubles, so the two axes must scale separately: the bubble gets factor 2
    // across and 1 down. The tail's start has to follow the bubble's centre again afterwards.
    balloon->resizeToSize(Size(balloon->width() * 2, balloon->height()));
    EXPECT_NEAR(bubble->width(), before.width * 2, 1e-6);
    EXPECT_NEAR(bubble->height(), before.height, 1e-6);
    EXPECT_TRUE(near(balloon->tails().front()->startPoint(), bubble->center(), 1e-6));
}

TEST_F(BalloonTest, DeletingThePrimaryBubbleMovesTheTailsToTheNext)
{
    auto balloon = Balloon::balloonWithTypeStyleAndText(kBalloonTypeSpeech, balloonStyle(), QStringLiteral("One"));
    const auto second = addBubble(*balloon, Point(220, 140), QStringLiteral("Two"));
    // The tail outlives the bubble it started from. The next bubble becomes primary, and the
    // tail's start must move to its centre, or it would still point from where the deleted bubble
    // stood.
    balloon->deleteElement(balloon->primaryBubble());
    EXPECT_EQ(balloon->primaryBubble(), second);
    EXPECT_TRUE(second->isPrimary());
    EXPECT_TRUE(near(balloon->tails().front()->startPoint(), second->center(), 1e-6));
}

TEST_F(BalloonTest, StyleKeysGoWhereTheyBelong)
{
    auto balloon = Balloon::balloonWithTypeStyleAndText(kBalloonTypeSpeech, balloonStyle(), QStringLiteral("One"));
    const auto second = addBubble(*balloon, Point(220, 140), QStringLiteral("Two"));
    const auto first = balloon->primaryBubble();

    // Stroke width belongs to the balloon as a whole. Set through any bubble, it is stored as an
    // override on the balloon and not on that bubble, and the other bubble reads the same 4.5.
    second->setFloatValue(4.5f, StyleStrokeWidth);
    EXPECT_TRUE(balloon->hasOverrideForKey(StyleStrokeWidth));
    EXPECT_FALSE(second->hasOverrideForKey(StyleStrokeWidth));
    EXPECT_FLOAT_EQ(first->floatValueForKey(StyleStrokeWidth), 4.5f);

    const Value big = font(20).toValue();
    // A font set on the primary bubble is stored twice, on the bubble and on the balloon, so the
    // balloon's font stays that of its primary bubble.
    first->setValueForKey(big, StyleFontFont);
    EXPECT_EQ(first->styleOverrides().value(StyleFontFont), big);
    EXPECT_EQ(balloon->styleOverrides().value(StyleFontFont), big);
    EXPECT_EQ(balloon->valueForKey(StyleFontFont), big);

    const Value small = font(8).toValue();
    // A font set on another bubble stays there. The balloon and the primary bubble must both keep
    // the size 20 font.
    second->setValueForKey(small, StyleFontFont);
    EXPECT_EQ(second->valueForKey(StyleFontFont), small);
    EXPECT_EQ(balloon->valueForKey(StyleFontFont), big);
    EXPECT_EQ(first->valueForKey(StyleFontFont), big);

    // Text attributes: the common value of the bubbles, 0 when they differ.
    balloon->setTextAlignment(2);
    EXPECT_EQ(balloon->textAlignment(), 2);
    second->setTextAlignment(1);
    EXPECT_EQ(balloon->textAlignment(), 0);
}

TEST_F(BalloonTest, CopiesOwnTheirPartsAndKeepBlurAndFlips)
{
    auto balloon = Balloon::balloonWithTypeStyleAndText(kBalloonTypeRough, balloonStyle(), QStringLiteral("Copy me"));
    addBubble(*balloon, Point(220, 140), QStringLiteral("And me"));
    // Set through the balloon so that it reaches the bubbles too: the copy is checked for 0.7 both
    // on itself and on its primary bubble.
    balloon->changeVariety(0.7f);
    const auto bubble = balloon->primaryBubble();
    bubble->setBlur(3);
    bubble->setFlippedHorizontalAxis(true);
    bubble->setFlippedVerticalAxis(true);
    bubble->setBrightness(0.2f);
    bubble->setSharpness(0.4f);

    const auto copy = std::static_pointer_cast<Balloon>(balloon->copy());
    EXPECT_EQ(copy->type(), kBalloonTypeRough);
    EXPECT_FLOAT_EQ(copy->variety(), 0.7f);
    ASSERT_EQ(copy->bubbles().size(), 2u);
    ASSERT_EQ(copy->tails().size(), 1u);
    // The copied parts must point to the new balloon. A link left to the source would make changes
    // to the copy's parts act on the wrong balloon.
    for (const auto& part : copy->bubbles())
        EXPECT_EQ(part->balloon(), copy);
    EXPECT_EQ(copy->tails().front()->balloon(), copy);
    const auto copied = copy->primaryBubble();
    EXPECT_NE(copied, bubble);
    EXPECT_EQ(copied->string().string(), QStringLiteral("Copy me"));
    EXPECT_FLOAT_EQ(copied->blur(), 3);
    EXPECT_TRUE(copied->flippedHorizontalAxis());
    EXPECT_TRUE(copied->flippedVerticalAxis());
    EXPECT_FLOAT_EQ(copied->brightness(), 0.2f);
    EXPECT_FLOAT_EQ(copied->sharpness(), 0.4f);
    EXPECT_FLOAT_EQ(copied->variety(), 0.7f);

    // Moving the copy leaves the source where it was.
    const Point source = bubble->center();
    copy->moveToPoint(Point(copy->center().x + 50, copy->center().y));
    EXPECT_TRUE(near(bubble->center(), source));

    // Resetting clears the brightness adjustment but keeps the blur, so blur does not count among
    // the values that reset restores.
    copied->reset();
    EXPECT_FLOAT_EQ(copied->brightness(), 0);
    EXPECT_FLOAT_EQ(copied->blur(), 3);
}

TEST_F(BalloonTest, BubbleOutlineAndTextRegionFollowTheType)
{
    auto balloon = std::make_shared<Balloon>(kBalloonTypeSpeech, balloonStyle());
    // Built by hand to get an exact size, which the factory would choose by type and text. Centred
    // on (150, 100), a bubble of 200 × 100 has its corner at (150 - 100, 100 - 50) = (50, 50).
    auto bubble = std::make_shared<Bubble>(Size(200, 100), kBalloonTypeSpeech, balloon);
    balloon->addElement(bubble);
    bubble->moveToPoint(Point(150, 100));
    EXPECT_TRUE(near(bubble->outlinePath()->bounds(), Rect(50, 50, 200, 100), 1e-6));
    EXPECT_TRUE(near(bubble->textOutline()->bounds(), Rect(50, 50, 200, 100), 1e-6));
    // Thought text sits in the ellipse scaled by 100 / (100 + 2 × 6).
    bubble->changeType(kBalloonTypeThought);
    // About 0.893, which gives a text region of roughly 178.6 × 89.3 with its corner near (60.7,
    // 55.4). It is still centred on (150, 100).
    const double s = 100.0 / 112;
    EXPECT_TRUE(near(bubble->textOutline()->bounds(), Rect(150 - 100 * s, 100 - 50 * s, 200 * s, 100 * s), 1e-5));
    // An unknown type has no outline and no text region.
    tftest::LogCapture log;
    // Both getters return null for such a type, so callers have to check before using the path.
    // This differs from a balloon without bubbles, whose merged outline is an empty path.
    bubble->setType(12);
    EXPECT_EQ(bubble->outlinePath(), nullptr);
    EXPECT_EQ(bubble->textOutline(), nullptr);
    EXPECT_TRUE(log.contains(QStringLiteral("internal error: type = 12")));
    EXPECT_TRUE(log.contains(QStringLiteral("Unexpected balloon type : 12")));
}

TEST_F(BalloonTest, BubblesAndTailsAreFoundUnderPoints)
{
    auto balloon = Balloon::balloonWithTypeStyleAndText(kBalloonTypeSpeech, balloonStyle(), QStringLiteral("One"));
    const auto second = addBubble(*balloon, Point(260, 160), QStringLiteral("Two"));
    const auto first = balloon->primaryBubble();
    EXPECT_EQ(balloon->bubbleUnderPoint(first->center()), first);
    EXPECT_EQ(balloon->bubbleUnderPoint(second->center()), second);
    EXPECT_EQ(balloon->bubbleUnderPoint(Point(-500, -500)), nullptr);
    const auto tail = balloon->tails().front();
    // The tip is tested because it is the part of the tail farthest from the bubble's centre. The
    // balloon must also count it as inside, so its hit area includes tails and not just bubbles.
    EXPECT_EQ(balloon->tailUnderPoint(tail->endPoint()), tail);
    EXPECT_TRUE(balloon->containsPoint(tail->endPoint()));
    EXPECT_FALSE(balloon->containsPoint(Point(-500, -500)));
}

}  // namespace

namespace {

TEST_F(BalloonTest, DocumentsKeepThePartsAndDropABalloonWithoutBubbles)
{
    auto balloon = Balloon::balloonWithTypeStyleAndText(kBalloonTypeRough, balloonStyle(), QStringLiteral("Stored"));
    addBubble(*balloon, Point(220, 140), QStringLiteral("Too"));
    // Changes the primary bubble's variety and not the balloon's, so that after reading the two
    // differ: 0.9 from the stored bubble against the default of 0.5 on the balloon.
    balloon->primaryBubble()->setVariety(0.9f);
    // The ModelTest qualifier is needed: the new variable is already in scope in its own
    // initialiser and hides the fixture's function of the same name.
    const auto read = ModelTest::read(ModelTest::write(Value(balloon))).objectAs<Balloon>();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->type(), kBalloonTypeRough);
    EXPECT_FLOAT_EQ(read->variety(), 0.5f);   // not stored: the type's default
    ASSERT_EQ(read->bubbles().size(), 2u);
    ASSERT_EQ(read->tails().size(), 1u);
    // The links from the parts to their balloon must be in place again after reading, and must
    // lead to the balloon that was read.
    EXPECT_EQ(read->primaryBubble()->balloon(), read);
    EXPECT_EQ(read->tails().front()->balloon(), read);
    EXPECT_FLOAT_EQ(read->primaryBubble()->variety(), 0.9f);
    EXPECT_EQ(read->primaryBubble()->string().string(), QStringLiteral("Stored"));
    EXPECT_TRUE(near(read->tails().front()->endPoint(), balloon->tails().front()->endPoint(), 1e-4));
    EXPECT_TRUE(near(read->frame(), balloon->frame(), 1e-3));

    tftest::LogCapture log;
    auto empty = std::make_shared<Balloon>(kBalloonTypeSpeech, balloonStyle());
    // The balloon is given a tail so that it is not entirely without parts. A tail alone does not
    // save it: reading yields no balloon and logs a warning.
    empty->addElement(std::make_shared<Tail>(Point(10, 10), empty));
    const Value dropped = ModelTest::read(ModelTest::write(Value(empty)));
    EXPECT_EQ(dropped.objectAs<Balloon>(), nullptr);
    EXPECT_TRUE(log.contains(QStringLiteral("Balloon with no bubble - ignoring it")));
}

}  // namespace
