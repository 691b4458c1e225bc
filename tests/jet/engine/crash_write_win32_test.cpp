// A real writer process killed while it inserts rows (TerminateProcess, which gives it no chance to
// flush or close anything): every row it reported saved reads back. The writer is this test program
// itself, started again to run only the writer below, which reports each saved row through a pipe.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "jet/create/database_creator.h"
#include "testlib/engine/crash_rows.h"
#include "testlib/engine/temp_dir.h"

namespace {

using namespace testlib;

constexpr const char* kDatabaseVariable = "OVS_CRASH_WRITER_DB";
constexpr const char* kPipeVariable = "OVS_CRASH_WRITER_PIPE";

// Run only as the writer (the test below starts it): inserts rows until it is killed.
TEST(CrashWriteChild, DISABLED_WritesUntilKilled) {
    const char* path = std::getenv(kDatabaseVariable);
    const char* pipe = std::getenv(kPipeVariable);
    if (path == nullptr || pipe == nullptr) GTEST_SKIP() << "only run by AKilledWriterLeavesEveryRowItSaved";
    HANDLE report = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(std::strtoull(pipe, nullptr, 10)));
    auto db = jet::DatabaseFile::Open(jet::DefaultFileSystem(), path, true);
    if (!db.ok()) ExitProcess(1);
    const jet::schema::TableDefinition& t = *(*db)->Table("Texts").value();
    for (int i = 0;; ++i) {
        if (!(*db)->InsertRow(t, TextRow(i)).ok()) ExitProcess(2);
        // Tell the parent this row is saved (InsertRow has returned).
        DWORD written = 0;
        if (!WriteFile(report, &i, sizeof i, &written, nullptr) || written != sizeof i) ExitProcess(3);
    }
}

TEST(CrashWrite, AKilledWriterLeavesEveryRowItSaved) {
    testlib::TempDir dir;
    const std::string path = dir.File("killed.ovs");
    {
        auto db = jet::create::CreateDatabase(jet::DefaultFileSystem(), path).value();
        ASSERT_TRUE(db->CreateTable(Texts()).ok());
    }
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read_end = nullptr, write_end = nullptr;
    ASSERT_TRUE(CreatePipe(&read_end, &write_end, &inherit, 0));
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    SetEnvironmentVariableA(kDatabaseVariable, path.c_str());
    SetEnvironmentVariableA(kPipeVariable, std::to_string(reinterpret_cast<uintptr_t>(write_end)).c_str());
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) +
                           L"\" --gtest_filter=CrashWriteChild.DISABLED_WritesUntilKilled "
                           L"--gtest_also_run_disabled_tests";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                  nullptr, &startup, &child);
    SetEnvironmentVariableA(kDatabaseVariable, nullptr);
    SetEnvironmentVariableA(kPipeVariable, nullptr);
    CloseHandle(write_end);
    ASSERT_TRUE(started);
    int last = -1, got = 0;
    DWORD n = 0;
    while (last < 300 && ReadFile(read_end, &got, sizeof got, &n, nullptr) && n == sizeof got) last = got;
    TerminateProcess(child.hProcess, 9);
    // Rows reported in the pipe before the kill landed are saved too.
    while (ReadFile(read_end, &got, sizeof got, &n, nullptr) && n == sizeof got) last = got;
    CloseHandle(read_end);
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(child.hProcess, &code);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    ASSERT_EQ(code, 9u) << "the writer stopped on its own";

    ExpectRowsSaved(path, last);
}

}  // namespace
