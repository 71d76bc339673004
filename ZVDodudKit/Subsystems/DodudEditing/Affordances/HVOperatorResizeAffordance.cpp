/*
 * Lets the pointer take one of eight handles and resizes or turns the operator while it moves.
 * hitTest stores the active handle, beginDrag records the start state, and continueDrag snaps the
 * pointer step and goes through _updateOperator to _resize, which applies a size and then moves
 * the operator so that its fixed point stays put. _updateOperator may then swap the active handle
 * and restart from the new state. A hit has to come before the drag, because the start point and
 * the anchor are derived from the active handle.
 */
#include <ZVDodudKit/Subsystems/DodudEditing/Affordances/HVOperatorResizeAffordance.h>

#include <ZVDodudKit/Subsystems/DodudEditing/Core/HVOperator.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Core/HVOperatorDelegate.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Readouts/HVOperatorAngleDecoration.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Readouts/HVOperatorSizeDecoration.h>
#include <ZVDodudKit/Subsystems/Tools/HVSmartGridSnapper.h>
#include <ZVDodudKit/Subsystems/Tools/HVSmartGuideLiner.h>

#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVFoundation/Services/ZVReferrerCenter.h>
#include <ZVGraphicsKit/Geometry/ZVAffineTransform.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>

#include <algorithm>
#include <cmath>

namespace {

// The range test keeps a stray value from reading outside the nine table entries. TopLeft (5)
// gives BottomRight (8), and None gives None.
HVResizeHandle oppositeHandle(HVResizeHandle handle)
{
    return handle >= 0 && handle <= 8 ? gOppositeOperatorResizeHandle[handle] : HVResizeHandleNone;
}

// Relies on the numbering, with edges at 1 to 4 and corners at 5 to 8. Renumbering the handles
// would break this and the range tests further down.
bool isEdgeHandle(HVResizeHandle handle)
{
    return handle >= HVResizeHandleTop && handle <= HVResizeHandleBottom;
}

// Keeps both sides at 1 or more, so a handle dragged past its opposite leaves a sliver instead of
// a negative size.
platform::Size clampedSize(platform::Size size)
{
    return platform::Size(std::max(size.width, 1.0), std::max(size.height, 1.0));
}

bool isInvalidPoint(platform::Point p)
{
    return p.x == ZVPointInvalid.x && p.y == ZVPointInvalid.y;
}

}  // namespace

const platform::ClassInfo& HVOperatorResizeAffordance::staticClassInfo()
{
    static const platform::ClassInfo info =
        platform::ClassBuilder<HVOperatorResizeAffordance, HVOperatorAffordance>("HVOperatorResizeAffordance")
            .property("mode", &HVOperatorResizeAffordance::mode, &HVOperatorResizeAffordance::setMode)
            .build();
    return info;
}

// --- Geometry

platform::Rect HVOperatorResizeAffordance::rectForResizeHandles() const
{
    const std::shared_ptr<HVOperator> owner = operator_();
    return owner ? owner->editingFrame() : platform::RectZero;
}

// Handles of 8 by 8 around a 100 by 50 frame give an extent of 116 by 66; with the neutral size 0
// the extent is the frame itself.
platform::Rect HVOperatorResizeAffordance::extent() const
{
    const platform::Size handle = sizeForHandle(HVResizeHandleTopLeft);
    return rectForResizeHandles().insetBy(-handle.width, -handle.height);
}

