#pragma once

// The editor of panels. A panel's nudge leaves its contents alone when they are selected
// too (their own editors move them), and a double click inside it selects the front
// picture it clips under the pointer.

#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVElementEditor.h>

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Geometry.h>

#include <memory>

class Panel;

class HVPanelEditor : public HVElementEditor {
public:
    HVPanelEditor() = default;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    std::shared_ptr<Panel> panel() const;
    // A panel holding a picture keeps its proportions.
    bool maintainAspectRatio() const override;
    // NO when the selection holds any element of the page that belongs to the panel.
    bool shouldNudgeSubElements() const override;
    bool resizeSubElements() const override { return true; }
    // The frontmost clipped picture under the point is selected through the interface.
    bool doubleHit(platform::Point point) override;
};
