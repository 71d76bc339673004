/*
 * Draws single elements into small bitmap canvases and reads pixels back to pin down what the
 * drawing context decides: which graphics context receives the paint, if there is one, and what
 * the fast path leaves out. The last test looks at the outline an element keeps between draws and
 * at the changes that must replace it. The pixel positions follow from one layout: a 40 × 40
 * element centred on (50, 50) covers 30 to 70 both ways.
 */
#include "DrawingTestSupport.h"

#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVGraphicsKit/Colour/ZVGradient.h>

#include <Platform/Graphics/GraphicsContext.h>

using namespace platform;
using drawingtest::Canvas;
using drawingtest::CountingElement;
using drawingtest::plainStyle;
using tftest::pixelNear;

namespace {

// A drawing context that says only what it must.
class MinimalContext : public DodudDrawingContext {
public:
    GraphicsContext* currentContext() const override { return nullptr; }
    bool highQuality() const override { return false; }
    bool isPrinting() const override { return false; }
    bool isInteractive() const override { return false; }
    bool isRespondingToUserInput() const override { return false; }
    float scale() const override { return 1; }
    bool isULO() const override { return false; }
    bool useFastDrawPathForElement(const Element&) const override { return false; }
    std::shared_ptr<ZVImage> cachedImageToUseWhenDrawingElement(const Element&) const override { return nullptr; }
    bool shouldClipToPanel() const override { return true; }
    bool shouldEmitPanelpop2Mask() const override { return false; }
    std::shared_ptr<Page> currentPage() const override { return nullptr; }
    bool useCustomImageDPI() const override { return false; }
    std::int32_t customImageDPI() const override { return 0; }
};

class DrawingContextTest : public modeltest::ModelTest {};

const tftest::Pixel Green = tftest::premultiplied(0, 1, 0);
const tftest::Pixel Blue = tftest::premultiplied(0, 0, 1);

}  // namespace

TEST_F(DrawingContextTest, TheMasterPageIsDrawnUnlessAContextSaysOtherwise)
{
    // MinimalContext does not override shouldDrawMasterPage(), so the answer comes from the base
    // class.
    MinimalContext minimal;
    EXPECT_TRUE(minimal.shouldDrawMasterPage());
    // Without a graphics context nothing is drawn, and nothing fails.
    auto e = std::make_shared<Element>(Size(10, 10), plainStyle(Color::greenColor(), Color::blueColor(), 2));
    e->drawWithContext(minimal);
}

TEST_F(DrawingContextTest, ElementsDrawIntoTheirContextsGraphicsContextOnly)
{
    Canvas canvas(100, 100);
    Canvas other(100, 100);
    auto e = std::make_shared<Element>(Size(40, 40), plainStyle(Color::greenColor(), Color::blueColor(), 2));
    e->moveToPoint(Point(50, 50));
    {
        // Whatever is current on the thread is left alone.
        GraphicsContext::CurrentScope scope(&other.bitmap());
        // `other` is current here, so paint sent to the thread's current context instead of the
        // one handed over would show up there.
        e->drawWithContext(canvas.context());
        EXPECT_EQ(GraphicsContext::current(), &other.bitmap());
    }
    EXPECT_TRUE(pixelNear(canvas.pixel(50, 50), Green));
    EXPECT_TRUE(pixelNear(canvas.pixel(30, 50), Blue)) << "the stroke on the edge";
    EXPECT_EQ(other.paintedPixels(0, 0, 100, 100), 0);
    EXPECT_EQ(canvas.bitmap().gStateDepth(), 0) << "every state is restored";
}

