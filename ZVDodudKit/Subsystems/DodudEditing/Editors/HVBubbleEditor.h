#pragma once

// The editor of bubbles and balloons (its element is either). Dragging a balloon's
// primary bubble carries the whole balloon, a secondary bubble moves alone (and so
// reshapes its balloon); the delegate can ask for the bubble alone. The primary bubble
// has the balloon-tail handles ("BTAL"), a secondary one its connecting-tail handle, and
// either the bubble-variety palette when the delegate wants it.

#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVElementEditor.h>

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Geometry.h>

#include <memory>

class Balloon;
class Bubble;

class HVBubbleEditor : public HVElementEditor {
public:
    HVBubbleEditor() = default;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // The element when it is a balloon, else the bubble's balloon.
    std::shared_ptr<Balloon> balloon() const;
    // The balloon's primary bubble when the element is a balloon, else the element.
    std::shared_ptr<Bubble> bubble() const;

    void updateAffordancesForUnlockedElement() override;
    // The element itself when the delegate says the balloon stays; otherwise the balloon
    // for its primary bubble, the element for any other.
    std::shared_ptr<Element> elementForDrag() const override;
    // A bubble moved by itself, or the tail handles being dragged.
    bool isReshaping() const override;
    // A virgin bubble opens its text editor; balloon and bubble stop being virgin.
    void wasActivated() override;
    bool canDrawBottomMidAffordances() const override;
    // The primary bubble carries its balloon; a secondary bubble moves alone.
    void moveToPoint(platform::Point point) override;
    using HVElementEditor::moveToPoint;
    // Resizing the primary bubble re-routes the balloon's tails.
    void resizeToSize(platform::Size size) override;
    using HVElementEditor::resizeToSize;
    // A picture bubble turns back into a text bubble; the text editor opens.
    bool doubleHit(platform::Point point) override;

protected:
    // Tail handles live in page coordinates: in the expanded frame their extent is turned
    // back by the editing angle, since the operator's extent turns the whole by it.
    platform::Rect extentOfAffordanceInFrame(const HVOperatorAffordance& affordance) const override;

private:
    bool balloonIsLocked() const;
    // Whether the affordance is of the registry's balloon-tail or connecting-tail class.
    bool isTailAffordance(const HVOperatorAffordance& affordance) const;
};
