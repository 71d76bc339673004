/*
 * A press in either grid ends up as one selected gradient, which is stored, highlighted and
 * applied to the well; the mouse release then closes the palette and drops the selection. A single
 * instance serves the combo wells, so the well must be set before each use, which the shared
 * accessor does. The two panel methods leave the palette by another way: they detach its window,
 * activate the well for the chosen panel and order the palette out.
 */
#include <ZVAppKit/Gradients/GradientComboPalette.h>

#include <ZVAppKit/Colors/ZVColorPaletteController.h>
#include <ZVAppKit/Colors/ZVColorView.h>
#include <ZVAppKit/Gradients/ZVGradientComboWell.h>
#include <ZVAppKit/Gradients/ZVGradientsView.h>
#include <ZVAppKit/Windows/ZVTitlelessKeyWindow.h>

#include <ZVGraphicsKit/Colour/ZVColorStop.h>
#include <ZVGraphicsKit/Colour/ZVGradient.h>

#include <Platform/UI/Windows/ColorPanel.h>

namespace {

GradientComboPalette* g_comboPalette = nullptr;

}  // namespace

GradientComboPalette& GradientComboPalette::sharedGradientsPaletteForGradientWell(ZVGradientComboWell* well)
{
    if (!g_comboPalette) {
        g_comboPalette = new GradientComboPalette();   // kept for the life of the process
        // Runs once, after construction has finished; later calls only change the well.
        g_comboPalette->awake();
    }
    g_comboPalette->setSelectedWell(well);
    return *g_comboPalette;
}

GradientComboPalette* GradientComboPalette::existingSharedGradientsPalette()
{
    return g_comboPalette;
}

GradientComboPalette::GradientComboPalette()
{
    registerAction(ZVShowColorPanelAction, [this](QObject*) { showColorPanel(); });
}

GradientComboPalette::~GradientComboPalette()
{
    // Another instance may be destroyed without clearing the shared pointer.
    if (g_comboPalette == this)
        g_comboPalette = nullptr;
}

void GradientComboPalette::setSelectedGradient(const std::shared_ptr<ZVGradient>& gradient)
{
    _selectedGradient = gradient;
    // Both grids repaint because a new choice in one can remove the highlight from the other.
    // Either may still be null.
    if (_gradientsView)
        _gradientsView->setNeedsDisplay();
    if (_colorsView)
        _colorsView->setNeedsDisplay();
}

void GradientComboPalette::gradientsView(ZVGradientsView&, const std::shared_ptr<ZVGradient>& gradient)
{
    // applyToWell takes no argument, so the selection has to be stored first.
    setSelectedGradient(gradient);
    applyToWell();
}

void GradientComboPalette::colorView(ZVColorView&, const platform::Color& color)
{
    setSelectedGradient(ZVGradient::gradientWithSingleColor(color));
    applyToWell();
}

void GradientComboPalette::closeCombo()
{
    orderOutPalette();
    setSelectedGradient(nullptr);
}

void GradientComboPalette::gradientsViewDidMouseUp(ZVGradientsView&)
{
    closeCombo();
}

void GradientComboPalette::colorViewDidMouseUp(ZVColorView&)
{
    closeCombo();
}

std::shared_ptr<ZVGradient> GradientComboPalette::selectedGradientForGradientsView(ZVGradientsView&)
{
    return _selectedGradient;
}

std::optional<platform::Color> GradientComboPalette::selectedColorForColorView(ZVColorView&)
{
    // A gradient with two or more stops matches no single colour, so the colour grid gets no
    // selection; one made by colorView has one stop and gives its colour back.
    if (!_selectedGradient || _selectedGradient->countOfColorStops() != 1)
        return std::nullopt;
    return _selectedGradient->colorStops().front()->color();
}

void GradientComboPalette::showGradientPanel()
{
    // The window is detached from its parent before it is ordered out.
    if (window())
        if (platform::Window* parent = window()->parentWindow())
            parent->removeChildWindow(window());
    _keepRunningEventLoop = false;
    // A selected well of another type is skipped, but the palette still closes. closeCombo is not
    // used here, so _selectedGradient stays until the next setSelectedGradient.
    if (auto* w = dynamic_cast<ZVGradientComboWell*>(selectedWell()))
        w->activateGradient(true);
    if (window())
        window()->orderOut();
}

void GradientComboPalette::showColorPanel()
{
    if (window())
        if (platform::Window* parent = window()->parentWindow())
            parent->removeChildWindow(window());
    _keepRunningEventLoop = false;
    platform::ColorPanel& panel = platform::ColorPanel::sharedColorPanel();
    // Continuous, so the panel reports colours during a drag and not just at its end.
    panel.setContinuous(true);
    if (auto* w = dynamic_cast<ZVGradientComboWell*>(selectedWell()))
        w->activate(true);
    panel.orderFront();
    if (window())
        window()->orderOut();
}
