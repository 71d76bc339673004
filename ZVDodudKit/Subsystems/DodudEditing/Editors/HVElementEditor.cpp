/*
 * Ties one element to the operator machinery: it builds the handles that suit the element, follows
 * the element's changes and turns gestures into moves, resizes and rotations. initWithElement must
 * come before setPlatformInterface, which builds the handles and starts observing. From then on
 * elementChanged compares the handles with the element's lock and shape and rebuilds them when
 * they no longer match. _state records the gesture under way, and isReshaping and resizingMode
 * answer from it. Gestures that would alter a locked element are refused in the methods that apply
 * them.
 */
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVElementEditor.h>

#include <ZVDodudKit/Subsystems/DodudEditing/Core/HVOperatorTags.h>

#include <ZVDodudKit/Model/Elements/ElementNotifications.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Text/TextElement.h>
#include <ZVFoundation/Services/ZVNotificationCenter.h>
#include <ZVGraphicsKit/Geometry/ZVAffineTransform.h>

using Kind = HVElementEditorInterface::AffordanceKind;

// Both keys are registered with a getter alone, so they have no setter in the class record.
const platform::ClassInfo& HVElementEditor::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<HVElementEditor, HVOperator>("HVElementEditor")
        .property("element", &HVElementEditor::element)
        .property("state", &HVElementEditor::state)
        .build();
    return info;
}

HVElementEditor::~HVElementEditor()
{
    // The centre was given a plain this pointer, so the registration must not outlive the editor.
    stopObservingElement();
}

// Just stores the element; handles and observers follow when the platform interface is set.
void HVElementEditor::initWithElement(const std::shared_ptr<Element>& element)
{
    _element = element;
}

void HVElementEditor::stopObservingElement()
{
    // The flag makes this harmless to call twice, or when observing never began.
    if (!_observingElement)
        return;
    ZVNotificationCenter::defaultCenter().removeObserver(this, HVElementEditorElementNotificationCategory);
    _observingElement = false;
}

void HVElementEditor::setPlatformInterface(const std::shared_ptr<HVOperatorInterface>& interface)
{
    // The base goes first because building handles below depends on editorInterface() finding the
    // new interface.
    HVOperator::setPlatformInterface(interface);
    if (elementIsLocked())
        updateEditorForLockedElement();
    else
        updateEditorForUnlockedElement();
    // A second interface must not double the observations.
    stopObservingElement();
    if (!_element)
        return;
    ZVNotificationCenter& center = ZVNotificationCenter::defaultCenter();
    // The element is given as the object to observe, so that changes to other elements do not
    // reach this editor. Both registrations share one category, which lets stopObservingElement
    // drop them together.
    center.addObserver(this, &HVElementEditor::elementChanged, ElementChangedNotification, HVElementEditorElementNotificationCategory,
                       _element.get());
    center.addObserver(this, &HVElementEditor::elementWillChange, ElementWillChangeNotification,
                       HVElementEditorElementNotificationCategory, _element.get());
    _observingElement = true;
}

// Null when no interface is set and also when the one set is not meant for element editors, so
// callers test the result.
std::shared_ptr<HVElementEditorInterface> HVElementEditor::editorInterface() const
{
    return std::dynamic_pointer_cast<HVElementEditorInterface>(platformInterface());
}

// Null when the delegate is gone or answers just the general operator questions.
std::shared_ptr<HVElementEditorDelegate> HVElementEditor::editorDelegate() const
{
    return std::dynamic_pointer_cast<HVElementEditorDelegate>(delegate());
}

// --- Generators

std::shared_ptr<HVOperatorAffordance> HVElementEditor::affordanceOfKind(Kind kind)
{
    // The class comes from a static registry, yet no handles are made until an element editor
    // interface is set.
    if (!editorInterface())
        return nullptr;
    return newAffordanceOfClass(HVElementEditorInterface::affordanceClass(kind));
}

