#pragma once

// "Pen": the edge lines of a photo alone, as an ink drawing: a new "CIRotoscope" of the
// lines-only type at every request, given this filter's "inputLevel" and "inputDPI".
// Its defaults come from its filter description ("Pen.filter").

#include <ZVGraphicsKit/ZVGPUKit/Filters/ZVGPUFilter.h>

class PenFilter : public ZVGPUFilter {
public:
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // Registers the class under "Pen" (the model's start-up calls it).
    static void initialize();

    std::shared_ptr<ZVGPUImage> outputImage() override;
};
