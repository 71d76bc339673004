/*
 * Edits an element that may be a balloon or one of its bubbles. balloon() and bubble() resolve
 * that element to both views, and the other methods work from these instead of casting again. The
 * primary bubble stands for its balloon: moving it moves the balloon, and resizing it updates the
 * tails. Moving, resizing and double hits first ask balloonIsLocked().
 */
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVBubbleEditor.h>

#include <ZVDodudKit/Subsystems/DodudEditing/Core/HVOperatorTags.h>

#include <ZVDodudKit/Model/Balloons/Balloon.h>
#include <ZVDodudKit/Model/Balloons/Bubble.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>

using platform::Point;
using platform::Rect;
using platform::Size;

const platform::ClassInfo& HVBubbleEditor::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<HVBubbleEditor, HVElementEditor>("HVBubbleEditor").build();
    return info;
}

std::shared_ptr<Balloon> HVBubbleEditor::balloon() const
{
    if (auto own = std::dynamic_pointer_cast<Balloon>(element()))
        return own;
    if (auto b = std::dynamic_pointer_cast<Bubble>(element()))
        return b->balloon();
    return nullptr;
}

std::shared_ptr<Bubble> HVBubbleEditor::bubble() const
{
    if (auto own = std::dynamic_pointer_cast<Balloon>(element()))
        return own->primaryBubble();
    return std::dynamic_pointer_cast<Bubble>(element());
}

// The balloon's lock decides for its bubbles too; the element's own lock counts when there is no
// balloon.
bool HVBubbleEditor::balloonIsLocked() const
{
    const std::shared_ptr<Balloon> b = balloon();
    return b ? b->locked() : elementIsLocked();
}

bool HVBubbleEditor::isTailAffordance(const HVOperatorAffordance& affordance) const
{
    // Either class may be null, so each is tested before it is dereferenced. Subclasses of the two
    // count as tail handles too.
    const platform::ClassInfo* tail = HVElementEditorInterface::balloonTailAffordanceClass();
    const platform::ClassInfo* connecting = HVElementEditorInterface::connectingTailAffordanceClass();
    return (tail && affordance.classInfo().isSubclassOf(*tail)) || (connecting && affordance.classInfo().isSubclassOf(*connecting));
}

void HVBubbleEditor::updateAffordancesForUnlockedElement()
{
    // Must run first: the base removes all affordances before it adds its own, so handles added
    // earlier would be lost.
    HVElementEditor::updateAffordancesForUnlockedElement();
    const std::shared_ptr<Bubble> b = bubble();
    if (b && b->isPrimary())
        addAffordanceWithTag(balloonTailAffordance(), HVEditorBalloonTailAffordanceTag);
    else
        addAffordance(connectingTailAffordance());
    const std::shared_ptr<HVElementEditorDelegate> d = editorDelegate();
    if (d && d->elementEditorShouldPresentVarietyAffordanceForElement(*this, element()))
        addAffordance(bubbleVarietyAffordance());
}

// Falls back to the element in each case that does not lead to a balloon: the delegate declines,
// the bubble is secondary, or a primary bubble has no balloon.
std::shared_ptr<Element> HVBubbleEditor::elementForDrag() const
{
    const std::shared_ptr<HVElementEditorDelegate> d = editorDelegate();
    if (d && !d->bubbleEditorShouldMoveBalloon(const_cast<HVBubbleEditor&>(*this)))
        return element();
    const std::shared_ptr<Bubble> b = bubble();
    if (b && b->isPrimary())
        if (std::shared_ptr<Balloon> owner = balloon())
            return owner;
    return element();
}

bool HVBubbleEditor::isReshaping() const
{
    // When elementForDrag() answers a bubble, it would move without its balloon, and any state but
    // idle then counts as reshaping. A balloon as the dragged element leaves the answer to the
    // active handle below.
    const std::shared_ptr<Element> dragged = elementForDrag();
    if (dragged && dragged->isKindOfClass(Bubble::staticClassInfo()) && state() != HVElementEditorStateIdle)
        return true;
    const std::shared_ptr<HVOperatorAffordance> active = activeAffordance();
    return active && isTailAffordance(*active);
}

void HVBubbleEditor::wasActivated()
{
    if (!element() || !element()->virgin())
        return;
    const std::shared_ptr<Bubble> b = bubble();
    if (const std::shared_ptr<HVElementEditorInterface> interface = editorInterface(); interface && b)
        interface->presentTextEditorForElement(b);
    // The element may be the balloon or the bubble, and the test above reads the flag of whichever
    // it is. Both are cleared so that activating either one later does not open the text editor
    // again.
    if (const std::shared_ptr<Balloon> owner = balloon())
        owner->setVirgin(false);
    if (b)
        b->setVirgin(false);
}

bool HVBubbleEditor::canDrawBottomMidAffordances() const
{
    const std::shared_ptr<Bubble> b = bubble();
    return !(b && b->isTooSmall());
}

Rect HVBubbleEditor::extentOfAffordanceInFrame(const HVOperatorAffordance& affordance) const
{
    const Rect e = affordance.extent();
    if (!isTailAffordance(affordance) || e.isEmpty())
        return e;
    // With an editing angle of 30 degrees the box is turned by -30 here, so the later turn of the
    // whole frame by 30 brings it back over the handles.
    return ZVBoundsOfRotatedRectAroundPoint(-editingAngle(), editingCenter(), e);
}

void HVBubbleEditor::moveToPoint(Point point)
{
    if (balloonIsLocked())
        return;
    const std::shared_ptr<Bubble> b = bubble();
    const std::shared_ptr<Balloon> owner = balloon();
    if (b && owner && b->isPrimary()) {
        // The point is the new centre of the bubble, so the balloon moves by the same offset. With
        // the bubble at (100, 50), the balloon at (120, 80) and the point (110, 50), the offset is
        // (10, 0) and the balloon goes to (130, 80).
        const Point d(point.x - b->center().x, point.y - b->center().y);
        owner->moveToPoint(Point(owner->center().x + d.x, owner->center().y + d.y), true);
    } else {
        HVElementEditor::moveToPoint(point);
    }
    setNeedsDisplay();
}

void HVBubbleEditor::resizeToSize(Size size)
{
    if (balloonIsLocked())
        return;
    HVElementEditor::resizeToSize(size);
    const std::shared_ptr<Bubble> b = bubble();
    if (b && b->isPrimary())
        if (const std::shared_ptr<Balloon> owner = balloon()) {
            // Runs after the base has resized the bubble, so the tails are updated against the new
            // size.
            owner->updateTails();
            setNeedsDisplay();
        }
}

bool HVBubbleEditor::doubleHit(Point)
{
    if (balloonIsLocked())
        return false;
    const std::shared_ptr<Bubble> b = bubble();
    if (!b)
        return true;
    // The picture is dropped before the text editor opens on the same bubble.
    if (b->isImage())
        b->setImageHandle(nullptr);
    if (const std::shared_ptr<HVElementEditorInterface> interface = editorInterface())
        interface->presentTextEditorForElement(b);
    return true;
}
