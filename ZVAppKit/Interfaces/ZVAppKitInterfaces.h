#pragma once

// The kit's interface files, registered with the interface registry by the kit's
// initialiser under the names the kit loads them by.

namespace ZVAppKit {

void registerInterfaces();

}  // namespace ZVAppKit
