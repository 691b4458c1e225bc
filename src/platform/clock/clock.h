// platform/clock/clock.h
// The clock and number formatting of the platform's run time: seconds since midnight (Timer), the
// current local date and time (Now) and Format with a digit pattern such as "0.0".
//
// Decimal separator: Format writes the separator of the user's locale, taken from LC_ALL, else
// LC_NUMERIC, else LANG ("de_DE.UTF-8" -> ","; "en_US.UTF-8" -> "."). The locale's data come from
// ICU, so a host that never generated the locale still formats as the user expects; "C", "POSIX",
// an empty or an unknown setting give ".". SetDecimalSeparator replaces this choice (tests, options).
#pragma once

#include <cstdint>
#include <string>

namespace platform::clock {

// A local date and time to the second.
struct DateTime {
    int32_t year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0;

    // Days since 1899-12-30 with the time as the fraction, as the platform's Date holds it.
    double ToOleDate() const;
    static DateTime FromOleDate(double days);
    // "yyyy-mm-dd hh:nn:ss", the text form the settings store keeps dates in.
    std::string ToString() const;
    // Reads ToString's form; false (and `out` untouched) for anything else or an impossible date.
    static bool Parse(const std::string& text, DateTime& out);
    bool operator==(const DateTime&) const = default;
};

// Seconds since local midnight, with the fraction of the current second.
double Timer();
// The current local date and time.
DateTime Now();

// `value` written by `pattern`: '0' is a digit always shown, '#' a digit shown when significant,
// one '.' places the decimal separator; the number is rounded half away from zero to as many decimals
// as the pattern has digits after the '.'. "0.0" turns 12.25 into "12.3" ("12,3" in German), "0"
// turns 0.4 into "0", "#.##" turns 0.5 into ",5"/".5". A pattern without digits shows the value with
// up to 15 significant digits.
std::string Format(double value, const std::string& pattern);

// The separator Format writes: the locale's (see above) unless replaced. A '\0' goes back to the locale.
char DecimalSeparator();
void SetDecimalSeparator(char separator);

}  // namespace platform::clock