// A top or left handle shifts the origin and takes the same amount off the size, which keeps the
// opposite side in place. For a rect at (10, 10) of 100 by 50, TopLeft moved by (5, -10) gives
// origin (15, 0) and size 95 by 60: the right edge is still at 110 and the bottom at 60.
platform::Rect HVOperatorResizeAffordance::resizeRect(platform::Rect rect, platform::Point d, HVResizeHandle handle) const
{
    platform::Rect r = rect;
    switch (handle) {
    case HVResizeHandleTop:
        r.origin.y += d.y;
        r.size.height -= d.y;
        break;
    case HVResizeHandleLeft:
        r.origin.x += d.x;
        r.size.width -= d.x;
        break;
    case HVResizeHandleRight:
        r.size.width += d.x;
        break;
    case HVResizeHandleBottom:
        r.size.height += d.y;
        break;
    case HVResizeHandleTopLeft:
        r.origin.x += d.x;
        r.origin.y += d.y;
        r.size.width -= d.x;
        r.size.height -= d.y;
        break;
    case HVResizeHandleTopRight:
        r.origin.y += d.y;
        r.size.width += d.x;
        r.size.height -= d.y;
        break;
    case HVResizeHandleBottomLeft:
        r.origin.x += d.x;
        r.size.width -= d.x;
        r.size.height += d.y;
        break;
    // None counts as BottomRight here, whereas _resizeRect applies no offset for it.
    case HVResizeHandleNone:
    case HVResizeHandleBottomRight:
        r.size.width += d.x;
        r.size.height += d.y;
        break;
    default:
        break;
    }
    r.size = clampedSize(r.size);
    return r;
}

// On an edge handle the dragged side leads and the other is derived from it. The ratio is used as
// a divisor, so the caller has to pass a positive, finite one, as _resize makes sure of.
platform::Rect HVOperatorResizeAffordance::rectFromRectWithAspectRatio(platform::Rect rect, float ratio,
                                                                       HVResizeHandle handle) const
{
    platform::Rect r = rect;
    if (handle >= HVResizeHandleTopLeft && handle <= HVResizeHandleBottomRight) {
        // On a corner the side that is shorter in the ratio leads. A size of 100 by 80 becomes 160
        // by 80 with ratio 2, and 100 by 200 with ratio 0.5.
        if (ratio < 1)
            r.size.height = r.size.width / ratio;
        else
            r.size.width = ratio * r.size.height;
    } else if (handle == HVResizeHandleLeft || handle == HVResizeHandleRight) {
        r.size.height = r.size.width / ratio;
    } else if (handle == HVResizeHandleTop || handle == HVResizeHandleBottom) {
        r.size.width = ratio * r.size.height;
    }
    return r;
}

// Enough for _resize, which takes only the size from here and settles the position afterwards by
// moving the operator. With a width of 100, Left moved by 30 gives 70, and moved by 150 gives 1
// through the clamp.
platform::Rect HVOperatorResizeAffordance::_resizeRect(platform::Rect rect, platform::Point d, HVResizeHandle handle) const
{
    platform::Size s = rect.size;
    switch (handle) {
    case HVResizeHandleTop:
        s.height -= d.y;
        break;
    case HVResizeHandleLeft:
        s.width -= d.x;
        break;
    case HVResizeHandleRight:
        s.width += d.x;
        break;
    case HVResizeHandleBottom:
        s.height += d.y;
        break;
    case HVResizeHandleTopLeft:
        s.width -= d.x;
        s.height -= d.y;
        break;
    case HVResizeHandleTopRight:
        s.width += d.x;
        s.height -= d.y;
        break;
    case HVResizeHandleBottomLeft:
        s.width -= d.x;
        s.height += d.y;
        break;
    case HVResizeHandleBottomRight:
        s.width += d.x;
        s.height += d.y;
        break;
    default:
        break;
    }
    return platform::Rect(rect.origin, clampedSize(s));
}

