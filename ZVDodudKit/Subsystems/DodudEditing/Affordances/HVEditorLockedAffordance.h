#pragma once

// The locked marker: what a locked element's editor shows in place of its handles,
// small black-and-white dashed crosses at the eight handle places of the editing frame.
// One class for every platform; it draws with ZVBezierPath into the current graphics
// context, in the element's unrotated frame inside its rotation, and cannot be grabbed.

#include <ZVDodudKit/Subsystems/DodudEditing/Core/HVOperatorAffordance.h>

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Geometry.h>

#include <memory>

class HVEditorLockedAffordance : public HVOperatorAffordance {
public:
    HVEditorLockedAffordance() = default;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    std::shared_ptr<HVOperator> editor() const { return operator_(); }
    // The editing frame grown by 7 on every side.
    platform::Rect extent() const override;
    bool drawsHandlesDuringInteraction() const override { return true; }
    // The 7 x 7 page-point square centred on the point: the marks scale with the zoom.
    platform::Rect handleRectAtPoint(platform::Point point) const;
    void drawLockedHandleAtPoint(platform::Point point) const;
    // The eight marks clockwise from the top-left corner.
    void draw() override;
    bool hitTest(platform::Point) override { return false; }
};
