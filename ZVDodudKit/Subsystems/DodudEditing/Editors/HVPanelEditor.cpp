#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVPanelEditor.h>

const platform::ClassInfo& HVPanelEditor::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<HVPanelEditor, HVElementEditor>("HVPanelEditor").build();
    return info;
}
