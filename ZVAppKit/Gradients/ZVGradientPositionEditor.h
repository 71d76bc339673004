#pragma once

// The square of the gradient panel: the gradient filling a square (linear) or the
// circle inside it (radial), with an arrow for the angle of a linear gradient or a
// cross for the centre of a radial one. Dragging turns the arrow towards the pointer
// (Shift: steps of 15 degrees) or moves the centre (not limited to the square); a
// double click resets the angle to -90 (up) or the centre to the middle. Every change
// goes to the panel (its delegate) at once. A single-stop gradient shows its colour
// and takes no edits.
//
// Flipped: y down.

#include <Platform/Core/Geometry.h>
#include <Platform/UI/Events/DragSessionClient.h>
#include <Platform/UI/Views/View.h>

#include <memory>

class ZVGradient;
class ZVGradientPanel;

class ZVGradientPositionEditor : public platform::View, public platform::DragSessionClient {
public:
    explicit ZVGradientPositionEditor(QWidget* parent = nullptr);

    ZVGradientPanel* delegate() const { return _delegate; }
    void setDelegate(ZVGradientPanel* delegate) { _delegate = delegate; }

    const std::shared_ptr<ZVGradient>& gradient() const { return _gradient; }
    // Redraws only for another object.
    void setGradient(std::shared_ptr<ZVGradient> gradient);

    bool isFlipped() const override { return true; }
    // The largest square centred in the bounds.
    platform::Rect squareWithinBounds() const;
    void drawRect(const platform::Rect& dirtyRect) override;
    void drawAngleArrow();
    void drawPositionIndicator();
    void mouseDown(const platform::Event& event) override;
    // The pointer of the event as the new angle or centre (the private _processEvent:).
    void processEvent(const platform::Event& event);

protected:
    void dragSessionBegan(const platform::Event& press) override { processEvent(press); }
    void dragSessionMoved(const platform::Event& event) override { processEvent(event); }
    void dragSessionEnded(const platform::Event&) override;
    void dragSessionCancelled() override;

private:
    void changed();

    ZVGradientPanel* _delegate = nullptr;
    std::shared_ptr<ZVGradient> _gradient;
};