platform::Point HVOperatorResizeAffordance::pointForHandle(HVResizeHandle handle, platform::Rect r) const
{
    switch (handle) {
    case HVResizeHandleTop:
        return platform::Point(r.midX(), r.minY());
    case HVResizeHandleLeft:
        return platform::Point(r.minX(), r.midY());
    case HVResizeHandleRight:
        return platform::Point(r.maxX(), r.midY());
    case HVResizeHandleBottom:
        return platform::Point(r.midX(), r.maxY());
    case HVResizeHandleTopLeft:
        return platform::Point(r.minX(), r.minY());
    case HVResizeHandleTopRight:
        return platform::Point(r.maxX(), r.minY());
    case HVResizeHandleBottomLeft:
        return platform::Point(r.minX(), r.maxY());
    case HVResizeHandleBottomRight:
        return platform::Point(r.maxX(), r.maxY());
    default:
        ZV_ERROR(QStringLiteral("unexpected handle %1").arg(handle));
        return platform::Point(0, 0);
    }
}

platform::Point HVOperatorResizeAffordance::pointForHandle(HVResizeHandle handle) const
{
    return pointForHandle(handle, rectForResizeHandles());
}

// --- Predicates

platform::Size HVOperatorResizeAffordance::sizeForHandle(HVResizeHandle) const
{
    return platform::Size(0, 0);
}

// Decides about grabbing as well as drawing, since _hitTestHandle asks here first.
bool HVOperatorResizeAffordance::shouldShowHandle(HVResizeHandle handle)
{
    const std::shared_ptr<HVOperator> owner = operator_();
    const std::shared_ptr<HVOperatorDelegate> delegate = owner ? owner->delegate() : nullptr;
    if (delegate && delegate->isOperatorRespondingToUserInput(*owner))
        return handle == _activeHandle;
    // Edge handles need more than 50 units of scaled side length, which keeps them from crowding
    // the corners. A width of 40 hides Top and Bottom at scale 1 and shows them at 1.5, where it
    // measures 60. Without a delegate the scale is 0 and the edge handles stay hidden.
    const float scale = delegate ? delegate->scaleForOperator(*owner) : 0.0f;
    const platform::Rect r = rectForResizeHandles();
    if (handle == HVResizeHandleTop || handle == HVResizeHandleBottom)
        return scale * float(r.size.width) > 50.0f;
    if (handle == HVResizeHandleLeft || handle == HVResizeHandleRight)
        return scale * float(r.size.height) > 50.0f;
    return true;
}

bool HVOperatorResizeAffordance::shouldRotateWithHandle(HVResizeHandle) const
{
    return false;
}

std::int64_t HVOperatorResizeAffordance::currentResizeMode() const
{
    return HVResizeModeAnchored;
}

// A null rect means there is nothing to match, and _resize then keeps the dragged size.
platform::Rect HVOperatorResizeAffordance::matchRect() const
{
    return platform::Rect::null();
}

bool HVOperatorResizeAffordance::shouldResizeToSize(platform::Size)
{
    return true;
}

// A subclass may answer true although the operator itself does not ask for it; _resize then takes
// the ratio from the current size instead of the one stored by beginDrag.
bool HVOperatorResizeAffordance::shouldMaintainAspectRatio() const
{
    const std::shared_ptr<HVOperator> owner = operator_();
    return owner && owner->maintainAspectRatio();
}

bool HVOperatorResizeAffordance::shouldSnapRotation() const
{
    return false;
}

bool HVOperatorResizeAffordance::shouldSnapResize() const
{
    return true;
}

// --- Hit testing

bool HVOperatorResizeAffordance::_hitTestHandle(HVResizeHandle handle, platform::Point point)
{
    if (!shouldShowHandle(handle))
        return false;
    // A handle without area has no place to grab: the hit margin alone would otherwise
    // make the neutral (size 0) handles grabbable.
    const platform::Size size = sizeForHandle(handle);
    if (!(size.width > 0 && size.height > 0))
        return false;
    const std::shared_ptr<HVOperator> owner = operator_();
    const std::shared_ptr<HVOperatorDelegate> delegate = owner ? owner->delegate() : nullptr;
    const double scale = delegate ? delegate->scaleForOperator(*owner) : 0.0;
    return handleRect(ZVMakeRectFromCenterAndSize(pointForHandle(handle), size), point, scale);
}

