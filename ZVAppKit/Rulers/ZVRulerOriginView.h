#pragma once

// The corner where the horizontal and the vertical ruler meet, in the rulers' colours.

#include <Platform/UI/Views/View.h>

class ZVRulerOriginView : public platform::View {
public:
    using platform::View::View;
    bool isOpaque() const override { return true; }
    void drawRect(const platform::Rect& rect) override;
};
