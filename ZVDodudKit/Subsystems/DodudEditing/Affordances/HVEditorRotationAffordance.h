#pragma once

// The rotation handle of an element editor, without its place on screen: the drag turns
// the element about its editing centre so that a handle at bearing 0 of the unrotated
// frame follows the pointer. A platform subclass places and draws the handle
// (rectForHandle, in operator coordinates) and decides the snapping; here the handle has
// no area and cannot be hit.

#include <ZVDodudKit/Subsystems/DodudEditing/Core/HVOperatorAffordance.h>

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Geometry.h>

#include <memory>

class HVElementEditor;

class HVEditorRotationAffordance : public HVOperatorAffordance {
public:
    HVEditorRotationAffordance() = default;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    std::shared_ptr<HVElementEditor> editor() const;
    virtual platform::Rect rectForHandle() const { return platform::RectZero; }
    platform::Rect extent() const override { return rectForHandle(); }
    bool hitTest(platform::Point point) override;
    // Whether the angle steps down to multiples of 15 degrees.
    virtual bool shouldSnapRotation() const { return false; }

    // Page coordinates. The first continueDrag begins the drag (start point, angle
    // read-out, ruler echo); every further one sets the angle.
    void beginDrag(platform::Point point) override;
    void continueDrag(platform::Point point) override;
    void endDrag(platform::Point point) override;
};
