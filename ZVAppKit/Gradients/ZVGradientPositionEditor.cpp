/*
 * Draws the gradient with its mark and turns pointer positions into an angle or an offset. The
 * gradient is the panel's own object, shared and changed in place, so each edit must both redraw
 * this view and go through changed, which lets the panel redraw the colour editor and send the
 * action. A press in mouseDown starts a drag session, whose callbacks feed processEvent. Drawing
 * and processEvent use opposite conversions, 90 degrees added or subtracted and half the square's
 * side multiplied or divided, and these have to stay matched for the mark to follow the pointer.
 */
#include <ZVAppKit/Gradients/ZVGradientPositionEditor.h>

#include <ZVAppKit/Additions/NSAffineTransform+ZVAdditions.h>
#include <ZVAppKit/Additions/NSEvent+ZVAdditions.h>
#include <ZVAppKit/Additions/NSView+ZVAdditions.h>
#include <ZVAppKit/Gradients/ZVGradientPanel.h>

#include <ZVGraphicsKit/Colour/ZVGradient.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>

#include <Platform/Graphics/GraphicsContext.h>
#include <Platform/Graphics/Shadow.h>
#include <Platform/UI/Drawing/BezierPath.h>
#include <Platform/UI/Drawing/ColorDrawing.h>

#include <QPainterPath>

#include <algorithm>
#include <cmath>

using platform::BezierPath;
using platform::Color;
using platform::Point;
using platform::Rect;

namespace {

// The platform's shadow of the arrow and the cross: 2 points down, no blur.
void setMarkShadow(platform::GraphicsContext& context)
{
    context.setShadow(platform::Shadow(platform::Size(0, -2), 0, platform::RGBAColor{0, 0, 0, 1.0 / 3.0}));
}

}  // namespace

ZVGradientPositionEditor::ZVGradientPositionEditor(QWidget* parent) : platform::View(parent) {}

void ZVGradientPositionEditor::setGradient(std::shared_ptr<ZVGradient> gradient)
{
    // Compared by identity: a change inside the same object is not noticed here, and whoever makes
    // it has to ask for the redraw.
    if (gradient == _gradient)
        return;
    _gradient = std::move(gradient);
    setNeedsDisplay();
}

Rect ZVGradientPositionEditor::squareWithinBounds() const
{
    const Rect b = bounds();
    // Bounds of 100 by 60 at the origin give a side of 60 and a square starting at (20, 0).
    const float side = float(std::min(b.size.width, b.size.height));
    return Rect(b.midX() - side / 2.0, b.midY() - side / 2.0, side, side);
}

void ZVGradientPositionEditor::drawRect(const Rect&)
{
    if (!_gradient)
        return;
    const Rect square = squareWithinBounds();
    // A single stop fills the whole square even when the type is radial, and gets no mark.
    const bool single = _gradient->countOfColorStops() <= 1;
    const bool radial = _gradient->type() == ZVGradient::Radial;
    const BezierPath area = radial && !single ? BezierPath::bezierPathWithOvalInRect(square)
                                              : BezierPath::bezierPathWithRect(square);
    _gradient->fillNSBezierPath(area.toQPainterPath());
    if (single)
        return;
    if (radial)
        drawPositionIndicator();
    else
        drawAngleArrow();
}

void ZVGradientPositionEditor::drawAngleArrow()
{
    platform::GraphicsContext* context = platform::GraphicsContext::current();
    if (!context || !_gradient)
        return;
    const Rect s = squareWithinBounds();
    const double side = s.size.width;
    // The arrow is built pointing up, then turned. In a square of side 200 at the origin this box
    // is (90, 40, 20, 120): the tip is at (100, 40), the head ends at y 60, and the shaft narrows
    // from 10 points wide there to a point at (100, 160). The head's 20 points and the 5-point
    // notches do not scale with the square.
    const Rect r(s.origin.x + 0.45 * side, s.origin.y + 0.2 * side, 0.1 * side, 0.6 * side);
    BezierPath arrow;
    arrow.moveToPoint(Point(r.origin.x + r.size.width / 2, r.origin.y + r.size.height));
    arrow.lineToPoint(Point(r.origin.x + 5, r.origin.y + 20));
    arrow.lineToPoint(Point(r.origin.x, r.origin.y + 20));
    arrow.lineToPoint(Point(r.origin.x + r.size.width / 2, r.origin.y));
    arrow.lineToPoint(Point(r.origin.x + r.size.width, r.origin.y + 20));
    arrow.lineToPoint(Point(r.origin.x + r.size.width - 5, r.origin.y + 20));
    arrow.closePath();
    const Point centre(s.midX(), s.midY());
    // At -90 the rotation is zero, which leaves the arrow upright.
    arrow.transformUsingAffineTransform(ZVAppKit::transformToRotateByDegrees(_gradient->angle() + 90, centre));

    // The saved state keeps the shadow to the arrow; the dot drawn after the restore has none.
    context->saveGState();
    setMarkShadow(*context);
    platform::setFillColor(Color::colorWithCalibratedWhite(0, 0.5));
    arrow.fill();
    context->restoreGState();

    platform::setFillColor(Color::colorWithCalibratedWhite(0, 0.7));
    BezierPath::bezierPathWithOvalInRect(Rect(centre.x - 3.5, centre.y - 3.5, 7, 7)).fill();
}

