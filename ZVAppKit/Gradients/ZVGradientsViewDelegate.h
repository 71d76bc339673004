#pragma once

// What the preset grid tells the palette that shows it.

#include <memory>

class ZVGradient;
class ZVGradientsView;

class ZVGradientsViewDelegate {
public:
    virtual ~ZVGradientsViewDelegate() = default;
    // gradientsView:didChooseGradient: — the preset under the pointer, at the press and
    // at every drag step.
    virtual void gradientsView(ZVGradientsView& view, const std::shared_ptr<ZVGradient>& gradient) = 0;
    virtual void gradientsViewDidMouseUp(ZVGradientsView& view) = 0;
    // The preset to highlight, asked while drawing; a delegate that does not answer
    // (the default) gets no highlight.
    virtual std::shared_ptr<ZVGradient> selectedGradientForGradientsView(ZVGradientsView&) { return nullptr; }
};
