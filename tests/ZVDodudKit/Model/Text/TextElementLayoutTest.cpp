// Laying text out inside a text element: the too-small rule, the margin the stroke adds,
// vertical justification, growth to fit, sizing against another element, find and
// highlighting.

#include "TextTestSupport.h"

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>
#include <ZVGraphicsKit/Text/ZVShapeTextContainer.h>
#include <ZVGraphicsKit/Text/ZVVerticalLayoutManager.h>

#include <tests/support/LogCapture.h>

#include <Platform/Text/TextStorage.h>

#include <cmath>
#include <optional>

using namespace texttest;
using platform::Point;
using platform::Range;
using platform::Rect;
using platform::Size;
using platform::Value;

namespace {

// Checks how a text element's layout follows from its text, style, frame and panel. The tests
// build an element, change its style or size, call relayoutText, resizeToFitLayout or
// resizeToFitElement, and then read the result from the element, its layoutManager or its
// textContainer. isTooSmall tells whether the text failed to fit, and resizeToFitLayout grows the
// height in answer to it. needsRelayout is the state that links changes to layout: a change that
// can move glyphs sets it and relayoutText clears it, so tests that read layout values after a
// change lay out again first. Searching and highlighting close the file; the first reads the text,
// the second marks the layout.
class TextElementLayoutTest : public modeltest::ModelTest {};

TEST_F(TextElementLayoutTest, AnEmptyTextDrawsNothingNeverGrowsAndHasNoTokens)
{
    // An element that was never given a string and one given an empty string must behave alike
    // here. hasString is the one answer that differs, since it reports that a string was set, not
    // that it has characters.
    for (const bool set : {false, true}) {
        auto element = std::make_shared<TextElement>(Size(40, 20), captionStyle());
        if (set)
            element->setString(text(QString()));
        EXPECT_EQ(element->hasString(), set);
        EXPECT_FALSE(element->resizeToFitLayout());
        EXPECT_EQ(element->size(), Size(40, 20));
        EXPECT_FALSE(element->isMultipleFont());
        EXPECT_FALSE(element->hasPageNumberToken());
        EXPECT_FALSE(element->hasNumberOfPagesToken());
        EXPECT_FALSE(element->containsText(QStringLiteral("a")));
    }
}

TEST_F(TextElementLayoutTest, AFontTallerThanSevenTenthsOfTheTextAreaIsTooSmall)
{
    // 48 > 0.7 × 60 although both letters are placed; 48 ≤ 0.7 × 70.
    struct Case {
        double height;
        bool tooSmall;
    };
    for (const Case c : {Case{60, true}, Case{70, false}}) {
        auto element = textElement(Size(300, c.height), QStringLiteral("Hi"), 48);
        // Margin and stroke both take room from the text area. With both gone the area is the full
        // frame height, so the limits are 0.7 × 60 = 42 and 0.7 × 70 = 49, with the 48 point font
        // between them.
        element->setFloatValue(0, StyleTextMargin);
        element->setBoolValue(false, StyleStrokeEnabled);
        element->relayoutText();
        ASSERT_NE(element->layoutManager(), nullptr);
        // Index 2 is the length of "Hi", so nothing was left over. That rules out lack of room as
        // the cause and leaves the font height alone to decide isTooSmall.
        EXPECT_EQ(element->layoutManager()->firstUnlaidCharacterIndex(), 2u) << "every glyph placed at " << c.height;
        EXPECT_EQ(element->isTooSmall(), c.tooSmall) << c.height;
    }
    // A text that runs out of room is too small whatever its size.
    auto crowded = textElement(Size(60, 30), kLorem(), 12);
    crowded->relayoutText();
    EXPECT_TRUE(crowded->isTooSmall());
}

TEST_F(TextElementLayoutTest, TheStrokeWidensTheMarginUnlessACompactStrokeHasSeveralOutlines)
{
    struct Case {
        bool stroke;
        bool compact;
        int outlines;
        float margin;
    };
    // A stroke adds half its width to the margin: 3 + 4 / 2 = 5. The compact setting drops that
    // addition when there are three outlines, leaving 3, but with a single outline it changes
    // nothing. Without a stroke the stored width of 4 is ignored and the margin stays 3.
    for (const Case c : {Case{true, false, 1, 5}, Case{true, true, 3, 3}, Case{true, true, 1, 5},
                         Case{true, false, 3, 5}, Case{false, false, 1, 3}}) {
        auto element = textElement(Size(100, 50), QStringLiteral("Text"));
        element->setFloatValue(3, StyleTextMargin);
        element->setBoolValue(c.stroke, StyleStrokeEnabled);
        element->setFloatValue(4, StyleStrokeWidth);
        element->setBoolValue(c.compact, StyleStrokeOutlineCompact);
        element->setIntValue(c.outlines, StyleStrokeOutlineCount);
        element->relayoutText();
        EXPECT_FLOAT_EQ(element->textContainer()->margin(), c.margin)
            << "stroke " << c.stroke << " compact " << c.compact << " outlines " << c.outlines;
    }
}

TEST_F(TextElementLayoutTest, VerticalJustificationPlacesTheTextAtTopMiddleOrBottom)
{
    struct Case {
        std::optional<int> style;
        int justification;
    };
    std::optional<float> top, middle, bottom;
    // 0 is top, 1 middle and 2 bottom. A value outside that range, such as 7, and a missing value
    // both fall back to middle, and the element and its layout manager must report the same
    // resolved value.
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{7, 1}, Case{std::nullopt, 1}, Case{2, 2}}) {
        auto style = captionStyle();
        if (c.style)
            style->changeValue(Value(*c.style), StyleTextVerticalJustification);
        else
            style->changeValue(Value(), StyleTextVerticalJustification);
        auto element = std::make_shared<TextElement>(Size(200, 200), style);
        element->setString(text(QStringLiteral("Two words")));
        element->relayoutText();
        EXPECT_EQ(element->verticalJustification(), c.justification);
        EXPECT_EQ(element->layoutManager()->justification(), c.justification);
        const float y = element->layoutManager()->yOffset();
        (c.justification == 0 ? top : c.justification == 1 ? middle : bottom) = y;
        if (c.justification == 1 && middle)
            EXPECT_FLOAT_EQ(y, *middle) << "every middle value lays out alike";
    }
    // The three offsets are dereferenced below, so the test has to stop here if a case left one
    // unset. In a frame 200 high, a line of about 14 points starts near 0 at the top, near (200 -
    // 14) / 2 = 93 in the middle and near 200 - 14 = 186 at the bottom.
    ASSERT_TRUE(top && middle && bottom);
    EXPECT_LT(*top, 10);
    EXPECT_NEAR(*middle, 100 - 7, 6) << "a line of about 14 points centred in 200";
    EXPECT_GT(*bottom, 200 - 25);
}

