#pragma once

// The editor of one selected element: an operator bound to the element that builds its
// handle sets, moves, resizes, rotates and nudges it, follows its lock and opens the
// text editor of text elements. HVElementEditorFactory picks the class per element kind.
//
// Setting the platform interface (an HVElementEditorInterface) builds the affordances
// (the locked marker, or resize, rotation and possibly reshape handles) from the
// interface's registry and starts observing the element's ElementWillChangeNotification
// and ElementChangedNotification under "HVElementEditorElementNotificationCategory". The
// model posts those once per changed key, and only while the element lies on a page;
// each change redraws the editor, and a change of `locked` rebuilds its handles.
//
// Nothing here opens an undo group: the comic's undo tracking records the old values of
// everything the editor changes, within whatever group the gesture runs in.
//
// Two-step creation: std::make_shared (or the class record's createInstance), then
// initWithElement. Main thread only.

#include <ZVDodudKit/Subsystems/DodudEditing/Core/HVOperator.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVElementEditorDelegate.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVElementEditorInterface.h>

#include <ZVDodudKit/Model/Elements/Element.h>

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Geometry.h>
#include <Platform/Core/Notification.h>

#include <QString>

#include <cstdint>
#include <memory>

class Page;

// The category of the editors' element observations.
inline const QString HVElementEditorElementNotificationCategory = QStringLiteral("HVElementEditorElementNotificationCategory");

class HVElementEditor : public HVOperator {
public:
    // The editor's state.
    enum : std::int64_t {
        HVElementEditorStateIdle = 0,
        HVElementEditorStateSelected = 1,
        HVElementEditorStateMoving = 2,
        HVElementEditorStateResizing = 3,
        HVElementEditorStateRotating = 4,
        HVElementEditorStateDraggingAffordance = 5,
    };

    HVElementEditor() = default;
    // Ends the element observations.
    ~HVElementEditor() override;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // Holds the element for the editor's life.
    virtual void initWithElement(const std::shared_ptr<Element>& element);

    const std::shared_ptr<Element>& element() const { return _element; }
    std::int64_t state() const { return _state; }

    // The operator's, then the handles for the element's lock, then the observations.
    void setPlatformInterface(const std::shared_ptr<HVOperatorInterface>& interface) override;
    // The platform interface as an editor interface, or null.
    std::shared_ptr<HVElementEditorInterface> editorInterface() const;
    // The delegate's element-editor answers, or null for a delegate without them.
    std::shared_ptr<HVElementEditorDelegate> editorDelegate() const;

    // --- Affordance generators: the registry's class of that kind, made through
    // newAffordanceOfClass; null without a class, an interface or the delegate's consent.

    std::shared_ptr<HVOperatorAffordance> drawShapeAffordance();
    std::shared_ptr<HVOperatorAffordance> imageParameterAffordance();
    std::shared_ptr<HVOperatorAffordance> lockedAffordance();
    std::shared_ptr<HVOperatorAffordance> reshapeAffordance();
    std::shared_ptr<HVOperatorAffordance> reshapeLetteringAffordance();
    std::shared_ptr<HVOperatorAffordance> resizeAffordance();
    std::shared_ptr<HVOperatorAffordance> smartShapeAffordance();
    std::shared_ptr<HVOperatorAffordance> balloonTailAffordance();
    std::shared_ptr<HVOperatorAffordance> bubbleVarietyAffordance();
    std::shared_ptr<HVOperatorAffordance> connectingTailAffordance();
    std::shared_ptr<HVOperatorAffordance> rotationAffordance();
    std::shared_ptr<HVOperatorAffordance> instantAlphaAffordance();
    std::shared_ptr<HVOperatorAffordance> affordanceOfKind(HVElementEditorInterface::AffordanceKind kind);

    // --- Affordance building

    // Resize ("RSZR") and rotation ("ROTN") handles, and disabled reshape handles
    // ("RSHP") for a user-drawn outline, or for an editable one when the interface makes
    // reshaping always available.
    virtual void updateAffordancesForUnlockedElement();
    // The locked marker ("LCKD") alone.
    virtual void updateAffordancesForLockedElement();
    // Redraw, the interface's reset, then the handles.
    void updateEditorForUnlockedElement();
    void updateEditorForLockedElement();
    virtual void elementWillChange(const platform::Notification& notification);
    // Follows a drawn outline and the lock, else redraws.
    virtual void elementChanged(const platform::Notification& notification);

