#pragma once

// A tinted area with soft light bands along its left and right edges: the background
// of the program's panels. Cells on it take its colour (TintedArea).

#include <ZVAppKit/Cells/TintedArea.h>

#include <ZVGraphicsKit/Colour/ZVGradient.h>

#include <Platform/UI/Views/View.h>

class ZVSmoothBorderView : public platform::View, public ZVAppKit::TintedArea {
public:
    // Both borders, 14 wide, inset 0, grey.
    explicit ZVSmoothBorderView(QWidget* parent = nullptr);

    // Setters store changed values only and do not redraw.
    bool showLeftBorder() const { return _showLeftBorder; }
    void setShowLeftBorder(bool flag);
    bool showRightBorder() const { return _showRightBorder; }
    void setShowRightBorder(bool flag);
    float borderWidth() const { return _borderWidth; }
    void setBorderWidth(float width);
    float borderInset() const { return _borderInset; }
    void setBorderInset(float inset);
    platform::Color color() const override { return _color; }
    void setColor(const platform::Color& color);

    // The class-wide shading of the bands.
    static ZVGradient& gradient();

    // The colour over the rect, then the bands: left at 0°, right at 180°.
    void drawRect(const platform::Rect& rect) override;

private:
    bool _showLeftBorder = true;
    bool _showRightBorder = true;
    float _borderWidth = 14;
    float _borderInset = 0;
    platform::Color _color;
};
