/*
 * Turns the operator's current editing angle into text at each call.
 */
#include <ZVDodudKit/Subsystems/DodudEditing/Readouts/HVOperatorAngleDecoration.h>

#include <ZVDodudKit/Subsystems/DodudEditing/Core/HVOperator.h>
#include <Platform/Core/NumberText.h>

const platform::ClassInfo& HVOperatorAngleDecoration::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<HVOperatorAngleDecoration, HVOperatorTextDecoration>("HVOperatorAngleDecoration").build();
    return info;
}

QString HVOperatorAngleDecoration::text() const
{
    const std::shared_ptr<HVOperator> owner = operator_();
    // An operator that is gone counts as angle 0, so the text is then "0.0°" and not empty as in
    // the centre and size read-outs.
    const double angle = owner ? owner->editingAngle() : 0.0;
    return platform::numbertext::fixedString(angle, 1) + QStringLiteral("°");
}
