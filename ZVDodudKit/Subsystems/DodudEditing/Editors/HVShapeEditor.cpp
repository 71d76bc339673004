#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVShapeEditor.h>

const platform::ClassInfo& HVShapeEditor::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<HVShapeEditor, HVElementEditor>("HVShapeEditor").build();
    return info;
}