// Counting stops at the second hit, as the caller only needs to know whether the choice is
// ambiguous.
bool HVOperatorResizeAffordance::_multipleHandlesUnderPoint(platform::Point point)
{
    int hits = 0;
    for (HVResizeHandle h = HVResizeHandleTop; h <= HVResizeHandleBottomRight && hits < 2; ++h)
        if (_hitTestHandle(h, point))
            ++hits;
    return hits >= 2;
}

// Overlapping handles give None rather than a guess, so a point that touches two of them starts no
// resize.
HVResizeHandle HVOperatorResizeAffordance::_handleWithPoint(platform::Point point)
{
    if (_multipleHandlesUnderPoint(point)) {
        ZV_DEBUG(QStringLiteral("multiple handles touched"));
        return HVResizeHandleNone;
    }
    HVResizeHandle best = HVResizeHandleNone;
    // Starting with the distance to the centre means a handle must be nearer to the point than the
    // centre is. In a frame 20 wide, a point on the middle line at x 14 is 4 from the centre and 6
    // from the Right handle, so Right is not taken even if its margin covers the point.
    float d = float(ZVDistanceBetweenPoints(point, ZVCenterOfRect(rectForResizeHandles())));
    for (HVResizeHandle h = HVResizeHandleTop; h <= HVResizeHandleBottomRight; ++h) {
        if (!_hitTestHandle(h, point))
            continue;
        const float e = float(ZVDistanceBetweenPoints(point, pointForHandle(h)));
        if (e < d)
            best = h;
        d = std::min(d, e);
    }
    return best;
}

// Tells which handle the drag should continue with, in operator coordinates. The comparison is
// strict, so a tie keeps the active handle.
HVResizeHandle HVOperatorResizeAffordance::_bestResizeHandleForPoint(platform::Point q) const
{
    HVResizeHandle best = _activeHandle;
    float d = float(ZVDistanceBetweenPoints(q, pointForHandle(_activeHandle)));
    auto consider = [&](HVResizeHandle candidate) {
        const float e = float(ZVDistanceBetweenPoints(q, pointForHandle(candidate)));
        if (e < d)
            best = candidate;
        d = std::min(d, e);
    };
    // An edge handle can only flip to the edge across from it, because it changes just one
    // dimension; a corner can turn into any other corner.
    if (isEdgeHandle(_activeHandle)) {
        consider(oppositeHandle(_activeHandle));
    } else {
        for (HVResizeHandle c = HVResizeHandleTopLeft; c <= HVResizeHandleBottomRight; ++c)
            consider(c);
    }
    // Being nearer is not enough for a flip. With Left active at x 0 and Right at x 100, a pointer
    // at 80 is nearer to Right but still between the two, so Left stays; at 110 the drag flips to
    // Right. The y values decide only when both handles share the same x.
    const platform::Point a = pointForHandle(_activeHandle);
    const platform::Point b = pointForHandle(best);
    // Between the two handles the pointer has not passed the nearer one yet.
    if (b.x != a.x)
        return (q.x - a.x) * (q.x - b.x) < 0 ? _activeHandle : best;
    return (q.y - a.y) * (q.y - b.y) < 0 ? _activeHandle : best;
}

bool HVOperatorResizeAffordance::hitTest(platform::Point point)
{
    const HVResizeHandle h = _handleWithPoint(point);
    if (h != HVResizeHandleNone)
        _activeHandle = h;
    return h != HVResizeHandleNone;
}

// --- Drawing

void HVOperatorResizeAffordance::drawHandle(HVResizeHandle, platform::Point)
{
}

void HVOperatorResizeAffordance::drawHandles()
{
    for (HVResizeHandle h = HVResizeHandleTop; h <= HVResizeHandleBottomRight; ++h)
        if (shouldShowHandle(h))
            drawHandle(h, pointForHandle(h));
}

