#pragma once

// The colour well of the inspectors: the platform's colour well drawn with the kit's
// bezel. A click opens the preset palette beside it (ZVColorPaletteController); when
// the colour panel is already showing, the well also becomes the panel's well. The
// bezel shadings are the well's own, made at first use and dropped when its size
// changes.

#include <Platform/UI/Controls/ColorWell.h>

#include <memory>

class ZVGradient;

class ZVColorWell : public platform::ColorWell {
public:
    explicit ZVColorWell(QWidget* parent = nullptr);
    ~ZVColorWell() override;

    // The tint of the nearest ancestor that sets one, else black.
    platform::Color bgcolor() const;
    const std::shared_ptr<ZVGradient>& bevelShadingLight();
    const std::shared_ptr<ZVGradient>& bevelShadingDark();

    bool isFlipped() const override { return true; }
    void drawRect(const platform::Rect& dirtyRect) override;
    void mouseDown(const platform::Event& event) override;

protected:
    void resizeEvent(QResizeEvent* event) override;   // setFrame: drops the shadings

private:
    std::shared_ptr<ZVGradient> _shadingLight;
    std::shared_ptr<ZVGradient> _shadingDark;
};
