// The wizard opened through the COM class from a script, as the development environment opens it: the
// OVSClientServerToSingle.dll of this build registered by the regsvr32 of its bitness, a VBScript in
// the cscript of that bitness (the 32-bit one, as the development environment is, in the i686 build;
// the 64-bit one in the x86_64 build) that creates OVSClientServerToSingle.Connect, calls
// ConvertClientServerToSingle with a pair registered in the (Wine) registry and writes the result to a file.
// The test drives the wizard in the script host's process as a user does: windows found by class and text,
// the single name and path typed, the picker driven by a click and a key, the run started, the end box
// answered so that the report opens. Screenshots of the wizard, the picker and the end box are kept in the
// artifact directory.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/win32/wide_text.h"
#include "platform/ui/win32/win32_ui.h"
#include "testlib/engine/file_contents.h"
#include "testlib/engine/run_process.h"
#include "testlib/engine/temp_dir.h"
#include "testlib/engine/test_paths.h"
#include "testlib/product/small_pair.h"
#include "testlib/product/win32_driver.h"

// Last: its HKEY_* macros would replace the product's constants of the same names.
#include <windows.h>

namespace {

namespace drv = testlib;
namespace fs = std::filesystem;
using platform::ui::win32::kFormWindowClass;
using platform::ui::win32::Utf8;
using platform::ui::win32::Wide;

// The script host and regsvr32 of this build's bitness: a process loads only a server of its own
// bitness. To a 64-bit process system32 holds the 64-bit programs; the 32-bit ones are in syswow64.
constexpr const wchar_t* kHostFolder =
    sizeof(void*) == 8 ? L"C:\\windows\\system32\\" : L"C:\\windows\\syswow64\\";
// The registry view of a host of that bitness (the settings the product reads are in the 32-bit view
// whatever its bitness).
constexpr REGSAM kHostView = sizeof(void*) == 8 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;
constexpr const wchar_t* kRoot = L"C:\\OVS-Skripttest";
constexpr const wchar_t* kBase = L"Software\\TEMBRAX GmbH\\Orvella\\4.0";
constexpr const wchar_t* kProjects = L"Software\\TEMBRAX GmbH\\Orvella\\4.0\\Projects\\";

const wchar_t* const kScript =
    L"Dim connect, result, file\r\n"
    L"Set connect = CreateObject(\"OVSClientServerToSingle.Connect\")\r\n"
    L"result = connect.ConvertClientServerToSingle(WScript.Arguments(0), WScript.Arguments(1))\r\n"
    L"' UTF-16, so that the name comes back with its umlauts whatever the code page\r\n"
    L"Set file = CreateObject(\"Scripting.FileSystemObject\").CreateTextFile(WScript.Arguments(2), True, "
    L"True)\r\n"
    L"file.Write result\r\n"
    L"file.Close\r\n";

// The registry in one view: the 32-bit one unless told.
std::optional<std::wstring> ReadValue(HKEY hive, const std::wstring& key, const std::wstring& name,
                                      REGSAM view = KEY_WOW64_32KEY) {
    HKEY k = nullptr;
    if (RegOpenKeyExW(hive, key.c_str(), 0, KEY_QUERY_VALUE | view, &k) != ERROR_SUCCESS) return std::nullopt;
    wchar_t data[1024] = {};
    DWORD size = sizeof data;
    LSTATUS rc = RegGetValueW(k, nullptr, name.c_str(), RRF_RT_REG_SZ, nullptr, data, &size);
    RegCloseKey(k);
    if (rc != ERROR_SUCCESS) return std::nullopt;
    return std::wstring(data);
}

bool WriteValue(HKEY hive, const std::wstring& key, const std::wstring& name, const std::wstring& value,
                REGSAM view = KEY_WOW64_32KEY) {
    HKEY k = nullptr;
    if (RegCreateKeyExW(hive, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE | view, nullptr, &k, nullptr) !=
        ERROR_SUCCESS)
        return false;
    LSTATUS rc = RegSetValueExW(k, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(k);
    return rc == ERROR_SUCCESS;
}

void DeleteKey(HKEY hive, const std::wstring& key) { RegDeleteKeyExW(hive, key.c_str(), KEY_WOW64_32KEY, 0); }

// A value set for the test and given back its former state afterwards: the prefix's registry is
// shared with the other Windows tests.
class ValueForTest {
 public:
    ValueForTest(HKEY hive, std::wstring key, std::wstring name, const std::wstring& value,
                 REGSAM view = KEY_WOW64_32KEY)
        : hive_(hive),
          key_(std::move(key)),
          name_(std::move(name)),
          view_(view),
          old_(ReadValue(hive_, key_, name_, view_)) {
        EXPECT_TRUE(WriteValue(hive_, key_, name_, value, view_)) << Utf8(key_ + L"\\" + name_);
    }
    ~ValueForTest() {
        if (old_) {
            WriteValue(hive_, key_, name_, *old_, view_);
        } else {
            HKEY k = nullptr;
            if (RegOpenKeyExW(hive_, key_.c_str(), 0, KEY_SET_VALUE | view_, &k) == ERROR_SUCCESS) {
                RegDeleteValueW(k, name_.c_str());
                RegCloseKey(k);
            }
        }
    }
    ValueForTest(const ValueForTest&) = delete;
    ValueForTest& operator=(const ValueForTest&) = delete;

 private:
    HKEY hive_;
    std::wstring key_, name_;
    REGSAM view_;
    std::optional<std::wstring> old_;
};

void Touch(const std::wstring& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    testlib::WriteText(Utf8(path), text);
}

// The native form of a path of the build tree ("Z:\work\...").
std::string Native(const std::string& path) {
    return Utf8(fs::absolute(testlib::Utf8Path(path)).make_preferred().wstring());
}

std::wstring ListRow(drv::Window list, int row) {
    wchar_t text[260] = {};
    SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text));
    return text;
}

