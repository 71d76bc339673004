#pragma once

// Whether the test program runs with a sanitizer's runtime. The address stage compiles
// the tests' own sources without instrumentation (docs/building.md), so the compiler's
// __SANITIZE_ADDRESS__ does not tell there; the runtime's entry points do.

namespace tftest {

bool runsUnderAddressSanitizer();
bool runsUnderThreadSanitizer();

}  // namespace tftest
