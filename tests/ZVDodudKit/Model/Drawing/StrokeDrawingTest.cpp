/*
 * Draws elements into small bitmaps and samples single pixels to check how strokes come out:
 * solid, dashed, brushed, in several outlines, and with shapes at a line's ends. The fixture
 * builds one style and one square element before each test, and a test then changes a few stroke
 * values, draws through the shared helper and compares alpha or colour at columns worked out from
 * the geometry. Coordinates are therefore tied to the element's frame, which starts at 20 and ends
 * at 100 on both axes. Problems such as an unknown dash or brush are checked through captured log
 * messages.
 */
#include "DrawingTestSupport.h"
#include <tests/support/LogCapture.h>
#include <tests/support/ZVLoggingLevelScope.h>

#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVGraphicsKit/Brush/ZVVectorBrush.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

using namespace platform;
using drawingtest::Canvas;
using drawingtest::LineElement;
using drawingtest::plainStyle;
using tftest::Pixel;
using tftest::pixelNear;
using tftest::premultiplied;

namespace {

// Expected colours in the bitmap's premultiplied form. Green is the fill, blue the stroke, and red
// the alternate outline colour set up below.
const Pixel Blue = premultiplied(0, 0, 1);
const Pixel Red = premultiplied(1, 0, 0);
const Pixel Green = premultiplied(0, 1, 0);

// GoogleTest makes a new fixture object for each test, so changes to the style or element do not
// leak from one test to the next.
class StrokeDrawingTest : public modeltest::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        style = plainStyle(Color::greenColor(), Color::blueColor(), 2);
        // With the fill off, any paint on the canvas comes from the stroke.
        style->changeBoolValue(false, StyleFillEnabled);
        style->changeValue(Color::redColor().toValue(), StyleStrokeOutlineAltColor);
        element = std::make_shared<Element>(Size(80, 80), style);
        element->moveToPoint(Point(60, 60));   // frame (20, 20, 80, 80)
    }
    Canvas draw(Element& e)
    {
        // The canvas is 120 wide and the frame ends at 100, which leaves a margin of 20 on each
        // side for strokes that reach outside.
        Canvas canvas(120, 120);
        e.drawWithContext(canvas.context());
        // Drawing must restore as many graphics states as it saves. This is an EXPECT because the
        // ASSERT macros cannot be used in a function that returns a value.
        EXPECT_EQ(canvas.bitmap().gStateDepth(), 0);
        return canvas;
    }
    // Which of the columns of the top edge's row are painted.
    static std::vector<int> paintedOfTopEdge(const Canvas& canvas, std::initializer_list<int> columns)
    {
        // A stroke of 2 centred on the edge at y = 20 covers 19 to 21, so row 20 lies fully inside
        // it. Asking for more than half alpha keeps a faintly covered pixel from counting.
        std::vector<int> painted;
        for (int x : columns)
            if (canvas.alpha(x, 20) > 128)
                painted.push_back(x);
        return painted;
    }

    std::shared_ptr<StyleDef> style;
    std::shared_ptr<Element> element;
};

}  // namespace

TEST_F(StrokeDrawingTest, StrokeTypesAreSolidOrDashedFromTheOutlinesStart)
{
    // The outline starts at the top left corner and runs along the top edge first.
    const struct {
        int type;
        std::vector<int> painted;   // of the columns 22, 27, 32, 37, 42
    } cases[] = {
        {0, {22, 27, 32, 37, 42}},
        {1, {22, 27, 32, 37, 42}},
        {101, {22, 27, 37, 42}},   // 10 on, 5 off: 20-30, 35-45
        {102, {22, 32, 42}},       // 5 on, 5 off: 20-25, 30-35, 40-45
    };
    // The sampled columns keep clear of the dash ends. For type 101, column 32 is 12 from the
    // start and falls in the gap from 10 to 15, while column 37 is 17 from the start and falls in
    // the second dash.
    for (const auto& c : cases) {
        element->setIntValue(c.type, StyleStrokeType);
        EXPECT_EQ(paintedOfTopEdge(draw(*element), {22, 27, 32, 37, 42}), c.painted) << c.type;
    }

    // A type without a dash is logged and drawn solid.
    tftest::ZVLoggingLevelScope level(ZVLogLevelError);
    // The level and the capture have to be in place before the drawing, because the message is
    // written while the element draws.
    tftest::LogCapture log;
    auto fresh = std::make_shared<Element>(Size(80, 80), style);
    fresh->moveToPoint(Point(60, 60));
    fresh->setIntValue(150, StyleStrokeType);
    EXPECT_EQ(paintedOfTopEdge(draw(*fresh), {22, 27, 32, 37, 42}).size(), 5u);
    // At least one message is asked for, so the test does not depend on how often one drawing
    // looks up the dash.
    EXPECT_GE(log.count("Unknown dash type: 150"), 1);
}

