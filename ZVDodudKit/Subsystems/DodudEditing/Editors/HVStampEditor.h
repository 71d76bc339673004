#pragma once

// The editor of stamps: a stamp always keeps its proportions.

#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVElementEditor.h>

#include <Platform/Core/ClassInfo.h>

class HVStampEditor : public HVElementEditor {
public:
    HVStampEditor() = default;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    bool maintainAspectRatio() const override { return true; }
};
