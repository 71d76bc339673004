#pragma once

// The editor of shapes. A drawn outline that is a straight line is edited by its end
// points only (no resize or rotation handles, reshape handles on at once); a shape from
// the library gets its smart-shape handle ("SSHP"). Turning one kind into the other
// swaps the handles at the next change notification.

#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVElementEditor.h>

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Notification.h>

#include <memory>

class Shape;

class HVShapeEditor : public HVElementEditor {
public:
    HVShapeEditor() = default;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    std::shared_ptr<Shape> shape() const;
    void updateAffordancesForUnlockedElement() override;
    void elementChanged(const platform::Notification& notification) override;
};