TEST_F(StrokeDrawingTest, BrushStrokesFollowTheOutlineAndMissingBrushesDrawNothing)
{
    // Brush types are the brush number plus 200: type 201 is brush 1, and type 250 further down is
    // brush 50.
    const std::shared_ptr<ZVVectorBrush> brush = Element::brushForBrushType(201);
    ASSERT_TRUE(brush);
    EXPECT_EQ(Element::brushForBrushType(201), brush) << "loaded once and shared";
    EXPECT_NEAR(brush->bounds().minX(), 0, 1e-6);
    EXPECT_NEAR(brush->bounds().midY(), 0, 1e-6) << "centred on the line";

    element->setIntValue(201, StyleStrokeType);
    element->setFloatValue(6, StyleStrokeWidth);
    const Canvas brushed = draw(*element);
    // Two bands reaching 6 to either side of the top edge at y = 20 and the bottom edge at y =
    // 100. A stroke of width 6 reaches 3 to each side, so it fits inside them.
    const int along = brushed.paintedPixels(14, 14, 106, 26) + brushed.paintedPixels(14, 94, 106, 106);
    // The bound is 320 pixels: two edges of 80 with two rows each. That is well below the full
    // width of 6, which leaves room for a ragged brush.
    EXPECT_GT(along, 2 * 80 * 2) << "the brush covers the top and bottom edges";
    EXPECT_EQ(brushed.paintedPixels(30, 30, 90, 90), 0) << "nothing inside";
    EXPECT_EQ(brushed.paintedPixels(0, 0, 10, 120), 0) << "nothing far outside";
    // A brush may be translucent in places, so the colour is read from the most opaque pixel of
    // the row.
    Pixel darkest;
    for (int x = 20; x < 100; ++x)
        if (const Pixel p = brushed.pixel(x, 20); p.a > darkest.a)
            darkest = p;
    EXPECT_TRUE(pixelNear(darkest, Blue, 8)) << "in the stroke colour";

    // Brush 50 is not shipped: every request says so, and no stroke is drawn.
    tftest::ZVLoggingLevelScope level(ZVLogLevelError);
    tftest::LogCapture log;
    element->setIntValue(250, StyleStrokeType);
    EXPECT_EQ(draw(*element).paintedPixels(0, 0, 120, 120), 0);
    EXPECT_EQ(draw(*element).paintedPixels(0, 0, 120, 120), 0);
    EXPECT_EQ(log.count("No brush found for brush type: 250"), 2);
    // This lookup comes after the messages were counted, so it does not disturb the count of two
    // from the two drawings.
    EXPECT_FALSE(Element::brushForBrushType(250));
}

TEST_F(StrokeDrawingTest, MultipleOutlinesLieOutsideTheOutlineInAlternatingColours)
{
    style->changeBoolValue(true, StyleFillEnabled);
    element->setIntValue(3, StyleStrokeOutlineCount);
    // A stroke of width w centred on the edge at x = 20 reaches w / 2 to the left. Widths 6, 4 and
    // 2 reach 17, 18 and 19, so each colour shows in a column of its own. Packed into 12, the
    // widths 12, 6 and 1 reach 14, 17 and 19.5; columns 19 and 20 are then half covered and are
    // not sampled.
    const struct {
        const char* what;
        bool compact;
        float width;
        std::vector<std::pair<int, Pixel>> columns;   // of row 60, across the left edge at x = 20
    } cases[] = {
        // 6 and 4 outside, then the main stroke of 2 across the edge.
        {"three of 2", false, 2, {{16, {}}, {17, Blue}, {18, Red}, {19, Blue}, {20, Blue}, {22, Green}}},
        // 12 and 6 outside, then the main stroke of 1.
        {"three packed into 12", true, 12, {{13, {}}, {14, Blue}, {16, Blue}, {17, Red}, {18, Red}, {21, Green}}},
    };
    for (const auto& c : cases) {
        element->setBoolValue(c.compact, StyleStrokeOutlineCompact);
        element->setFloatValue(c.width, StyleStrokeWidth);
        const Canvas canvas = draw(*element);
        for (const auto& [x, expected] : c.columns)
            EXPECT_TRUE(pixelNear(canvas.pixel(x, 60), expected, 4)) << c.what << " at column " << x;
    }
}