// The box goes first so that the handles lie on top of it.
void HVOperatorResizeAffordance::draw()
{
    drawBox();
    drawHandles();
}

// --- The drag

void HVOperatorResizeAffordance::resizeOperatorToSize(platform::Size size)
{
    if (const std::shared_ptr<HVOperator> owner = operator_())
        owner->resizeToSize(size);
}

void HVOperatorResizeAffordance::moveOperatorToPoint(platform::Point point)
{
    if (const std::shared_ptr<HVOperator> owner = operator_())
        owner->moveToPoint(point);
}

// Computes the size, applies it, and only then corrects the position. It reads the stored start
// state and never changes it, so it can be repeated for the same pointer position.
void HVOperatorResizeAffordance::_resize()
{
    const std::shared_ptr<HVOperator> owner = operator_();
    if (!owner)
        return;
    const bool centered = _mode == HVResizeModeCentered;
    const platform::Point offset = ZVDeltaBetweenPoints(currentPoint(), initialPoint());
    // The pointer offset is in page coordinates while the sides belong to the unrotated frame, so
    // the editing angle is turned back out. At 90 degrees a purely vertical page offset changes
    // the width.
    platform::Point d = ZVAffineTransform::transformToRotateByDegrees(-float(owner->editingAngle()), platform::Point(0, 0))
                            .transformPoint(offset);
    const platform::Point base = centered ? _initialCenter : _anchorPoint;
    const platform::Rect start = ZVMakeRectFromCenterAndSize(_initialCenter, _initialSize);
    // With the centre fixed both sides move, so the change counts twice: dragging Right by 10 adds
    // 20 to the width and the edge stays under the pointer.
    if (centered)
        d = platform::Point(2 * d.x, 2 * d.y);
    platform::Size size = _resizeRect(start, d, _activeHandle).size;
    // A refusal leaves size and position as they are. The question is about the dragged size,
    // before matching and aspect ratio alter it.
    if (!shouldResizeToSize(size))
        return;
    // A corner takes both dimensions of the match rect, an edge only the one it controls. The
    // aspect ratio comes afterwards and can still change the result.
    if (_mode == HVResizeModeMatch) {
        const platform::Rect m = matchRect();
        if (!m.isNull()) {
            if (_activeHandle >= HVResizeHandleTopLeft && _activeHandle <= HVResizeHandleBottomRight)
                size = m.size;
            else if (_activeHandle == HVResizeHandleLeft || _activeHandle == HVResizeHandleRight)
                size.width = m.size.width;
            else if (_activeHandle == HVResizeHandleTop || _activeHandle == HVResizeHandleBottom)
                size.height = m.size.height;
        }
    }
    if (shouldMaintainAspectRatio()) {
        const platform::Size current = owner->editingSize();
        const double ratio = owner->maintainAspectRatio() ? _aspectRatio : current.width / current.height;
        // An element without width or height has no ratio to keep: imposing 0 or an
        // infinite ratio would write an infinite or NaN size into the model.
        const float r = float(ratio);
        if (r > 0 && std::isfinite(r))
            size = rectFromRectWithAspectRatio(platform::Rect(platform::Point(), size), r, _activeHandle).size;
    }
    // Has to come before the next point is read, which must show where the fixed point ended up
    // after the resize.
    resizeOperatorToSize(size);
    const platform::Point q = centered ? owner->editingCenter()
                                       : owner->convertPointFromOperator(pointForHandle(oppositeHandle(_activeHandle)));
    // Shifts the centre by the distance the fixed point has drifted. If Right grows a width from
    // 100 to 120 and the resize keeps the centre at 50, the left edge lands at -10 instead of 0,
    // so the centre moves to 60.
    moveOperatorToPoint(ZVOffsetPointByPoint(owner->editingCenter(), ZVDeltaBetweenPoints(base, q)));
}

