#pragma once

// An area filled with one colour (red until set); cells on it take that colour.

#include <ZVAppKit/Cells/TintedArea.h>

#include <Platform/UI/Views/View.h>

class ZVSolidColorView : public platform::View, public ZVAppKit::TintedArea {
public:
    explicit ZVSolidColorView(QWidget* parent = nullptr);

    platform::Color color() const override { return _color; }
    // Redraws.
    void setColor(const platform::Color& color);

    void drawRect(const platform::Rect& rect) override;

private:
    platform::Color _color;
};
