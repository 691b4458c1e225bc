// jet/ole_date.h
// Date/Time values are OLE dates: days since 1899-12-30 00:00, the time of day as the fraction.
#pragma once

namespace jet {

// Days between 1899-12-30 and the Unix epoch, 1970-01-01.
inline constexpr double kOleDaysAtUnixEpoch = 25569.0;

// The current time (UTC) as an OLE date, for creation dates and catalog timestamps.
double NowOleDays();

}  // namespace jet
