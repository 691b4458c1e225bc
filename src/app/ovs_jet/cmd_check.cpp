// ovs-jet check FILE: one line per problem on stdout; exit status 1 when there is any.
#include <ostream>

#include "app/ovs_jet/command.h"
#include "app/ovs_jet/tool_support.h"

namespace ovs_jet {
namespace {

int RunCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const Command& self = *FindCommand("check");
    if (args.size() != 1)
        return UsageError(self, args.empty() ? "no FILE given" : "more than one FILE given", err);
    if (args[0].rfind("--", 0) == 0) return UsageError(self, "unknown option " + args[0], err);
    auto db = OpenDatabase(args[0], err);
    if (!db) return 1;
    std::vector<std::string> problems = db->Check();
    for (const std::string& p : problems) out << p << "\n";
    if (!problems.empty()) {
        err << "ovs-jet check: " << args[0] << ": " << problems.size() << " problem(s)\n";
        return 1;
    }
    return 0;
}

}  // namespace

Command CheckCommand() {
    return Command{
        "check", "FILE",
        "check the file's consistency (pages, usage maps, rows, indexes); one line per problem, exit 1 if any",
        RunCheck};
}

}  // namespace ovs_jet
