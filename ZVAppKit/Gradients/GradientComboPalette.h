#pragma once

// The palette of the combo wells: the preset gradients and the preset colours side by
// side. Every choice in either grid is applied (a colour as a one-stop gradient), the
// choice is highlighted in its grid, and the release closes the palette. Its buttons
// hand the well to the gradient panel or to the colour panel.
//
// The interface file "ZVGradientComboPalette" holds the source window, both grids and
// the two buttons ("showGradientPanel:", "showColorPanel:").

#include <ZVAppKit/Colors/ZVColorView.h>
#include <ZVAppKit/Colors/ZVColorViewDelegate.h>
#include <ZVAppKit/Gradients/ZVGradientsPalette.h>

class ZVGradientComboWell;

class GradientComboPalette : public ZVGradientsPalette, public ZVColorViewDelegate {
public:
    // This class's own palette, made at first use.
    static GradientComboPalette& sharedGradientsPaletteForGradientWell(ZVGradientComboWell* well);
    static GradientComboPalette* existingSharedGradientsPalette();

    GradientComboPalette();
    ~GradientComboPalette() override;

    QString nibName() const override { return QStringLiteral("ZVGradientComboPalette"); }

    void setSelectedGradient(const std::shared_ptr<ZVGradient>& gradient);
    const std::shared_ptr<ZVGradient>& selectedGradient() const { return _selectedGradient; }

    void gradientsView(ZVGradientsView& view, const std::shared_ptr<ZVGradient>& gradient) override;
    void gradientsViewDidMouseUp(ZVGradientsView& view) override;
    std::shared_ptr<ZVGradient> selectedGradientForGradientsView(ZVGradientsView& view) override;

    void colorView(ZVColorView& view, const platform::Color& color) override;
    void colorViewDidMouseUp(ZVColorView& view) override;
    // The colour of the selected gradient when it has exactly one stop.
    std::optional<platform::Color> selectedColorForColorView(ZVColorView& view) override;

    void showGradientPanel() override;
    void showColorPanel();

    ZVColorView* colorsGrid() const { return _colorsView; }

    // Outlet.
    QPointer<ZVColorView> _colorsView;

private:
    void closeCombo();
};
