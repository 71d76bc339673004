#pragma once

// The editor of lettering: its reshape handles are the lettering's own (the six deform
// points, "RSHP", disabled until revealed), and a double click, typing or the activation
// of a new lettering open the lettering's text editor.

#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVElementEditor.h>

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Geometry.h>

class HVLetteringEditor : public HVElementEditor {
public:
    HVLetteringEditor() = default;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    void updateAffordancesForUnlockedElement() override;
    // YES when the active handles take the double click; otherwise the text editor opens.
    bool doubleHit(platform::Point point) override;
    bool isPreparedToReceiveText() override;
    // A virgin lettering opens its text editor at once.
    void wasActivated() override;
};
