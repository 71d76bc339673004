/*
 * Mouse events become changes to the stops of a gradient shared with the caller: nothing is
 * copied, so each edit shows in the caller's object at once. A press selects or adds a stop, a
 * drag session then feeds processEvent, and the release may delete the stop. _selectedColorStop
 * and _draggedOff link these steps with the drawing and the colour well. Edits are reported
 * through changed after the gradient and the selection are up to date.
 */
#include <ZVAppKit/Gradients/ZVGradientColorEditor.h>

#include <ZVAppKit/Additions/NSEvent+ZVAdditions.h>
#include <ZVAppKit/Additions/NSView+ZVAdditions.h>
#include <ZVAppKit/Gradients/ZVGradientPanel.h>

#include <ZVGraphicsKit/Colour/ZVColorStop.h>
#include <ZVGraphicsKit/Colour/ZVGradient.h>
#include <ZVGraphicsKit/Colour/ZVShadingGradient.h>

#include <Platform/UI/Controls/ColorWell.h>
#include <Platform/UI/Drawing/BezierPath.h>
#include <Platform/UI/Drawing/ColorDrawing.h>

#include <algorithm>

using platform::BezierPath;
using platform::Color;
using platform::Point;
using platform::Rect;

ZVGradientColorEditor::ZVGradientColorEditor(QWidget* parent) : platform::View(parent)
{
    registerAction(ZVGradientColorEditorSetColorAction, [this](QObject* sender) { setColor(sender); });
}

void ZVGradientColorEditor::setColorWell(platform::ColorWell* well)
{
    _colorWell = well;
    if (well) {
        well->setTarget(this);
        well->setAction(ZVGradientColorEditorSetColorAction);
    }
}

void ZVGradientColorEditor::setGradient(std::shared_ptr<ZVGradient> gradient)
{
    // Handing in the same object again does nothing, even if its stops have changed meanwhile.
    if (gradient == _gradient)
        return;
    _gradient = std::move(gradient);
    if (_gradient && _gradient->countOfColorStops() > 0 && _colorWell)
        _colorWell->setColor(_gradient->colorStops().front()->color());
    _selectedColorStop = 0;
    setNeedsDisplay();
}

// ---- Geometry

Rect ZVGradientColorEditor::rectForColorStop(const ZVColorStop& stop) const
{
    const Rect b = bounds();
    // The bar is inset by 12 on both sides and the marker is 12 wide, centred on its offset. At
    // width 224 the span is 200, so offset 0.5 gives x 100 + 12 - 6 = 106 and a centre of 112, the
    // middle of the bar.
    return Rect(stop.offset() * (b.size.width - 24) + 12 - 6, 0, 12, b.size.height / 2);
}

std::size_t ZVGradientColorEditor::colorStopAtPoint(Point point) const
{
    if (!_gradient)
        return NotFound;
    const auto& stops = _gradient->colorStops();
    for (std::size_t i = 0; i < stops.size(); ++i)
        if (rectForColorStop(*stops[i]).contains(point))
            return i;
    return NotFound;
}

float ZVGradientColorEditor::offsetAtPoint(Point point)
{
    const Rect b = bounds();
    // Only leaving above or below counts as dragged off; past the left or right end the offset is
    // clamped instead.
    _draggedOff = point.y < b.origin.y || point.y > b.origin.y + b.size.height;
    const float span = float(b.size.width - 24);
    // A view no wider than its margins has no span to divide by.
    if (span <= 0)
        return 0;
    // At width 224, x 62 gives 50 / 200 = 0.25, x 5 gives 0 and x 230 gives 1.
    return std::min(span, float(std::max(12.0, point.x) - 12)) / span;
}

// ---- Drawing

void ZVGradientColorEditor::drawColorStop(const ZVColorStop& stop, bool selected) const
{
    // The half point shift puts one-point strokes on pixel centres, which keeps them sharp.
    const Rect r = rectForColorStop(stop).offsetBy(0.5, 0.5);
    const float h = float(r.size.height);
    const double x = r.origin.x, y = r.origin.y;
    BezierPath marker;
    // A pentagon whose tip points up at the bar. In a view 40 high h is 20, so the shoulders and
    // the top of the swatch lie 12 above the base.
    marker.moveToPoint(Point(x + 6, y + h));
    marker.lineToPoint(Point(x + 12, y + h - 0.4 * h));
    marker.lineToPoint(Point(x + 12, y));
    marker.lineToPoint(Point(x, y));
    marker.lineToPoint(Point(x, y + h - 0.4 * h));
    marker.closePath();
    platform::setFillColor(selected ? Color::darkGrayColor() : Color::whiteColor());
    marker.fill();
    platform::setStrokeColor(Color::darkGrayColor());
    marker.stroke();
    const Rect swatch(x, y, 12, 0.6 * h);
    platform::setFillColor(Color::whiteColor());
    // The white ring left around the colour sets it off from the dark fill of a selected marker.
    BezierPath::fillRect(swatch.insetBy(1, 1));
    platform::setFillColor(stop.color());
    BezierPath::fillRect(swatch.insetBy(2, 2));
}

