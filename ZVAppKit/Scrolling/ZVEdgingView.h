#pragma once

// A line or block in the theme's edge colour between two views.

#include <Platform/UI/Views/View.h>

class ZVEdgingView : public platform::View {
public:
    using platform::View::View;
    bool isOpaque() const override { return true; }
    void drawRect(const platform::Rect& rect) override;
};
