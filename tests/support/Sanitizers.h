#pragma once

// Whether the test program runs with a sanitizer's runtime, asked of the runtime's entry
// points: code built without instrumentation but linked with the runtime (the standard
// library, a prebuilt helper) is watched as well, which the compiler's macros cannot tell.

namespace tftest {

bool runsUnderAddressSanitizer();
bool runsUnderThreadSanitizer();

}  // namespace tftest
