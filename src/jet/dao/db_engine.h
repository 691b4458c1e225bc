// jet/dao/db_engine.h
// The database engine: opens Jet 4.0 files. One engine serves the whole process. Bodies in
// dao/workspace.cpp (opening) and dao/mapped_file_system.cpp (paths the caller speaks).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "jet/dao/database.h"
#include "jet/dao/workspace.h"
#include "jet/file_system.h"

namespace jet::dao {

// Turns a path as the caller speaks it (a project's Windows path, say) into the host path the
// file is opened at; nullopt when the path names no place the host knows (opening then fails
// with 3024, file not found).
using PathMapper = std::function<std::optional<std::string>(const std::string& path)>;

class DBEngine {
 public:
    // Uses jet::DefaultFileSystem() unless another is given; `fs` must outlive the engine.
    explicit DBEngine(FileSystem* fs = nullptr);
    // Opens host files through DefaultFileSystem() at the paths `map` gives.
    explicit DBEngine(PathMapper map);
    ~DBEngine();
    DBEngine(const DBEngine&) = delete;
    DBEngine& operator=(const DBEngine&) = delete;

    // Opens the file shared, for reading and writing, with no further options. Errors: 3024 when the
    // file does not exist, 3343 when it is not a Jet 4.0 file we can handle (Jet 3, ACE, encrypted,
    // password-protected, damaged), 3051 when it cannot be opened for writing. Nothing is written.
    // Each call opens the file afresh: two Databases on one file are two independent views, and
    // only one of them may be written through (each keeps its own page cache and counters).
    // The database belongs to the default workspace, Workspaces(0).
    Database OpenDatabase(const std::string& path);
    // The same, for reading only when `read_only` (DAO's ReadOnly argument): the file is opened without
    // write access, so a read-only file or folder opens too; every write raises error 70.
    Database OpenDatabase(const std::string& path, bool read_only);
    // The engine's workspaces; there is one, the default. Error 3265 for any other index.
    Workspace Workspaces(int index);

 private:
    std::unique_ptr<FileSystem> owned_;  // the mapping file system, when made from a PathMapper
    FileSystem* fs_;
    Workspace default_workspace_;
};

}  // namespace jet::dao
