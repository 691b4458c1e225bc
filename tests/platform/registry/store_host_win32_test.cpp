// The settings store on Windows when no file is named: the system registry, its 32-bit view.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/error.h"
#include "platform/registry/settings_registry.h"

namespace platform::registry {
namespace {

const std::string kKey = "Software\\OVS Registry Test\\Projects\\Übung";

class SystemRegistryTest : public ::testing::Test {
 protected:
    void TearDown() override {
        // Both views are cleared, so a value that landed in the wrong one does not survive into
        // the next run. RegDeleteKeyExW refuses a key that has subkeys, hence deepest first.
        // Results are ignored because a key may be absent.
        for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
            RegDeleteKeyExW(HKEY_LOCAL_MACHINE, L"Software\\OVS Registry Test\\Projects\\\u00dcbung", view,
                            0);
            RegDeleteKeyExW(HKEY_LOCAL_MACHINE, L"Software\\OVS Registry Test\\Projects", view, 0);
            RegDeleteKeyExW(HKEY_LOCAL_MACHINE, L"Software\\OVS Registry Test", view, 0);
        }
    }
    // Asks the system directly instead of going through registry_, so the view is checked
    // independently of the code under test.
    static bool VisibleIn(REGSAM view) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\OVS Registry Test\\Projects\\\u00dcbung", 0,
                          KEY_READ | view, &key) != ERROR_SUCCESS) {
            return false;
        }
        RegCloseKey(key);
        return true;
    }
    RegistryAccess registry_ = RegistryAccess("");
};

TEST_F(SystemRegistryTest, ValuesRoundTripInTheThirtyTwoBitView) {
    EXPECT_EQ(SettingsRegistry("").StoreName(), "Windows registry (32-bit view)");
    EXPECT_EQ(registry_.ReadValue(kHKeyLocalMachine, kKey, "Path", "FEHLER"), "FEHLER");
    EXPECT_TRUE(registry_.CanWrite(kHKeyLocalMachine, kKey));
    registry_.WriteValue(kHKeyLocalMachine, kKey, "Path", "C:\\Projekte\\Übung");
    registry_.WriteValue(kHKeyLocalMachine, kKey, "", "Vorgabe");
    EXPECT_EQ(registry_.ReadValue(kHKeyLocalMachine, kKey, "Path", ""), "C:\\Projekte\\Übung");
    EXPECT_EQ(registry_.ReadValue(kHKeyLocalMachine, kKey, "PATH", ""),
              "C:\\Projekte\\Übung");  // names ignore case
    EXPECT_EQ(registry_.ReadValue(kHKeyLocalMachine, kKey, "", ""), "Vorgabe");
    EXPECT_EQ(registry_.ReadValue(kHKeyLocalMachine, kKey, "Missing", "d"), "d");
    // Where the 32-bit development environment and its database components look.
    EXPECT_TRUE(VisibleIn(KEY_WOW64_32KEY));
    // Only a 64-bit build implies a Windows with two separate views. On a 32-bit system both flags
    // reach the same key.
    if (sizeof(void*) == 8) {
        EXPECT_FALSE(VisibleIn(KEY_WOW64_64KEY));
    }
    // Numbers written by others read as their decimal text, as the store file shows them.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\OVS Registry Test\\Projects\\\u00dcbung", 0,
                            KEY_SET_VALUE | KEY_WOW64_32KEY, &key),
              ERROR_SUCCESS);
    // Stored as 0xFFFFFFFE, which is 4294967294 unsigned. The expected "-2" pins the signed
    // reading.
    const DWORD lcid = static_cast<DWORD>(-2);
    ASSERT_EQ(RegSetValueExW(key, L"LCID", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&lcid), sizeof lcid),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(registry_.ReadValue(kHKeyLocalMachine, kKey, "LCID", ""), "-2");
    // No root key has this handle, so the read throws instead of falling back to the default.
    EXPECT_THROW(registry_.ReadValue(0x12345, kKey, "Path", ""), Error);
}

// A registration's values written at once: all of them land in the 32-bit view, in a key that did
// not exist before (in one transaction where the system has them, one by one under Wine).
TEST_F(SystemRegistryTest, TheValuesOfAKeyAreWrittenAtOnce) {
    registry_.WriteValues(kHKeyLocalMachine, kKey,
                          {{"LastTimeChange", "2027-01-05 01:00:00"},
                           {"Path", "C:\\Projekte\\Übung"},
                           {"ProjectType", "Single"},
                           {"OrvellaVersion", "4.0"}});
    EXPECT_EQ(registry_.ReadValue(kHKeyLocalMachine, kKey, "LastTimeChange", ""), "2027-01-05 01:00:00");
    EXPECT_EQ(registry_.ReadValue(kHKeyLocalMachine, kKey, "Path", ""), "C:\\Projekte\\Übung");
    EXPECT_EQ(registry_.ReadValue(kHKeyLocalMachine, kKey, "ProjectType", ""), "Single");
    EXPECT_EQ(registry_.ReadValue(kHKeyLocalMachine, kKey, "OrvellaVersion", ""), "4.0");
    EXPECT_TRUE(VisibleIn(KEY_WOW64_32KEY));
}

// An undone run's registration in the 32-bit view: values put back (a value the run added goes), and
// a key the run made removed with what is below it.
TEST_F(SystemRegistryTest, ValuesAreRestoredAndAKeyTheRunMadeGoes) {
    EXPECT_FALSE(registry_.KeyExists(kHKeyLocalMachine, kKey));
    registry_.WriteValues(kHKeyLocalMachine, kKey, {{"Path", "C:\\Alt"}});
    EXPECT_TRUE(registry_.KeyExists(kHKeyLocalMachine, kKey));
    registry_.WriteValues(kHKeyLocalMachine, kKey, {{"Path", "C:\\Neu"}, {"ProjectType", "Single"}});
    registry_.RestoreValues(kHKeyLocalMachine, kKey, {{"Path", "C:\\Alt"}, {"ProjectType", std::nullopt}},
                            false);
    EXPECT_EQ(registry_.FindValue(kHKeyLocalMachine, kKey, "Path"), "C:\\Alt");
    EXPECT_EQ(registry_.FindValue(kHKeyLocalMachine, kKey, "ProjectType"), std::nullopt);
    registry_.WriteValue(kHKeyLocalMachine, kKey + "\\Unter", "x", "y");
    registry_.RestoreValues(kHKeyLocalMachine, kKey, {}, true);
    EXPECT_FALSE(registry_.KeyExists(kHKeyLocalMachine, kKey));
    EXPECT_FALSE(VisibleIn(KEY_WOW64_32KEY));
    registry_.RestoreValues(kHKeyLocalMachine, kKey, {}, true);  // a missing key is no error
}

}  // namespace
}  // namespace platform::registry