std::shared_ptr<HVOperatorAffordance> HVElementEditor::drawShapeAffordance() { return affordanceOfKind(Kind::DrawShape); }
std::shared_ptr<HVOperatorAffordance> HVElementEditor::imageParameterAffordance() { return affordanceOfKind(Kind::ImageParameter); }
std::shared_ptr<HVOperatorAffordance> HVElementEditor::lockedAffordance() { return affordanceOfKind(Kind::Locked); }
std::shared_ptr<HVOperatorAffordance> HVElementEditor::reshapeAffordance() { return affordanceOfKind(Kind::Reshape); }
std::shared_ptr<HVOperatorAffordance> HVElementEditor::reshapeLetteringAffordance() { return affordanceOfKind(Kind::ReshapeLettering); }
std::shared_ptr<HVOperatorAffordance> HVElementEditor::resizeAffordance() { return affordanceOfKind(Kind::Resize); }
std::shared_ptr<HVOperatorAffordance> HVElementEditor::smartShapeAffordance() { return affordanceOfKind(Kind::SmartShape); }
std::shared_ptr<HVOperatorAffordance> HVElementEditor::balloonTailAffordance() { return affordanceOfKind(Kind::BalloonTail); }
std::shared_ptr<HVOperatorAffordance> HVElementEditor::bubbleVarietyAffordance() { return affordanceOfKind(Kind::BubbleVariety); }
std::shared_ptr<HVOperatorAffordance> HVElementEditor::connectingTailAffordance() { return affordanceOfKind(Kind::ConnectingTail); }
std::shared_ptr<HVOperatorAffordance> HVElementEditor::rotationAffordance() { return affordanceOfKind(Kind::Rotation); }
std::shared_ptr<HVOperatorAffordance> HVElementEditor::instantAlphaAffordance() { return affordanceOfKind(Kind::InstantAlpha); }

// --- Affordance building

void HVElementEditor::addAffordanceWithTag(const std::shared_ptr<HVOperatorAffordance>& affordance, std::int64_t tag, bool enabled)
{
    // The generators can answer null, so callers pass their result on unchecked and rely on this
    // test.
    if (!affordance)
        return;
    // Tag and enabled state are set first, so the affordance is complete by the time it joins the
    // operator.
    affordance->setTag(tag);
    affordance->setEnabled(enabled);
    addAffordance(affordance);
}

// Rebuilds from nothing, so overrides call this first and then add their own handles. Without an
// element the resize and rotation handles are still added.
void HVElementEditor::updateAffordancesForUnlockedElement()
{
    removeAllAffordances();
    addAffordanceWithTag(resizeAffordance(), HVOperatorResizeAffordanceTag);
    addAffordanceWithTag(rotationAffordance(), HVEditorRotationAffordanceTag);
    if (!_element)
        return;
    // Remembers which kind of shape these handles were built for; elementChanged compares it with
    // the element to see whether they are out of date.
    _handlesForUserShape = _element->hasUserShape();
    const std::shared_ptr<HVElementEditorInterface> interface = editorInterface();
    // An element with a user shape gets reshape handles in any case; one with just an editable
    // shape gets them if the interface always offers reshaping. They start disabled and are
    // switched on by HVEditorReshapeExtension::startReshape.
    if (_element->hasUserShape() || (interface && interface->reshapingAlwaysAvailable() && _element->hasEditableShape()))
        addAffordanceWithTag(reshapeAffordance(), HVEditorReshapeAffordanceTag, false);
}

void HVElementEditor::updateAffordancesForLockedElement()
{
    removeAllAffordances();
    addAffordanceWithTag(lockedAffordance(), HVEditorLockedAffordanceTag);
}

void HVElementEditor::updateEditorForUnlockedElement()
{
    // Asks for a redraw while the old handles still count in the extent, then clears the
    // platform's tracking state before the affordances it may refer to are replaced.
    setNeedsDisplay();
    if (const std::shared_ptr<HVOperatorInterface> interface = platformInterface())
        interface->reset();
    updateAffordancesForUnlockedElement();
}

void HVElementEditor::updateEditorForLockedElement()
{
    setNeedsDisplay();
    // Same order as for an unlocked element: redraw, reset, then new handles.
    if (const std::shared_ptr<HVOperatorInterface> interface = platformInterface())
        interface->reset();
    updateAffordancesForLockedElement();
}

void HVElementEditor::elementWillChange(const platform::Notification&)
{
    // Covers the area the element is about to leave; elementChanged asks again for the area it
    // then occupies.
    setNeedsDisplay();
}

