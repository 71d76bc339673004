#include <ZVAppKit/ZVAppKitInitialize.h>

#include <ZVGraphicsKit/ZVGraphicsKitInitialize.h>

#include <mutex>

void ZVAppKitInitialize()
{
    static std::once_flag once;
    std::call_once(once, [] {
        ZVGraphicsKitInitialize();
        // No class of the kit is stored by name yet: a stored class or coder the kit
        // adds registers here.
    });
}
