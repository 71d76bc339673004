/*
 * Builds the shape and its editor once, resets that same shape on later calls, and implements two
 * snapping helpers that log each question before answering it with a fixed shift. SetUp makes the
 * delegate first because the editor is created with it inside the first placement.
 */
#include <tests/ZVDodudKit/Subsystems/DodudEditing/Resize/ResizeFixtures.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Pages/Page.h>

namespace resizetest {

const platform::ClassInfo& CaseResizeAffordance::staticClassInfo()
{
    static const platform::ClassInfo info =
        platform::ClassBuilder<CaseResizeAffordance, HVEditorResizeAffordance>("CaseResizeAffordance").build();
    return info;
}

const platform::ClassInfo& CaseRotationAffordance::staticClassInfo()
{
    static const platform::ClassInfo info =
        platform::ClassBuilder<CaseRotationAffordance, HVEditorRotationAffordance>("CaseRotationAffordance").build();
    return info;
}

platform::Point RecordingLiner::guideDragOfPoint(platform::Point p, platform::Point delta, unsigned mask)
{
    questions.push_back({p, delta, mask});
    return platform::Point(delta.x + correction.x, delta.y + correction.y);
}

platform::Point RecordingSnapper::guideDragOfPoint(platform::Point p, platform::Point delta)
{
    // The grid gets no edge mask, so 0 is logged. The offset is kept as it arrived, without this
    // helper's own shift.
    questions.push_back({p, delta, 0});
    return platform::Point(delta.x + correction.x, delta.y + correction.y);
}

void ResizeTest::SetUp()
{
    ModelTest::SetUp();
    delegate = std::make_shared<ResizeDelegate>(world.strip);
    place(platform::Size(100, 60));
}

void ResizeTest::place(platform::Size size, float angle)
{
    // The call from SetUp gets in here; later calls reuse the shape, so its editor and whatever
    // was added to it carry over between cases.
    if (!shape) {
        shape = std::make_shared<Shape>(size, world.first<Shape>(0)->styleDef());
        world.comic->addElementToElement(shape, world.page(0));
        editor = editingtest::makeEditor(shape, delegate);
    }
    shape->setSize(size);
    shape->setCenter(platform::Point(300, 300));
    shape->setAngle(angle);
}

platform::Point ResizeTest::pagePointOf(const HVOperatorResizeAffordance& handles, HVResizeHandle handle) const
{
    return editor->convertPointFromOperator(handles.pointForHandle(handle));
}

}  // namespace resizetest
