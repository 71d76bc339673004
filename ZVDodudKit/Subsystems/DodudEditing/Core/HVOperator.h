#pragma once

// The base of everything that edits the comic with handles: the tools the comic view
// hands its events to and the editor of every selected element. An operator owns an
// ordered list of affordances (interactive handle sets) and one of decorations (passive
// read-outs); it sends hits, drags, nudges, deletes and alignments to the affordance
// being worked, draws both lists and answers the area it covers.
//
// It is platform-neutral: events, views, cursors and text views belong to its platform
// interface (HVOperatorInterface), which it owns; what it needs of its owner it asks its
// delegate (HVOperatorDelegate), held weakly under the key "delegate". Whoever sets the
// delegate registers the operator with ZVReferrerCenter as its referrer under that key;
// close unregisters it. A missing delegate or interface answers every question with
// zero: NO, nil, 0, the zero rect, and nothing is sent.
//
// Geometry: page coordinates (origin at the page's top-left, y down). Operator
// coordinates are page coordinates turned by minus the editing angle about the editing
// centre, so an element's unrotated frame is axis-aligned in them.
//
// Make it with std::make_shared: affordances and interfaces register their weak link to
// it with ZVReferrerCenter, which needs it owned. Main thread only.

#include <ZVDodudKit/Subsystems/DodudEditing/Core/HVOperatorAffordance.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Core/HVOperatorDecoration.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Core/HVOperatorDelegate.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Core/HVOperatorInterface.h>

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Geometry.h>
#include <Platform/Core/Object.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class HVOperatorExtension;

class HVOperator : public platform::Object {
public:
    using AffordanceList = std::vector<std::shared_ptr<HVOperatorAffordance>>;
    using DecorationList = std::vector<std::shared_ptr<HVOperatorDecoration>>;

    // init: empty lists, no delegate, no platform interface.
    HVOperator() = default;
    // Releases the active affordance, sends every affordance willBeRemoved (their link
    // to the operator already reads null) and forgets every referrer that points here.
    ~HVOperator() override;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // --- Creation and platform

    // The interface answered by the operator; a tool answers itself.
    virtual std::shared_ptr<HVOperatorInterface> platformInterface() const { return _platformInterface; }
    // Holds the new interface, drops the old extension and takes the one the new
    // interface's class answers for the operator (none without an interface).
    virtual void setPlatformInterface(const std::shared_ptr<HVOperatorInterface>& interface);
    const std::shared_ptr<HVOperatorExtension>& extension() const { return _extension; }
    std::shared_ptr<HVOperatorDelegate> delegate() const { return _delegate.lock(); }
    // Assigns without retaining and without registering (the caller registers).
    void setDelegate(const std::shared_ptr<HVOperatorDelegate>& delegate);
    std::shared_ptr<HVOperatorAffordance> activeAffordance() const { return _activeAffordance.load(); }
    void setActiveAffordance(const std::shared_ptr<HVOperatorAffordance>& affordance) { _activeAffordance.store(affordance); }
    // The pointer at the start of a move or rotation and the one before.
    platform::Point currentPoint() const { return _currentPoint; }
    platform::Point previousPoint() const { return _previousPoint; }
    platform::Point initialPoint() const { return _initialPoint; }
    platform::Point anchorPoint() const { return _anchorPoint; }
    // The delegate's comic view.
    std::shared_ptr<platform::Object> dodudView();
    // The delegate's isOperatorRespondingToUserInput.
    virtual bool isRespondingToUserInput();

    // --- Geometry (element editors answer from their element)

    virtual platform::Point center() const { return platform::Point(); }
    virtual platform::Rect frame() const { return platform::RectZero; }
    // Degrees.
    virtual double editingAngle() const { return 0; }
    virtual platform::Point editingCenter() const { return center(); }
    virtual platform::Size editingSize() const { return frame().size; }
    virtual platform::Rect editingFrame() const { return frame(); }
    virtual platform::Point centerForRotation() const { return center(); }
    virtual platform::Point centerForDrag() const { return center(); }
    virtual bool maintainAspectRatio() const { return false; }
    // Whether resize handles may sit on the bottom edge's midpoint.
    virtual bool canDrawBottomMidAffordances() const { return true; }
    virtual bool isTextEditor() const { return false; }
    virtual bool isValid() const { return true; }
    virtual bool isPreparedToReceiveText() { return false; }
    // The frame united with the extent of every enabled affordance. Unions skip empty
    // rects, so an affordance or decoration of no extent adds nothing.
    virtual platform::Rect frameExpandedForAffordances() const;
    // The area the operator covers: the expanded frame grown by 1 point, turned by the
    // editing angle about the editing centre, united with the enabled decorations'
    // extents, adjusted by the interface.
    virtual platform::Rect extent() const;
    platform::Rect extentWithoutAffordances() const;
    platform::Rect frameWithoutDecorations() const { return frameExpandedForAffordances(); }
    // Page to operator coordinates and back (the point itself at an angle of exactly 0).
    platform::Point convertPointToOperator(platform::Point point) const;
    platform::Point convertPointFromOperator(platform::Point point) const;
    virtual bool containsPoint(platform::Point point) const;

    // --- Affordances