TEST_F(DrawingContextTest, TheFastPathDrawsAFilledElementWithoutShadowOutlinesOrStroke)
{
    auto style = plainStyle(Color::greenColor(), Color::blueColor(), 4);
    style->changeBoolValue(true, StyleShadowEnabled);
    style->changeFloatValue(10, StyleShadowXOffset);
    style->changeIntValue(3, StyleStrokeOutlineCount);
    auto e = std::make_shared<Element>(Size(40, 40), style);
    e->moveToPoint(Point(50, 50));

    Canvas full(100, 100), fast(100, 100);
    fast.context().fastDrawPath = true;
    e->drawWithContext(full.context());
    e->drawWithContext(fast.context());
    // The stroke of width 4 alone starts at x = 28, so paint at 25 lies beyond it.
    EXPECT_GT(full.alpha(25, 50), 0) << "the extra outlines outside the frame";
    EXPECT_GT(full.alpha(28, 50), 0) << "the stroke across the edge";
    EXPECT_GT(full.alpha(82, 50), 0) << "the shadow right of the frame";
    // The frame lies on whole pixels, so the fill gives exactly 1600 painted pixels, with no
    // half-covered rim to count.
    EXPECT_EQ(fast.paintedPixels(0, 0, 100, 100), 40 * 40) << "the fill alone";
    // x = 31 lies in the band from 28 to 32 that the stroke would cover, so green there shows that
    // no stroke went over the fill.
    EXPECT_TRUE(pixelNear(fast.pixel(31, 50), Green));

    // An unfilled element keeps its stroke on the fast path, solid and without outlines.
    e->setBoolValue(false, StyleFillEnabled);
    e->setIntValue(101, StyleStrokeType);
    Canvas unfilled(100, 100);
    unfilled.context().fastDrawPath = true;
    e->drawWithContext(unfilled.context());
    EXPECT_EQ(unfilled.alpha(25, 50), 0) << "no extra outlines";
    EXPECT_GT(unfilled.alpha(28, 50), 0) << "the stroke";
    // Fourteen samples along the edge at y = 30; one that fell into the gap of a dashed line would
    // have alpha 0.
    for (int x = 30; x < 70; x += 3)
        EXPECT_GT(unfilled.alpha(x, 30), 0) << "solid, not dashed, at " << x;
}

TEST_F(DrawingContextTest, TheOutlineIsBuiltOnceUntilTheElementOrItsStyleChanges)
{
    auto style = plainStyle(Color::greenColor(), Color::blueColor(), 2);
    auto e = std::make_shared<CountingElement>(Size(40, 40), style);
    Canvas canvas(100, 100);
    e->drawWithContext(canvas.context());
    e->drawWithContext(canvas.context());
    e->styledExtent();
    // Read only after both kinds of outline have been built, so the next draw has nothing left to
    // add to the count.
    const int first = e->builds;   // the outline, and the extent's simple outline
    e->drawWithContext(canvas.context());
    EXPECT_EQ(e->builds, first) << "drawing again reuses the outline";
    ASSERT_EQ(e->cachedOutlinePath(), e->cachedOutlinePath());

    // The changes pile up on one element, so their order counts: the shared style has to be
    // changed before setStyleDef() replaces it. When the shared style changes, the element already
    // overrides StyleStrokeWidth, and the change of that same key must still lead to a new
    // outline.
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"geometry", [&] { e->setCenter(Point(60, 60)); }},
        {"an override", [&] { e->setFloatValue(3, StyleStrokeWidth); }},
        {"the shared style", [&] { style->changeFloatValue(5, StyleStrokeWidth); }},
        {"another style", [&] { e->setStyleDef(plainStyle(Color::redColor(), Color::blueColor(), 2)); }},
        {"a sub-element", [&] { e->addElement(std::make_shared<Element>(Size(1, 1), nullptr)); }},
    };
    for (const auto& c : changes) {
        // Holding the old path keeps its address in use, so a rebuilt path cannot land on the same
        // address and look unchanged.
        const std::shared_ptr<ZVBezierPath> before = e->cachedOutlinePath();
        c.change();
        EXPECT_NE(e->cachedOutlinePath(), before) << c.what;
        const std::shared_ptr<ZVBezierPath> after = e->cachedOutlinePath();
        e->drawWithContext(canvas.context());
        EXPECT_EQ(e->cachedOutlinePath(), after) << c.what << ": kept again afterwards";
    }
}
