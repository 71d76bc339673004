#pragma once

// An interactive handle set of an operator (resize or rotation handles, a reshape
// editor, a palette). The operator draws its affordances first to last and hit-tests
// them last to first, so a later one lies on top; it sends the active one the drag,
// nudge, delete and alignment commands. Every concrete class overrides what it needs.
//
// Aligned affordances (the default) live in operator coordinates: they are drawn inside
// the operator's editing rotation and receive hit points turned into operator
// coordinates. Others live in page coordinates.
//
// willBeRemoved may arrive more than once (an operator retired with wasDeactivated
// sends it twice, and an operator freed without retiring sends it from its destructor,
// when operator_() already answers null): overrides must be idempotent and must not
// need the operator.

#include <ZVDodudKit/Subsystems/DodudEditing/Core/HVOperatorDecoration.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Geometry.h>

#include <cstdint>
#include <memory>

class HVOperatorAffordance : public HVOperatorDecoration {
public:
    HVOperatorAffordance() = default;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // As the decoration's, then both drag points ZVPointInvalid.
    void initWithOperator(const std::shared_ptr<HVOperator>& anOperator) override;

    // Sent before the affordance leaves its operator; nothing here.
    virtual void willBeRemoved() {}
    // An affordance that answers NO is dropped the next time its operator lists them.
    virtual bool isValid() const { return true; }
    virtual bool isSecondary() const { return false; }
    // Whether dragging it reshapes the element.
    virtual bool isReshaping() const { return false; }
    // The operator's extent. Concrete affordances answer the area their handles cover:
    // the operator's extent unites the extents of its enabled affordances, so while it
    // gathers them this base answer is the zero rect (it would otherwise ask itself).
    platform::Rect extent() const override;
    // Whether the handles still show while the operator responds to user input.
    virtual bool drawsHandlesDuringInteraction() const { return false; }
    virtual bool isAlignedWithEditingAngle() const { return true; }
    // The point is in operator coordinates for an aligned affordance, page coordinates
    // otherwise.
    virtual bool hitTest(platform::Point point);
    virtual bool doubleHitTest(platform::Point point);

    // The drag: begin sets both points; each step the current one; the end puts both
    // back to ZVPointInvalid and redraws the operator. Concrete affordances begin their
    // drag on the first continueDrag while the initial point is still invalid.
    virtual void beginDrag(platform::Point point);
    virtual void continueDrag(platform::Point point);
    virtual void endDrag(platform::Point point);
    platform::Point initialPoint() const { return _initialPoint; }
    platform::Point currentPoint() const { return _currentPoint; }

    // Sent by the element editor's beginEditing and endEditing.
    virtual void editorWillBeginEditing() {}
    virtual void editorDidEndEditing() {}
    // The user confirmed with Return or Enter while a text editor is up: redraws.
    virtual void validate();
    // An affordance that owns a sub-selection (path nodes) answers YES when it handled
    // the command, which stops the editor from acting on the whole element.
    virtual bool deleteSelection() { return false; }
    virtual bool alignSelection(std::int64_t kind);
    virtual bool nudgeSelection(std::int64_t direction);
    virtual void modifiersChanged() {}

    // The handle rect grown on every side by the interface's handlePadding (screen
    // points) divided by the scale (the zoom), so the margin keeps its size on screen.
    platform::Rect hitRectForHandleRect(platform::Rect rect, double scale) const;
    bool handleRect(platform::Rect rect, platform::Point point, double scale) const;

protected:
    void setInitialPoint(platform::Point point) { _initialPoint = point; }
    void setCurrentPoint(platform::Point point) { _currentPoint = point; }

private:
    platform::Point _initialPoint = ZVPointInvalid;
    platform::Point _currentPoint = ZVPointInvalid;
};
