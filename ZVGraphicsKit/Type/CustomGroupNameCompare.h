#pragma once

// The order of font groups: "Dialogue", "Title", "FX", "Other", then every other group
// (those compare equal to each other).

#include <QString>

namespace ZVGraphicsKit {

// Negative, zero or positive as a sorts before, with or after b.
int customGroupNameCompare(const QString& a, const QString& b);

}  // namespace ZVGraphicsKit