void HVElementEditor::elementChanged(const platform::Notification&)
{
    if (!_element)
        return;
    const bool locked = _element->locked();
    if (!locked) {
        const std::shared_ptr<HVElementEditorInterface> interface = editorInterface();
        const bool alwaysReshapable = interface && interface->reshapingAlwaysAvailable();
        // An interface that always offers reshaping skips this rebuild. Otherwise handles built
        // without a user shape are replaced once the element gains one, and the other way round.
        if (!alwaysReshapable && _element->hasUserShape() != _handlesForUserShape)
            updateAffordancesForUnlockedElement();
    }
    // The locked marker itself tells which handle set is in place, so no separate flag has to be
    // kept in step with the lock.
    const bool hasLockedMarker = bool(affordanceWithTag(HVEditorLockedAffordanceTag));
    if (!locked && hasLockedMarker) {
        updateEditorForUnlockedElement();
        return;
    }
    if (locked && !hasLockedMarker) {
        updateEditorForLockedElement();
        return;
    }
    // Reached when the lock and the marker agree, as after a plain move or a change of colour.
    setNeedsDisplay();
}

// --- Geometry

platform::Point HVElementEditor::center() const
{
    // This and the three getters after it answer zero values when there is no element, so callers
    // need no test of their own.
    return _element ? _element->center() : platform::Point();
}

platform::Rect HVElementEditor::frame() const
{
    return _element ? _element->frame() : platform::RectZero;
}

platform::Size HVElementEditor::editingSize() const
{
    return _element ? _element->size() : platform::Size();
}

double HVElementEditor::editingAngle() const
{
    return _element ? double(_element->angle()) : 0.0;
}

std::shared_ptr<Page> HVElementEditor::page() const
{
    // The element's own page wins. The delegate is asked when there is no element or it is not on
    // a page, and the result can still be null.
    if (_element)
        if (std::shared_ptr<Page> own = _element->page())
            return own;
    const std::shared_ptr<HVElementEditorDelegate> d = editorDelegate();
    return d ? d->pageForElementEditor(const_cast<HVElementEditor&>(*this)) : nullptr;
}

bool HVElementEditor::containsPoint(platform::Point point) const
{
    return _element && _element->containsPoint(point);
}

bool HVElementEditor::canDrawBottomMidAffordances() const
{
    // A text element too small for the handles hides them; elements of other kinds, or none, show
    // them.
    if (const auto* text = dynamic_cast<const TextElement*>(_element.get()))
        return !text->isTooSmall();
    return true;
}

void HVElementEditor::establishDrawingRotation()
{
    ZVAffineTransform::transformToRotateByDegrees(float(editingAngle()), editingCenter()).concat();
}

void HVElementEditor::beginRulerDecoration()
{
    if (const std::shared_ptr<HVOperatorInterface> interface = platformInterface(); interface && _element)
        interface->beginEchoingRectToRulers(_element->extent());
}

void HVElementEditor::continueRulerDecoration()
{
    if (const std::shared_ptr<HVOperatorInterface> interface = platformInterface(); interface && _element)
        interface->continueEchoingRectToRulers(_element->extent());
}

void HVElementEditor::endRulerDecoration()
{
    // Unlike the two methods above, this does not ask for an element, so an echo already begun can
    // be ended after the element is gone.
    if (const std::shared_ptr<HVOperatorInterface> interface = platformInterface())
        interface->stopEchoingRectToRulers();
}

void HVElementEditor::updatePanelMembershipWithPoint(platform::Point point)
{
    // Panels are not placed inside other panels by this method, and a multiple selection is left
    // alone.
    if (!_element || _element->isKindOfClass(Panel::staticClassInfo()))
        return;
    if (const std::shared_ptr<HVElementEditorDelegate> d = editorDelegate(); d && d->isMultipleSelectionForElementEditor(*this))
        return;
    const std::shared_ptr<Page> onPage = _element->page();
    if (!onPage)
        return;
    std::shared_ptr<Panel> panel = onPage->panelAtPoint(point);
    // A panel counts only if it lies lower in the page's order than the element. With the element
    // at index 3, a panel at 5 is dropped and one at 2 is kept.
    if (panel && onPage->zOrderIndexOfElement(*panel) > onPage->zOrderIndexOfElement(*_element))
        panel = nullptr;
    // Writes only on a real difference, which spares the element a needless change. A null panel
    // clears the membership.
    if (_element->panel() != panel)
        _element->setPanel(panel);
}

