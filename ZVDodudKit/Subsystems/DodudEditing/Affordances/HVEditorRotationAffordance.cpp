/*
 * Turns the pointer's position into a rotation angle for an element editor. The first drag step
 * sets up the angle read-out and the ruler echo without turning anything; each later step sends an
 * angle taken from the pointer's bearing about the editing centre. Without an element editor no
 * angle is sent.
 */
#include <ZVDodudKit/Subsystems/DodudEditing/Affordances/HVEditorRotationAffordance.h>

#include <ZVDodudKit/Subsystems/DodudEditing/Core/HVOperatorDelegate.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVElementEditor.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Readouts/HVOperatorAngleDecoration.h>

#include <ZVFoundation/Services/ZVReferrerCenter.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>

#include <cmath>

const platform::ClassInfo& HVEditorRotationAffordance::staticClassInfo()
{
    static const platform::ClassInfo info =
        platform::ClassBuilder<HVEditorRotationAffordance, HVOperatorAffordance>("HVEditorRotationAffordance").build();
    return info;
}

std::shared_ptr<HVElementEditor> HVEditorRotationAffordance::editor() const
{
    return std::dynamic_pointer_cast<HVElementEditor>(operator_());
}

bool HVEditorRotationAffordance::hitTest(platform::Point point)
{
    const std::shared_ptr<HVElementEditor> owner = editor();
    const platform::Rect handle = rectForHandle();
    // A handle without area (the neutral one) is not there to grab, hit margin or not.
    if (!owner || handle.isEmpty())
        return false;
    const std::shared_ptr<HVOperatorDelegate> delegate = owner->delegate();
    const double scale = delegate ? delegate->scaleForOperator(*owner) : 0.0;
    return handleRect(handle, point, scale);
}

void HVEditorRotationAffordance::beginDrag(platform::Point point)
{
    HVOperatorAffordance::beginDrag(point);
    const std::shared_ptr<HVElementEditor> owner = editor();
    if (!owner)
        return;
    const std::shared_ptr<HVOperatorDelegate> delegate = owner->delegate();
    if (delegate && delegate->operatorShouldProvideDecorationOfClass(*owner, &HVOperatorAngleDecoration::staticClassInfo())) {
        auto readout = std::make_shared<HVOperatorAngleDecoration>();
        readout->initWithOperator(owner);
        ZVReferrerCenter::defaultCenter().addReferrer(readout.get(), owner.get(), QStringLiteral("operator"));
        owner->addDecoration(readout);
    }
    owner->beginRulerDecoration();
}

// The angle depends on the current pointer alone, not on the start point or the previous step, so
// small errors cannot add up during a drag.
void HVEditorRotationAffordance::continueDrag(platform::Point point)
{
    const platform::Point start = initialPoint();
    if (start.x == ZVPointInvalid.x && start.y == ZVPointInvalid.y) {
        beginDrag(point);
        return;
    }
    setCurrentPoint(point);
    const std::shared_ptr<HVElementEditor> owner = editor();
    if (!owner)
        return;
    float angle = float(ZVAngleBetweenPoints(owner->editingCenter(), point));
    // A bearing of 370 becomes 10, while exactly 360 stays as it is.
    if (angle > 360)
        angle -= 360;
    // Truncation makes a step take effect only once the pointer reaches it: 44 gives 30, 45 gives
    // 45.
    if (shouldSnapRotation())
        angle = std::trunc(angle / 15.0f) * 15.0f;
    owner->rotateByDegrees(angle);
    owner->continueRulerDecoration();
}

// This override sends no angle, so the point passed here does not turn the element any further.
void HVEditorRotationAffordance::endDrag(platform::Point point)
{
    HVOperatorAffordance::endDrag(point);
    if (const std::shared_ptr<HVElementEditor> owner = editor())
        owner->endRulerDecoration();
}
