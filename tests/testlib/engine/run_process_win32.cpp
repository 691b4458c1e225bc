/*
 * Builds one command line from the program and its arguments, quoted so that the child's parser
 * splits it back into the same words, and starts it with output and error going to two temporary
 * files. These are read only after the process has ended and both handles held here are closed.
 */
#include <windows.h>

#include "testlib/engine/file_contents.h"
#include "testlib/engine/run_process.h"
#include "testlib/engine/temp_dir.h"
#include "testlib/engine/test_paths.h"

namespace testlib {

namespace {

std::wstring Widen(const std::string& utf8) {
    if (utf8.empty()) return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    return wide;
}

// One argument quoted so that the C run time's command-line parser gives it back unchanged:
// backslashes double only where they precede a quote.
std::wstring QuoteArgument(const std::wstring& arg) {
    // An empty argument must still be quoted, or it would vanish from the command line.
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Before a quote, n backslashes become 2n+1, the last one escaping the quote: a\"b is
        // written with three. Before any other character their number stays the same.
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

HANDLE InheritableFile(const std::wstring& path) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args) {
    TempDir dir;
    std::string out_path = dir.File("stdout"), err_path = dir.File("stderr");
    std::wstring command = QuoteArgument(Widen(program));
    for (const std::string& a : args) command += L" " + QuoteArgument(Widen(a));
    ProcessResult result;
    HANDLE out = InheritableFile(Widen(out_path));
    HANDLE err = InheritableFile(Widen(err_path));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command buffer, so it gets the mutable data(). The TRUE
    // lets the child inherit the two file handles, which were created inheritable for this.
    BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                  &startup, &process);
    CloseHandle(out);
    CloseHandle(err);
    if (!started) return result;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    result.exit_code = static_cast<int>(code);
    result.out = ReadText(out_path);
    result.err = ReadText(err_path);
    return result;
}

bool CanRunHostScripts() { return false; }

std::string BuiltProgram(const std::string& name) { return BinaryDir() + "/src/" + name + ".exe"; }

}  // namespace testlib
