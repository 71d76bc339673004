#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVBubbleEditor.h>

const platform::ClassInfo& HVBubbleEditor::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<HVBubbleEditor, HVElementEditor>("HVBubbleEditor").build();
    return info;
}
