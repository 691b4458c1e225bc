// The locale of the environment (LC_ALL, LC_NUMERIC, LANG) through ICU's number symbols.
#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>

#include <cstdlib>
#include <string>

#include "platform/clock/host_clock.h"

namespace platform::clock {

char HostDecimalSeparator() {
    const char* name = nullptr;
    for (const char* var : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* v = std::getenv(var);
        if (v != nullptr && *v != '\0') {
            name = v;
            break;
        }
    }
    if (name == nullptr) return '.';
    std::string locale = name;
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale.empty() || locale == "C" || locale == "POSIX") return '.';
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale icu_locale(locale.c_str());
    if (icu_locale.isBogus()) return '.';
    icu::DecimalFormatSymbols symbols(icu_locale, status);
    if (U_FAILURE(status)) return '.';
    icu::UnicodeString s = symbols.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol);
    // Separators outside ASCII (the Arabic one, say) fall back to the point: the product's texts are ANSI.
    return s.length() == 1 && s[0] < 0x80 ? static_cast<char>(s[0]) : '.';
}

std::tm HostLocalTime(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

}  // namespace platform::clock
