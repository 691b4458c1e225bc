// The read side of DatabaseFile: opening, the catalog, table definitions, scans and row reads.
#include "jet/engine/database_file.h"

#include <array>
#include <numeric>

#include "jet/engine/database_file_impl.h"
#include "jet/index/index_tree.h"
#include "jet/index/page_file_store.h"
#include "jet/rows/row_reader.h"
#include "jet/rows/table_scan.h"
#include "jet/schema/catalog_format.h"
#include "jet/schema/names.h"
#include "jet/schema/property_reader.h"
#include "jet/schema/tdef_reader.h"

namespace jet {
namespace {

Status NotJet(const std::string& why) { return Status::Error(ErrorNumber::kUnrecognizedFormat, why); }

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

DatabaseFile::DatabaseFile(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
DatabaseFile::~DatabaseFile() = default;

// A file opened for reading only has nothing to put on stable storage (and Windows refuses to flush
// a handle without write access).
Status DatabaseFile::Flush() { return impl_->writable ? impl_->file->Sync() : Status::OK(); }

void DatabaseFile::SetSyncEveryWrite(bool every_write) {
    impl_->file->set_sync_policy(every_write ? storage::SyncPolicy::kEveryCommit
                                             : storage::SyncPolicy::kOnClose);
}

Result<std::unique_ptr<DatabaseFile>> DatabaseFile::Open(FileSystem& fs, const std::string& path,
                                                         bool writable) {
    JET_ASSIGN_OR_RETURN(std::unique_ptr<RandomAccessFile> raw,
                         fs.Open(path, writable ? OpenMode::kReadWrite : OpenMode::kReadOnly));
    // Look at page 0 before anything else, so that a file of another kind is named as such.
    JET_ASSIGN_OR_RETURN(uint64_t size, raw->Size());
    if (size < storage::kPageSize) return NotJet("not a Jet database (file shorter than one page)");
    std::array<uint8_t, storage::kPageSize> page0;
    JET_RETURN_IF_ERROR(raw->ReadAt(0, page0));
    JET_RETURN_IF_ERROR(storage::DecodeHeaderPage(page0).status());

    auto impl = std::make_unique<Impl>();
    impl->path = path;
    impl->writable = writable;
    JET_ASSIGN_OR_RETURN(impl->file, storage::PageFile::Wrap(std::move(raw), writable));
    JET_RETURN_IF_ERROR(impl->Load());
    // What a killed writer left is settled by the first change, not here: a file opened for
    // writing and only read stays byte for byte as it was.
    impl->settle_owed = writable;
    return std::unique_ptr<DatabaseFile>(new DatabaseFile(std::move(impl)));
}

Status DatabaseFile::Impl::Load() {
    if (file->page_count() < 3) return NotJet("file too short for a Jet database");
    JET_ASSIGN_OR_RETURN(storage::PageRef page0, file->ReadPage(0));
    JET_ASSIGN_OR_RETURN(header, storage::DecodeHeaderPage(page0->bytes));

    JET_ASSIGN_OR_RETURN(schema::TableDefinition objects,
                         schema::ReadTableDefinition(*file, header.msys_objects_page));
    objects.name = "MSysObjects";
    if (msys_objects)
        *msys_objects = std::move(objects);
    else
        msys_objects = std::make_unique<schema::TableDefinition>(std::move(objects));

    static constexpr const char* kNeeded[] = {"Id", "ParentId", "Name", "Type", "Flags"};
    std::array<size_t, 5> positions{};
    for (size_t k = 0; k < positions.size(); ++k) {
        const schema::ColumnDef* c = msys_objects->FindColumn(kNeeded[k]);
        if (c == nullptr) {
            return Status::Corrupt(header.msys_objects_page,
                                   std::string("the catalog has no column ") + kNeeded[k]);
        }
        positions[k] = static_cast<size_t>(c - msys_objects->columns.data());
    }
    rows::RowReader reader(*file, *msys_objects, positions);
    std::vector<Value> values;
    Status failed;
    catalog.clear();
    JET_RETURN_IF_ERROR(rows::ScanTableRows(*file, *msys_objects, [&](const rows::RawRow& raw) {
        failed = reader.Decode(raw.bytes, raw.stored_page, &values);
        if (!failed.ok()) return false;
        auto integer = [&values](size_t k) -> int64_t {
            Value::Kind kind = values[k].kind();
            return kind == Value::Kind::kLong || kind == Value::Kind::kInteger ? values[k].integer() : 0;
        };
        CatalogEntry e;
        e.id = static_cast<int32_t>(integer(0));
        e.parent_id = static_cast<int32_t>(integer(1));
        e.name = values[2].kind() == Value::Kind::kText ? values[2].text() : std::string();
        e.type = static_cast<int16_t>(integer(3));
        e.flags = static_cast<int32_t>(integer(4));
        e.catalog_row = raw.id;
        if (e.type == schema::catalog::kTypeTable) e.tdef_page = static_cast<uint32_t>(e.id) & 0x00FFFFFF;
        // A table named "~..." without a system flag is a user table, as Access lists it and as the
        // other readers take it (Access's temporary "~TMP" objects carry the flags themselves).
        e.system = (e.flags & schema::catalog::kAnySystemFlag) != 0 || StartsWith(e.name, "MSys");
        catalog.push_back(std::move(e));
        return true;
    }));
    return failed;
}

const CatalogEntry* DatabaseFile::Impl::FindTable(const std::string& name) const {
    for (const CatalogEntry& e : catalog) {
        if (e.type == schema::catalog::kTypeTable && schema::NamesEqual(e.name, name)) return &e;
    }
    return nullptr;
}

Result<std::vector<uint8_t>> DatabaseFile::Impl::ReadPropertyBlob(RowId catalog_row) {
    const schema::ColumnDef* lvprop = msys_objects->FindColumn("LvProp");
    if (lvprop == nullptr) return std::vector<uint8_t>();
    size_t position = static_cast<size_t>(lvprop - msys_objects->columns.data());
    JET_ASSIGN_OR_RETURN(rows::RawRow raw, rows::FetchRow(*file, *msys_objects, catalog_row));
    rows::RowReader reader(*file, *msys_objects, std::span<const size_t>(&position, 1));
    std::vector<Value> values;
    JET_RETURN_IF_ERROR(reader.Decode(raw.bytes, raw.stored_page, &values));
    if (values[0].kind() != Value::Kind::kBinary) return std::vector<uint8_t>();
    return values[0].bytes();
}

Result<schema::TableDefinition*> DatabaseFile::Impl::LoadTable(const CatalogEntry& entry) {
    if (auto it = tables.find(entry.tdef_page); it != tables.end()) return it->second.get();
    JET_ASSIGN_OR_RETURN(schema::TableDefinition t, schema::ReadTableDefinition(*file, entry.tdef_page));
    t.name = entry.name;
    JET_ASSIGN_OR_RETURN(std::vector<uint8_t> blob, ReadPropertyBlob(entry.catalog_row));
    Status props = schema::ApplyColumnProperties(blob, &t);
    if (!props.ok()) {
        return Status::Error(ErrorNumber::kUnrecognizedFormat, "table " + entry.name + ": " + props.detail());
    }
    auto owned = std::make_unique<schema::TableDefinition>(std::move(t));
    schema::TableDefinition* result = owned.get();
    tables.emplace(entry.tdef_page, std::move(owned));
    return result;
}

const std::vector<CatalogEntry>& DatabaseFile::Catalog() const { return impl_->catalog; }

Result<const schema::TableDefinition*> DatabaseFile::Table(const std::string& name) {
    const CatalogEntry* entry = impl_->FindTable(name);
    if (entry == nullptr) return Status::Error(ErrorNumber::kTableNotFound, name);
    JET_ASSIGN_OR_RETURN(schema::TableDefinition * t, impl_->LoadTable(*entry));
    return static_cast<const schema::TableDefinition*>(t);
}

Status DatabaseFile::ScanRows(const schema::TableDefinition& table,
                              const std::function<bool(RowId, const Row&)>& visit) {
    std::vector<size_t> every(table.columns.size());
    std::iota(every.begin(), every.end(), size_t{0});
    return ScanRows(table, every, visit);
}

Status DatabaseFile::ScanRows(const schema::TableDefinition& table, std::span<const size_t> positions,
                              const std::function<bool(RowId, const Row&)>& visit) {
    rows::RowReader reader(*impl_->file, table, positions);
    Row row;
    Status failed;
    JET_RETURN_IF_ERROR(rows::ScanTableRows(*impl_->file, table, [&](const rows::RawRow& raw) {
        failed = reader.Decode(raw.bytes, raw.stored_page, &row);
        if (!failed.ok()) return false;
        return visit(raw.id, row);
    }));
    return failed;
}

Status DatabaseFile::ScanRowIds(const schema::TableDefinition& table,
                                const std::function<bool(RowId)>& visit) {
    return rows::ScanTableRows(*impl_->file, table, [&](const rows::RawRow& raw) { return visit(raw.id); });
}

Result<Row> DatabaseFile::ReadRow(const schema::TableDefinition& table, RowId id) {
    Row row;
    JET_RETURN_IF_ERROR(ReadRow(table, id, &row));
    return row;
}

rows::RowReader& DatabaseFile::Impl::ReaderFor(const schema::TableDefinition& table) {
    std::unique_ptr<rows::RowReader>& reader = row_readers[table.tdef_page];
    if (!reader || !reader->Reads(table)) reader = std::make_unique<rows::RowReader>(*file, table);
    return *reader;
}

rows::RowReader& DatabaseFile::Impl::ReaderFor(const schema::TableDefinition& table,
                                               std::span<const size_t> positions) {
    std::unique_ptr<rows::RowReader>& reader = part_readers[table.tdef_page];
    if (!reader || !reader->Reads(table, positions))
        reader = std::make_unique<rows::RowReader>(*file, table, positions);
    return *reader;
}

Status DatabaseFile::ReadRow(const schema::TableDefinition& table, RowId id, Row* out) {
    JET_ASSIGN_OR_RETURN(rows::RawRow raw, rows::FetchRow(*impl_->file, table, id));
    return impl_->ReaderFor(table).Decode(raw.bytes, raw.stored_page, out);
}

Result<Row> DatabaseFile::ReadRow(const schema::TableDefinition& table, RowId id,
                                  std::span<const size_t> positions) {
    Row row;
    JET_RETURN_IF_ERROR(ReadRow(table, id, positions, &row));
    return row;
}

Status DatabaseFile::ReadRow(const schema::TableDefinition& table, RowId id,
                             std::span<const size_t> positions, Row* out) {
    JET_ASSIGN_OR_RETURN(rows::RawRow raw, rows::FetchRow(*impl_->file, table, id));
    return impl_->ReaderFor(table, positions).Decode(raw.bytes, raw.stored_page, out);
}

Result<size_t> DatabaseFile::CountRows(const schema::TableDefinition& table) {
    return rows::CountTableRows(*impl_->file, table);
}

Status DatabaseFile::ForEachIndexEntry(const schema::TableDefinition& table,
                                       const schema::RealIndexDef& index,
                                       const std::function<bool(RowId)>& visit) {
    JET_RETURN_IF_ERROR(impl_->FlushDeferredIndexes());  // the pages say what the writer's trees know
    index::PageFileIndexStore store(*impl_->file);
    index::IndexTree tree(store, index, table.tdef_page);
    return tree.ForEachRow(visit);
}

Result<size_t> DatabaseFile::CountIndexEntries(const schema::TableDefinition& table,
                                               const schema::RealIndexDef& index) {
    JET_RETURN_IF_ERROR(impl_->FlushDeferredIndexes());
    index::PageFileIndexStore store(*impl_->file);
    index::IndexTree tree(store, index, table.tdef_page);
    return tree.CountEntries();
}

const std::vector<std::string>& DatabaseFile::Notes() const { return impl_->notes; }
const std::string& DatabaseFile::path() const { return impl_->path; }
bool DatabaseFile::writable() const { return impl_->writable; }

}  // namespace jet
