#pragma once

// "CIRotoscope": turns a photo into a drawing, as a graph of other named filters (all
// rendering 8-bit RGBA): the picture in Lab, smoothed by a bilateral filter, dark edge
// lines from a difference of Gaussians, multiplied over flattened colour areas
// (quantised or painted), or the edge lines alone. Its own program is not used.
//
// Parameters: "inputLevel" (float, 0.55: strength of the abstraction, 0 to 1),
// "inputBorders" (BOOL, YES: edge lines over the colours), "inputType" (integer, 0:
// quantised colours, 1: edge lines only, other: painted colours). Absent, they count as
// 0, NO and 0.
//
// The painted colours use "CIPainted" (radius 10 as a parameter) or "CIPainted10" (the
// radius built in): the user default "ZVGPUUsePaintedFilter" decides when it is set, else
// the GPU's name; the choice is made once per process.

#include <ZVGraphicsKit/ZVGPUKit/Filters/ZVGPUFilter.h>

class ZVGPURotoscopeFilter : public ZVGPUFilter {
public:
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // Registers the class under "CIRotoscope" (the kit's start-up calls it).
    static void initialize();

    // The description "CIRotoscope.filter" (beside the resources or in "Filters"), read
    // anew on each call; the key lists and attributes come from it each time.
    static platform::ValueMap filterDescription();
    QStringList inputKeys() const override;
    QStringList outputKeys() const override;
    platform::ValueMap attributes() const override;

    // Level 0.55, borders YES, type 0; the description's defaults are not applied.
    void setDefaults() override;

    std::shared_ptr<ZVGPUImage> outputImage() override;
};
