#pragma once

// The eight resize handles around an operator's editing frame. Dragging one changes the
// size while the opposite handle keeps its page position (anchored mode), or the centre
// stays (centred mode); the drag can keep the aspect ratio, snaps to guides and grid
// while the element is axis-aligned, and flips onto the opposite handle when the
// pointer passes it. In the rotation mode the drag turns the element about its centre.
//
// Aligned with the editing angle: handle positions and hitTest points are operator
// coordinates, the drag's points page coordinates. What the platform decides (handle
// size, modifiers) are virtual predicates; the neutral handle size is 0, so nothing is
// hit until a subclass gives the handles a size.
//
// Every drag step recomputes the size from the drag's start (initial size, anchor and
// the total offset), so rounding does not build up over a long drag.

#include <ZVDodudKit/Subsystems/DodudEditing/Core/HVOperatorAffordance.h>

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Geometry.h>

#include <cstdint>

using HVResizeHandle = std::int64_t;

inline constexpr HVResizeHandle HVResizeHandleNone = 0;
inline constexpr HVResizeHandle HVResizeHandleTop = 1;
inline constexpr HVResizeHandle HVResizeHandleLeft = 2;
inline constexpr HVResizeHandle HVResizeHandleRight = 3;
inline constexpr HVResizeHandle HVResizeHandleBottom = 4;
inline constexpr HVResizeHandle HVResizeHandleTopLeft = 5;
inline constexpr HVResizeHandle HVResizeHandleTopRight = 6;
inline constexpr HVResizeHandle HVResizeHandleBottomLeft = 7;
inline constexpr HVResizeHandle HVResizeHandleBottomRight = 8;

// The handle across the frame from each handle, indexed by handle value.
inline constexpr std::int64_t gOppositeOperatorResizeHandle[9] = {0, 4, 3, 2, 1, 8, 7, 6, 5};

inline constexpr std::int64_t HVResizeModeAnchored = 0;
inline constexpr std::int64_t HVResizeModeCentered = 1;
inline constexpr std::int64_t HVResizeModeMatch = 2;
inline constexpr std::int64_t HVResizeModeRotate = 4;

class HVOperatorResizeAffordance : public HVOperatorAffordance {
public:
    HVOperatorResizeAffordance() = default;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // --- Geometry

    // The operator's editing frame (the zero rect without an operator).
    platform::Rect rectForResizeHandles() const;
    // The frame grown by the top-left handle's size on every side.
    platform::Rect extent() const override;
    // The rect after moving one handle by the offset, origin included.
    platform::Rect resizeRect(platform::Rect rect, platform::Point delta, HVResizeHandle handle) const;
    // The rect with the ratio (width / height) imposed along the handle's axes.
    platform::Rect rectFromRectWithAspectRatio(platform::Rect rect, float ratio, HVResizeHandle handle) const;
    // The size after moving one handle by the offset; the origin stays as given.
    platform::Rect _resizeRect(platform::Rect rect, platform::Point delta, HVResizeHandle handle) const;
    // (0, 0), logged, for a value outside 1 to 8.
    platform::Point pointForHandle(HVResizeHandle handle, platform::Rect rect) const;
    platform::Point pointForHandle(HVResizeHandle handle) const;

    // --- Predicates a platform subclass answers

    virtual platform::Size sizeForHandle(HVResizeHandle handle) const;
    virtual bool shouldShowHandle(HVResizeHandle handle);
    virtual bool shouldRotateWithHandle(HVResizeHandle handle) const;
    virtual std::int64_t currentResizeMode() const;
    virtual platform::Rect matchRect() const;
    virtual bool shouldResizeToSize(platform::Size size);
    virtual bool shouldMaintainAspectRatio() const;
    virtual bool shouldSnapRotation() const;
    virtual bool shouldSnapResize() const;

    // --- Hit testing (operator coordinates)

    bool _hitTestHandle(HVResizeHandle handle, platform::Point point);
    bool _multipleHandlesUnderPoint(platform::Point point);
    HVResizeHandle _handleWithPoint(platform::Point point);
    HVResizeHandle _bestResizeHandleForPoint(platform::Point point) const;
    // Makes the handle under the point active; a miss keeps the active one.
    bool hitTest(platform::Point point) override;

    // --- Drawing

    virtual void drawHandle(HVResizeHandle handle, platform::Point point);
    void drawHandles();
    virtual void drawBox() {}
    void draw() override;

    // --- The drag (page coordinates)

    virtual void resizeOperatorToSize(platform::Size size);
    virtual void moveOperatorToPoint(platform::Point point);
    void _resize();
    void _updateOperator();
    void modifiersChanged() override;
    // For the guide liner: 1 snaps y, 2 snaps x, 3 both.
    unsigned _dragDirectionMask() const;
    void beginDrag(platform::Point point) override;
    void continueDrag(platform::Point point) override;
    void endDrag(platform::Point point) override;

    std::int64_t mode() const { return _mode; }
    void setMode(std::int64_t mode) { _mode = mode; }
    HVResizeHandle activeHandle() const { return _activeHandle; }
    double aspectRatio() const { return _aspectRatio; }
    platform::Point anchorPoint() const { return _anchorPoint; }

private:
    HVResizeHandle _activeHandle = HVResizeHandleNone;
    std::int64_t _mode = HVResizeModeAnchored;
    double _aspectRatio = 0;
    platform::Point _initialCenter;
    platform::Size _initialSize;
    platform::Point _anchorPoint;
    double _angleOffset = 0;
    double _actualAngle = 0;
    bool _dragStarted = false;
};
