#pragma once

// The comic's idea of "now": the date of the revision entry each save writes and the
// date a comic is opened on (what date tokens show). Tests and benchmarks fix it, so
// that a save and a reopened comic are the same bytes in every run; the application
// leaves it running with the system clock.

#include <QDateTime>

#include <optional>

namespace ZVDodudModel {

class DodudClock {
public:
    // The fixed date when one is set, else the system's current date (local time).
    static QDateTime now();
    // Fixes the clock at `date` (any time zone; the moment is what counts), or lets it
    // run again with std::nullopt. Any thread.
    static void setFixedDate(std::optional<QDateTime> date);
    static bool isFixed();
};

}  // namespace ZVDodudModel
