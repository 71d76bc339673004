/*
 * Runs the GPU kit's initializer once per process, however many threads call in.
 */
#include <ZVGraphicsKit/ZVInstantAlphaProcessor/ZVInstantAlphaProcessorInitialize.h>

#include <ZVGraphicsKit/ZVGPUKit/ZVGPUKitInitialize.h>

#include <mutex>

void ZVInstantAlphaProcessorInitialize()
{
    static std::once_flag once;
    std::call_once(once, [] { ZVGPUKitInitialize(); });
}
