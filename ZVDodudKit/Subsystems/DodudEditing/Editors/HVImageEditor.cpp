#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVImageEditor.h>

const platform::ClassInfo& HVImageEditor::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<HVImageEditor, HVElementEditor>("HVImageEditor").build();
    return info;
}
