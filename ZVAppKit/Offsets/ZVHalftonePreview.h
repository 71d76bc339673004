#pragma once

// A sample of a halftone fill in the inspectors: dots over a background gradient, the
// dots sized by the brightness of the well's gradient and coloured by a second
// gradient. It is a gradient well: a click on an enabled preview makes it the gradient
// panel's well, so the panel edits the gradient that sizes the dots and every edit goes
// back through the "gradient" binding.
//
// Key-value coding: the well's keys and "halftoneColor", "halftoneBackground" and
// "dotSize"; a nil value set by key is ignored. The preview redraws when any of these
// is set by key, so it follows all of its bindings.

#include <ZVAppKit/Gradients/ZVGradientWell.h>

class ZVHalftonePreview : public ZVGradientWell {
public:
    explicit ZVHalftonePreview(QWidget* parent = nullptr) : ZVGradientWell(parent) {}

    static const QStringList& exposedBindingNames();
    QStringList exposedBindings() const override { return exposedBindingNames(); }
    platform::Value valueForKey(QStringView key) const override;
    void setValueForKey(const platform::Value& value, QStringView key) override;

    // The gradient that colours the dots; a copy is stored.
    std::shared_ptr<ZVGradient> halftoneColor() const { return _halftoneColor; }
    void setHalftoneColor(const std::shared_ptr<ZVGradient>& gradient);
    // The gradient behind the dots; a copy is stored. (Set by key, as the binding
    // "halftoneBackground" does, the value itself is stored.)
    std::shared_ptr<ZVGradient> halftoneBackgound() const { return _halftoneBackground; }
    void setHalftoneBackgound(const std::shared_ptr<ZVGradient>& gradient);
    // Points; the halftone raises sizes below 5 to 5.
    double dotSize() const { return _dotSize; }
    void setDotSize(double size);

    bool acceptsFirstMouse(const platform::Event&) const { return true; }
    bool isFlipped() const override { return true; }
    void mouseDown(const platform::Event& event) override;
    void drawRect(const platform::Rect& dirtyRect) override;

private:
    std::shared_ptr<ZVGradient> _halftoneColor;
    std::shared_ptr<ZVGradient> _halftoneBackground;
    double _dotSize = 0;
};
