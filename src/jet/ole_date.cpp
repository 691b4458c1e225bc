/*
 * Converts the system clock, in whole milliseconds, to days: noon on 1970-01-01 gives 25569.5.
 */
#include "jet/ole_date.h"

#include <chrono>

namespace jet {

double NowOleDays() {
    using namespace std::chrono;
    const double seconds =
        duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() / 1000.0;
    return kOleDaysAtUnixEpoch + seconds / 86400.0;
}

}  // namespace jet
