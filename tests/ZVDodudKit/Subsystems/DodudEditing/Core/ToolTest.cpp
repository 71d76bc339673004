/*
 * Checks how a tool, which is an operator and its own interface at once, asks for redisplay,
 * answers questions about pages and points, and brackets drawing. The fixture's tool returns
 * whatever extent a case chooses, and the test delegate records the rectangles it is asked to
 * redisplay. Plain HVTool objects are used beside it where the default behaviour is to be told
 * from that of the Core Graphics tool.
 */
#include <tests/support/EditingFixtures.h>
#include <tests/support/ModelTestSupport.h>
#include <tests/support/Pixels.h>

#include <ZVDodudKit/Subsystems/Tools/HVCoreGraphicsTool.h>
#include <ZVDodudKit/Subsystems/Tools/HVTool.h>

#include <ZVGraphicsKit/Geometry/ZVGeometry.h>

#include <gtest/gtest.h>

using namespace platform;
using namespace editingtest;

namespace {

// A tool whose extent the test chooses (through the interface's last word) and which
// may report that it draws.
class ChoosingTool : public HVCoreGraphicsTool {
public:
    Rect chosenExtent;
    bool drawing = false;
    // The extent worked out by the tool is ignored, so a case controls exactly what reaches the
    // delegate.
    Rect adjustExtentIfNeeded(Rect) const override { return chosenExtent; }
    bool isDrawing() const override { return drawing; }
};

class ToolTest : public modeltest::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        delegate = std::make_shared<TestToolDelegate>(world.strip);
        tool = std::make_shared<ChoosingTool>();
        tool->setDelegate(delegate);
    }

    EditingComic world;
    std::shared_ptr<TestToolDelegate> delegate;
    std::shared_ptr<ChoosingTool> tool;
};

TEST_F(ToolTest, RedisplayIsAskedOnlyForANonEmptyExtent)
{
    // With an empty extent, neither selecting the tool nor an explicit request may reach the
    // delegate.
    tool->chosenExtent = RectZero;
    tool->willBeSelected();
    tool->setNeedsDisplay();
    EXPECT_TRUE(delegate->redisplayRects.empty());

    tool->chosenExtent = Rect(10, 20, 30, 40);
    // Deselecting asks for redisplay by itself, once and with the extent unchanged.
    tool->willBeDeselected();
    EXPECT_EQ(delegate->redisplayRects, std::vector<Rect>{Rect(10, 20, 30, 40)});

    // A plain tool covers the 2 x 2 square about its zero frame.
    auto plain = std::make_shared<HVTool>();
    plain->setDelegate(delegate);
    delegate->redisplayRects.clear();
    plain->setNeedsDisplay();
    // The zero frame grown by 1 on each side is not empty, so this tool does ask, unlike the one
    // above with its zero extent.
    EXPECT_EQ(delegate->redisplayRects, std::vector<Rect>{Rect(-1, -1, 2, 2)});
}

TEST_F(ToolTest, AToolIsItsOwnNeutralInterface)
{
    // The cast selects the interface part of the tool, whose address may differ from that of the
    // object as a whole.
    EXPECT_EQ(tool->platformInterface().get(), static_cast<HVOperatorInterface*>(tool.get()));
    EXPECT_EQ(tool->toolDelegate(), delegate);
    EXPECT_EQ(tool->bestLocationForDecorationType(0), ZVPointInvalid);
    EXPECT_EQ(tool->convertPointToPage(Point(3, 4), world.page(1)), Point(3, 4));
    EXPECT_EQ(tool->pageAtPoint(Point(3, 4)), nullptr);
    EXPECT_EQ(tool->extensionForOperator(*tool), nullptr);
    EXPECT_FALSE(tool->hit(Point()));
    EXPECT_FALSE(tool->drag(Point()));
    EXPECT_FALSE(tool->delete_());
    EXPECT_TRUE(tool->endEditingText());

    // Its read-outs are placed at the invalid point, off the page.
    auto readout = std::make_shared<HVOperatorDecoration>();
    readout->initWithOperator(tool);
    tool->addDecoration(readout);
    tool->updateDecorationsLocations();
    EXPECT_EQ(readout->location(), ZVPointInvalid);

    // endEditing of a tool keeps its read-outs.
    tool->endEditing();
    EXPECT_EQ(tool->decorations().size(), 1u);
}

TEST_F(ToolTest, BusyWhileOnlyDrawing)
{
    EXPECT_FALSE(tool->isBusy());
    tool->drawing = true;
    // Nothing but the drawing flag has changed, so the flag alone makes the tool busy.
    EXPECT_TRUE(tool->isBusy());
}

TEST_F(ToolTest, TheCoreGraphicsToolBracketsTheCurrentContext)
{
    // The bitmap makes its context the current one, which is what the tool saves and restores; it
    // has to exist before the first call.
    tftest::CurrentBitmap bitmap(4, 4);
    tool->saveGraphicsState();
    EXPECT_EQ(bitmap.context().gStateDepth(), 1);
    tool->restoreGraphicsState();
    EXPECT_EQ(bitmap.context().gStateDepth(), 0);
    auto plain = std::make_shared<HVTool>();
    // The base tool leaves the context alone, so the depth stays at 0 without a matching restore.
    plain->saveGraphicsState();
    EXPECT_EQ(bitmap.context().gStateDepth(), 0);
}

TEST_F(ToolTest, ADelegateThatIsNoToolDelegateIsNone)
{
    auto other = std::make_shared<TestToolDelegate>(world.strip);
    // Fulfils the operator's delegate interface and nothing more. It consents to everything, so a
    // null result further down cannot be put down to a refusal.
    struct OperatorOnly : platform::Object, HVOperatorDelegate {
        bool operatorShouldProvideAffordanceOfClass(HVOperator&, const ClassInfo*) override { return true; }
        bool operatorShouldProvideDecorationOfClass(HVOperator&, const ClassInfo*) override { return true; }
        bool operatorShouldProvideExtendedAction(HVOperator&, const QString&) override { return true; }
        void beginUndoGroupingForOperator(HVOperator&) override {}
        void endUndoGroupingForOperator(HVOperator&) override {}
        std::shared_ptr<HVSmartGuideLiner> smartGuideLinerForOperator(HVOperator&) override { return nullptr; }
        std::shared_ptr<HVSmartGridSnapper> smartGridSnapperForOperator(HVOperator&) override { return nullptr; }
        float scaleForOperator(HVOperator&) override { return 1; }
        bool isOperatorRespondingToUserInput(HVOperator&) override { return true; }
        std::shared_ptr<Object> dodudViewForOperator(HVOperator&) override { return nullptr; }
    };
    auto operatorOnly = std::make_shared<OperatorOnly>();
    tool->setDelegate(operatorOnly);
    // A non-empty extent rules out the other reason for staying silent, the empty one.
    tool->chosenExtent = Rect(0, 0, 5, 5);
    EXPECT_EQ(tool->toolDelegate(), nullptr);
    tool->setNeedsDisplay();   // nobody to tell
    // The same object still serves as the operator's delegate: its consent is asked and an
    // affordance is made.
    EXPECT_NE(tool->newAffordanceOfClass(&TestAffordance::staticClassInfo()), nullptr);
    EXPECT_TRUE(other->redisplayRects.empty());
}

}  // namespace
