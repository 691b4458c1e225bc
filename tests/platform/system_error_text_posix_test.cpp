#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/system_error_text.h"

namespace {

// The table's English texts are the C library's own (strerror in the C locale the tests run in).
TEST(SystemErrorTextPosixTest, TheEnglishTextsAreTheCLibrarys) {
    int known = 0;
    for (int err = 1; err < 200; ++err) {
        const std::string text = platform::ErrnoText(err, platform::ErrorLanguage::kEnglish);
        if (text.rfind("system error ", 0) == 0) continue;
        ++known;
        EXPECT_EQ(text, std::strerror(err)) << err;
        EXPECT_NE(platform::ErrnoText(err, platform::ErrorLanguage::kGerman), text) << err;
    }
    EXPECT_GE(known, 20);
}

}  // namespace
