// platform/clock/host_clock.h
// The host's part of the clock: the user's decimal separator and the local time.
#pragma once

#include <ctime>

namespace platform::clock {

// The decimal separator of the user's number format ('.' when it is not ASCII or not known).
char HostDecimalSeparator();
// `t` in the local time zone.
std::tm HostLocalTime(std::time_t t);

}  // namespace platform::clock