// Resizes first and looks for a flip second, because the handle positions compared with the
// pointer are those of the new frame.
void HVOperatorResizeAffordance::_updateOperator()
{
    if (_activeHandle == HVResizeHandleNone)
        return;
    _resize();
    const std::shared_ptr<HVOperator> owner = operator_();
    if (!owner)
        return;
    const HVResizeHandle flipped = _bestResizeHandleForPoint(owner->convertPointToOperator(currentPoint()));
    if (flipped == HVResizeHandleNone || flipped == _activeHandle)
        return;
    // From here the drag restarts on the new handle. All the start values have to change together,
    // since _resize combines them; a stale one would make the next step jump.
    _activeHandle = flipped;
    const platform::Point handlePoint = owner->convertPointFromOperator(pointForHandle(flipped));
    setInitialPoint(handlePoint);
    setCurrentPoint(handlePoint);
    const HVResizeHandle opposite = oppositeHandle(flipped);
    const platform::Point oppositePoint = owner->convertPointFromOperator(pointForHandle(opposite));
    // Puts the handle opposite the new one onto the old anchor. When Left is dragged across Right,
    // the anchor was Right's place; now Left sits there and the frame grows to the other side.
    moveOperatorToPoint(ZVOffsetPointByPoint(owner->editingCenter(), ZVDeltaBetweenPoints(_anchorPoint, oppositePoint)));
    _anchorPoint = owner->convertPointFromOperator(pointForHandle(opposite));
    _initialCenter = owner->editingCenter();
    _initialSize = owner->editingSize();
}

// Repeats the last position under the new mode. Because _resize works from the whole offset, the
// mode applies to the entire drag so far: a pull of 10 on Right that added 10 to the width adds 20
// once the mode is centred.
void HVOperatorResizeAffordance::modifiersChanged()
{
    setMode(currentResizeMode());
    continueDrag(currentPoint());
}

// An upright Top or Bottom handle moves along the page's y axis, but at 90 or 270 degrees it moves
// along x, so the two bits swap. continueDrag asks only at multiples of 90 degrees; corners move
// along both axes.
unsigned HVOperatorResizeAffordance::_dragDirectionMask() const
{
    const std::shared_ptr<HVOperator> owner = operator_();
    const double angle = owner ? owner->editingAngle() : 0.0;
    const bool upright = std::fmod(angle, 180.0) == 0;
    if (_activeHandle == HVResizeHandleTop || _activeHandle == HVResizeHandleBottom)
        return upright ? 1u : 2u;
    if (_activeHandle == HVResizeHandleLeft || _activeHandle == HVResizeHandleRight)
        return upright ? 2u : 1u;
    return 3u;
}

// Needs an active handle, normally set by hitTest, because the start point and the anchor are
// looked up from it.
void HVOperatorResizeAffordance::beginDrag(platform::Point point)
{
    const std::shared_ptr<HVOperator> owner = operator_();
    if (!owner)
        return;
    _mode = currentResizeMode();
    _dragStarted = false;
    // The start is the handle's own place, not the pointer's, so the offset includes the small gap
    // left by the grab and the handle comes to lie under the pointer.
    setInitialPoint(owner->convertPointFromOperator(pointForHandle(_activeHandle)));
    setCurrentPoint(point);
    const platform::Size size = owner->editingSize();
    // A zero height stores 0, which _resize rejects as a ratio.
    _aspectRatio = size.height != 0 ? size.width / size.height : 0;
    _initialCenter = owner->editingCenter();
    _initialSize = size;
    // Remembers the handle's own bearing, so that continueDrag can subtract it and turn the
    // element by the handle that was grabbed.
    if (shouldRotateWithHandle(_activeHandle))
        _angleOffset = ZVAngleBetweenPoints(owner->editingCenter(), pointForHandle(_activeHandle));
    _anchorPoint = owner->convertPointFromOperator(pointForHandle(oppositeHandle(_activeHandle)));
    owner->beginRulerDecoration();
}

