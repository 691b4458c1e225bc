#include "platform/fs/staged_folder.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>
#include <utility>

#include "platform/error.h"
#include "platform/fs/commit_seam.h"
#include "platform/fs/host_io.h"
#include "platform/fs/leftovers.h"
#include "platform/fs/staged_writes.h"

namespace platform::fs {

namespace sfs = std::filesystem;

namespace {

Error HostError(const std::error_code& ec, const std::string& what) {
    return Error::FromErrno(ec.value(), what);
}

// Host paths are UTF-8 text: from and to a plain string Windows would take the ANSI code page, and a
// staged "Anlage_Süd" would never reach its target.
sfs::path HostPath(const std::string& utf8) { return sfs::path(std::u8string(utf8.begin(), utf8.end())); }
std::string Text(const sfs::path& path) {
    std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// A rename where it can be one (the staging directory is a sibling, so nearly always), a copy and
// a removal where the target lies on another file system.
void MoveHost(const sfs::path& from, const sfs::path& to) {
    std::error_code ec;
    sfs::create_directories(to.parent_path(), ec);
    if (ec) throw HostError(ec, Text(to.parent_path()));
    sfs::rename(from, to, ec);
    if (!ec) return;
    if (ec != std::errc::cross_device_link) throw HostError(ec, Text(to));
    sfs::copy_file(from, to, sfs::copy_options::overwrite_existing, ec);
    if (ec) throw HostError(ec, Text(to));
    sfs::remove(from, ec);
}

// Staging directories of `folder` whose run is gone (killed, or the machine went down) hold nothing
// anyone will use: they go before a new run stages beside them. A live run's directory stays.
void RemoveLeftovers(const sfs::path& folder) {
    const std::string prefix = "." + Text(folder.filename()) + ".staging-";
    std::error_code ec;
    for (auto it = sfs::directory_iterator(folder.parent_path(), ec); !ec && it != sfs::directory_iterator();
         it.increment(ec)) {
        const std::string name = Text(it->path().filename());
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string digits = name.substr(prefix.size());
        if (digits.size() > 9 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const int pid = std::stoi(digits);
        if (pid == CurrentProcessId() || ProcessRunning(pid)) continue;
        std::error_code ignored;
        sfs::remove_all(it->path(), ignored);
    }
}

bool Exists(const std::string& host) {
    std::error_code ec;
    return sfs::exists(HostPath(host), ec);
}

// Staging and journal files of `folder` are its hidden siblings: ".<name>.<kind>-<pid>". The pid, or
// 0 when `name` is not one of them.
int SiblingOwner(const std::string& name, const std::string& prefix) {
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return 0;
    const std::string digits = name.substr(prefix.size());
    if (digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return std::stoi(digits);
}

std::string JournalPrefix(const sfs::path& folder) { return "." + Text(folder.filename()) + ".commit-"; }

// The journal: one line per fact, tab between fields ("file", replaces, staged, destination, kept).
std::string JournalText(const StagedFolder::Plan& plan, bool all_in) {
    std::string text = "ovs-commit 1\nstate\t" + std::string(all_in ? "moved" : "moving") + "\n";
    text += "note\t" + plan.note + "\nstaging\t" + plan.staging + "\n";
    for (const std::string& folder : plan.made_folders) text += "folder\t" + folder + "\n";
    for (const StagedFolder::Move& m : plan.moves) {
        text += "file\t" + std::string(m.replaces ? "1" : "0") + "\t" + m.relative + "\t" + m.staged + "\t" +
                m.destination + "\t" + m.kept + "\n";
    }
    return text;
}

bool ParseJournal(const std::string& text, StagedFolder::Plan* plan, bool* all_in) {
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos) return false;  // a journal is written whole or not at all
        lines.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    if (lines.empty() || lines[0] != "ovs-commit 1") return false;
    for (size_t i = 1; i < lines.size(); ++i) {
        std::vector<std::string> f;
        size_t start = 0;
        for (;;) {
            size_t tab = lines[i].find('\t', start);
            f.push_back(lines[i].substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        if (f[0] == "state" && f.size() == 2) {
            *all_in = f[1] == "moved";
        } else if (f[0] == "note" && f.size() == 2) {
            plan->note = f[1];
        } else if (f[0] == "staging" && f.size() == 2) {
            plan->staging = f[1];
        } else if (f[0] == "folder" && f.size() == 2) {
            plan->made_folders.push_back(f[1]);
        } else if (f[0] == "file" && f.size() == 6) {
            plan->moves.push_back(StagedFolder::Move{f[2], f[1] == "1", f[3], f[4], f[5]});
        } else {
            return false;
        }
    }
    return true;
}

// The journal is on disk, under its name, before the step it announces is made.
void WriteJournal(const std::string& journal, const StagedFolder::Plan& plan, bool all_in) {
    CommitStep(all_in ? "journal: every file in" : "journal");
    // A write that replaces a file syncs the new one before the rename (host_io.h): the second
    // journal needs only its folder synced, the first one itself too.
    const bool replaces = Exists(journal);
    WriteHostFileAtomic(journal, JournalText(plan, all_in), 0666 & ~CurrentUmask(), journal);
    const std::string folder = Text(HostPath(journal).parent_path());
    if (replaces)
        SyncHostFiles({}, {folder});
    else
        SyncHostFiles({journal}, {folder});
}

// The folders whose entries the moves of `plan` changed: where the files went, where the replaced
// ones were kept, and where the folders the commit made were made.
std::vector<std::string> ChangedFolders(const StagedFolder::Plan& plan) {
    std::vector<std::string> folders;
    auto add = [&](const std::string& host) {
        if (host.empty()) return;
        std::string folder = Text(HostPath(host).parent_path());
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
    };
    for (const std::string& made : plan.made_folders) add(made);
    for (const StagedFolder::Move& m : plan.moves) {
        add(m.destination);
        add(m.kept);
    }
    return folders;
}

// Puts back what a plan's moves did, whichever of them were made: a file whose old version is in
// the backup gets it back, a new file goes, a file whose old version never moved is left. Works on
// the host alone, so it serves a live commit and a killed run's journal alike. Returns the files it
// could not put back.
std::vector<std::string> Undo(const StagedFolder::Plan& plan) {
    std::vector<std::string> stuck;
    for (auto it = plan.moves.rbegin(); it != plan.moves.rend(); ++it) {
        const StagedFolder::Move& m = *it;
        std::error_code ec;
        if (!m.kept.empty() && Exists(m.kept)) {
            sfs::remove(HostPath(m.destination), ec);
            ec.clear();
            sfs::rename(HostPath(m.kept), HostPath(m.destination), ec);
        } else if (!m.replaces) {
            sfs::remove(HostPath(m.destination), ec);
        }
        if (ec) stuck.push_back(m.relative);
    }
    // Folders the commit made (in the target and the backup folder), innermost first, when empty.
    for (auto it = plan.made_folders.rbegin(); it != plan.made_folders.rend(); ++it) {
        std::error_code ec;
        if (sfs::is_empty(HostPath(*it), ec) && !ec) sfs::remove(HostPath(*it), ec);
    }
    return stuck;
}

// The folders above `host_file` up to (not including) `stop` that do not exist, outermost first.
void NoteMissingFolders(const std::string& host_file, const std::string& stop,
                        std::vector<std::string>* made) {
    std::vector<std::string> missing;
    for (sfs::path p = HostPath(host_file).parent_path(); !p.empty() && Text(p) != stop && !Exists(Text(p));
         p = p.parent_path()) {
        if (p == p.parent_path()) break;
        missing.push_back(Text(p));
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (std::find(made->begin(), made->end(), *it) == made->end()) made->push_back(*it);
    }
}

// A folder the commit makes in the target that can go in by one rename of its staged folder: its
// staged folder holds the files of `moves` and nothing else (no other file, no folder without one of
// them), each under the same path below it as below the destination.
struct FolderMove {
    std::string relative;  // the folder relative to the target, as a Windows path
    std::string staged, destination;
    std::vector<size_t> moves;  // indexes into the plan's moves
};

// A host path with one separator throughout: Windows host paths mix "\\" and "/".
std::string Slashed(std::string path) {
#ifdef _WIN32
    std::replace(path.begin(), path.end(), '\\', '/');
#endif
    return path;
}

// Whether the host folder `staged_host` (`staged` slashed) holds exactly the files `files` (slashed
// host paths below it), and folders only above them.
bool HoldsOnly(const std::string& staged, const std::string& staged_host,
               const std::set<std::string>& files) {
    std::set<std::string> above;  // the folders between `staged` and each file
    for (const std::string& file : files) {
        for (sfs::path p = HostPath(file).parent_path(); Text(p).size() > staged.size(); p = p.parent_path())
            above.insert(Slashed(Text(p)));
    }
    size_t seen = 0;
    std::error_code ec;
    for (auto it = sfs::recursive_directory_iterator(HostPath(staged_host), ec);
         !ec && it != sfs::recursive_directory_iterator(); it.increment(ec)) {
        const std::string path = Slashed(Text(it->path()));
        std::error_code type_ec;
        if (it->is_directory(type_ec) && !it->is_symlink(type_ec)) {
            if (above.count(path) == 0) return false;
        } else if (it->is_regular_file(type_ec) && !it->is_symlink(type_ec) && files.count(path) != 0) {
            ++seen;
        } else {
            return false;
        }
    }
    return !ec && seen == files.size();
}

std::vector<FolderMove> FolderMoves(const StagedFolder::Plan& plan, const std::string& target_host) {
    std::vector<FolderMove> found;
    std::vector<std::string> found_at;  // their destinations, slashed
    const std::string prefix = Slashed(target_host) + "/";
    auto below = [](const std::string& path, const std::string& folder) {
        return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
               path[folder.size()] == '/';
    };
    for (const std::string& made_host : plan.made_folders) {
        const std::string made = Slashed(made_host);
        if (made.size() <= prefix.size() || made.compare(0, prefix.size(), prefix) != 0) continue;
        if (std::any_of(found_at.begin(), found_at.end(),
                        [&](const std::string& f) { return below(made, f); }))
            continue;
        FolderMove f;
        f.destination = made_host;
        std::string staged_folder;
        std::set<std::string> files;
        bool same_paths = true;
        for (size_t i = 0; i < plan.moves.size() && same_paths; ++i) {
            const StagedFolder::Move& m = plan.moves[i];
            const std::string destination = Slashed(m.destination);
            if (!below(destination, made)) continue;
            // Below a folder the target lacks every name is the staged one.
            const std::string tail = destination.substr(made.size());
            const std::string staged = Slashed(m.staged);
            if (m.replaces || staged.size() <= tail.size() ||
                staged.compare(staged.size() - tail.size(), tail.size(), tail) != 0) {
                same_paths = false;
                break;
            }
            const std::string folder = staged.substr(0, staged.size() - tail.size());
            if (staged_folder.empty()) {
                staged_folder = folder;
                f.staged = m.staged.substr(0, folder.size());
            }
            same_paths = folder == staged_folder;
            files.insert(staged);
            f.moves.push_back(i);
        }
        if (!same_paths || f.moves.empty() || !HoldsOnly(staged_folder, f.staged, files)) continue;
        f.relative = made.substr(prefix.size());
        std::replace(f.relative.begin(), f.relative.end(), '/', '\\');
        found_at.push_back(made);
        found.push_back(std::move(f));
    }
    return found;
}

}  // namespace

StagedFolder::StagedFolder(FileSystem& fs, std::string target) : fs_(fs), target_(std::move(target)) {
    while (target_.size() > 3 && target_.back() == '\\') target_.pop_back();
    std::optional<std::string> host = fs_.ToHost(target_);
    if (!host || !fs_.FolderExists(target_)) throw Error::PathNotFound(target_);
    sfs::path folder = HostPath(*host);
    if (folder.parent_path() == folder || folder.filename().empty()) throw Error::PathFileAccess(target_);
    RemoveLeftovers(folder);
    host_dir_ = Text(folder.parent_path() / HostPath("." + Text(folder.filename()) + ".staging-" +
                                                     std::to_string(CurrentProcessId())));
    std::error_code ec;
    sfs::remove_all(HostPath(host_dir_), ec);  // what a killed run of this process id left
    sfs::create_directory(HostPath(host_dir_), ec);
    if (ec) throw HostError(ec, host_dir_);
    BeginStaging(host_dir_);
    fs_.RedirectFolder(target_, host_dir_);
    redirected_ = true;
}

StagedFolder::StagedFolder(FileSystem& fs, std::string target, std::string host_dir)
    : fs_(fs), target_(std::move(target)), host_dir_(std::move(host_dir)) {
    while (target_.size() > 3 && target_.back() == '\\') target_.pop_back();
    std::error_code ec;
    sfs::remove_all(HostPath(host_dir_), ec);
    sfs::create_directories(HostPath(host_dir_), ec);
    if (ec) throw HostError(ec, host_dir_);
    BeginStaging(host_dir_);
    fs_.RedirectFolder(target_, host_dir_);
    redirected_ = true;
}

StagedFolder::~StagedFolder() {
    EndRedirect();
    EndStaging(host_dir_);
    if (!journal_.empty()) (void)RollBack();
    if (!keep_) {
        std::error_code ec;
        sfs::remove_all(HostPath(host_dir_), ec);
    }
}

void StagedFolder::EndRedirect() {
    if (redirected_) fs_.RedirectFolder(target_, "");
    redirected_ = false;
}

std::vector<std::string> StagedFolder::StagedFiles() const {
    std::vector<std::string> files;
    std::error_code ec;
    for (auto it = sfs::recursive_directory_iterator(HostPath(host_dir_), ec);
         !ec && it != sfs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        if (TemporaryOwner(Text(it->path().filename())) != 0) continue;  // a write that never finished
        // The iterator's paths start with the folder it was given, as given.
        std::string relative = Text(it->path());
        if (relative.size() > host_dir_.size() + 1 && relative.compare(0, host_dir_.size(), host_dir_) == 0)
            relative.erase(0, host_dir_.size() + 1);
        else
            relative = Text(sfs::relative(it->path(), HostPath(host_dir_)));
        std::replace(relative.begin(), relative.end(), '/', '\\');
        files.push_back(relative);
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> StagedFolder::Overwritten() const {
    const bool was_redirected = redirected_;
    if (was_redirected) fs_.RedirectFolder(target_, "");
    std::vector<std::string> replaced;
    for (const std::string& file : StagedFiles()) {
        if (fs_.FileExists(target_ + "\\" + file)) replaced.push_back(file);
    }
    if (was_redirected) fs_.RedirectFolder(target_, host_dir_);
    return replaced;
}

void StagedFolder::Commit(const std::string& backup, const std::string& note) {
    EndRedirect();
    const std::string target_host = fs_.ToHost(target_).value_or("");
    if (target_host.empty()) throw Error::PathNotFound(target_);
    Plan plan;
    plan.note = note;
    plan.staging = host_dir_;
    // Where the files of one staged folder go: the target's folder of that name, and whether it is
    // there. A folder the target lacks holds no file to replace, so its files need no look of their own.
    struct Parent {
        std::string host;
        bool exists = false;
        bool noted = false;  // its missing folders are in the plan
    };
    std::map<std::string, Parent> parents;  // keyed by the folder relative to the target ("" for itself)
    for (const std::string& file : StagedFiles()) {
        const std::string target_file = target_ + "\\" + file;
        Move m;
        m.relative = file;
        const size_t slash = file.rfind('\\');
        const std::string in = slash == std::string::npos ? std::string() : file.substr(0, slash);
        auto parent = parents.find(in);
        if (parent == parents.end()) {
            Parent p;
            p.host = in.empty() ? target_host : fs_.ToHost(target_ + "\\" + in).value_or("");
            if (p.host.empty()) throw Error::PathNotFound(target_file);
            std::error_code ec;
            p.exists = sfs::is_directory(HostPath(p.host), ec);
            parent = parents.emplace(in, std::move(p)).first;
        }
        std::error_code ec;
        if (parent->second.exists) {
            // The name the target already has, in its own letter case, or the new one.
            m.destination = fs_.ToHost(target_file).value_or("");
            if (m.destination.empty()) throw Error::PathNotFound(target_file);
            // A file at the name just found (FileExists, without finding the name a second time).
            m.replaces = sfs::is_regular_file(HostPath(m.destination), ec);
        } else {
            // The name as a look in the target would give it: the folders found above, then the new names.
            m.destination = Text(HostPath(parent->second.host) / HostPath(file.substr(slash + 1)));
        }
        if (m.replaces) {
            // Under the path it had in the target, its letter case included.
            std::string as_found = Text(sfs::relative(HostPath(m.destination), HostPath(target_host)));
            std::replace(as_found.begin(), as_found.end(), '/', '\\');
            m.kept = fs_.ToHost(backup + "\\" + as_found).value_or("");
            if (m.kept.empty()) throw Error::PathNotFound(backup);
            NoteMissingFolders(m.kept, "", &plan.made_folders);
        }
        std::string staged = file;
        std::replace(staged.begin(), staged.end(), '\\', '/');
        m.staged = Text(HostPath(host_dir_) / HostPath(staged));
        if (!parent->second.exists && !parent->second.noted) {
            // Once per folder: its other files add nothing missing.
            NoteMissingFolders(m.destination, target_host, &plan.made_folders);
            parent->second.noted = true;
        }
        for (const std::string* text : {&m.relative, &m.staged, &m.destination, &m.kept}) {
            if (text->find_first_of("\t\n") != std::string::npos) throw Error::PathFileAccess(*text);
        }
        plan.moves.push_back(std::move(m));
    }
    if (note.find_first_of("\t\n") != std::string::npos) throw Error::InvalidArgument("commit note");
    const sfs::path folder = HostPath(target_host);
    journal_ =
        Text(folder.parent_path() / HostPath(JournalPrefix(folder) + std::to_string(CurrentProcessId())));
    plan_ = std::move(plan);
    const std::vector<FolderMove> folder_moves = FolderMoves(plan_, target_host);
    try {
        // The staged files were written without a sync of their own (staged_writes.h): all of them
        // go on disk in one pass now, before the first takes its place, so a power failure after the
        // commit cannot leave a name in the folder that points at no data.
        CommitStep("sync");
        std::vector<std::string> staged;
        staged.reserve(plan_.moves.size());
        for (const Move& m : plan_.moves) staged.push_back(m.staged);
        SyncHostFiles(staged);
        WriteJournal(journal_, plan_, false);
        // A folder the target lacks goes in whole, by one rename of its staged folder; where that
        // cannot be done its files go one by one below. The journal lists the files either way, and
        // undoing removes them and then the folders the commit made.
        std::vector<bool> moved(plan_.moves.size(), false);
        for (const FolderMove& f : folder_moves) {
            CommitStep("move " + f.relative + "\\");
            std::error_code ec;
            sfs::create_directories(HostPath(f.destination).parent_path(), ec);
            if (!ec) sfs::rename(HostPath(f.staged), HostPath(f.destination), ec);
            if (ec) continue;
            for (size_t i : f.moves) moved[i] = true;
        }
        for (size_t i = 0; i < plan_.moves.size(); ++i) {
            const Move& m = plan_.moves[i];
            if (moved[i]) continue;
            if (m.replaces) {
                CommitStep("backup " + m.relative);
                MoveHost(HostPath(m.destination), HostPath(m.kept));
            }
            CommitStep("move " + m.relative);
            MoveHost(HostPath(m.staged), HostPath(m.destination));
        }
        // The new names on disk before the journal says every file is in.
        SyncHostFiles({}, ChangedFolders(plan_));
        WriteJournal(journal_, plan_, true);
    } catch (...) {
        (void)RollBack();
        throw;
    }
}

bool StagedFolder::Finish() {
    if (journal_.empty()) return true;
    // The caller's step is done, so the commit stands whatever happens here: a journal that cannot
    // be removed says so to the next run, which lets it stand too.
    const std::string journal = std::exchange(journal_, std::string());
    std::error_code ec;
    try {
        CommitStep("journal removed");
        sfs::remove(HostPath(journal), ec);
    } catch (const Error&) {
        return false;
    }
    sfs::remove_all(HostPath(host_dir_), ec);
    return !sfs::exists(HostPath(journal), ec);
}

std::vector<std::string> StagedFolder::RollBack() {
    if (journal_.empty()) return {};
    std::vector<std::string> stuck = Undo(plan_);
    // The journal stays for the next run while anything could not be put back.
    if (stuck.empty()) {
        std::error_code ec;
        sfs::remove(HostPath(journal_), ec);
    }
    journal_.clear();
    return stuck;
}

void StagedFolder::Recover(FileSystem& fs, const std::string& target,
                           const std::function<bool(const std::string& note)>& finished) {
    std::string windows = target;
    while (windows.size() > 3 && windows.back() == '\\') windows.pop_back();
    std::optional<std::string> host = fs.ToHost(windows);
    if (!host) return;
    const sfs::path folder = HostPath(*host);
    const std::string prefix = JournalPrefix(folder);
    std::error_code ec;
    std::vector<sfs::path> journals;
    for (auto it = sfs::directory_iterator(folder.parent_path(), ec); !ec && it != sfs::directory_iterator();
         it.increment(ec)) {
        const int pid = SiblingOwner(Text(it->path().filename()), prefix);
        // This process's own journal is a killed run's too: a live commit ends before the next starts.
        if (pid != 0 && (pid == CurrentProcessId() || !ProcessRunning(pid))) journals.push_back(it->path());
    }
    for (const sfs::path& journal : journals) {
        Plan plan;
        bool all_in = false;
        std::string text;
        try {
            text = ReadHostFile(Text(journal), Text(journal));
        } catch (const Error&) {
            continue;
        }
        if (!ParseJournal(text, &plan, &all_in)) continue;  // not ours to act on
        if (!(all_in && finished && finished(plan.note)) && !Undo(plan).empty()) continue;
        std::error_code gone;
        if (!plan.staging.empty()) sfs::remove_all(HostPath(plan.staging), gone);
        sfs::remove(journal, gone);
    }
}

void StagedFolder::Keep() {
    EndRedirect();
    keep_ = true;
}

}  // namespace platform::fs
