#pragma once

// The names of the user the process runs as.

#include <QString>

namespace platform {

// The user's full name: the first field of the account's GECOS entry (the text before
// its first comma); empty when the account has none.
QString fullUserName();

// The full-name field of a GECOS entry as stored in the account database.
QString fullNameFromGECOS(const char* gecos);

}  // namespace platform