    // --- Geometry, from the element

    platform::Point center() const override;
    platform::Point editingCenter() const override { return center(); }
    platform::Point centerForDrag() const override { return center(); }
    platform::Rect frame() const override;
    platform::Rect editingFrame() const override { return frame(); }
    platform::Size editingSize() const override;
    double editingAngle() const override;
    // The element's page, or the delegate's for an element not yet placed.
    std::shared_ptr<Page> page() const;
    bool containsPoint(platform::Point point) const override;
    bool isResponsibleForElement(const Element& element) const { return _element.get() == &element; }
    // What a move carries.
    virtual std::shared_ptr<Element> elementForDrag() const { return _element; }
    // NO for a text element whose text does not fit.
    bool canDrawBottomMidAffordances() const override;
    // The element's rotation about its centre, concatenated onto the current context.
    void establishDrawingRotation() override;
    void beginRulerDecoration() override;
    void continueRulerDecoration() override;
    void endRulerDecoration() override;
    // The element joins the panel under the point, or none when that panel lies in front
    // of it; not for a panel, nor within a multiple selection.
    void updatePanelMembershipWithPoint(platform::Point point) override;
    virtual void willEditElement() {}

    // --- Gestures

    virtual bool startMove(platform::Point point);
    virtual bool startRotate(platform::Point point);
    virtual bool startResize(platform::Point point);
    void moveToPoint(platform::Point point) override { moveToPoint(point, true); }
    // Nothing on a locked element.
    virtual void moveToPoint(platform::Point point, bool withSubElements);
    virtual bool resizeSubElements() const { return true; }
    void resizeToSize(platform::Size size) override { resizeToSize(size, true); }
    virtual void resizeToSize(platform::Size size, bool withSubElements);
    // The new absolute angle.
    void rotateByDegrees(float degrees) override { rotateElement(_element, degrees); }
    virtual void rotateElement(const std::shared_ptr<Element>& element, float degrees);
    bool drag(platform::Point point) override;
    bool pinch(double factor) override;
    bool doubleHit(platform::Point point) override;
    std::shared_ptr<HVOperatorAffordance> doubleHitAffordance(platform::Point point) override;
    virtual bool shouldNudgeSubElements() const { return true; }
    // 0 up, 1 down, 2 left, 3 right by the interface's nudge factor; a centre that falls
    // on another page under the interface's pageAtPoint takes the element there.
    bool nudge(std::int64_t direction) override;
    bool isPreparedToReceiveText() override;
    // A virgin text element opens its text editor at once.
    void wasActivated() override;
    // State 1, then the operator's redraw.
    void wasSelected() override;
    bool isMoving() const { return _state == HVElementEditorStateMoving; }
    bool isResizing() const { return _state == HVElementEditorStateResizing; }
    virtual bool isReshaping() const;
    // 1 while resizing; while an affordance is dragged, the "mode" of the resize
    // handles ("RSZR", read by key-value coding); else 0.
    std::int64_t resizingMode() const;
    bool isTextEditor() const override { return false; }
    bool isValid() const override { return true; }
    void beginEditing() override;
    // Ends an affordance drag, tells the affordances, back to idle, then the operator's.
    void endEditing() override;

protected:
    void setState(std::int64_t state) { _state = state; }
    // Tags and adds the affordance (when there is one), enabled or not.
    void addAffordanceWithTag(const std::shared_ptr<HVOperatorAffordance>& affordance, std::int64_t tag, bool enabled = true);
    bool elementIsLocked() const { return _element && _element->locked(); }

private:
    void stopObservingElement();

    std::shared_ptr<Element> _element;
    std::int64_t _state = HVElementEditorStateIdle;
    bool _observingElement = false;
    // Whether the unlocked handles were built for a user-drawn outline. Kept rather than
    // read off the reshape handles: without them (no class installed, or refused) every
    // change would rebuild the handles and drop the one being dragged.
    bool _handlesForUserShape = false;
};
