#include <ZVFoundation/ZVFoundationInitialize.h>

#include <mutex>

void ZVFoundationInitialize()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The XML coders know the foundation's own values (numbers, strings, lists,
        // maps, geometry, index paths) without registration, and no foundation class is
        // stored by name: a class or coder the kit adds registers here.
    });
}
