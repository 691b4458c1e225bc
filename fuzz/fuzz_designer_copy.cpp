// libFuzzer target over the designer project copy: the input is a project file and the source files
// it may name, PROJECT [0x1E FSTART.frm [0x1E Module1.bas [0x1E UserControl1.ctl [0x1E Form1.frm]]]],
// laid out in a fresh tree on drive C: (C:\Src, with FSTART.frm also as C:\Outside\Shared.frm, so
// that entries may climb out of the project folder). SaveDesignerFile copies C:\Src\Proj.vbp to
// C:\Tgt\Sub\New Name.vbp (for one input length in five as a kind 3 project, Proj.ebp). Whatever
// the input, nothing outside C:\Tgt\Sub may be written, nothing inside it may be a folder, every
// copied source file keeps its lines from its first `Attribute VB_Name = "` line on, as they stand
// in the file it was copied from, and the project file keeps every line it does not rewrite, in its
// order. Errors go to the common box and are fine; a crash, a hang or a sanitizer report is a fault.
#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "designer/MCopyDesignerFiles.h"
#include "fuzz_support.h"
#include "platform/fs/file_system.h"
#include "platform/text/lines.h"
#include "platform/ui/scripted/scripted_ui.h"
#include "support/run_log.h"

namespace {

namespace fs = std::filesystem;

std::string Folded(std::string s) {
    for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return s;
}

// The lines from the first attribute line on; empty when the text has none.
std::vector<std::string> CodePart(const std::string& bytes) {
    std::vector<std::string> lines = platform::text::SplitLines(bytes);
    auto first = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("Attribute VB_Name = \"") != std::string::npos;
    });
    return std::vector<std::string>(first, lines.end());
}

// The project file copy has a line for every line of the source, in its order, and the two lines
// of the stand-alone section at the end; lines whose key the copy does not rewrite stay as they are.
void RequireProjectLinesKept(const std::vector<std::string>& source, const std::vector<std::string>& copy,
                             bool stand_alone) {
    Require(copy.size() == source.size() + (stand_alone ? 2 : 0));
    const std::set<std::string> rewritten = {"form",         "module",       "class",    "usercontrol",
                                             "propertypage", "userdocument", "designer", "relateddoc",
                                             "resfile32",    "name",         "title",    "projectname",
                                             "exename32",    "remotepath",   "project",  "parentproject"};
    for (size_t i = 0; i < source.size(); ++i) {
        const size_t equals = source[i].find('=');
        if (equals == std::string::npos) {
            Require(copy[i] == (Folded(source[i]) == "[orvella]" ? "[Orvella4]" : source[i]));
        } else if (rewritten.count(Folded(source[i].substr(0, equals))) == 0) {
            Require(copy[i] == source[i]);
        }
    }
}

struct Tree {
    fs::path root;    // drive C:
    fs::path target;  // C:\Tgt\Sub

    Tree() {
        root = fuzz::ScratchFolder("fuzz-designer");
        target = root / "Tgt" / "Sub";
        auto& files = platform::fs::FileSystem::Instance();
        files.MapDrive('C', root.string());
        files.MapDrive('Z', "");  // no way to the host's root
    }
    ~Tree() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // Every regular file and folder below the root, outside the target folder, with its bytes.
    std::map<std::string, std::string> Outside() const {
        std::map<std::string, std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            const fs::path& p = entry.path();
            auto rel = fs::relative(p, target);
            if (!rel.empty() && *rel.begin() != "..") continue;  // inside the target (or the target)
            found[p.string()] = entry.is_regular_file() ? fuzz::ReadBytes(p) : std::string("<folder>");
        }
        return found;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Tree tree;
    static platform::ui::ScriptedUi ui;
    ui.ClearBoxes();
    support::BeginRun();  // each input is a run of its own: the notes of the last one go

    fs::remove_all(tree.root / "Src");
    fs::remove_all(tree.root / "Outside");
    fs::remove_all(tree.root / "Tgt");
    const std::vector<std::string> parts = fuzz::SplitParts(data, size);
    // Kind 3 projects are .ebp files with .ebf forms; the other kinds .vbp with .frm.
    const int32_t kind = size % 5 == 4 ? 3 : 1;
    const std::string project = kind == 3 ? "Proj.ebp" : "Proj.vbp";
    const std::string copy = kind == 3 ? "New Name.ebp" : "New Name.vbp";
    const std::string names[] = {"Src/" + project, "Src/FSTART.frm", "Src/Module1.bas",
                                 "Src/UserControl1.ctl", "Src/Form1.frm"};
    for (size_t i = 0; i < parts.size() && i < std::size(names); ++i)
        fuzz::WriteBytes(tree.root / names[i], parts[i]);
    if (parts.size() > 1) fuzz::WriteBytes(tree.root / "Outside" / "Shared.frm", parts[1]);
    const std::map<std::string, std::string> before = tree.Outside();

    const bool stand_alone = size % 2 == 1;
    const bool copied = MCopyDesignerFiles::SaveDesignerFile("C:\\Src", "Proj", "C:\\Tgt\\Sub", "New Name",
                                                             kind, "C:\\Remote", stand_alone ? "1" : "",
                                                             size % 3 == 0 ? "Parent" : "");

    // Nothing outside the target changed; only the target's parent folder was added.
    std::map<std::string, std::string> after = tree.Outside();
    after.erase((tree.root / "Tgt").string());
    Require(after == before);
    if (!fs::exists(tree.target)) return 0;

    if (copied)
        RequireProjectLinesKept(platform::text::SplitLines(parts[0]),
                                platform::text::SplitLines(fuzz::ReadBytes(tree.target / copy)), stand_alone);

    std::map<std::string, std::vector<const std::string*>> sources;  // folded file name -> contents
    for (const auto& [path, bytes] : before) sources[Folded(fs::path(path).filename())].push_back(&bytes);
    for (const auto& entry : fs::directory_iterator(tree.target)) {
        Require(entry.is_regular_file());
        if (entry.path().filename() == copy) continue;  // the project file, rewritten
        const std::string copied = fuzz::ReadBytes(entry.path());
        const std::vector<std::string> code = CodePart(copied);
        if (code.empty()) continue;
        bool kept = false;
        for (const std::string* source : sources[Folded(entry.path().filename())])
            kept = kept || CodePart(*source) == code;
        Require(kept);
    }
    return 0;
}
