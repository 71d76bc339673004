#pragma once

// The editor of panels: the class the factory gives them, where the kind's own handles
// and gestures live. What it does not override is the base editor's.

#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVElementEditor.h>

#include <Platform/Core/ClassInfo.h>

class HVPanelEditor : public HVElementEditor {
public:
    HVPanelEditor() = default;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
};
