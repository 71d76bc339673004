#pragma once

// The editor of groups: a resize keeps the proportions when the group says so.

#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVElementEditor.h>

#include <Platform/Core/ClassInfo.h>

#include <memory>

class GroupElement;

class HVGroupEditor : public HVElementEditor {
public:
    HVGroupEditor() = default;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    std::shared_ptr<GroupElement> groupElement() const;
    // The group's maintainAspectRatio.
    bool maintainAspectRatio() const override;
};
