/*
 * Starts the program with fork and execv, sends its output and error into two files of a temporary
 * directory, waits for it to end and only then reads the files back, so the result holds
 * everything it wrote.
 */
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testlib/engine/file_contents.h"
#include "testlib/engine/run_process.h"
#include "testlib/engine/temp_dir.h"
#include "testlib/engine/test_paths.h"

namespace testlib {

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args) {
    // Files rather than pipes: a child that fills one pipe while we wait on the other cannot stall.
    TempDir dir;
    std::string out_path = dir.File("stdout"), err_path = dir.File("stderr");
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ProcessResult result;
    pid_t child = fork();
    if (child < 0) return result;
    if (child == 0) {
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // _exit ends the child without running the parent's atexit handlers or flushing its copied
        // stdio buffers; status 126 marks a failed redirection, 127 a failed execv.
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    // A signal can interrupt the wait, so it repeats until the child's status is in.
    while (waitpid(child, &status, 0) < 0) {
    }
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadText(out_path);
    result.err = ReadText(err_path);
    return result;
}

bool CanRunHostScripts() { return true; }

std::string BuiltProgram(const std::string& name) { return BinaryDir() + "/src/" + name; }

}  // namespace testlib
