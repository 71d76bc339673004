#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVGroupEditor.h>

const platform::ClassInfo& HVGroupEditor::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<HVGroupEditor, HVElementEditor>("HVGroupEditor").build();
    return info;
}
