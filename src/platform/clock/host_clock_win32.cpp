// The user's regional settings, as the product's run time reads them on Windows.
#include <windows.h>

#include "platform/clock/host_clock.h"

namespace platform::clock {

char HostDecimalSeparator() {
    wchar_t buffer[8] = {};
    int n = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, buffer, 8);
    // Separators outside ASCII (the Arabic one, say) fall back to the point: the product's texts are ANSI.
    return n == 2 && buffer[0] < 0x80 ? static_cast<char>(buffer[0]) : '.';
}

std::tm HostLocalTime(std::time_t t) {
    std::tm local{};
    localtime_s(&local, &t);
    return local;
}

}  // namespace platform::clock
