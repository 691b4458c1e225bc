// Copying a designer project of 500 forms of 50 KB each with SaveDesignerFile (each form copied and
// edited for the new project name) against `cp` of the same files, and against a plain copy loop that
// syncs each file to disk before the next. The copy is timed twice: into a plain folder, and as a run
// makes it, into a staging folder that is then synced and moved into place (StagedFolder::Commit and
// Finish), where the total is what the user waits for, and cp followed by the same one pass of syncs
// is the floor of such a durable copy. Prints the times (median of the runs) and the
// ratios. With "staged" only the staged copy runs (for a profile or a count of its system calls).
//   bench_designer_copy [forms=500] [runs=5] [staged]
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "designer/MCopyDesignerFiles.h"
#include "platform/fs/file_system.h"
#include "platform/fs/host_io.h"
#include "platform/fs/staged_folder.h"
#include "testlib/engine/file_contents.h"

namespace {

namespace stdfs = std::filesystem;

// A form description of about 50 KB: nested control declarations of the project's own classes,
// captions with Windows-1252 umlauts, then the attribute lines and some code.
std::string MakeForm(int number) {
    std::string form = "VERSION 5.00\r\nBegin VB.Form F" + std::to_string(number) + " \r\n";
    form +=
        "   Caption         =   \"Anlagen\xFC"
        "bersicht " +
        std::to_string(number) + "\"\r\n";
    for (int i = 0; form.size() < 40000; ++i) {
        form += "   Begin Server.ucAnzeige ucAnzeige" + std::to_string(i) + " \r\n";
        form +=
            "      Caption         =   \"Temperatur K\xFC"
            "hlwasser " +
            std::to_string(i) + "\"\r\n";
        form += "      Left            =   " + std::to_string(120 * i) + "\r\n";
        form += "   End\r\n";
    }
    form += "End\r\nAttribute VB_Name = \"F" + std::to_string(number) + "\"\r\n";
    while (form.size() < 51200) form += "' Begin Server.ucAnzeige in code stays as it is\r\n";
    return form;
}

double Seconds(const std::chrono::steady_clock::time_point& start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each file read whole, written to its new name and synced to disk.
bool DurableCopy(const stdfs::path& from_dir, const stdfs::path& to_dir, int forms) {
    for (int i = 0; i < forms; ++i) {
        std::string name = "F" + std::to_string(i) + ".frm";
        const std::string bytes = testlib::ReadText((from_dir / name).string());
        int fd = open((to_dir / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        bool ok =
            write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && fsync(fd) == 0;
        close(fd);
        if (!ok) return false;
    }
    return true;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int forms = argc > 1 ? std::atoi(argv[1]) : 500;
    int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    const bool only_staged = argc > 3 && std::string(argv[3]) == "staged";
    stdfs::path root = stdfs::temp_directory_path() / ("bench_designer_copy_" + std::to_string(getpid()));
    stdfs::path source = root / "Server";
    stdfs::create_directories(source);

    std::ofstream project(source / "Server.vbp", std::ios::binary);
    project << "Type=Exe\r\n";
    size_t bytes = 0;
    for (int i = 0; i < forms; ++i) {
        std::string name = "F" + std::to_string(i) + ".frm";
        std::string form = MakeForm(i);
        bytes += form.size();
        std::ofstream(source / name, std::ios::binary) << form;
        project << "Form=" << name << "\r\n";
    }
    project << "Name=\"Server\"\r\nExeName32=\"Server.exe\"\r\nProjectName=Server\r\n";
    project.close();

    auto& fso = platform::fs::FileSystem::Instance();
    std::string source_windows = *fso.ToWindows(source.string());
    std::vector<double> designer_times;
    std::vector<double> staged_times;
    std::vector<double> commit_times;
    std::vector<double> staged_total_times;
    std::vector<double> cp_times;
    std::vector<double> cp_sync_times;
    std::vector<double> durable_times;
    for (int run = 0; run < runs; ++run) {
        stdfs::path target = root / ("Anlage" + std::to_string(run));
        stdfs::path cp_target = root / ("cp" + std::to_string(run));
        stdfs::create_directories(cp_target);

        auto start = std::chrono::steady_clock::now();
        bool ok = true;
        if (!only_staged) {
            ok = MCopyDesignerFiles::SaveDesignerFile(source_windows, "Server",
                                                      *fso.ToWindows(target.string()) + "\\OVFormula",
                                                      "Anlage Formula", 1, "", "", "Anlage");
            designer_times.push_back(Seconds(start));
        }
        if (!ok) {
            std::fprintf(stderr, "SaveDesignerFile failed\n");
            return 1;
        }

        // As a run builds the project: staged beside the folder, then synced and moved in.
        stdfs::path staged_target = root / ("Staged" + std::to_string(run));
        stdfs::create_directories(staged_target);
        const std::string staged_windows = *fso.ToWindows(staged_target.string());
        {
            start = std::chrono::steady_clock::now();
            platform::fs::StagedFolder staging(fso, staged_windows);
            ok =
                MCopyDesignerFiles::SaveDesignerFile(source_windows, "Server", staged_windows + "\\OVFormula",
                                                     "Anlage Formula", 1, "", "", "Anlage");
            staged_times.push_back(Seconds(start));
            if (!ok) {
                std::fprintf(stderr, "SaveDesignerFile into the staging folder failed\n");
                return 1;
            }
            auto commit_start = std::chrono::steady_clock::now();
            staging.Commit(staged_windows + ".backup", "bench");
            staging.Finish();
            commit_times.push_back(Seconds(commit_start));
            staged_total_times.push_back(Seconds(start));
        }
        if (only_staged) continue;

        std::string command = "cp " + (source / "*.frm").string() + " " + cp_target.string();
        start = std::chrono::steady_clock::now();
        int status = std::system(command.c_str());
        cp_times.push_back(Seconds(start));
        if (status != 0) {
            std::fprintf(stderr, "cp failed\n");
            return 1;
        }

        // The floor of a durable copy: cp, then the same one pass of syncs the move-in makes.
        std::vector<std::string> copied;
        for (int i = 0; i < forms; ++i)
            copied.push_back((cp_target / ("F" + std::to_string(i) + ".frm")).string());
        start = std::chrono::steady_clock::now();
        platform::fs::SyncHostFiles(copied, {cp_target.string()});
        cp_sync_times.push_back(cp_times.back() + Seconds(start));

        stdfs::path durable_target = root / ("durable" + std::to_string(run));
        stdfs::create_directories(durable_target);
        start = std::chrono::steady_clock::now();
        if (!DurableCopy(source, durable_target, forms)) {
            std::fprintf(stderr, "durable copy failed\n");
            return 1;
        }
        durable_times.push_back(Seconds(start));
    }
    stdfs::remove_all(root);

    double staged = Median(staged_times);
    double commit = Median(commit_times);
    double staged_total = Median(staged_total_times);
    std::printf("designer copy of %d forms (%.1f MB), median of %d runs:\n", forms,
                static_cast<double>(bytes) / 1e6, runs);
    if (!only_staged)
        std::printf("  SaveDesignerFile into a folder         %.3f s\n", Median(designer_times));
    std::printf("  into a staging folder                  %.3f s\n", staged);
    std::printf("  its sync and move-in                   %.3f s\n", commit);
    std::printf("  staged, synced and moved in            %.3f s\n", staged_total);
    if (only_staged) return 0;
    double designer = Median(designer_times);
    double cp = Median(cp_times);
    double durable = Median(durable_times);
    std::printf("  cp                                     %.3f s   ratio folder %.2f, staged total %.2f\n",
                cp, designer / cp, staged_total / cp);
    double cp_sync = Median(cp_sync_times);
    std::printf("  cp, then synced in one pass            %.3f s   ratio folder %.2f, staged total %.2f\n",
                cp_sync, designer / cp_sync, staged_total / cp_sync);
    std::printf("  copy with fsync a file                 %.3f s   ratio folder %.2f, staged total %.2f\n",
                durable, designer / durable, staged_total / durable);
    return 0;
}
