#pragma once

// The comic kit's interface files, registered with the interface registry by the kit's
// initialiser under the names its controllers load them by ("HVPasteStyle").

namespace ZVDodudKit {

void registerInterfaces();

}  // namespace ZVDodudKit
