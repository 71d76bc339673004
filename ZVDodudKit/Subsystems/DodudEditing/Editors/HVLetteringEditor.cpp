#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVLetteringEditor.h>

const platform::ClassInfo& HVLetteringEditor::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<HVLetteringEditor, HVElementEditor>("HVLetteringEditor").build();
    return info;
}
