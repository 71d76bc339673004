/*
 * Pushes and pops the state of whichever graphics context is current at the moment of each call,
 * so a save and its restore balance only if both run with the same context current.
 */
#include <ZVDodudKit/Subsystems/Tools/HVCoreGraphicsTool.h>

#include <ZVGraphicsKit/Geometry/ZVGeometry.h>

#include <Platform/Graphics/GraphicsContext.h>

const platform::ClassInfo& HVCoreGraphicsTool::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<HVCoreGraphicsTool, HVTool>("HVCoreGraphicsTool").build();
    return info;
}

void HVCoreGraphicsTool::saveGraphicsState()
{
    if (platform::GraphicsContext* context = ZVGetCurrentGraphicsContext())
        context->saveGState();
}

void HVCoreGraphicsTool::restoreGraphicsState()
{
    if (platform::GraphicsContext* context = ZVGetCurrentGraphicsContext())
        context->restoreGState();
}
