// app/ovs_jet/command.h
// The commands of the inspection tool. Each command lives in a file of its own (cmd_NAME.cpp) and
// hands out its description through one function below; command.cpp lists them all, so a command
// cannot drop out of the tool unnoticed (as a self-registering static object would when the linker
// leaves its file out). A command gets its arguments after the command word and returns the exit status:
// 0 done, 1 the file has problems (check) or the operation failed, 2 bad usage.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace ovs_jet {

struct Command {
    std::string name;
    std::string usage;    // "FILE [TABLE]", shown in --help
    std::string summary;  // one line for --help
    std::function<int(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)> run;
    std::string example = {};  // one typical call after "ovs-jet ", shown in --help
};

// Every registered command, sorted by name.
std::vector<const Command*> Commands();
const Command* FindCommand(const std::string& name);

// One per command file.
Command AddColumnCommand();
Command CheckCommand();
Command CompactCommand();
Command CreateCommand();
Command DiffCommand();
Command ExportCommand();
Command ImportCommand();
Command SchemaCommand();
Command TablesCommand();

// The usage error every command reports the same way: "ovs-jet NAME: MESSAGE" and the usage line,
// returning exit status 2.
int UsageError(const Command& command, const std::string& message, std::ostream& err);

}  // namespace ovs_jet
