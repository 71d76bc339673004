#pragma once

// Additions to dates: formatting with the formatter styles, in the user's locale.

#include <QDateTime>
#include <QString>

namespace ZVAdditions {

// The platform's formatter styles.
enum DateFormatterStyle { DateFormatterNoStyle = 0, DateFormatterShortStyle = 1, DateFormatterMediumStyle = 2,
                          DateFormatterLongStyle = 3, DateFormatterFullStyle = 4 };

// The date (in local time) with its date part in `dateStyle` and its time part in
// `timeStyle`, in the user's current locale; no style leaves that part out.
QString descriptionWithDateStyle(const QDateTime& date, DateFormatterStyle dateStyle, DateFormatterStyle timeStyle);

}  // namespace ZVAdditions
