/*
 * Turns calendar dates into day numbers and back, reads the local clock and writes numbers by a
 * digit pattern. The date conversions share a pair of helpers that count days from 1970-01-01,
 * shifted by kOleEpoch to count from 1899-12-30; Parse sends a date through the same pair to
 * refuse impossible ones. Format rounds once, to a whole number of the smallest decimal shown, and
 * then works on the digits as text. Its separator comes from a process-wide override or else from
 * the host.
 */
#include "platform/clock/clock.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/clock/host_clock.h"

namespace platform::clock {

namespace {

// '\0' means no override. Atomic, so it can be set while other threads format.
std::atomic<char> g_separator{'\0'};

// 1899-12-30 is day 0; days_from_civil by the usual proleptic Gregorian arithmetic.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Years start in March here, which puts the leap day last and lets one formula give the month
    // starts. January and February therefore belong to the year before.
    y -= m <= 2;
    // The -399 makes the division round down for negative years.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 1970-01-01 falls in era 4 on day 135080: 4 * 146097 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int32_t& y, int32_t& m, int32_t& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes out the leap days passed so far; otherwise the division by 365 would drift into the
    // next year.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months counted from March: day 306 gives mp 10, which is 1 January, and the year then goes
    // up by one to undo the March start.
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int32_t>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int32_t>(yoe + era * 400 + (m <= 2));
}

// This is -25569, so subtracting it raises a 1970-based count.
const int64_t kOleEpoch = DaysFromCivil(1899, 12, 30);

}  // namespace

double DateTime::ToOleDate() const {
    double days = static_cast<double>(DaysFromCivil(year, month, day) - kOleEpoch);
    // 06:00 is 0.25, so 1899-12-29 06:00 becomes -1.25, not -0.75.
    double fraction = (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
    // Before day 0 the platform keeps the time as a positive fraction of a negative day number.
    return days >= 0 ? days + fraction : days - fraction;
}

DateTime DateTime::FromOleDate(double days) {
    DateTime out;
    // Truncation goes toward zero, so -1.25 splits into day -1 and 0.25: 06:00 on 1899-12-29.
    double whole = std::trunc(days);
    double fraction = std::fabs(days - whole);
    // Rounded because a double seldom holds a time of day exactly; cutting off could show the
    // second before.
    int64_t seconds = std::llround(fraction * 86400.0);
    if (seconds >= 86400) {
        seconds -= 86400;
        whole += days >= 0 ? 1 : -1;
    }
    CivilFromDays(static_cast<int64_t>(whole) + kOleEpoch, out.year, out.month, out.day);
    out.hour = static_cast<int32_t>(seconds / 3600);
    out.minute = static_cast<int32_t>(seconds / 60 % 60);
    out.second = static_cast<int32_t>(seconds % 60);
    return out;
}

std::string DateTime::ToString() const {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute,
                  second);
    return buffer;
}

bool DateTime::Parse(const std::string& text, DateTime& out) {
    DateTime d;
    char tail = 0;
    // The seventh conversion must fail: "2024-1-05 10:00:00x" also has 19 characters, but fills
    // tail and is refused.
    if (text.size() != 19 || std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &d.year, &d.month, &d.day,
                                         &d.hour, &d.minute, &d.second, &tail) != 6) {
        return false;
    }
    // The month has to be in range before DaysFromCivil, whose month formula counts on 1 to 12.
    // Days past the end of a month are left to the round trip below.
    if (d.month < 1 || d.month > 12 || d.day < 1 || d.hour > 23 || d.minute > 59 || d.second > 59 ||
        d.hour < 0 || d.minute < 0 || d.second < 0 || d.year < 100) {
        return false;
    }
    int32_t y, m, day;
    // 2023-02-29 comes back as 2023-03-01 and so fails the comparison.
    CivilFromDays(DaysFromCivil(d.year, d.month, d.day), y, m, day);
    if (y != d.year || m != d.month || day != d.day) return false;  // 31 April and the like
    out = d;
    return true;
}

// Follows the wall clock and starts again at 0 at midnight, so the difference of two readings
// across midnight is negative.
double Timer() {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local = HostLocalTime(t);
    // Measured from t itself, so the whole seconds and the fraction describe the same instant.
    double sub = std::chrono::duration<double>(now - std::chrono::system_clock::from_time_t(t)).count();
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + sub;
}

DateTime Now() {
    std::time_t t = std::time(nullptr);
    std::tm local = HostLocalTime(t);
    DateTime d;
    // std::tm counts years from 1900 and months from 0.
    d.year = local.tm_year + 1900;
    d.month = local.tm_mon + 1;
    d.day = local.tm_mday;
    d.hour = local.tm_hour;
    d.minute = local.tm_min;
    d.second = local.tm_sec;
    return d;
}

char DecimalSeparator() {
    char c = g_separator.load();
    // The host is asked on each call without an override; nothing is cached here.
    return c != '\0' ? c : HostDecimalSeparator();
}

void SetDecimalSeparator(char separator) { g_separator.store(separator); }

std::string Format(double value, const std::string& pattern) {
    if (!std::isfinite(value)) return value != value ? "NaN" : (value > 0 ? "Infinity" : "-Infinity");
    size_t dot = pattern.find('.');
    std::string int_part = pattern.substr(0, dot);
    std::string frac_part = dot == std::string::npos ? std::string() : pattern.substr(dot + 1);
    auto count = [](const std::string& s, char c) {
        size_t n = 0;
        for (char x : s) n += x == c;
        return n;
    };
    size_t int_zeros = count(int_part, '0');
    size_t frac_digits = count(frac_part, '0') + count(frac_part, '#');
    size_t frac_zeros = count(frac_part, '0');
    char separator = DecimalSeparator();
    if (int_zeros + count(int_part, '#') + frac_digits == 0) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.15g", value);
        std::string out = buffer;
        for (char& c : out)
            if (c == '.') c = separator;
        return out;
    }
    frac_digits = std::min<size_t>(frac_digits, 15);
    // Half away from zero on the decimal digits shown; the tiny nudge lets 12.25 (stored a hair
    // below) round the way the written number says.
    double scale = std::pow(10.0, static_cast<double>(frac_digits));
    // 1.005 * 100 comes out just under 100.5; the factor lifts it over, so "0.00" gives "1.01".
    double scaled = std::round(std::fabs(value) * scale * (1 + 1e-15));
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.0f", scaled);
    std::string digits = buffer;
    // Pads so that a digit is left before the decimals: 0.05 by "0.00" is "5", then "005", split
    // into "0" and "05".
    if (digits.size() <= frac_digits) digits.insert(0, frac_digits + 1 - digits.size(), '0');
    std::string whole = digits.substr(0, digits.size() - frac_digits);
    std::string fraction = digits.substr(digits.size() - frac_digits);
    while (fraction.size() > frac_zeros && fraction.back() == '0') fraction.pop_back();
    while (whole.size() > 1 && whole[0] == '0') whole.erase(0, 1);
    // With no '0' before the point a lone zero disappears, so 0 by "#" gives an empty string.
    if (whole == "0" && int_zeros == 0) whole.clear();
    if (whole.size() < int_zeros) whole.insert(0, int_zeros - whole.size(), '0');
    // Tested after rounding: -0.04 by "0.0" gives "0.0" without a minus sign.
    bool zero = scaled == 0;
    std::string out = (value < 0 && !zero) ? "-" : "";
    out += whole;
    // No separator is left dangling: 3 by "0.##" gives "3".
    if (!fraction.empty() || (dot != std::string::npos && frac_zeros > 0)) out += separator + fraction;
    return out;
}

}  // namespace platform::clock
