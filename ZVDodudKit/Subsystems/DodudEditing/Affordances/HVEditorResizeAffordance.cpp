/*
 * Passes the outcome of a resize drag on to an element editor: the size and centre worked out by
 * the base class go to resizeToSize and moveToPoint, together with the sub-element flag.
 */
#include <ZVDodudKit/Subsystems/DodudEditing/Affordances/HVEditorResizeAffordance.h>

#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVElementEditor.h>

const platform::ClassInfo& HVEditorResizeAffordance::staticClassInfo()
{
    static const platform::ClassInfo info =
        platform::ClassBuilder<HVEditorResizeAffordance, HVOperatorResizeAffordance>("HVEditorResizeAffordance").build();
    return info;
}

// Null when the operator is missing or is not an element editor; both overrides then do nothing.
std::shared_ptr<HVElementEditor> HVEditorResizeAffordance::editor() const
{
    return std::dynamic_pointer_cast<HVElementEditor>(operator_());
}

void HVEditorResizeAffordance::resizeOperatorToSize(platform::Size size)
{
    if (const std::shared_ptr<HVElementEditor> owner = editor())
        owner->resizeToSize(size, shouldResizeSubElements());
}

void HVEditorResizeAffordance::moveOperatorToPoint(platform::Point point)
{
    if (const std::shared_ptr<HVElementEditor> owner = editor())
        owner->moveToPoint(point, shouldResizeSubElements());
}