// The call that begins the drag changes nothing on the element; sizes and angles follow from the
// next call on.
void HVOperatorResizeAffordance::continueDrag(platform::Point point)
{
    const std::shared_ptr<HVOperator> owner = operator_();
    if (!owner)
        return;
    if (isInvalidPoint(initialPoint())) {
        beginDrag(point);
        owner->continueRulerDecoration();
        return;
    }
    const std::shared_ptr<HVOperatorDelegate> delegate = owner->delegate();
    // The read-out is added once per drag, at the first real step, so a press without movement
    // does not show one. Its kind follows the mode at that moment and is not exchanged if the mode
    // changes later.
    if (!_dragStarted) {
        const bool rotating = _mode == HVResizeModeRotate;
        const platform::ClassInfo& readoutClass =
            rotating ? HVOperatorAngleDecoration::staticClassInfo() : HVOperatorSizeDecoration::staticClassInfo();
        if (delegate && delegate->operatorShouldProvideDecorationOfClass(*owner, &readoutClass)) {
            std::shared_ptr<HVOperatorDecoration> readout;
            if (rotating)
                readout = std::make_shared<HVOperatorAngleDecoration>();
            else
                readout = std::make_shared<HVOperatorSizeDecoration>();
            readout->initWithOperator(owner);
            ZVReferrerCenter::defaultCenter().addReferrer(readout.get(), owner.get(), QStringLiteral("operator"));
            owner->addDecoration(readout);
        }
        _dragStarted = true;
    }
    owner->setNeedsDisplay();
    if (_mode == HVResizeModeRotate) {
        // Adding 360 before the remainder avoids a negative angle: a pointer at bearing 10 with a
        // handle offset of 90 gives 280.
        const float bearing = float(ZVAngleBetweenPoints(owner->editingCenter(), point) + 360 - _angleOffset);
        float angle = std::fmod(bearing, 360.0f);
        // Rounds to the nearest step, so 7 gives 0 and 8 gives 15; 358 gives 360, not 0.
        if (shouldSnapRotation())
            angle = std::round(angle / 15.0f) * 15.0f;
        _actualAngle = angle;
        owner->rotateByDegrees(float(_actualAngle));
    } else {
        // The step is measured from the stored point, which may be a snapped one. If snapping
        // holds that point at 100 while the pointer goes to 104, a pointer at 109 gives a step of
        // 9, so held-back movement is not lost.
        platform::Point d = ZVDeltaBetweenPoints(point, currentPoint());
        // Guides and grid run along the page axes, so snapping is tried only when the frame's
        // sides do too.
        if (shouldSnapResize() && std::fmod(owner->editingAngle(), 90.0) == 0) {
            if (delegate) {
                if (const std::shared_ptr<HVSmartGuideLiner> liner = delegate->smartGuideLinerForOperator(*owner))
                    d = liner->guideDragOfPoint(currentPoint(), d, _dragDirectionMask());
                // The grid receives the step already adjusted by the guides, so swapping the two
                // calls could change the result.
                if (const std::shared_ptr<HVSmartGridSnapper> snapper = delegate->smartGridSnapperForOperator(*owner))
                    d = snapper->guideDragOfPoint(currentPoint(), d);
            }
        }
        setCurrentPoint(ZVOffsetPointByPoint(currentPoint(), d));
        _updateOperator();
    }
    owner->continueRulerDecoration();
}

// Applies no further size or angle itself; the element keeps what the last continueDrag gave it.
void HVOperatorResizeAffordance::endDrag(platform::Point point)
{
    HVOperatorAffordance::endDrag(point);
    // Without an active handle _updateOperator does nothing, and a new hit has to choose one
    // before the next drag.
    _activeHandle = HVResizeHandleNone;
    _aspectRatio = 0;
    _dragStarted = false;
    if (const std::shared_ptr<HVOperator> owner = operator_())
        owner->endRulerDecoration();
}
