// jet/dao/db_engine.h
// The database engine: opens Jet 4.0 files. One engine serves the whole process.
#pragma once

#include <string>

#include "jet/dao/database.h"
#include "jet/dao/workspace.h"
#include "jet/file_system.h"

namespace jet::dao {

class DBEngine {
 public:
    // Uses jet::DefaultFileSystem() unless another is given; `fs` must outlive the engine.
    explicit DBEngine(FileSystem* fs = nullptr);

    // Opens the file shared, for reading and writing, with no further options. Errors: 3024 when the
    // file does not exist, 3343 when it is not a Jet 4.0 file we can handle (Jet 3, ACE, encrypted,
    // password-protected, damaged), 3051 when it cannot be opened for writing. Nothing is written.
    // Each call opens the file afresh: two Databases on one file are two independent views, and
    // only one of them may be written through (each keeps its own page cache and counters).
    // The database belongs to the default workspace, Workspaces(0).
    Database OpenDatabase(const std::string& path);
    // The engine's workspaces; there is one, the default. Error 3265 for any other index.
    Workspace Workspaces(int index);

 private:
    FileSystem* fs_;
    Workspace default_workspace_;
};

}  // namespace jet::dao
