// jet/dao/workspace.h
// A session of the database engine: the databases opened through it and its transactions. Outside a
// transaction a row saved with Update is in the file before the call returns. Between BeginTrans and
// CommitTrans the changes of every database of the workspace are held in memory and written at
// CommitTrans, in the same safe order single saves use (a process killed during the commit leaves a
// readable file); Rollback drops them, and the record sets of those databases go back to the rows
// they held at BeginTrans. Closing a database inside a transaction drops its held changes.
// Workspace is a handle: copies refer to the same session.
#pragma once

#include <memory>
#include <string>

#include "jet/dao/database.h"
#include "jet/file_system.h"

namespace jet::dao {

class Workspace {
 public:
    struct Impl;
    Workspace() = default;  // no object (Nothing)
    explicit Workspace(std::shared_ptr<Impl> impl);
    // A workspace whose databases are opened through `fs`, which must outlive it.
    static Workspace Create(FileSystem& fs);
    bool IsNothing() const { return impl_ == nullptr; }

    // Opens the file shared, for reading and writing (see DBEngine::OpenDatabase). A database opened
    // inside a transaction joins it.
    Database OpenDatabase(const std::string& path);
    // For reading only when `read_only`. A read-only database takes no part in transactions: it has
    // nothing to commit or drop.
    Database OpenDatabase(const std::string& path, bool read_only);
    // Starts a transaction over every open database of the workspace. Error 3003 when one is open.
    void BeginTrans();
    // Writes the transaction's changes. Error 3034 without BeginTrans; an I/O error is raised after
    // every database was committed that could be (a failed one keeps the pages written before the
    // error and rolls back the rest).
    void CommitTrans();
    // Drops the transaction's changes. Error 3034 without BeginTrans.
    void Rollback();
    bool InTransaction() const;

 private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace jet::dao
