#pragma once

// The tool whose graphics-state bracket acts on the current drawing context; the
// selection, shape-drawing and instant-alpha tools derive from it.

#include <ZVDodudKit/Subsystems/Tools/HVTool.h>

#include <Platform/Core/ClassInfo.h>

class HVCoreGraphicsTool : public HVTool {
public:
    HVCoreGraphicsTool() = default;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // Save and restore the state of the current drawing context (nothing without one).
    void saveGraphicsState() override;
    void restoreGraphicsState() override;
};