// A message box of the script host, when one is up.
drv::Window BoxOf(unsigned long process) {
    for (drv::Window box : drv::TopLevels(L"#32770", drv::Owner::kAnyProcess)) {
        if (drv::ProcessOf(box) == process) return box;
    }
    return nullptr;
}

// What the script wrote: UTF-16 with its byte order mark.
std::wstring ReadUtf16(const std::string& path) {
    std::vector<uint8_t> bytes = testlib::ReadAll(path);
    std::wstring text;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        text += static_cast<wchar_t>(bytes[i] | bytes[i + 1] << 8);
    if (!text.empty() && text[0] == 0xFEFF) text.erase(0, 1);
    return text;
}

void EndProcess(unsigned long process) {
    if (HANDLE h = OpenProcess(PROCESS_TERMINATE, FALSE, process)) {
        TerminateProcess(h, 99);
        CloseHandle(h);
    }
}

TEST(Win32ComScriptTest, AScriptOpensTheWizardThroughTheComClassAndGetsTheSingleName) {
    const std::wstring cscript = std::wstring(kHostFolder) + L"cscript.exe";
    if (!fs::exists(cscript)) {
        std::fprintf(stderr, "SKIPPED: no script host at %s\n", Utf8(cscript).c_str());
        GTEST_SKIP() << "no cscript";
    }
    const std::string dll = Native(testlib::BinaryDir() + "/src/OVSClientServerToSingle.dll");
    ASSERT_TRUE(fs::exists(testlib::Utf8Path(dll))) << dll;

    // A registered pair and the installation's templates on the prefix's C:.
    const std::wstring root = kRoot, projects = root + L"\\Projekte", single = projects + L"\\Anlage_Süd";
    fs::remove_all(root);
    fs::create_directories(root + L"\\Orvella\\Templates\\Projects\\Single2");
    for (const std::wstring& dir : {single, projects + L"\\Skript_Client", projects + L"\\Skript_Server"})
        fs::create_directories(dir);
    ASSERT_TRUE(testlib::WriteSmallPair(Utf8(projects + L"\\Skript_Server\\Skript_Server.ovs"),
                                        Utf8(projects + L"\\Skript_Client\\Skript_Client.ovs")));
    for (const wchar_t* name : {L"Skript_Client", L"Skript_Server"}) {
        Touch(projects + L"\\" + name + L"\\" + name + L".vbp",
              "Type=Exe\r\nName=\"" + Utf8(name) + "\"\r\n");
    }
    for (const wchar_t* name : {L"Skript_Client", L"Skript_Server", L"Anlage_Süd"})
        DeleteKey(HKEY_LOCAL_MACHINE, kProjects + std::wstring(name));
    ValueForTest install(HKEY_LOCAL_MACHINE, kBase, L"Path", root + L"\\Orvella");
    ValueForTest language(HKEY_LOCAL_MACHINE, kBase, L"LCID", L"1031");
    ValueForTest client(HKEY_LOCAL_MACHINE, kProjects + std::wstring(L"Skript_Client"), L"Path",
                        projects + L"\\Skript_Client");
    ValueForTest server(HKEY_LOCAL_MACHINE, kProjects + std::wstring(L"Skript_Server"), L"Path",
                        projects + L"\\Skript_Server");
    ValueForTest picker_start(HKEY_CURRENT_USER, kBase, L"DefaultProjectsPath", projects);
    // Text files open in Notepad, as on every Windows (a new Wine prefix names the program for the
    // kind txtfile but leaves .txt without a kind; Wine 8 looks for kinds in the machine's classes).
    ValueForTest text_files(HKEY_LOCAL_MACHINE, L"Software\\Classes\\.txt", L"", L"txtfile", kHostView);

    const std::wstring regsvr32 = std::wstring(kHostFolder) + L"regsvr32.exe";
    ASSERT_EQ(testlib::RunProcess(Utf8(regsvr32), {"/s", dll}).exit_code, 0) << "regsvr32 " << dll;
    testlib::TempDir tmp;
    const std::string script = Native(tmp.File("convert.vbs")), result_file = Native(tmp.File("result.txt"));
    testlib::WriteText(script, Utf8(kScript));

    testlib::ProcessResult host;
    std::atomic<bool> ended{false};
    std::thread script_host([&] {
        host = testlib::RunProcess(Utf8(cscript),
                                   {"//nologo", script, "Skript_Client", "Skript_Server", result_file});
        ended = true;
    });
    unsigned long process = 0;
    std::vector<std::wstring> boxes;
    std::wstring name_typed, path_typed, picker_title, picker_rows, picked, path_after, name_after,
        report_window;
    bool wizard_disabled = false, picker_owned = false;
    const std::string shots = testlib::ArtifactDir();
    auto drive = [&] {
        ASSERT_TRUE(drv::WaitFor([] {
            return !drv::TopLevels(kFormWindowClass, drv::Owner::kAnyProcess).empty();
        })) << "the script never showed the wizard";
        drv::Window wizard = drv::TopLevels(kFormWindowClass, drv::Owner::kAnyProcess).front();
        process = drv::ProcessOf(wizard);
        ASSERT_NE(process, GetCurrentProcessId());
        drv::Activate(wizard);
        for (const wchar_t* text : {L"Client-Projekt", L"Server-Projekt", L"Single-Projekt"})
            EXPECT_NE(drv::Child(wizard, L"Static", text), nullptr) << Utf8(text);
        EXPECT_NE(drv::Child(wizard, L"Edit", L"Skript_Client"), nullptr);
        drv::Window server_path = drv::Child(wizard, L"Edit", projects + L"\\Skript_Server");
        ASSERT_NE(server_path, nullptr) << "no server path";

        // The single name and a first path typed after the server's path, in the tab order.
        RECT r{};
        GetClientRect(server_path, &r);
        drv::MouseClick(server_path, r.right - 4, r.bottom / 2);
        ASSERT_TRUE(drv::WaitFor([&] { return drv::Focused(wizard) == server_path; })) << "no focus";
        drv::PressKey(VK_TAB);
        drv::Type(L"Anlage_Süd");
        EXPECT_TRUE(drv::WaitFor([&] { return drv::Child(wizard, L"Edit", L"Anlage_Süd") != nullptr; }));
        name_typed = drv::Text(drv::Focused(wizard));
        drv::PressKey(VK_TAB);
        drv::Type(root + L"\\Entwurf");
        EXPECT_TRUE(drv::WaitFor([&] { return drv::Text(drv::Focused(wizard)) == root + L"\\Entwurf"; }));
        path_typed = drv::Text(drv::Focused(wizard));
        EXPECT_TRUE(drv::SaveScreenshot(wizard, shots + "/win32-com-wizard.bmp"));

        // The picker from the directory button (the folder picture, or "..." without one).
        drv::Window folder = drv::PictureButton(wizard, L"...");
        ASSERT_NE(folder, nullptr) << "no directory button";
        drv::Click(folder);
        ASSERT_TRUE(drv::WaitFor([] {
            return drv::TopLevels(kFormWindowClass, drv::Owner::kAnyProcess).size() == 2;
        })) << "no picker";
        drv::Window picker = nullptr;
        for (drv::Window w : drv::TopLevels(kFormWindowClass, drv::Owner::kAnyProcess)) {
            if (w != wizard) picker = w;
        }
        picker_owned = GetWindow(picker, GW_OWNER) == wizard;
        wizard_disabled = !drv::Enabled(wizard);
        drv::Activate(picker);
        picker_title = drv::Text(picker);
        drv::Window list = drv::Children(picker, L"ListBox").at(0);
        drv::Window field = drv::Children(picker, L"Edit").at(0);
        auto rows = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < rows; ++i) picker_rows += (i ? L"|" : L"") + ListRow(list, i);
        EXPECT_TRUE(drv::SaveScreenshot(picker, shots + "/win32-com-picker.bmp"));
        // A click on Projekte (it stays open there), then the arrow key down to its first subdirectory.
        RECT item{};
        SendMessageW(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
        drv::MouseClick(list, item.left + 5, (item.top + item.bottom) / 2);
        ASSERT_TRUE(drv::WaitFor([&] { return drv::Focused(picker) == list; }))
            << "the click did not focus the list";
        drv::PressKey(VK_DOWN);
        EXPECT_TRUE(drv::WaitFor([&] { return drv::Text(field) == single; }));
        picked = drv::Text(field);
        drv::Click(drv::Child(picker, L"Button", L"OK"));
        ASSERT_TRUE(drv::WaitFor([] {
            return drv::TopLevels(kFormWindowClass, drv::Owner::kAnyProcess).size() == 1;
        })) << "the picker stayed";
        path_after = drv::Child(wizard, L"Edit", single) != nullptr ? single : L"";
        name_after = drv::Child(wizard, L"Edit", L"Anlage_Süd") != nullptr ? L"Anlage_Süd" : L"";

        // The run; the end box asks whether to open the report: yes.
        drv::Window start = drv::Child(wizard, L"Button", L"Starten");
        ASSERT_NE(start, nullptr);
        drv::Click(start);
        bool shot = false;
        EXPECT_TRUE(drv::WaitFor([&] {
            if (drv::Window box = BoxOf(process)) {
                std::wstring text = drv::Text(box) + L": " + drv::BoxText(box);
                if (boxes.empty() || boxes.back() != text) boxes.push_back(text);
                if (!shot) {
                    shot = drv::SaveScreenshot(box, shots + "/win32-com-end-box.bmp");
                    if (IsWindow(wizard))
                        drv::SaveScreenshot(wizard, shots + "/win32-com-wizard-after-run.bmp");
                }
                drv::Answer(box, IDYES);
            }
            return ended.load();
        })) << "the script did not end";
        // The report in the program the shell has for text files, as a window of its own process.
        EXPECT_TRUE(drv::WaitFor([&] {
            for (drv::Window w : drv::TopLevels(L"Notepad", drv::Owner::kAnyProcess)) {
                if (drv::Text(w).find(L"Konvertierungsbericht.txt") != std::wstring::npos) {
                    report_window = drv::Text(w);
                    PostMessageW(w, WM_CLOSE, 0, 0);
                    return true;
                }
            }
            return false;
        })) << "the report was not opened";
    };
    drive();
    // A failure leaves the script host waiting for its user: end it, so that the run goes on.
    if (!drv::WaitFor([&] { return ended.load(); })) {
        if (process == 0) {
            for (drv::Window w : drv::TopLevels(L"#32770", drv::Owner::kAnyProcess)) {
                if (drv::ProcessOf(w) != GetCurrentProcessId()) process = drv::ProcessOf(w);
            }
        }
        ADD_FAILURE() << "the script host was still running; ended";
        EndProcess(process);
    }
    script_host.join();
    testlib::RunProcess(Utf8(regsvr32), {"/s", "/u", dll});

    EXPECT_EQ(host.exit_code, 0) << host.out << host.err;
    EXPECT_EQ(name_typed, L"Anlage_Süd");
    EXPECT_EQ(path_typed, root + L"\\Entwurf");
    EXPECT_TRUE(picker_owned);
    EXPECT_TRUE(wizard_disabled);
    EXPECT_EQ(picker_title, L"Verzeichnis auswählen");
    EXPECT_EQ(picker_rows, L"C:\\|OVS-Skripttest|Projekte|Anlage_Süd|Skript_Client|Skript_Server");
    EXPECT_EQ(picked, single);
    EXPECT_EQ(path_after, single) << "the picker's choice did not reach the wizard";
    EXPECT_EQ(name_after, L"Anlage_Süd") << "the typed name did not stay";
    std::wstring all;
    for (const std::wstring& b : boxes) all += b + L"\n";
    ASSERT_EQ(boxes.size(), 1u) << Utf8(all);
    const std::wstring& end_box = boxes[0];
    EXPECT_EQ(end_box.rfind(L"Info: Bericht: " + single + L"\\Konvertierungsbericht.txt", 0), 0u)
        << Utf8(end_box);
    EXPECT_NE(end_box.find(L"Der Konvertierung dauerte ca."), std::wstring::npos) << Utf8(end_box);
    EXPECT_NE(end_box.find(L"Möchten Sie den Bericht jetzt öffnen?"), std::wstring::npos) << Utf8(end_box);
    EXPECT_NE(report_window, L"");
    EXPECT_EQ(ReadUtf16(result_file), L"Anlage_Süd");
    for (const wchar_t* file : {L"\\Anlage_Süd.vbg", L"\\Anlage_Süd.ovs", L"\\Konvertierungsbericht.txt"})
        EXPECT_TRUE(fs::exists(single + file)) << Utf8(file);
    EXPECT_EQ(
        ReadValue(HKEY_LOCAL_MACHINE, kProjects + std::wstring(L"Anlage_Süd"), L"Path").value_or(L"none"),
        single);
    EXPECT_EQ(ReadValue(HKEY_LOCAL_MACHINE, kProjects + std::wstring(L"Anlage_Süd"), L"ProjectType")
                  .value_or(L"none"),
              L"Single");
    for (const wchar_t* name : {L"Skript_Client", L"Skript_Server", L"Anlage_Süd"})
        DeleteKey(HKEY_LOCAL_MACHINE, kProjects + std::wstring(name));
    std::error_code ec;
    fs::remove_all(root, ec);
}

}  // namespace
