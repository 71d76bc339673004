#pragma once

// The editor of shapes. A drawn outline that is a straight line is edited by its end
// points only (no resize or rotation handles, reshape handles on at once); a shape from
// the library gets its smart-shape handle ("SSHP"). Turning one kind into the other
// swaps the handles at the next change notification; other changes keep them.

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
    // Rebuilds the handles when the outline changed kind since they were built.
    void elementChanged(const platform::Notification& notification) override;

private:
    // Whether the handles were built for a drawn outline. Kept rather than read off the
    // smart-shape handle: without that handle (no class installed, or refused) every
    // change would rebuild the handles and drop the one being dragged.
    bool _handlesForDrawnOutline = false;
};
