/*
 * Checks what an operator draws, in which order and under which rotation. The first case lets
 * affordances and decorations append their names to one shared log and compares that log after
 * each draw; the second draws into a bitmap and reads single pixels back. SetUp builds the shape,
 * its editor and the editor's interface, and the two add helpers hang marks on that editor.
 */
#include <tests/support/EditingFixtures.h>
#include <tests/support/ModelTestSupport.h>
#include <tests/support/Pixels.h>

#include <ZVDodudKit/Subsystems/DodudEditing/Core/HVOperator.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVElementEditor.h>

#include <ZVDodudKit/Model/Shapes/Shape.h>

#include <gtest/gtest.h>

using namespace platform;
using namespace editingtest;

namespace {

// A read-out that logs its drawing.
class LoggingDecoration : public HVOperatorDecoration {
public:
    QString name;
    std::shared_ptr<QStringList> log;
    void draw() override { log->append(name); }
};

class OperatorDrawingTest : public modeltest::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        delegate = std::make_shared<TestToolDelegate>(world.strip);
        shape = world.first<Shape>(0);
        editor = makeEditor(shape, delegate);
        interface = std::static_pointer_cast<TestEditorInterface>(editor->platformInterface());
    }

    std::shared_ptr<TestAffordance> add(const QString& name, bool aligned, Rect handle = Rect(0, 0, 4, 4))
    {
        // The static cast is sound because the class record passed in is TestAffordance's own.
        auto affordance = std::static_pointer_cast<TestAffordance>(editor->newAffordanceOfClass(&TestAffordance::staticClassInfo()));
        affordance->name = name;
        affordance->aligned = aligned;
        affordance->handleRect = handle;
        affordance->drawLog = log;
        editor->addAffordance(affordance);
        return affordance;
    }
    std::shared_ptr<LoggingDecoration> addDecoration(const QString& name)
    {
        auto decoration = std::make_shared<LoggingDecoration>();
        decoration->initWithOperator(editor);
        decoration->name = name;
        decoration->log = log;
        editor->addDecoration(decoration);
        return decoration;
    }

    EditingComic world;
    AffordanceRegistryScope registry{false};
    std::shared_ptr<TestToolDelegate> delegate;
    std::shared_ptr<Shape> shape;
    std::shared_ptr<HVElementEditor> editor;
    std::shared_ptr<TestEditorInterface> interface;
    // One list is shared by all marks, so the order of its entries is the drawing order across
    // affordances and decorations.
    std::shared_ptr<QStringList> log = std::make_shared<QStringList>();
};

TEST_F(OperatorDrawingTest, PassesRunAlignedThenUnalignedThenReadOuts)
{
    // b is added between a and c, so plain list order would log a, b, c. The expected a, c, b can
    // only come from two passes, aligned first. The disabled marks "off" and "hidden" must appear
    // in no row.
    add("a", true);
    add("b", false);
    add("c", true)->drawsDuringInteraction = true;
    add("off", true)->setEnabled(false);
    addDecoration("readout");
    addDecoration("hidden")->setEnabled(false);

    struct Case {
        bool responding;
        bool textEditing;
        QStringList drawn;
    };
    // Outside a gesture the read-out stays away too, so the first row lacks it. Text editing
    // silences everything, whether or not a gesture is running.
    const Case cases[] = {
        {false, false, {"a", "c", "b"}},
        // During a gesture only what draws during interaction is left, then the read-outs.
        {true, false, {"c", "readout"}},
        {false, true, {}},
        {true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "responding " << c.responding << " text editing " << c.textEditing);
        delegate->respondingToUserInput = c.responding;
        interface->textEditing = c.textEditing;
        log->clear();
        editor->draw();
        EXPECT_EQ(*log, c.drawn);
    }
}

TEST_F(OperatorDrawingTest, TheAlignedPassDrawsInsideTheEditingRotation)
{
    shape->moveToPoint(Point(100, 100));
    shape->rotateByDegrees(30);
    ASSERT_EQ(editor->editingAngle(), 30.0);
    // A 10 x 10 mark 40 points right of the centre in operator coordinates, and an
    // unaligned one at the same place in page coordinates.
    auto aligned = add("aligned", true, Rect(135, 95, 10, 10));
    auto unaligned = add("unaligned", false, Rect(135, 95, 10, 10));
    // Blue tells this mark from the aligned one, which is expected in red below.
    unaligned->color = RGBAColor(0, 0, 1, 1);

    // The bitmap must exist before draw, which paints into the current context.
    tftest::CurrentBitmap bitmap(200, 200);
    editor->draw();
    // A turn of 30 degrees takes the mark's centre 40 * sin 30 = 20 points off the horizontal
    // through the shape's centre. The blue mark reaches only 5 points off it, so the two pixels
    // cannot be confused.
    const Point turned = editor->convertPointFromOperator(Point(140, 100));
    EXPECT_TRUE(tftest::colorNear(bitmap.color(int(turned.x), int(turned.y)), RGBAColor(1, 0, 0, 1), 0.01));
    EXPECT_TRUE(tftest::colorNear(bitmap.color(140, 100), RGBAColor(0, 0, 1, 1), 0.01));
    // The rotation does not outlive the aligned pass.
    EXPECT_EQ(bitmap.context().gStateDepth(), 0);
}

}  // namespace
