#pragma once

// The exporters' texts in the user's language, from the application's strings tables.

#include <QString>

namespace ToonfoldExporters {

// The localised text of `key`, or the key itself where no table has it; a null key gives a
// null text (a class without that text).
QString localized(const QString& key);

}  // namespace ToonfoldExporters
