#pragma once

// A two-axis offset control (the shadow offset of the graphic inspector): a rounded
// field in which a black cross marks the current (x, y) within per-axis bounds and a
// white cross marks (0, 0). A press and every drag step set both values, clamped to
// the bounds, and push them back through their bindings, so the bound model follows
// the pointer; the gesture is one undo step. A disabled view shows only its field and
// ignores the mouse.
//
// View coordinates, y up. Key-value coding: the six values and "isEnabled" (bound as
// "enabled"); a nil value set by key is ignored.

#include <ZVAppKit/Offsets/ZVBindableView.h>

#include <Platform/Graphics/Color.h>
#include <Platform/UI/Events/DragSessionClient.h>

#include <memory>

class ZVGradient;

class ZVXYOffsetView : public ZVBindableView, public platform::DragSessionClient {
public:
    // Value (0, 0), bounds -20 to 20 on both axes, disabled.
    explicit ZVXYOffsetView(QWidget* parent = nullptr);

    // "xOffsetValue", "yOffsetValue", the four bounds and "enabled".
    static const QStringList& exposedBindingNames();
    QStringList exposedBindings() const override { return exposedBindingNames(); }
    platform::Value valueForKey(QStringView key) const override;
    // Nil is ignored; a binding's key redraws.
    void setValueForKey(const platform::Value& value, QStringView key) override;

    bool acceptsFirstMouse(const platform::Event&) const { return true; }
    bool isFlipped() const override { return false; }

    // Stored as given (no clamping, no redraw), announced under their keys.
    float xOffsetValue() const { return _xOffsetValue; }
    void setXOffsetValue(float value);
    float yOffsetValue() const { return _yOffsetValue; }
    void setYOffsetValue(float value);
    float xOffsetMinimumValue() const { return _xOffsetMinimumValue; }
    void setXOffsetMinimumValue(float value);
    float yOffsetMinimumValue() const { return _yOffsetMinimumValue; }
    void setYOffsetMinimumValue(float value);
    float xOffsetMaximumValue() const { return _xOffsetMaximumValue; }
    void setXOffsetMaximumValue(float value);
    float yOffsetMaximumValue() const { return _yOffsetMaximumValue; }
    void setYOffsetMaximumValue(float value);
    // The control's own flag (the widget's enabled state is left alone); no redraw.
    bool isEnabled() const { return _isEnabled; }
    void setIsEnabled(bool flag);

    // The tint of the nearest ancestor that sets one, else light grey.
    platform::Color color() const;
    // Black at alpha 0.2 to white at alpha 0, at 90 degrees; one for the class.
    static const std::shared_ptr<ZVGradient>& bezelGradient();

    void drawRect(const platform::Rect& dirtyRect) override;
    void mouseDown(const platform::Event& event) override;
    // The pointer of the event as the new offset (the private _processEvent:).
    void processEvent(const platform::Event& event);

    // Where a value of an axis lies in the field (2 points inside the bounds), and
    // back: the mapping of drawing and pointer. An axis whose bounds are equal has no
    // extent: every value lies on the middle of the field, and every pointer gives the
    // bound.
    struct Axis {
        float minimum;
        float maximum;
        float extent;   // the field's size along the axis
        // Points per unit; 0 for an axis without extent.
        float scale() const;
        float positionOfValue(float value) const;
        float valueAtPosition(float position) const;   // clamped to the bounds
    };
    Axis horizontalAxis() const;
    Axis verticalAxis() const;

protected:
    void dragSessionBegan(const platform::Event& press) override { processEvent(press); }
    void dragSessionMoved(const platform::Event& event) override { processEvent(event); }
    void dragSessionEnded(const platform::Event&) override {}

    // The field: the bounds inset by 2 points.
    platform::Rect valueRect() const;
    void drawField() const;

private:
    void setFloat(float& field, float value, QStringView key);

    float _xOffsetValue = 0;
    float _yOffsetValue = 0;
    float _xOffsetMinimumValue = -20;
    float _yOffsetMinimumValue = -20;
    float _xOffsetMaximumValue = 20;
    float _yOffsetMaximumValue = 20;
    bool _isEnabled = false;
};
