#pragma once

// The resize handles of an element editor: the resize and the move go through the
// editor (which refuses them on a locked element), with or without the sub-elements.

#include <ZVDodudKit/Subsystems/DodudEditing/Affordances/HVOperatorResizeAffordance.h>

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Geometry.h>

#include <memory>

class Element;
class HVElementEditor;

class HVEditorResizeAffordance : public HVOperatorResizeAffordance {
public:
    HVEditorResizeAffordance() = default;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    std::shared_ptr<HVElementEditor> editor() const;
    // The element whose size the match mode would copy: none.
    virtual std::shared_ptr<Element> matchedElement() const { return nullptr; }
    void resizeOperatorToSize(platform::Size size) override;
    void moveOperatorToPoint(platform::Point point) override;
    // Whether the resize scales the element's sub-elements with it.
    virtual bool shouldResizeSubElements() const { return true; }
};
