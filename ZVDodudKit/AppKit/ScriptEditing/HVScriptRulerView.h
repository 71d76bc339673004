#pragma once

// The ruler above the script that holds its tab stops: a kit ruler on the theme's
// ruler background. Clicks outside a marker go to the script view, which adds a left
// tab stop there for the whole script.

#include <ZVAppKit/Rulers/ZVRulerView.h>

class HVScriptRulerView : public ZVRulerView {
public:
    HVScriptRulerView(platform::ScrollView* scrollView, platform::RulerOrientation orientation);

    void drawRect(const platform::Rect& dirtyRect) override;
};