// --- Gestures

bool HVElementEditor::startMove(platform::Point point)
{
    _state = HVElementEditorStateMoving;
    // Both points start out equal, so no distance has been covered before the first drag.
    setCurrentPoint(point);
    setPreviousPoint(point);
    return true;
}

bool HVElementEditor::startRotate(platform::Point point)
{
    _state = HVElementEditorStateRotating;
    setCurrentPoint(point);
    setPreviousPoint(point);
    // Rotation also keeps its starting point, which a move does not set.
    setInitialPoint(point);
    return true;
}

bool HVElementEditor::startResize(platform::Point)
{
    _state = HVElementEditorStateResizing;
    // The hit point is ignored: the resize starts from the element's centre and is anchored there.
    setInitialPoint(center());
    setAnchorPoint(center());
    return true;
}

void HVElementEditor::moveToPoint(platform::Point point, bool withSubElements)
{
    // The lock is tested here as well as in the gesture entry points, because other code can call
    // this directly.
    if (!_element || _element->locked())
        return;
    _element->moveToPoint(point, withSubElements);
    setNeedsDisplay();
}

void HVElementEditor::resizeToSize(platform::Size size, bool withSubElements)
{
    if (!_element || _element->locked())
        return;
    _element->resizeToSize(size, withSubElements);
    setNeedsDisplay();
}

void HVElementEditor::rotateElement(const std::shared_ptr<Element>& element, float degrees)
{
    // The lock tested is that of this editor's own element, while the element turned is the one
    // passed in, which may be another.
    if (!element || elementIsLocked())
        return;
    element->rotateByDegrees(degrees, true);
    setNeedsDisplay();
}

bool HVElementEditor::drag(platform::Point point)
{
    if (!_element || _element->locked())
        return false;
    // Set before the base handles the drag, so isReshaping and resizingMode already answer for the
    // handle. Without an active handle the state from startMove, startRotate or startResize stays.
    if (activeAffordance())
        _state = HVElementEditorStateDraggingAffordance;
    return HVOperator::drag(point);
}

bool HVElementEditor::pinch(double factor)
{
    if (!_element || _element->locked())
        return false;
    // A pinch counts as a handle drag whether or not a handle is active.
    _state = HVElementEditorStateDraggingAffordance;
    return HVOperator::pinch(factor);
}

bool HVElementEditor::doubleHit(platform::Point)
{
    if (!_element || _element->locked())
        return false;
    if (auto text = std::dynamic_pointer_cast<TextElement>(_element))
        if (const std::shared_ptr<HVElementEditorInterface> interface = editorInterface())
            interface->presentTextEditorForElement(text);
    // The hit counts as handled for elements without text too; they just open no editor.
    return true;
}

std::shared_ptr<HVOperatorAffordance> HVElementEditor::doubleHitAffordance(platform::Point point)
{
    if (!_element || _element->locked())
        return nullptr;
    return HVOperator::doubleHitAffordance(point);
}

