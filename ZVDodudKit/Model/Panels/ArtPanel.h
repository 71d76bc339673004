#pragma once

// A panel without a fill: its frame, border, shadow and clipping as a panel's, and
// nothing filled inside, whatever fill keys its style holds. No operation makes one; it
// comes from documents that hold one.

#include <ZVDodudKit/Model/Panels/Panel.h>

class ArtPanel : public Panel {
public:
    ArtPanel() = default;
    ArtPanel(platform::Size size, std::shared_ptr<StyleDef> style) : Panel(size, std::move(style)) {}
    ArtPanel(const ArtPanel& other) = default;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    std::shared_ptr<platform::Object> copy() const override { return copyElement(*this); }

    // "composite", "shape", "stroke", "shadow": no fill.
    static QStringList requiredStyleFragments();
    // A panel's stroke and frame shape defaults, no fill keys.
    static void adjustDefaultValuesInStyle(StyleDef& style);

    // Draws nothing.
    void fillPath(ZVBezierPath&, const DodudDrawingContext&) override {}
};
