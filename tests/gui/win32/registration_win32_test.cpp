// The registration of the COM class held against its table (src/app/com_server/registration.tsv):
// what regsvr32 writes, and what the installer wrote when tools/test-msi.sh names the installed DLL,
// is exactly the table's entries in the views they belong to, and unregistering leaves nothing of
// them. Both bitnesses registered at once: unregistering one leaves the other's class working, and
// after both nothing of ours is left in either view.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/com_server/registration_table.h"
#include "platform/ui/win32/wide_text.h"
#include "testlib/engine/file_contents.h"
#include "testlib/engine/run_process.h"
#include "testlib/engine/temp_dir.h"
#include "testlib/engine/test_paths.h"

// Last: its HKEY_* macros would replace the product's constants of the same names.
#include <windows.h>

namespace {

namespace fs = std::filesystem;
using com_server::RegistryEntry;
using com_server::RegistryScope;
using platform::ui::win32::Utf8;
using platform::ui::win32::Wide;

// The IDL's identifiers.
constexpr const char* kClsid = "{0280A929-6E08-48D9-B89B-A600D53C44D5}";
constexpr const char* kLibId = "{F7C5C7FE-3D6A-4E8A-91CD-06168F3C40ED}";
constexpr const char* kIidConnect = "{8BE99620-7FE0-47B6-B521-C3EFF9F055FA}";
constexpr const char* kIidTextInfo = "{234AC561-564D-4225-BF19-A67B3BEE127A}";

constexpr bool k64Bit = sizeof(void*) == 8;
constexpr REGSAM kOwnView = k64Bit ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;

// The native form of a path of the build tree ("Z:\work\...").
std::string Native(const std::string& path) {
    return Utf8(fs::absolute(testlib::Utf8Path(path)).make_preferred().wstring());
}

// The table's entries for the DLL at `dll` (a native path) of the given bitness.
std::vector<RegistryEntry> TableFor(const std::string& dll, bool for_64_bit) {
    const std::string table =
        testlib::ReadText(testlib::SourceDir() + "/src/app/com_server/registration.tsv");
    return com_server::ReadRegistrationTable(table, {{"CLSID", kClsid},
                                                     {"LIBID", kLibId},
                                                     {"IID_Connect", kIidConnect},
                                                     {"IID_cTextInfo", kIidTextInfo},
                                                     {"LIBVER", "1.0"},
                                                     {"PLATFORM", for_64_bit ? "win64" : "win32"},
                                                     {"DLL", dll}});
}

std::optional<std::string> ReadValue(const std::string& key, const std::string& name, REGSAM view) {
    HKEY k = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, Wide("Software\\Classes\\" + key).c_str(), 0,
                      KEY_QUERY_VALUE | view, &k) != ERROR_SUCCESS)
        return std::nullopt;
    wchar_t data[2048] = {};
    DWORD size = sizeof data;
    const std::wstring wide_name = Wide(name);
    LSTATUS rc = RegGetValueW(k, nullptr, name.empty() ? nullptr : wide_name.c_str(), RRF_RT_REG_SZ, nullptr,
                              data, &size);
    RegCloseKey(k);
    if (rc != ERROR_SUCCESS) return std::nullopt;
    return Utf8(data);
}

