#pragma once

// The flat, tinted button of the program's panels: a rounded shape filled with the
// tint of the area the button sits on (TintedArea), shaded by a translucent gradient,
// outlined in black and darkened while pressed or on, lightened while disabled. Check
// boxes (toggles) draw a shaded box with a white check mark; titles are white unless
// their own colour is translucent enough to draw dark.

#include <ZVGraphicsKit/Colour/ZVGradient.h>

#include <Platform/UI/Controls/ButtonCell.h>

#include <memory>

class ZVGradientButtonCell : public platform::ButtonCell {
public:
    bool horizontalGradient() const { return _horizontalGradient; }
    // Shades across (the horizontal bezel gradient at 0°) instead of downwards.
    void setHorizontalGradient(bool flag);

    // The tint of the nearest tinted ancestor of the control view; grey without one.
    platform::Color color() const;

    // The class-wide shadings.
    static ZVGradient& checkGradient();
    static ZVGradient& bezelGradient();
    static ZVGradient& horizontalBezelGradient();

    // Not pushed in when clicked, but showing its state by its contents: a check box.
    bool isToggle() const;
    bool isPushButton() const;

    // 3 for the textured square style, else the smaller of 20 and half the height.
    double bezelCornerRadiusForFrame(const platform::Rect& frame) const;

    void drawBezelWithFrame(const platform::Rect& frame, QWidget* view) override;
    // The title white, or black at its own alpha when that alpha is below 0.5
    // (recessed style) or 1 (every other style); unchanged while disabled.
    platform::Rect drawTitle(const platform::AttributedString& title, const platform::Rect& frame,
                             QWidget* view) override;
    // For a toggle the shaded box (with the check mark for a non-zero value) in place
    // of the picture.
    void drawImage(const std::shared_ptr<platform::Image>& image, const platform::Rect& frame, QWidget* view) override;

private:
    bool _horizontalGradient = false;
};
