#include <tests/support/Sanitizers.h>

// Defined by the sanitizers' runtimes, absent from a plain program.
extern "C" {
void __asan_init() __attribute__((weak));
void __tsan_init() __attribute__((weak));
}

namespace tftest {

bool runsUnderAddressSanitizer()
{
    return __asan_init != nullptr;
}

bool runsUnderThreadSanitizer()
{
    return __tsan_init != nullptr;
}

}  // namespace tftest