void ZVGradientPositionEditor::drawPositionIndicator()
{
    platform::GraphicsContext* context = platform::GraphicsContext::current();
    if (!context || !_gradient)
        return;
    const Rect b = bounds();
    const float half = float(squareWithinBounds().size.width) * 0.5f;
    const Point offset = _gradient->offset();
    // The offset counts in half sides from the middle: 0.5 in a square of side 100 is 25 points.
    // Values beyond 1 put the cross outside the square.
    const Point centre(b.midX() + offset.x * half, b.midY() + offset.y * half);
    const Rect r(centre.x - 5, centre.y - 5, 10, 10);
    BezierPath cross;
    cross.setLineWidth(2);
    cross.moveToPoint(Point(r.origin.x + 5, r.origin.y));
    cross.lineToPoint(Point(r.origin.x + 5, r.origin.y + 10));
    cross.moveToPoint(Point(r.origin.x, r.origin.y + 5));
    cross.lineToPoint(Point(r.origin.x + 10, r.origin.y + 5));
    context->saveGState();
    setMarkShadow(*context);
    platform::setStrokeColor(Color::colorWithCalibratedWhite(0, 0.5));
    cross.stroke();
    context->restoreGState();
}

void ZVGradientPositionEditor::mouseDown(const platform::Event& event)
{
    if (!_gradient || _gradient->countOfColorStops() <= 1)
        return;
    // Returns before a drag session is made, so the second press cannot move the value it has just
    // reset.
    if (event.clickCount() == 2) {
        if (_gradient->type() == ZVGradient::Radial)
            _gradient->setOffset(Point(0, 0));
        else
            _gradient->setAngle(-90);
        setNeedsDisplay();
        changed();
        return;
    }
    setCursor(Qt::CrossCursor);
    beginDragSession(std::make_shared<platform::DragSession>(*this, ZVAppKit::undoManagerForView(*this)), event);
}

void ZVGradientPositionEditor::dragSessionEnded(const platform::Event&)
{
    unsetCursor();
}

void ZVGradientPositionEditor::dragSessionCancelled()
{
    // The cross cursor set in mouseDown has to be let go on this way out of a drag as well.
    unsetCursor();
}

void ZVGradientPositionEditor::processEvent(const platform::Event& event)
{
    // The panel can take the gradient away while a drag is still running.
    if (!_gradient)
        return;
    const Point p = ZVAppKit::locationInView(event, *this);
    const Rect b = bounds();
    const Point c(b.midX(), b.midY());
    const float half = float(squareWithinBounds().size.width) * 0.5f;
    if (_gradient->type() == ZVGradient::Radial) {
        // A view without size has no half side to divide by. With a half side of 50, a pointer 25
        // points right of and 10 above the middle gives (0.5, -0.2).
        if (half > 0)
            _gradient->setOffset(Point((p.x - c.x) / half, (p.y - c.y) / half));
    } else {
        float a = float(ZVAngleBetweenPoints(c, p));
        // Rounding comes before the 90 is taken off; as 90 is itself a multiple of 15, the stored
        // angle stays on a step. For example 52 becomes 45 and is stored as -45.
        if (event.modifierFlags() & platform::ShiftKeyMask)
            a = std::round(a / 15) * 15;
        _gradient->setAngle(a - 90);
    }
    changed();
    setNeedsDisplay();
}

void ZVGradientPositionEditor::changed()
{
    // Without a delegate the gradient is still changed, but nobody is told.
    if (_delegate)
        _delegate->gradientPositionEditorDidChangeGradient(*this);
}
