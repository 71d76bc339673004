#include <ZVGraphicsKit/ZVGPUKit/ZVGPUKitInitialize.h>

#include <ZVGraphicsKit/ZVGraphicsKitInitialize.h>

#include <mutex>

void ZVGPUKitInitialize()
{
    static std::once_flag once;
    std::call_once(once, [] {
        ZVGraphicsKitInitialize();
        // No filter subclass is registered by name yet: the plain filters are made from
        // their descriptions (ZVGPUFilter::filterWithName).
    });
}
