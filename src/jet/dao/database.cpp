#include "jet/dao/database.h"

#include <algorithm>

#include "jet/dao/dao_internal.h"
#include "jet/dao/recordset_loader.h"
#include "jet/query/select_statement.h"

namespace jet::dao {

DatabaseFile& Database::Impl::File() {
    if (!file) throw Error(Status::Error(ErrorNumber::kObjectClosed, "database " + name + " is closed"));
    return *file;
}

const schema::TableDefinition& Database::Impl::CurrentTable(const std::string& table) {
    DatabaseFile& open = File();
    if (auto it = tables_by_name.find(table); it != tables_by_name.end()) return *it->second;
    const schema::TableDefinition* found = ValueOrThrow(open.Table(table));
    tables_by_name.emplace(table, found);
    return *found;
}

Database::Database(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

Recordset Database::OpenRecordset(const std::string& source, RecordsetType type) {
    if (!impl_) throw Error(Status::Error(ErrorNumber::kObjectClosed));
    if (query::LooksLikeSelect(source)) return OpenQueryResult(impl_, source);
    return OpenDynaset(impl_, source, type == dbOpenSnapshot);
}

void Database::ReadThrough(const std::string& table) {
    if (!impl_) throw Error(Status::Error(ErrorNumber::kObjectClosed));
    const schema::TableDefinition& def = impl_->CurrentTable(table);
    ThrowIfError(impl_->File().ScanRows(def, [](RowId, const Row&) { return true; }));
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
        // Changes held by an open transaction are dropped with the file, as the platform does.
        // The rows saved are in the file already; closing puts them on stable storage too.
        Status flushed = impl_->file ? impl_->file->Flush() : Status::OK();
        impl_->file.reset();
        impl_->snapshots.reset();
        ThrowIfError(flushed);
    }
}

}  // namespace jet::dao
