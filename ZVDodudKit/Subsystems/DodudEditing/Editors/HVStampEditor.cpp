/*
 * Supplies only the class information for stamp editors, built once on first use.
 */
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVStampEditor.h>

const platform::ClassInfo& HVStampEditor::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<HVStampEditor, HVElementEditor>("HVStampEditor").build();
    return info;
}