TEST_F(TextElementLayoutTest, GrowthKeepsTheCentreOrTheBottomEdgeUntilTheTextFits)
{
    // A free caption keeps its far edge, a free text element its centre; neither widens.
    for (const bool centred : {false, true}) {
        std::shared_ptr<TextElement> element;
        if (centred)
            element = std::make_shared<TextElement>(Size(120, 20), captionStyle());
        else
            element = std::make_shared<Caption>(Size(120, 20), captionStyle());
        element->setString(text(kLorem()));
        element->moveToPoint(Point(300, 300));
        element->relayoutText();
        // Growth starts from a text that does not fit; without this the call below would return
        // false and the frame comparisons would say nothing.
        ASSERT_TRUE(element->isTooSmall());
        const Rect before = element->frame();
        EXPECT_EQ(element->shouldKeepCenteredWhenEditing(), centred);

        // The return value reports that the frame grew. The second call at the end returns false
        // because the text fits by then, so calling it repeatedly does not creep upwards.
        EXPECT_TRUE(element->resizeToFitLayout());
        EXPECT_FALSE(element->isTooSmall());
        const Rect after = element->frame();
        EXPECT_EQ(after.width(), before.width());
        EXPECT_GT(after.height(), 60);
        EXPECT_EQ(after.height(), std::floor(after.height())) << "snapped to whole points";
        // The same gain in height is spread differently: a centred element grows both up and down,
        // while a caption keeps its bottom edge and moves its top edge up.
        if (centred)
            EXPECT_NEAR(after.midY(), before.midY(), 1.0);
        else
            EXPECT_NEAR(after.maxY(), before.maxY(), 1.0);
        EXPECT_FALSE(element->resizeToFitLayout()) << "a text that fits does not grow";
    }
}

