#include "platform/clock/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace platform::clock {
namespace {

TEST(ClockTest, FormatsWithThePatternAndTheSeparator) {
    struct Case {
        double value;
        const char* pattern;
        char separator;
        const char* text;
    };
    // clang-format off
    const Case kCases[] = {
        {12.25,    "0.0",   ',', "12,3"},   // half away from zero, though 12.25 is stored a hair below
        {12.25,    "0.0",   '.', "12.3"},
        {-12.25,   "0.0",   ',', "-12,3"},
        {0.04,     "0.0",   ',', "0,0"},
        {-0.04,    "0.0",   ',', "0,0"},     // no minus before a zero
        {3,        "0.0",   ',', "3,0"},
        {1234.5,   "0",     ',', "1235"},
        {0.5,      "#.##",  '.', ".5"},
        {7,        "000",   '.', "007"},
        {2.5,      "",      ',', "2,5"},
    };
    // clang-format on
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.value) + " " + c.pattern);
        SetDecimalSeparator(c.separator);
        EXPECT_EQ(Format(c.value, c.pattern), c.text);
    }
    SetDecimalSeparator('\0');
}

TEST(ClockTest, DatesAsThePlatformCountsThem) {
    DateTime d{2026, 12, 22, 18, 30, 0};
    EXPECT_DOUBLE_EQ((DateTime{1899, 12, 30}.ToOleDate()), 0.0);
    EXPECT_DOUBLE_EQ((DateTime{1900, 1, 1, 12}.ToOleDate()), 2.5);
    EXPECT_DOUBLE_EQ((DateTime{1899, 12, 29, 6}.ToOleDate()), -1.25);
    EXPECT_EQ(DateTime::FromOleDate(d.ToOleDate()), d);
    EXPECT_EQ(DateTime::FromOleDate(-1.25), (DateTime{1899, 12, 29, 6}));
    EXPECT_EQ(d.ToString(), "2026-12-22 18:30:00");
    DateTime parsed;
    EXPECT_TRUE(DateTime::Parse("2026-12-22 18:30:00", parsed));
    EXPECT_EQ(parsed, d);
    for (const char* bad : {"2026-02-30 00:00:00", "2026-12-22 24:00:00", "2026-12-22", "22.12.2026 18:30:00",
                            "2026-12-22 18:30:00x"}) {
        EXPECT_FALSE(DateTime::Parse(bad, parsed)) << bad;
    }
    double t = Timer();
    EXPECT_GE(t, 0.0);
    EXPECT_LT(t, 86401.0);
    EXPECT_GE(Now().year, 2024);
}

}  // namespace
}  // namespace platform::clock