// Every value below `key` (itself included) in one view, as "key|name" -> value ("" names the default).
void ValuesBelow(HKEY hive, const std::wstring& key, REGSAM view, std::map<std::string, std::string>& out) {
    HKEY k = nullptr;
    if (RegOpenKeyExW(hive, (L"Software\\Classes\\" + key).c_str(), 0, KEY_READ | view, &k) != ERROR_SUCCESS)
        return;
    for (DWORD i = 0;; ++i) {
        wchar_t name[512];
        DWORD name_size = 512, type = 0;
        BYTE data[4096];
        DWORD data_size = sizeof data;
        if (RegEnumValueW(k, i, name, &name_size, nullptr, &type, data, &data_size) != ERROR_SUCCESS) break;
        const std::wstring text =
            type == REG_SZ ? std::wstring(reinterpret_cast<wchar_t*>(data)) : L"<not text>";
        out[Utf8(key) + "|" + Utf8(name)] = Utf8(text);
    }
    std::vector<std::wstring> children;
    for (DWORD i = 0;; ++i) {
        wchar_t name[512];
        DWORD name_size = 512;
        if (RegEnumKeyExW(k, i, name, &name_size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        children.push_back(key + L"\\" + name);
    }
    RegCloseKey(k);
    for (const std::wstring& child : children) ValuesBelow(hive, child, view, out);
}

// The keys the class's registration lives in: those of each view, and those both views share.
const std::vector<std::string> kViewKeys = {std::string("CLSID\\") + kClsid,
                                            std::string("Interface\\") + kIidConnect,
                                            std::string("Interface\\") + kIidTextInfo};
const std::vector<std::string> kSharedKeys = {"OVSClientServerToSingle.Connect",
                                              std::string("TypeLib\\") + kLibId};

// What of ours one view of HKLM (or HKCU) holds. The shared keys are read in this process's own view:
// Wine 8 does not show them to a 64-bit process that asks for the 32-bit view.
std::map<std::string, std::string> OursIn(HKEY hive, REGSAM view) {
    std::map<std::string, std::string> values;
    for (const std::string& key : kViewKeys) ValuesBelow(hive, Wide(key), view, values);
    for (const std::string& key : kSharedKeys) ValuesBelow(hive, Wide(key), kOwnView, values);
    return values;
}

// The table's entries as OursIn gives them, for a view: its own entries and the shared ones (not
// those that only earlier versions wrote).
std::map<std::string, std::string> AsValues(const std::vector<RegistryEntry>& entries) {
    std::map<std::string, std::string> values;
    for (const RegistryEntry& e : entries)
        if (e.scope != RegistryScope::kFormer) values[e.sKey + "|" + e.sName] = e.sValue;
    return values;
}

std::string Listed(const std::map<std::string, std::string>& values) {
    std::string text;
    for (const auto& [key, value] : values) text += "  " + key + " = " + value + "\n";
    return text;
}

std::string Regsvr32(bool for_64_bit) {
    // To a 32-bit process system32 is syswow64; sysnative is the real one.
    if (for_64_bit)
        return k64Bit ? "C:\\windows\\system32\\regsvr32.exe" : "C:\\windows\\sysnative\\regsvr32.exe";
    return "C:\\windows\\syswow64\\regsvr32.exe";
}

TEST(Win32RegistrationTest, Regsvr32WritesExactlyTheTableAndUnregisteringRemovesAllOfIt) {
    const std::string dll = Native(testlib::BinaryDir() + "/src/OVSClientServerToSingle.dll");
    ASSERT_TRUE(fs::exists(testlib::Utf8Path(dll))) << dll;
    const std::vector<RegistryEntry> table = TableFor(dll, k64Bit);
    ASSERT_EQ(testlib::RunProcess(Regsvr32(k64Bit), {"/s", dll}).exit_code, 0);

    EXPECT_EQ(Listed(OursIn(HKEY_LOCAL_MACHINE, kOwnView)), Listed(AsValues(table)));
    for (const RegistryEntry& e : table) {
        if (e.scope == RegistryScope::kFormer) continue;
        SCOPED_TRACE(e.sKey + "|" + e.sName);
        EXPECT_EQ(ReadValue(e.sKey, e.sName, kOwnView).value_or("<missing>"), e.sValue);
    }

    // An earlier version registered the type library through RegisterTypeLib, which also wrote its
    // help folder: unregistering removes that too.
    HKEY help = nullptr;
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_LOCAL_MACHINE,
                        Wide(std::string("Software\\Classes\\TypeLib\\") + kLibId + "\\1.0\\HELPDIR").c_str(),
                        0, nullptr, 0, KEY_SET_VALUE | kOwnView, nullptr, &help, nullptr),
        ERROR_SUCCESS);
    RegSetValueExW(help, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(L"C:\\Alt\\"),
                   9 * sizeof(wchar_t));
    RegCloseKey(help);

    ASSERT_EQ(testlib::RunProcess(Regsvr32(k64Bit), {"/s", "/u", dll}).exit_code, 0);
    for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
        EXPECT_EQ(Listed(OursIn(HKEY_LOCAL_MACHINE, view)), "") << "view " << view;
        EXPECT_EQ(Listed(OursIn(HKEY_CURRENT_USER, view)), "") << "view " << view;
    }
}