bool HVElementEditor::nudge(std::int64_t direction)
{
    if (!_element || _element->locked())
        return false;
    // Read before the base gets the nudge, so the answer describes the moment the key was pressed.
    const bool withSubElements = shouldNudgeSubElements();
    // If the base has dealt with the nudge, the element must not be moved as well.
    if (HVOperator::nudge(direction))
        return true;
    setNeedsDisplay();

    platform::Point step;
    switch (direction) {
    // Directions 0 and 1 step along y by -1 and 1, directions 2 and 3 along x by -1 and 1. Another
    // value leaves a zero step.
    case 0: step = platform::Point(0, -1); break;
    case 1: step = platform::Point(0, 1); break;
    case 2: step = platform::Point(-1, 0); break;
    case 3: step = platform::Point(1, 0); break;
    default: break;
    }
    const std::shared_ptr<HVElementEditorInterface> interface = editorInterface();
    // Scales the unit step. With direction 3, a factor of 10 and a centre at (50, 20), the target
    // is (60, 20). Without an interface the factor is 0 and the element stays where it is.
    const double factor = interface ? interface->nudgeFactor() : 0.0;
    step = platform::Point(step.x * factor, step.y * factor);

    // May differ from the edited element: a bubble editor answers the whole balloon for its
    // primary bubble.
    const std::shared_ptr<Element> moved = elementForDrag();
    if (!moved)
        return true;
    platform::Point target(moved->center().x + step.x, moved->center().y + step.y);
    std::shared_ptr<Page> targetPage;
    if (moved->isMainElement()) {
        if (const std::shared_ptr<HVOperatorInterface> converter = platformInterface()) {
            // Page coordinates mean something else on each page, so the target goes through
            // display coordinates, which the pages share, to find the page beneath it.
            const platform::Point inView = converter->convertPointFromPage(target, moved->page());
            targetPage = converter->pageAtPoint(inView);
            if (targetPage && targetPage != page()) {
                // The same display point expressed on the new page, so the element does not jump
                // as it changes pages.
                target = converter->convertPointToPage(inView, targetPage);
                moved->moveToPage(targetPage, withSubElements);
            }
        }
    }
    // Comes after moveToPage because the target may now be in the new page's coordinates.
    moved->moveToPoint(target, withSubElements);
    // Set even when the element stays on its page, so panel membership follows an ordinary nudge
    // too. It is null for elements that are not main elements and for targets off every page.
    if (targetPage)
        targetPage->updatePanelMembershipOfElement(moved, target);
    setNeedsDisplay();
    return true;
}

// More than a question: for an unlocked text element it also opens the text editor.
bool HVElementEditor::isPreparedToReceiveText()
{
    if (!_element || _element->locked())
        return false;
    auto text = std::dynamic_pointer_cast<TextElement>(_element);
    if (!text)
        return false;
    if (const std::shared_ptr<HVElementEditorInterface> interface = editorInterface())
        interface->presentTextEditorForElement(text);
    return true;
}

void HVElementEditor::wasActivated()
{
    auto text = std::dynamic_pointer_cast<TextElement>(_element);
    if (!text || !text->virgin())
        return;
    if (const std::shared_ptr<HVElementEditorInterface> interface = editorInterface())
        interface->presentTextEditorForElement(text);
    // Cleared even when no interface could open the editor, so a text element gets this treatment
    // on its first activation only.
    text->setVirgin(false);
}

void HVElementEditor::wasSelected()
{
    // Set before the base runs, so code called from there already sees the selected state.
    _state = HVElementEditorStateSelected;
    HVOperator::wasSelected();
}

bool HVElementEditor::isReshaping() const
{
    // An active handle is not enough; it must be in a drag, and the handle itself says whether
    // that drag reshapes.
    if (_state != HVElementEditorStateDraggingAffordance)
        return false;
    const std::shared_ptr<HVOperatorAffordance> active = activeAffordance();
    return active && active->isReshaping();
}

std::int64_t HVElementEditor::resizingMode() const
{
    // A resize begun with startResize answers 1. During a handle drag the resize affordance's own
    // "mode" is used, and other states answer 0.
    if (_state == HVElementEditorStateResizing)
        return 1;
    if (_state != HVElementEditorStateDraggingAffordance)
        return 0;
    const std::shared_ptr<HVOperatorAffordance> resize = affordanceWithTag(HVOperatorResizeAffordanceTag);
    // Not every resize affordance class need have the property, so the class record is asked
    // before the value is read by key.
    if (!resize || !resize->classInfo().property(u"mode"))
        return 0;
    return resize->valueForKey(u"mode").toInt64();
}

void HVElementEditor::beginEditing()
{
    for (const auto& affordance : affordances())
        affordance->editorWillBeginEditing();
}

void HVElementEditor::endEditing()
{
    // A drag still under way is ended first, while the state still says dragging, so the handle
    // can finish under the conditions it began with. The zero point is just a placeholder, as
    // there is no pointer position here.
    if (_state == HVElementEditorStateDraggingAffordance)
        if (const std::shared_ptr<HVOperatorAffordance> active = activeAffordance())
            active->endDrag(platform::Point());
    for (const auto& affordance : affordances())
        affordance->editorDidEndEditing();
    // Idle comes after the handles have been told and before the base ends its part, so the base
    // already finds the gesture over.
    _state = HVElementEditorStateIdle;
    HVOperator::endEditing();
}