    // A new affordance of the class for the caller to add, or null: when the delegate
    // refuses (or there is none), when the class is null, is no affordance class or
    // cannot make instances. The new affordance is registered with ZVReferrerCenter as
    // the operator's referrer under "operator".
    std::shared_ptr<HVOperatorAffordance> newAffordanceOfClass(const platform::ClassInfo* affordanceClass);
    // The list, after validateAffordances.
    AffordanceList affordances();
    // Drops every affordance that is no longer valid (the active one cleared when it is
    // among them), each told willBeRemoved once.
    void validateAffordances();
    void addAffordance(const std::shared_ptr<HVOperatorAffordance>& affordance);
    // The first affordance with the tag, or null.
    std::shared_ptr<HVOperatorAffordance> affordanceWithTag(std::int64_t tag) const;
    void removeAffordance(const std::shared_ptr<HVOperatorAffordance>& affordance);
    void removeAffordanceWithTag(std::int64_t tag);
    void removeAllAffordances();
    void removeSecondaryAffordances();

    // --- Decorations

    const DecorationList& decorations() const { return _decorations; }
    void addDecoration(const std::shared_ptr<HVOperatorDecoration>& decoration);
    std::shared_ptr<HVOperatorDecoration> decorationWithTag(std::int64_t tag) const;
    void removeDecorationWithTag(std::int64_t tag);
    void removeAllDecorations();
    // Every decoration, enabled or not, moves to the interface's best location for its
    // type.
    void updateDecorationsLocations();
    // Element editors echo their element's extent to the rulers through these.
    virtual void beginRulerDecoration() {}
    virtual void continueRulerDecoration() {}
    virtual void endRulerDecoration() {}

    // --- Display

    // The interface's needsDisplayInRect with the extent.
    virtual void setNeedsDisplay();
    void draw() { drawRect(extent()); }
    // Nothing while the interface edits text; else the aligned affordances inside the
    // editing rotation, the unaligned ones, then (only while responding to user input)
    // the enabled decorations. The rect does not clip.
    virtual void drawRect(platform::Rect rect);
    // Element editors concatenate their rotation onto the current graphics state.
    virtual void establishDrawingRotation() {}
    void drawAlignedAffordances();
    void drawUnalignedAffordances();
    void drawDecorations();

    // --- Interaction

    virtual bool hit(platform::Point point) { return containsPoint(point); }
    // The last enabled affordance whose hitTest accepts the point becomes active and is
    // the answer; null (the active one unchanged) when none does.
    std::shared_ptr<HVOperatorAffordance> hitAffordance(platform::Point point);
    virtual bool doubleHit(platform::Point point);
    // Searched as hitAffordance, with doubleHitTest; the active affordance stays.
    virtual std::shared_ptr<HVOperatorAffordance> doubleHitAffordance(platform::Point point);
    bool affordanceHandleContainsPoint(platform::Point point);
    // The active affordance's continueDrag (page coordinates), then the read-outs move.
    virtual bool drag(platform::Point point);
    virtual bool pinch(double factor);
    // 0 up, 1 down, 2 left, 3 right: the active affordance's nudgeSelection.
    virtual bool nudge(std::int64_t direction);
    bool validate();
    void modifiersChanged();
    // "delete" is a C++ keyword: the active affordance's deleteSelection.
    virtual bool delete_();
    virtual bool align(std::int64_t kind);
    virtual void moveToPoint(platform::Point) {}
    virtual void rotateByDegrees(float) {}
    virtual void resizeToSize(platform::Size) {}
    virtual void updatePanelMembershipWithPoint(platform::Point) {}
    virtual void beginEditing() {}
    virtual void viewDidAutoscrollByDelta(platform::Point) {}
    // Redraws, removes every decoration and ends the interface's editing.
    virtual void endEditing();

    // --- Life cycle

    virtual void wasActivated() {}
    virtual void wasSelected() { setNeedsDisplay(); }
    // Ends the interface's editing, tells every affordance willBeRemoved, redraws and
    // closes (whose removeAllAffordances tells them once more).
    virtual void wasDeactivated();
    // Removes every affordance, unregisters the operator as its delegate's referrer and
    // drops the delegate.
    virtual void close();

protected:
    // An enabled affordance's share of frameExpandedForAffordances: its extent here.
    virtual platform::Rect extentOfAffordanceInFrame(const HVOperatorAffordance& affordance) const { return affordance.extent(); }
    void setCurrentPoint(platform::Point point) { _currentPoint = point; }
    void setPreviousPoint(platform::Point point) { _previousPoint = point; }
    void setInitialPoint(platform::Point point) { _initialPoint = point; }
    void setAnchorPoint(platform::Point point) { _anchorPoint = point; }
    // The delegate as a runtime object (for ZVReferrerCenter and key-value coding).
    std::shared_ptr<platform::Object> delegateObject() const;

private:
    friend class HVOperatorAffordance;
    // The page point in the affordance's own space (operator coordinates when aligned).
    platform::Point pointForAffordance(const HVOperatorAffordance& affordance, platform::Point point) const;

    std::weak_ptr<HVOperatorDelegate> _delegate;
    AffordanceList _affordances;
    std::atomic<std::shared_ptr<HVOperatorAffordance>> _activeAffordance;
    DecorationList _decorations;
    std::shared_ptr<HVOperatorExtension> _extension;
    platform::Point _currentPoint;
    platform::Point _previousPoint;
    platform::Point _initialPoint;
    platform::Point _anchorPoint;
    std::shared_ptr<HVOperatorInterface> _platformInterface;
    // Set while frameExpandedForAffordances gathers the affordances' extents.
    mutable int _gatheringAffordanceExtents = 0;
};