void ZVGradientColorEditor::drawRect(const Rect&)
{
    const Rect b = bounds();
    const Rect bar(b.origin.x + 12, b.origin.y + b.size.height / 2, b.size.width - 24, b.size.height / 2);
    // The shading itself, left to right whatever the type: the strip shows the stops.
    if (_gradient && _gradient->gradient())
        _gradient->gradient()->fillRect(bar, 0);
    platform::setStrokeColor(Color::grayColor());
    BezierPath::strokeRect(bar);
    if (!_gradient || _gradient->countOfColorStops() <= 1)
        return;
    const auto& stops = _gradient->colorStops();
    for (std::size_t i = 0; i < stops.size(); ++i) {
        // The marker being dragged off is left out, which previews its removal.
        if (i == _selectedColorStop && _draggedOff)
            continue;
        drawColorStop(*stops[i], i == _selectedColorStop);
    }
}

// ---- Mouse

void ZVGradientColorEditor::mouseDown(const platform::Event& event)
{
    if (!_gradient)
        return;
    const Point p = ZVAppKit::locationInView(event, *this);
    const std::size_t i = colorStopAtPoint(p);
    // A press outside the markers stores NotFound and so clears the selection.
    _selectedColorStop = i;
    if (i != NotFound) {
        _draggedOff = false;
        if (event.modifierFlags() & platform::AlternateKeyMask) {
            const Color color = _gradient->colorStops()[i]->color();
            _gradient->addColorStopWithColor(color, offsetAtPoint(p));
            // New stops are appended, so the copy has the last index; the drag moves the copy and
            // the original stays where it is.
            _selectedColorStop = _gradient->countOfColorStops() - 1;
        }
        showSelectedColorInWell();
        // The session calls dragSessionBegan with this press, which already moves the stop to the
        // pointer.
        beginDragSession(std::make_shared<platform::DragSession>(*this, ZVAppKit::undoManagerForView(*this)), event);
        return;
    }
    if (event.clickCount() == 2) {
        const Color color = _colorWell ? _colorWell->color() : Color::whiteColor();
        _gradient->addColorStopWithColor(color, offsetAtPoint(p));
        // offsetAtPoint has just set the flag as a side effect; no drag follows here, so it is
        // cleared.
        _draggedOff = false;
        _selectedColorStop = _gradient->countOfColorStops() - 1;
        showSelectedColorInWell();
        setNeedsDisplay();
        changed();
        return;
    }
    setNeedsDisplay();
}

void ZVGradientColorEditor::processEvent(const platform::Event& event)
{
    if (!_gradient)
        return;
    // Called first because it also refreshes _draggedOff, which the next test reads.
    const float offset = offsetAtPoint(ZVAppKit::locationInView(event, *this));
    if (_draggedOff) {
        setCursor(Qt::ForbiddenCursor);   // the stop goes when released here
    } else {
        setCursor(Qt::SizeHorCursor);
        // NotFound is the largest size_t, so this one comparison also covers the case of no
        // selection. While off the strip, the stop keeps its last offset and no change is
        // reported.
        if (_selectedColorStop < _gradient->countOfColorStops()) {
            _gradient->colorStops()[_selectedColorStop]->setOffset(offset);
            changed();
        }
    }
    setNeedsDisplay();
}

void ZVGradientColorEditor::dragSessionEnded(const platform::Event& release)
{
    // The release position decides: a stop brought back onto the strip before the release is kept.
    // The deletion must come before the flag is cleared.
    processEvent(release);
    if (_draggedOff && _gradient && _gradient->countOfColorStops() >= 2)
        deleteSelectedColorStop();
    unsetCursor();
    _draggedOff = false;
    setNeedsDisplay();
}

void ZVGradientColorEditor::dragSessionCancelled()
{
    // Ends the drag without deleting, even off the strip; offsets already set are not put back
    // here.
    unsetCursor();
    _draggedOff = false;
    setNeedsDisplay();
}

void ZVGradientColorEditor::deleteSelectedColorStop()
{
    if (!_gradient || _gradient->countOfColorStops() == 1 || _selectedColorStop == NotFound
        || _selectedColorStop >= _gradient->countOfColorStops())
        return;
    _gradient->removeObjectFromColorStopsAtIndex(_selectedColorStop);
    setNeedsDisplay();
    changed();
}

void ZVGradientColorEditor::setColor(QObject* sender)
{
    if (!_gradient || _selectedColorStop >= _gradient->countOfColorStops())
        return;
    const auto* well = dynamic_cast<platform::ColorWell*>(sender);
    if (!well)
        return;
    Color color = well->color();
    // Stops keep calibrated colours, as the presets store them.
    if (color.colorSpaceName() == platform::NSDeviceRGBColorSpace)
        color = color.colorUsingColorSpaceName(platform::NSCalibratedRGBColorSpace).value_or(color);
    else if (color.colorSpaceName() == platform::NSDeviceWhiteColorSpace)
        color = color.colorUsingColorSpaceName(platform::NSCalibratedWhiteColorSpace).value_or(color);
    _gradient->colorStops()[_selectedColorStop]->setColor(color);
    setNeedsDisplay();
    changed();
}

void ZVGradientColorEditor::showSelectedColorInWell()
{
    if (_colorWell && _gradient && _selectedColorStop < _gradient->countOfColorStops())
        _colorWell->setColor(_gradient->colorStops()[_selectedColorStop]->color());
}

void ZVGradientColorEditor::changed()
{
    // A plain pointer that is not owned, so it must be reset before the panel goes away.
    if (_delegate)
        _delegate->gradientColorEditorDidChangeGradient(*this);
}