TEST_F(StrokeDrawingTest, EndPointShapesAreFilledUnlessOpen)
{
    // Bounds are those of the unscaled shapes, with the line's end at the origin.
    const struct {
        std::int32_t type;
        int elements;
        Rect bounds;
    } table[] = {
        {0, 0, Rect()},
        {1, 4, Rect(-0.5, -2.5, 5.5, 5)},
        {2, 3, Rect(-0.5, -2.5, 3.5, 5)},
        {3, 5, Rect(-0.5, -2.5, 5.5, 5)},
        {4, 6, Rect(0, -2.5, 5, 5)},
        {5, 5, Rect(-0.5, -2.5, 5.5, 5)},
        {6, 5, Rect(-0.5, -2.5, 5, 5)},
        {7, 5, Rect(-0.5, -2.5, 3, 5)},
        {8, 2, Rect(-0.5, -2.5, 0, 5)},
        {9, 0, Rect()},
    };
    for (const auto& t : table) {
        // The path is used without a null check, so types 0 and 9, which have no shape, must still
        // return an empty path.
        const std::shared_ptr<ZVBezierPath> shape = Element::bezierPathForEndpointType(t.type);
        EXPECT_EQ(int(shape->elementCount()), t.elements) << t.type;
        if (t.elements) {
            EXPECT_TRUE(modeltest::near(shape->bounds(), t.bounds)) << t.type;
        }
    }

    // A line from (20, 60) to (100, 60); the shapes are four times the table's size.
    auto line = std::make_shared<LineElement>(Size(80, 20), style);
    line->moveToPoint(Point(60, 60));
    line->setFloatValue(1, StyleStrokeWidth);
    const struct {
        std::int32_t left, right;
        bool leftFilled, rightFilled;
    } ends[] = {
        {1, 2, true, false},    // solid triangle; open arrow
        {8, 3, false, true},    // bar; notched arrowhead
        {9, 0, false, false},   // none
    };
    for (const auto& e : ends) {
        line->setIntValue(e.left, StyleStrokeLeftEndPoint);
        line->setIntValue(e.right, StyleStrokeRightEndPoint);
        const Canvas canvas = draw(*line);
        // The sample sits about 6 in from either end and three rows above the line. A line of
        // width 1 at y = 60 covers 59.5 to 60.5, so paint on row 57 has to come from the end
        // shape.
        EXPECT_EQ(canvas.alpha(26, 57) > 200, e.leftFilled) << e.left;
        EXPECT_EQ(canvas.alpha(94, 57) > 200, e.rightFilled) << e.right;
        EXPECT_GT(canvas.alpha(60, 60), 100) << "the line itself, half on this row";
    }
    // The open arrow is stroked along its two lines.
    line->setIntValue(2, StyleStrokeRightEndPoint);
    const Canvas arrow = draw(*line);
    // The region lies at the right end and stops well above the line itself, so what is painted
    // there belongs to the upper arm of the arrow.
    EXPECT_GT(arrow.paintedPixels(88, 48, 102, 53), 4);
    // End points are never dashed, even where the line is.
    line->setIntValue(101, StyleStrokeType);
    line->setFloatValue(2, StyleStrokeWidth);
    line->setIntValue(6, StyleStrokeLeftEndPoint);
    const Canvas dashed = draw(*line);
    // A dash of 10 on and 5 off repeats every 15 units, so a dashed side would show a gap
    // somewhere within these 18 rows.
    for (int y = 51; y < 69; ++y)
        EXPECT_GT(dashed.alpha(17, y), 200) << "the square's left side at " << y;
}
