#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/current_error.h"
#include "platform/error.h"
#include "platform/system_error_text.h"

namespace {

using platform::ErrorLanguage;

// The system describes its own codes; what the system has no text for is named by its number.
TEST(SystemErrorTextWin32Test, TheSystemDescribesItsCodes) {
    for (ErrorLanguage language : {ErrorLanguage::kEnglish, ErrorLanguage::kGerman}) {
        const std::string crc = platform::WindowsErrorText(ERROR_CRC, language);
        EXPECT_FALSE(crc.empty());
        EXPECT_EQ(crc.find("ystem"), std::string::npos) << crc;  // not the fallback
        EXPECT_NE(crc.back(), '\n');
    }
    EXPECT_EQ(platform::WindowsErrorText(0x2FFFFFFF, ErrorLanguage::kEnglish), "system error 805306367");
    EXPECT_EQ(platform::WindowsErrorText(0x2FFFFFFF, ErrorLanguage::kGerman), "Systemfehler 805306367");
}

TEST(SystemErrorTextWin32Test, TheAccessErrorGivesTheSystemsReason) {
    platform::SetErrorLanguage(ErrorLanguage::kEnglish);
    const platform::Error error = platform::Error::FromWindowsError(ERROR_CRC, "C:\\Projekte\\Anlage.ovs");
    EXPECT_EQ(error.number(), 75);
    EXPECT_EQ(error.description(), "Path/File access error: C:\\Projekte\\Anlage.ovs (" +
                                       platform::WindowsErrorText(ERROR_CRC, ErrorLanguage::kEnglish) + ")");
    EXPECT_EQ(platform::Error::FromWindowsError(ERROR_ACCESS_DENIED, "C:\\x").description(),
              "Permission denied: C:\\x");
}

}  // namespace
