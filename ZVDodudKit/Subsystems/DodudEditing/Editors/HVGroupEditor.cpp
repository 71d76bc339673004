/*
 * Lets a group decide whether resizing it keeps its proportions. The answer is looked up on each
 * call, and an element that is not a group, or is missing, gives false.
 */
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVGroupEditor.h>

#include <ZVDodudKit/Model/Elements/GroupElement.h>

const platform::ClassInfo& HVGroupEditor::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<HVGroupEditor, HVElementEditor>("HVGroupEditor").build();
    return info;
}

std::shared_ptr<GroupElement> HVGroupEditor::groupElement() const
{
    return std::dynamic_pointer_cast<GroupElement>(element());
}

bool HVGroupEditor::maintainAspectRatio() const
{
    const std::shared_ptr<GroupElement> group = groupElement();
    return group && group->maintainAspectRatio();
}
