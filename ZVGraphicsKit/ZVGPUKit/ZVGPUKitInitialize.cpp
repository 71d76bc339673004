#include <ZVGraphicsKit/ZVGPUKit/ZVGPUKitInitialize.h>

#include <ZVGraphicsKit/ZVGPUKit/Blur/ZVCIGaussianBlurFilter.h>
#include <ZVGraphicsKit/ZVGPUKit/Blur/ZVCIGloomFilter.h>
#include <ZVGraphicsKit/ZVGPUKit/Blur/ZVCISharpenLuminanceFilter.h>
#include <ZVGraphicsKit/ZVGPUKit/Blur/ZVCIUnsharpMaskFilter.h>
#include <ZVGraphicsKit/ZVGPUKit/Rotoscope/ZVGPURotoscopeFilter.h>
#include <ZVGraphicsKit/ZVGraphicsKitInitialize.h>

#include <mutex>

void ZVGPUKitInitialize()
{
    static std::once_flag once;
    std::call_once(once, [] {
        ZVGraphicsKitInitialize();
        // The filter subclasses under their filter names; every other name makes a plain
        // filter from its description (ZVGPUFilter::filterWithName).
        ZVCIGaussianBlurFilter::initialize();
        ZVCISharpenLuminanceFilter::initialize();
        ZVCIUnsharpMaskFilter::initialize();
        ZVCIGloomFilter::initialize();
        ZVGPURotoscopeFilter::initialize();
    });
}
