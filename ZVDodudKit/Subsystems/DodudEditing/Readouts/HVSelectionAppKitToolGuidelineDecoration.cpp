/*
 * Writes the stored guide offset as a single length. Unlike the moving read-out, the text needs no
 * operator: it comes from the value last given to setGuidelineOffset(), or 0 before that.
 */
#include <ZVDodudKit/Subsystems/DodudEditing/Readouts/HVSelectionAppKitToolGuidelineDecoration.h>

#include <ZVDodudKit/Subsystems/DodudEditing/Core/HVOperator.h>
#include <ZVDodudKit/Subsystems/Tools/HVSelectionTool.h>

std::shared_ptr<HVSelectionTool> HVSelectionAppKitToolGuidelineDecoration::tool() const
{
    return std::dynamic_pointer_cast<HVSelectionTool>(operator_());
}

const platform::ClassInfo& HVSelectionAppKitToolGuidelineDecoration::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<HVSelectionAppKitToolGuidelineDecoration, HVOperatorTextDecoration>("HVSelectionAppKitToolGuidelineDecoration").build();
    return info;
}

QString HVSelectionAppKitToolGuidelineDecoration::text() const
{
    // Made for this call alone; the formatter kept by the base class is neither read nor set.
    const auto units = std::make_shared<HVUnitsFormatter>(false);
    return length(*units, guidelineOffset());
}
