/*
 * Writes the selection tool's centre of movement as a pair of lengths, asking the tool again at
 * each call.
 */
#include <ZVDodudKit/Subsystems/DodudEditing/Readouts/HVSelectionToolMovingDecoration.h>

#include <ZVDodudKit/Subsystems/DodudEditing/Core/HVOperator.h>
#include <ZVDodudKit/Subsystems/Tools/HVSelectionTool.h>

std::shared_ptr<HVSelectionTool> HVSelectionToolMovingDecoration::tool() const
{
    // The cast gives null both when there is no operator and when the operator is of another kind,
    // and text() is empty in either case.
    return std::dynamic_pointer_cast<HVSelectionTool>(operator_());
}

const platform::ClassInfo& HVSelectionToolMovingDecoration::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<HVSelectionToolMovingDecoration, HVOperatorTextDecoration>("HVSelectionToolMovingDecoration").build();
    return info;
}

QString HVSelectionToolMovingDecoration::text() const
{
    const std::shared_ptr<HVSelectionTool> selection = tool();
    if (!selection)
        return QString();
    // Local to the call, so the base class's kept formatter plays no part here.
    const auto units = std::make_shared<HVUnitsFormatter>(false);
    const platform::Point origin = selection->centerOfMovement();
    return fill(localized(QStringLiteral("x: %@ y: %@")), {length(*units, origin.x), length(*units, origin.y)});
}
