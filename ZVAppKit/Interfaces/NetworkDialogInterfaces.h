#pragma once

// The interface files of the dialogs that talk to the maker's servers: "ZVNewVersion",
// "ZVBugReporter" and "ZVMailingList".

namespace ZVAppKit {

void registerNetworkDialogInterfaces();

}  // namespace ZVAppKit
