#include "jet/dao/workspace.h"

#include <algorithm>
#include <vector>

#include "jet/dao/dao_internal.h"
#include "jet/dao/db_engine.h"
#include "jet/dao/mapped_file_system.h"

namespace jet::dao {

struct Workspace::Impl {
    FileSystem* fs = nullptr;
    std::vector<std::weak_ptr<Database::Impl>> databases;
    uint64_t transaction = 0;  // number of the open transaction; 0 when none
    uint64_t last_transaction = 0;

    // The databases still open, forgetting the others.
    std::vector<std::shared_ptr<Database::Impl>> Open() {
        std::vector<std::shared_ptr<Database::Impl>> open;
        std::erase_if(databases, [&](const std::weak_ptr<Database::Impl>& weak) {
            auto db = weak.lock();
            if (!db || !db->file) return true;
            open.push_back(std::move(db));
            return false;
        });
        return open;
    }
    void Begin(Database::Impl& db) {
        if (!db.file->writable()) return;  // nothing it could hold
        ThrowIfError(db.file->BeginTransaction());
        db.transaction = transaction;
    }
};

Workspace::Workspace(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

Workspace Workspace::Create(FileSystem& fs) {
    auto impl = std::make_shared<Impl>();
    impl->fs = &fs;
    return Workspace(std::move(impl));
}

static Workspace::Impl& Checked(const std::shared_ptr<Workspace::Impl>& impl) {
    if (!impl) throw Error(Status::Error(ErrorNumber::kObjectClosed, "workspace"));
    return *impl;
}

// Every open reads the file afresh. A database left open by a run that stopped early must not lend
// its cached pages to the next run, which may have replaced the file at the same path.
Database Workspace::OpenDatabase(const std::string& path) { return OpenDatabase(path, false); }

Database Workspace::OpenDatabase(const std::string& path, bool read_only) {
    Impl& ws = Checked(impl_);
    auto db = std::make_shared<Database::Impl>();
    db->name = path;
    db->file = ValueOrThrow(DatabaseFile::Open(*ws.fs, path, /*writable=*/!read_only));
    db->snapshots = std::make_shared<TableSnapshots>();
    if (ws.transaction != 0) ws.Begin(*db);
    ws.databases.push_back(db);
    return Database(std::move(db));
}

void Workspace::BeginTrans() {
    Impl& ws = Checked(impl_);
    if (ws.transaction != 0) throw Error(Status::Error(ErrorNumber::kTransactionNested));
    std::vector<std::shared_ptr<Database::Impl>> open = ws.Open();
    ws.transaction = ++ws.last_transaction;
    for (size_t i = 0; i < open.size(); ++i) {
        try {
            ws.Begin(*open[i]);
        } catch (...) {
            for (size_t k = 0; k < i; ++k) {
                (void)open[k]->file->RollbackTransaction();
                open[k]->transaction = 0;
            }
            ws.transaction = 0;
            throw;
        }
    }
}

void Workspace::CommitTrans() {
    Impl& ws = Checked(impl_);
    if (ws.transaction == 0) throw Error(Status::Error(ErrorNumber::kNoTransaction));
    Status first_failure;
    for (const auto& db : ws.Open()) {
        if (db->transaction != ws.transaction) continue;
        db->transaction = 0;
        Status committed = db->file->CommitTransaction();
        if (!committed.ok()) {
            // What the file holds now is what the next reads see.
            db->snapshots = std::make_shared<TableSnapshots>();
            db->ForgetTables();
            ++db->changes;
            if (first_failure.ok()) first_failure = committed;
        }
    }
    ws.transaction = 0;
    ThrowIfError(first_failure);
}

void Workspace::Rollback() {
    Impl& ws = Checked(impl_);
    if (ws.transaction == 0) throw Error(Status::Error(ErrorNumber::kNoTransaction));
    const uint64_t transaction = ws.transaction;
    ws.transaction = 0;
    Status first_failure;
    for (const auto& db : ws.Open()) {
        if (db->transaction != transaction) continue;
        Status dropped = db->file->RollbackTransaction();
        if (!dropped.ok() && first_failure.ok()) first_failure = dropped;
        db->snapshots = std::make_shared<TableSnapshots>();
        db->ForgetTables();
        ++db->changes;  // rows decoded in the transaction may hold what it dropped
        std::erase_if(db->dynasets, [&](const std::weak_ptr<Recordset::Impl>& weak) {
            auto rs = weak.lock();
            if (!rs || rs->closed) return true;
            if (dropped.ok() && rs->journal_transaction == transaction) RevertToTransactionStart(*rs);
            return false;
        });
        db->transaction = 0;
    }
    ThrowIfError(first_failure);
}

bool Workspace::InTransaction() const { return Checked(impl_).transaction != 0; }

DBEngine::DBEngine(FileSystem* fs)
    : fs_(fs != nullptr ? fs : &DefaultFileSystem()), default_workspace_(Workspace::Create(*fs_)) {}

DBEngine::DBEngine(PathMapper map)
    : owned_(MakeMappedFileSystem(std::move(map), DefaultFileSystem())),
      fs_(owned_.get()),
      default_workspace_(Workspace::Create(*fs_)) {}

DBEngine::~DBEngine() = default;

Database DBEngine::OpenDatabase(const std::string& path) { return default_workspace_.OpenDatabase(path); }
Database DBEngine::OpenDatabase(const std::string& path, bool read_only) {
    return default_workspace_.OpenDatabase(path, read_only);
}

Workspace DBEngine::Workspaces(int index) {
    if (index != 0)
        throw Error(Status::Error(ErrorNumber::kItemNotFound, "workspace " + std::to_string(index)));
    return default_workspace_;
}

}  // namespace jet::dao
