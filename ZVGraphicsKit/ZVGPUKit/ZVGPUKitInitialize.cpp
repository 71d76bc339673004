#include <ZVGraphicsKit/ZVGPUKit/ZVGPUKitInitialize.h>

#include <ZVGraphicsKit/ZVGPUKit/Blur/ZVCIGaussianBlurFilter.h>
#include <ZVGraphicsKit/ZVGPUKit/Blur/ZVCIGloomFilter.h>
#include <ZVGraphicsKit/ZVGPUKit/Blur/ZVCISharpenLuminanceFilter.h>
#include <ZVGraphicsKit/ZVGPUKit/Blur/ZVCIUnsharpMaskFilter.h>
#include <ZVGraphicsKit/ZVGPUKit/Rotoscope/ZVGPURotoscopeFilter.h>

#include <mutex>

void ZVGPUKitInitialize()
{
    static std::once_flag once;
    std::call_once(once, [] {
        ZVCIGaussianBlurFilter::initialize();
        ZVCISharpenLuminanceFilter::initialize();
        ZVCIUnsharpMaskFilter::initialize();
        ZVCIGloomFilter::initialize();
        ZVGPURotoscopeFilter::initialize();
    });
}
