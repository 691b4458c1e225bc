// The decimal separator taken from the environment's locale (LC_ALL, LC_NUMERIC, LANG).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock/clock.h"

namespace platform::clock {
namespace {

TEST(ClockTest, SeparatorFollowsTheLocaleSettings) {
    struct Case {
        const char* lc_all;
        const char* lang;
        char separator;
    };
    const Case kCases[] = {
        {"", "de_DE.UTF-8", ','},           {"", "en_US.UTF-8", '.'},
        {"de_AT@euro", "en_US.UTF-8", ','},  // LC_ALL wins
        {"C", "de_DE.UTF-8", '.'},          {"", "", '.'},
    };
    SetDecimalSeparator('\0');
    std::vector<std::pair<const char*, std::string>> saved;
    for (const char* var : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* v = std::getenv(var);
        saved.emplace_back(var, v != nullptr ? v : "");
    }
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.lc_all) + "|" + c.lang);
        setenv("LC_ALL", c.lc_all, 1);
        unsetenv("LC_NUMERIC");
        setenv("LANG", c.lang, 1);
        EXPECT_EQ(DecimalSeparator(), c.separator);
    }
    for (const auto& [var, value] : saved) setenv(var, value.c_str(), 1);
}

}  // namespace
}  // namespace platform::clock