TEST_F(TextElementLayoutTest, GrowthStopsWhenThePanelCutsTheShapeAndTheIndicatorStays)
{
    auto comic = Dodud::newDodud();
    auto page = comic->newPage();
    comic->addPage(page);
    // Panel and caption share the centre (200, 200). The panel spans 150 to 250 across and 180 to
    // 220 down, the caption 100 to 300 and 170 to 230, so the caption sticks out on all four sides
    // and its text shape is cut to the panel's 100 by 40.
    auto panel = std::make_shared<Panel>(Size(100, 40), comic->stylesheet()->styleWithName(StyleNameDefault, "Panel"));
    panel->moveToPoint(Point(200, 200));
    comic->addElementToElement(panel, page);
    auto caption = std::make_shared<Caption>(Size(200, 60), captionStyle());
    caption->moveToPoint(Point(200, 200));
    caption->setString(text(kLorem()));
    caption->setShouldClip(true);
    caption->setPanel(panel);
    comic->addElementToElement(caption, page);

    const std::shared_ptr<ZVBezierPath> shape = caption->shapeForText();
    ASSERT_TRUE(shape);
    EXPECT_LE(shape->bounds().width(), 100.5) << "cut by the panel";
    EXPECT_TRUE(caption->shouldKeepCenteredWhenEditing());
    EXPECT_FALSE(caption->shouldResizeWidthWhenEditing());
    EXPECT_FALSE(caption->shouldResizeHeightWhenEditing()) << "already over both of the panel's y edges";

    // Only a height that the panel allows: the shape grows no more after one step.
    caption->resizeToSize(Size(80, 20));
    caption->relayoutText();
    ASSERT_TRUE(caption->isTooSmall());
    EXPECT_TRUE(caption->shouldResizeHeightWhenEditing());
    // True here means that the caption grew, not that the text fits. Once the cut shape stops
    // gaining height, further growth would win no room, so the loop must end with isTooSmall still
    // set.
    EXPECT_TRUE(caption->resizeToFitLayout());
    EXPECT_TRUE(caption->isTooSmall()) << "the indicator stays";
    EXPECT_LE(caption->shapeForText()->bounds().height(), 40.5);

    // No overlap with the panel at all: no shape, nothing laid out.
    auto far = std::make_shared<Panel>(Size(10, 10), comic->stylesheet()->styleWithName(StyleNameDefault, "Panel"));
    caption->setPanel(far);
    EXPECT_EQ(caption->shapeForText(), nullptr);
    caption->relayoutText();
    // A null shape is a valid argument and yields the empty range at 0, not Range::notFound().
    EXPECT_EQ(caption->doLayoutWithShape(nullptr), Range(0, 0));
}

TEST_F(TextElementLayoutTest, GrowthBeyondThePageStopsWithAWarning)
{
    auto comic = Dodud::newDodud();
    auto page = comic->newPage();
    comic->addPage(page);
    // Sixty copies of the text at 40 points in a column 200 wide need far more height than a page
    // has, so growth has to end at its limit and not at a fit.
    QString huge;
    for (int i = 0; i < 60; ++i)
        huge += kLorem() + QStringLiteral(" ");
    auto element = std::make_shared<TextElement>(Size(200, 20), captionStyle(40));
    element->setString(text(huge, 40));
    comic->addElementToElement(element, page);
    // The capture has to exist before resizeToFitLayout runs, or the warning logged during growth
    // would be missed.
    tftest::LogCapture log;
    EXPECT_TRUE(element->resizeToFitLayout());
    EXPECT_TRUE(log.contains(QStringLiteral("unexpected huge frame while trying to layout the text")));
    EXPECT_TRUE(element->isTooSmall());
    EXPECT_LE(element->height(), comic->pageRect().height() + 10);
}

TEST_F(TextElementLayoutTest, SizingAgainstAnotherElementTakesThreeQuartersOfItsWidth)
{
    auto picture = std::make_shared<Element>(Size(400, 300), nullptr);
    auto caption = std::make_shared<Caption>(Size(10, 10), captionStyle());
    caption->setString(text(QStringLiteral("A title for the picture")));
    // The width becomes 400 × 3/4 = 300 and the margin argument is stored in the caption's own
    // style value. The title fits on that width, so the height stays well under a quarter of the
    // picture's, 300 / 4 = 75.
    caption->resizeToFitElement(*picture, 2);
    EXPECT_FLOAT_EQ(caption->floatValueForKey(StyleTextMargin), 2);
    EXPECT_EQ(caption->width(), 300);
    EXPECT_FALSE(caption->isTooSmall());
    EXPECT_GT(caption->height(), 10);
    EXPECT_LT(caption->height(), 40);

    // A narrow element lends its whole width; growth stops at a quarter of its height.
    auto narrow = std::make_shared<Element>(Size(60, 40), nullptr);
    caption->setString(text(kLorem()));
    // Three quarters of 60 would be 45, yet the full 60 is used. The height limit is 40 / 4 = 10,
    // so the caption, left taller than that by the first call, has to shrink back as well, and the
    // long text stays too small.
    caption->resizeToFitElement(*narrow, 2);
    EXPECT_EQ(caption->width(), 60);
    EXPECT_EQ(caption->height(), 10);
    EXPECT_TRUE(caption->isTooSmall());
}