// Run by tools/test-msi.sh with OVS_INSTALLED_DLL set to the DLL the installer put in place (the
// test binary of the installer's bitness): what the installer wrote is the table.
TEST(Win32RegistrationTest, TheInstallerWritesExactlyTheTable) {
    const char* installed = std::getenv("OVS_INSTALLED_DLL");
    if (installed == nullptr || *installed == '\0') {
        std::fprintf(stderr,
                     "SKIPPED: the installer's registration is held against the table by "
                     "tools/test-msi.sh, which sets OVS_INSTALLED_DLL after an install\n");
        GTEST_SKIP() << "tools/test-msi.sh runs it after an install";
    }
    const std::vector<RegistryEntry> table = TableFor(installed, k64Bit);
    // The other bitness's installer, when it is installed too, has its own file in the shared key.
    std::map<std::string, std::string> ours = OursIn(HKEY_LOCAL_MACHINE, kOwnView);
    ours.erase(std::string("TypeLib\\") + kLibId + "\\1.0\\0\\" + (k64Bit ? "win32" : "win64") + "|");
    EXPECT_EQ(Listed(ours), Listed(AsValues(table)));
}

// A script host of one bitness creating the class: its output.
std::string Create(bool for_64_bit, const std::string& script) {
    const std::string host =
        for_64_bit ? (k64Bit ? "C:\\windows\\system32\\cscript.exe" : "C:\\windows\\sysnative\\cscript.exe")
                   : "C:\\windows\\syswow64\\cscript.exe";
    const testlib::ProcessResult r = testlib::RunProcess(host, {"//nologo", script});
    return r.out.find("created") != std::string::npos ? "created" : "failed";
}

TEST(Win32RegistrationTest, EachBitnessUnregistersWithoutBreakingTheOther) {
    // The x86_64 build runs it, with the i686 build's DLL beside it (tools/test-windows.sh builds both).
    const std::string other_build = testlib::BinaryDir() + "/../i686";
    if (!k64Bit || !fs::exists(testlib::Utf8Path(other_build + "/src/OVSClientServerToSingle.dll"))) {
        std::fprintf(stderr,
                     "SKIPPED: both bitnesses are registered by the x86_64 build, with build-win/i686 "
                     "beside it\n");
        GTEST_SKIP() << "needs the x86_64 build and the i686 DLL";
    }
    const std::string dll64 = Native(testlib::BinaryDir() + "/src/OVSClientServerToSingle.dll");
    const std::string dll32 = Native(other_build + "/src/OVSClientServerToSingle.dll");
    testlib::TempDir tmp;
    const std::string script = Native(tmp.File("create.vbs"));
    testlib::WriteText(
        script, "Set o = CreateObject(\"OVSClientServerToSingle.Connect\")\r\nWScript.Echo \"created\"\r\n");
    auto reg = [&](bool for_64_bit, bool unregister) {
        std::vector<std::string> args{"/s"};
        if (unregister) args.push_back("/u");
        args.push_back(for_64_bit ? dll64 : dll32);
        return testlib::RunProcess(Regsvr32(for_64_bit), args).exit_code;
    };
    // "32 64" after each step: what each bitness's CreateObject gives.
    auto both = [&] { return Create(false, script) + " " + Create(true, script); };

    ASSERT_EQ(reg(false, false), 0);
    ASSERT_EQ(reg(true, false), 0);
    EXPECT_EQ(both(), "created created");
    // Each view holds its own entries and the shared ones.
    EXPECT_NE(Listed(OursIn(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY)).find(dll32), std::string::npos);
    EXPECT_NE(Listed(OursIn(HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY)).find(dll64), std::string::npos);

    EXPECT_EQ(reg(false, true), 0);
    EXPECT_EQ(both(), "failed created") << "the 32-bit unregistration broke the 64-bit class";
    EXPECT_EQ(Listed(OursIn(HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY)), Listed(AsValues(TableFor(dll64, true))));

    ASSERT_EQ(reg(false, false), 0);
    EXPECT_EQ(reg(true, true), 0);
    EXPECT_EQ(both(), "created failed") << "the 64-bit unregistration broke the 32-bit class";
    EXPECT_EQ(Listed(OursIn(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY)), Listed(AsValues(TableFor(dll32, false))));

    EXPECT_EQ(reg(false, true), 0);
    EXPECT_EQ(both(), "failed failed");
    for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY})
        EXPECT_EQ(Listed(OursIn(HKEY_LOCAL_MACHINE, view)), "") << "view " << view;
}

}  // namespace
