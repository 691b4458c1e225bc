#include "jet/dao/database.h"

#include <algorithm>

#include "jet/dao/dao_internal.h"
#include "jet/dao/db_engine.h"
#include "jet/dao/mapped_file_system.h"
#include "jet/dao/recordset_loader.h"
#include "jet/query/select_statement.h"

namespace jet::dao {

DatabaseFile& Database::Impl::File() {
    if (!file) throw Error(Status::Error(ErrorNumber::kObjectClosed, "database " + name + " is closed"));
    return *file;
}

const schema::TableDefinition& Database::Impl::CurrentTable(const std::string& table) {
    return *ValueOrThrow(File().Table(table));
}

Database::Database(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

Recordset Database::OpenRecordset(const std::string& source, RecordsetType type) {
    if (!impl_) throw Error(Status::Error(ErrorNumber::kObjectClosed));
    if (query::LooksLikeSelect(source)) return OpenQueryResult(impl_, source);
    return OpenDynaset(impl_, source, type == dbOpenSnapshot);
}

TableDef Database::TableDefs(const std::string& name) {
    if (!impl_) throw Error(Status::Error(ErrorNumber::kObjectClosed));
    auto table = impl_->File().Table(name);
    if (!table.ok()) {
        if (table.status().number() == ErrorNumber::kTableNotFound)
            throw Error(Status::Error(ErrorNumber::kItemNotFound, "table " + name));
        throw Error(table.status());
    }
    auto def = std::make_shared<TableDef::Impl>();
    def->db = impl_;
    def->name = (*table)->name;
    return TableDef(std::move(def));
}

std::vector<std::string> Database::TableNames() const {
    if (!impl_) throw Error(Status::Error(ErrorNumber::kObjectClosed));
    std::vector<std::string> names;
    for (const CatalogEntry& entry : impl_->File().Catalog())
        if (entry.type == 1 && !entry.system) names.push_back(entry.name);
    return names;
}

const std::string& Database::Name() const {
    if (!impl_) throw Error(Status::Error(ErrorNumber::kObjectClosed));
    return impl_->name;
}

void Database::Close() {
    if (impl_) {
        // The rows saved are in the file already; closing puts them on stable storage too.
        Status flushed = impl_->file ? impl_->file->Flush() : Status::OK();
        impl_->file.reset();
        impl_->snapshots.reset();
        ThrowIfError(flushed);
    }
}

DBEngine::DBEngine(FileSystem* fs) : fs_(fs != nullptr ? fs : &DefaultFileSystem()) {}

DBEngine::DBEngine(PathMapper map)
    : owned_(MakeMappedFileSystem(std::move(map), DefaultFileSystem())), fs_(owned_.get()) {}

DBEngine::~DBEngine() = default;

// Every open reads the file afresh. A database left open by a run that stopped early must not lend
// its cached pages to the next run, which may have replaced the file at the same path.
Database DBEngine::OpenDatabase(const std::string& path) {
    auto impl = std::make_shared<Database::Impl>();
    impl->name = path;
    impl->file = ValueOrThrow(DatabaseFile::Open(*fs_, path, /*writable=*/true));
    impl->snapshots = std::make_shared<TableSnapshots>();
    return Database(std::move(impl));
}

}  // namespace jet::dao