TEST_F(TextElementLayoutTest, MovingAnUncutElementKeepsItsLayout)
{
    auto element = textElement(Size(120, 80), QStringLiteral("Still here"));
    element->relayoutText();
    ASSERT_FALSE(element->needsRelayout());
    // Both values passed are empty, so the key path alone decides whether the layout is marked.
    // Place and angle do not alter how lines break in an element that no panel cuts.
    element->keyPathChangedFromValue(QStringLiteral("center"), Value(), Value());
    element->keyPathChangedFromValue(QStringLiteral("angle"), Value(), Value());
    EXPECT_FALSE(element->needsRelayout());
    for (const char* key : {"size", "string", "styleDef", "panel", "font_font", "text_margin", "shape_type", "stroke_width"}) {
        // Laying out again clears the mark left by the previous key, so a key that fails to set it
        // cannot hide behind the one before.
        element->relayoutText();
        element->keyPathChangedFromValue(QString::fromLatin1(key), Value(), Value());
        EXPECT_TRUE(element->needsRelayout()) << key;
    }

    // The same without the comic's undo tracking: the change itself marks the layout.
    element->relayoutText();
    element->moveToPoint(Point(400, 400));
    EXPECT_FALSE(element->needsRelayout());
    element->resizeToSize(Size(60, 200));
    EXPECT_TRUE(element->needsRelayout());
    element->relayoutText();
    EXPECT_NEAR(element->textContainer()->containerSize().height, 200, 0.01) << "laid out for the new size";
    element->setFloatValue(9, StyleTextMargin);
    EXPECT_TRUE(element->needsRelayout());
}

TEST_F(TextElementLayoutTest, FindSearchesForwardsFromAndBackwardsBeforeTheLocation)
{
    // The text has 16 characters, with the three words at 0, 6 and 12. A forward search looks from
    // the location on; a backward one looks at the characters before it and takes the last match.
    // So backwards from 4 the first four characters just hold "Bang", and from 3 they do not.
    // Locations 0 to 16 are valid, while -1 and 17 find nothing.
    auto element = textElement(Size(100, 100), QStringLiteral("Bang! bang. BANG"));
    const std::uint32_t back = TextSearchBackwards, nocase = TextSearchCaseInsensitive;
    struct Case {
        const char* what;
        std::int64_t from;
        std::uint32_t options;
        Range found;
    };
    const Range none = Range::notFound();
    for (const Case c : {
             Case{"bang", 0, 0, Range(6, 4)},
             Case{"bang", 0, nocase, Range(0, 4)},
             Case{"bang", 1, nocase, Range(6, 4)},
             Case{"BANG", 13, 0, none},
             Case{"bang", 16, nocase, none},                 // forwards from the end
             Case{"bang", 16, nocase | back, Range(12, 4)},  // backwards from the end: the whole text
             Case{"bang", 5, nocase | back, Range(0, 4)},    // the first five characters only
             Case{"bang", 4, nocase | back, Range(0, 4)},
             Case{"bang", 3, nocase | back, none},
             Case{"bang", 11, back, Range(6, 4)},
             Case{"bang", -1, nocase, none},
             Case{"bang", 17, nocase | back, none},
         }) {
        EXPECT_EQ(element->findText(QString::fromLatin1(c.what), c.from, c.options), c.found)
            << c.what << " from " << c.from << " options " << c.options;
    }
    // Without further arguments the search starts at the beginning and ignores case, as "BANG!"
    // matches "Bang!" at 0.
    EXPECT_EQ(element->findText(QStringLiteral("BANG!")), Range(0, 5));
    EXPECT_TRUE(element->containsText(QStringLiteral("bang.")));
}

TEST_F(TextElementLayoutTest, HighlightingIsTemporaryAndAnEmptyRangeChangesNothing)
{
    auto element = textElement(Size(100, 100), QStringLiteral("Look here"));
    const platform::AttributedString before = element->string();
    // An empty range must be accepted without effect. The next call covers characters 5 to 8, the
    // word "here", which is why index 6 is expected to be marked and index 2 is not.
    element->highlightRange(Range(5, 0));
    element->highlightRange(Range(5, 4));
    ASSERT_NE(element->layoutManager(), nullptr);
    // The highlight is a temporary background attribute held by the layout manager, so it is
    // looked up there and not in the element's string.
    auto background = [&](std::uint64_t i) {
        return element->layoutManager()->temporaryAttributesAtCharacterIndex(i).contains(
            platform::NSBackgroundColorAttributeName);
    };
    EXPECT_TRUE(background(6));
    EXPECT_FALSE(background(2));
    EXPECT_EQ(element->string(), before) << "never stored in the text";
    element->unhighlightRange(Range(5, 4));
    EXPECT_FALSE(background(6));
}

}  // namespace
