// The write side of DatabaseFile: new databases and tables, rows added and replaced, columns added,
// column properties. Every method runs as one write operation: it checks everything first, builds
// every changed page in a WriteBatch, and commits the batch (ordered page writes, then a sync) only
// when all of it succeeded, so a failed call leaves the file as it was. The in-memory definitions
// (row counts, AutoNumber counters, columns) follow the file only after a successful commit.
#include <algorithm>
#include <array>
#include <cstdint>

#include "jet/engine/database_file.h"
#include "jet/engine/database_file_impl.h"
#include "jet/engine/table_layout.h"
#include "jet/engine/table_writer.h"
#include "jet/engine/writer_state.h"
#include "jet/ole_date.h"
#include "jet/schema/catalog_format.h"
#include "jet/schema/names.h"
#include "jet/schema/property_reader.h"
#include "jet/schema/property_writer.h"
#include "jet/schema/tdef_writer.h"
#include "jet/storage/data_page_writer.h"
#include "jet/storage/usage_map_format.h"
#include "jet/storage/usage_map_writer.h"
#include "jet/storage/write_batch.h"

namespace jet {

namespace {

// The counters a write operation changes in a table's definition, kept to undo a failed operation.
// Every row written saves them, so the usual few unique-entry counts are kept in place.
struct Counters {
    static constexpr size_t kInPlace = 8;
    uint32_t row_count = 0;
    int32_t last_auto_number = 0;
    std::array<uint32_t, kInPlace> first_counts{};
    std::vector<uint32_t> more_counts;  // those of indexes past the first kInPlace

    explicit Counters(const schema::TableDefinition& t)
        : row_count(t.row_count), last_auto_number(t.last_auto_number) {
        for (size_t i = 0; i < t.real_indexes.size(); ++i) {
            if (i < kInPlace)
                first_counts[i] = t.real_indexes[i].unique_entry_count;
            else
                more_counts.push_back(t.real_indexes[i].unique_entry_count);
        }
    }
    void Restore(schema::TableDefinition& t) const {
        t.row_count = row_count;
        t.last_auto_number = last_auto_number;
        for (size_t i = 0; i < t.real_indexes.size() && i < kInPlace + more_counts.size(); ++i) {
            t.real_indexes[i].unique_entry_count = i < kInPlace ? first_counts[i] : more_counts[i - kInPlace];
        }
    }
};

// A new Text or Memo column without a sort order of its own takes the database's default (page 0),
// as Access gives it: a Chinese or Turkish database makes its new columns in its own order.
void TakeDefaultSortOrder(const DatabaseFile::Impl& impl, schema::ColumnDef& c) {
    if ((c.type != ColumnType::kText && c.type != ColumnType::kMemo) || c.sort_order != 0) return;
    c.sort_order = impl.header.sort_order;
    c.sort_version = impl.header.sort_version;
}

engine::WriterState& State(DatabaseFile::Impl& impl) {
    if (!impl.writer) {
        impl.writer = std::make_shared<engine::WriterState>();
        impl.writer->free_pages.SetFinder([&impl] { return FindReusablePages(impl); });
    }
    return *impl.writer;
}

// Undoes what a failed operation left in memory unless told it succeeded: restores the counters of
// the definitions it watches and forgets the index pages the trees kept (they may hold the change).
// Inside a transaction the trees hold the transaction's earlier changes too: an operation that
// failed after changing them, or after changing held pages in place (row writes change the
// transaction's own pages without copying them), dooms the transaction instead (the caller can
// only roll it back). Row writes check every rule before they change a page, so only damage and
// I/O errors get that far.
class CounterGuard {
 public:
    explicit CounterGuard(DatabaseFile::Impl& impl)
        : impl_(impl), state_(State(impl)), changes_(state_.Changes()), spoiled_(impl.file->spoiled_held()) {}
    void Watch(schema::TableDefinition& t) { saved_.emplace_back(&t, Counters(t)); }
    void Keep() {
        saved_.clear();
        kept_ = true;
        // Inside a transaction the pages given back are reused only once the transaction is in the
        // file: until then the file still names them.
        if (!impl_.file->holding()) (void)MarkGivenBackFree(impl_);
    }
    ~CounterGuard() {
        for (auto& [t, c] : saved_) c.Restore(*t);
        if (kept_) return;
        if (!impl_.file->holding()) {
            state_.ForgetAll();
        } else if ((state_.Changes() != changes_ || impl_.file->spoiled_held() != spoiled_) &&
                   impl_.doomed.ok()) {
            impl_.doomed = Status::WithDescription(
                ErrorNumber::kInvalidOperation,
                "A write failed part-way inside the transaction; only Rollback is possible now.");
        }
    }

 private:
    DatabaseFile::Impl& impl_;
    engine::WriterState& state_;
    uint64_t changes_;
    uint64_t spoiled_;
    std::vector<std::pair<schema::TableDefinition*, Counters>> saved_;
    bool kept_ = false;
};

Status ReadOnly() {
    return Status::WithDescription(ErrorNumber::kPermissionDenied, "The database is read-only.");
}

size_t ColumnPosition(const schema::TableDefinition& t, const char* name) {
    const schema::ColumnDef* c = t.FindColumn(name);
    return c == nullptr ? t.columns.size() : static_cast<size_t>(c - t.columns.data());
}

void SetByName(const schema::TableDefinition& t, Row& row, const char* name, Value v) {
    size_t i = ColumnPosition(t, name);
    if (i < row.size()) row[i] = std::move(v);
}

}  // namespace

Status DatabaseFile::Impl::StartChange(DatabaseFile& db) {
    if (!writable) return ReadOnly();
    JET_RETURN_IF_ERROR(doomed);
    if (!settle_owed) return Status::OK();
    settle_owed = false;
    settled_in_transaction = file->holding();
    notes_before_settling = notes.size();
    return SettleUnfinishedInserts(db);
}

// Finds the engine's own (mutable) definition behind a definition handed out.
static schema::TableDefinition* MutableTable(DatabaseFile::Impl& impl, const schema::TableDefinition& table) {
    if (impl.msys_objects && impl.msys_objects->tdef_page == table.tdef_page) return impl.msys_objects.get();
    auto it = impl.tables.find(table.tdef_page);
    return it == impl.tables.end() ? nullptr : it->second.get();
}

Result<int32_t> DatabaseFile::NextAutoNumber(const schema::TableDefinition& table) {
    schema::TableDefinition* t = MutableTable(*impl_, table);
    if (t == nullptr) return Status::Error(ErrorNumber::kTableNotFound, table.name);
    JET_RETURN_IF_ERROR(impl_->RaiseStaleCounter(*t));
    int64_t next = static_cast<int64_t>(t->last_auto_number) + t->auto_number_increment;
    if (next > INT32_MAX || next < INT32_MIN) {
        return Status::WithDescription(ErrorNumber::kInvalidOperation, "The AutoNumber range is used up.",
                                       table.name);
    }
    // Handed out now; the next write of the table stores it.
    t->last_auto_number = static_cast<int32_t>(next);
    return t->last_auto_number;
}

Result<RowId> DatabaseFile::InsertRow(const schema::TableDefinition& table, const Row& values) {
    JET_RETURN_IF_ERROR(impl_->StartChange(*this));
    schema::TableDefinition* t = MutableTable(*impl_, table);
    if (t == nullptr) return Status::Error(ErrorNumber::kTableNotFound, table.name);
    JET_RETURN_IF_ERROR(impl_->RaiseStaleCounter(*t));
    CounterGuard guard(*impl_);
    guard.Watch(*t);
    storage::WriteBatch batch(*impl_->file);
    batch.ChangeHeldInPlace();  // a failure part-way dooms the transaction (CounterGuard)
    engine::TableWriter writer(*impl_->file, batch);
    writer.allocator().UseFreePages(&State(*impl_).free_pages);
    writer.DeferCounters(&State(*impl_).counters_owed);
    writer.UseRowBuffer(&State(*impl_).row_buffer);
    writer.UseValueBuffer(&State(*impl_).value_buffer);
    JET_ASSIGN_OR_RETURN(RowId id,
                         writer.Insert(*t, State(*impl_).IndexesOf(*t, writer.index_store()), values));
    JET_RETURN_IF_ERROR(batch.Commit());
    guard.Keep();
    return id;
}

Status DatabaseFile::UpdateRow(const schema::TableDefinition& table, RowId id, const Row& values) {
    return UpdateRow(table, id, values, Row());
}

Status DatabaseFile::UpdateRow(const schema::TableDefinition& table, RowId id, const Row& values,
                               const Row& stored) {
    JET_RETURN_IF_ERROR(impl_->StartChange(*this));
    schema::TableDefinition* t = MutableTable(*impl_, table);
    if (t == nullptr) return Status::Error(ErrorNumber::kTableNotFound, table.name);
    const Row* old = &stored;
    if (stored.size() != t->columns.size()) {
        // Read into a row kept for the purpose: its strings are reused from one update to the next.
        JET_RETURN_IF_ERROR(ReadRow(*t, id, &impl_->old_values));
        old = &impl_->old_values;
    }
    const Row& old_values = *old;
    CounterGuard guard(*impl_);
    guard.Watch(*t);
    storage::WriteBatch batch(*impl_->file);
    batch.ChangeHeldInPlace();  // a failure part-way dooms the transaction (CounterGuard)
    engine::TableWriter writer(*impl_->file, batch);
    writer.allocator().UseFreePages(&State(*impl_).free_pages);
    writer.DeferCounters(&State(*impl_).counters_owed);
    writer.UseRowBuffer(&State(*impl_).row_buffer);
    writer.UseValueBuffer(&State(*impl_).value_buffer);
    JET_RETURN_IF_ERROR(
        writer.Update(*t, State(*impl_).IndexesOf(*t, writer.index_store()), id, old_values, values));
    JET_RETURN_IF_ERROR(batch.Commit());
    guard.Keep();
    return Status::OK();
}

// Puts a new property blob into a catalog row (MSysObjects.LvProp), as part of `writer`'s batch.
static Status WritePropertyBlob(DatabaseFile& db, DatabaseFile::Impl& impl, engine::TableWriter& writer,
                                RowId catalog_row, std::vector<uint8_t> blob) {
    schema::TableDefinition& objects = *impl.msys_objects;
    JET_ASSIGN_OR_RETURN(Row old_values, db.ReadRow(objects, catalog_row));
    Row values = old_values;
    SetByName(objects, values, "LvProp", Value::Binary(std::move(blob)));
    SetByName(objects, values, "DateUpdate", Value::DateTime(NowOleDays()));
    return writer.Update(objects, State(impl).IndexesOf(objects, writer.index_store()), catalog_row,
                         old_values, values);
}

Status DatabaseFile::AddColumn(const std::string& table, const schema::ColumnDef& column) {
    JET_RETURN_IF_ERROR(impl_->StartChange(*this));
    // The table's trees are dropped below: what they keep for the transaction goes to its pages now.
    JET_RETURN_IF_ERROR(impl_->FlushDeferredIndexes());
    const CatalogEntry* entry = impl_->FindTable(table);
    if (entry == nullptr) return Status::Error(ErrorNumber::kTableNotFound, table);
    JET_ASSIGN_OR_RETURN(schema::TableDefinition * t, impl_->LoadTable(*entry));
    schema::ColumnDef c = column;
    TakeDefaultSortOrder(*impl_, c);
    JET_RETURN_IF_ERROR(engine::PrepareNewColumn(*t, c));

    CounterGuard guard(*impl_);
    guard.Watch(*impl_->msys_objects);
    storage::WriteBatch batch(*impl_->file);
    engine::TableWriter writer(*impl_->file, batch);
    writer.allocator().UseFreePages(&State(*impl_).free_pages);
    if (c.is_long_value()) {
        // The column's two long-value maps go on the holder page of the table's own maps when it
        // has room, else on a new holder page.
        uint32_t holder = t->owned_pages_map.page;
        for (schema::RowPointer* map : {&c.lval_owned_map, &c.lval_free_map}) {
            std::vector<uint8_t> record = storage::EncodeInlineMap(t->tdef_page - t->tdef_page % 8, {},
                                                                   storage::usage_map::kTableMapBitmapBytes);
            JET_ASSIGN_OR_RETURN(storage::PageBytes * page, batch.Modify(holder));
            if ((*page)[0] != storage::kPageTypeData || !storage::RowFits(*page, record.size())) {
                JET_ASSIGN_OR_RETURN(holder, writer.allocator().Allocate(&page));
                storage::InitDataPage(*page, 0);
            }
            *map = schema::RowPointer{holder, static_cast<uint8_t>(storage::AddRow(*page, record))};
        }
    }
    JET_ASSIGN_OR_RETURN(std::vector<uint8_t> raw, schema::AppendColumnDefinition(t->raw, c, t->tdef_page));
    std::vector<uint32_t> pages = t->tdef_pages.empty() ? std::vector<uint32_t>{t->tdef_page} : t->tdef_pages;
    JET_RETURN_IF_ERROR(schema::WriteTableDefinitionPages(writer.allocator(), pages, raw));
    JET_RETURN_IF_ERROR(schema::WriteTableCounters(batch, *t));  // the buffer holds the counters as read
    if (!c.is_fixed() && t->variable_column_count == 0) {
        // Rows of a table without variable columns carry no variable section. Once the table has a
        // variable column, mdbtools and mdb-reader look for that section in every row and misread
        // the older ones, so those rows are written again with it (their values unchanged).
        schema::TableDefinition grown = *t;
        grown.columns.push_back(c);
        grown.max_column_count = static_cast<uint16_t>(c.column_id + 1);
        grown.variable_column_count = static_cast<uint16_t>(c.variable_index + 1);
        grown.raw = raw;
        grown.tdef_pages = pages;
        std::vector<std::pair<RowId, Row>> rows;
        JET_RETURN_IF_ERROR(ScanRows(*t, [&](RowId id, const Row& values) {
            rows.emplace_back(id, values);
            rows.back().second.push_back(Value());
            return true;
        }));
        index::TableIndexes indexes(writer.index_store(), grown);
        for (const auto& [id, values] : rows)
            JET_RETURN_IF_ERROR(writer.Update(grown, indexes, id, values, values));
    }

    const auto& p = c.properties;
    if (p.allow_zero_length || p.required || p.default_value) {
        JET_ASSIGN_OR_RETURN(std::vector<uint8_t> blob, impl_->ReadPropertyBlob(entry->catalog_row));
        JET_ASSIGN_OR_RETURN(blob, schema::SetColumnPropertiesInBlob(blob, c.name, p));
        JET_RETURN_IF_ERROR(WritePropertyBlob(*this, *impl_, writer, entry->catalog_row, std::move(blob)));
    }
    JET_RETURN_IF_ERROR(batch.Commit());
    guard.Keep();
    t->columns.push_back(c);
    t->max_column_count = static_cast<uint16_t>(c.column_id + 1);
    if (!c.is_fixed())
        t->variable_column_count = std::max<uint16_t>(t->variable_column_count, c.variable_index + 1);
    t->tdef_pages = pages;
    t->raw = std::move(raw);
    State(*impl_).Forget(t->tdef_page);  // its trees were made for the old column list
    return Status::OK();
}

Status DatabaseFile::SetColumnProperties(const std::string& table, const std::string& column,
                                         const schema::ColumnProperties& properties) {
    JET_RETURN_IF_ERROR(impl_->StartChange(*this));
    const CatalogEntry* entry = impl_->FindTable(table);
    if (entry == nullptr) return Status::Error(ErrorNumber::kTableNotFound, table);
    JET_ASSIGN_OR_RETURN(schema::TableDefinition * t, impl_->LoadTable(*entry));
    schema::ColumnDef* c = nullptr;
    for (schema::ColumnDef& candidate : t->columns) {
        if (schema::NamesEqual(candidate.name, column)) c = &candidate;
    }
    if (c == nullptr) return Status::Error(ErrorNumber::kItemNotFound, "column " + column);

    CounterGuard guard(*impl_);
    guard.Watch(*impl_->msys_objects);
    storage::WriteBatch batch(*impl_->file);
    engine::TableWriter writer(*impl_->file, batch);
    writer.allocator().UseFreePages(&State(*impl_).free_pages);
    JET_ASSIGN_OR_RETURN(std::vector<uint8_t> blob, impl_->ReadPropertyBlob(entry->catalog_row));
    JET_ASSIGN_OR_RETURN(blob, schema::SetColumnPropertiesInBlob(blob, c->name, properties));
    JET_RETURN_IF_ERROR(WritePropertyBlob(*this, *impl_, writer, entry->catalog_row, std::move(blob)));
    JET_RETURN_IF_ERROR(batch.Commit());
    guard.Keep();
    if (properties.allow_zero_length) c->properties.allow_zero_length = properties.allow_zero_length;
    if (properties.required) c->properties.required = properties.required;
    if (properties.default_value) c->properties.default_value = properties.default_value;
    return Status::OK();
}

// The catalog entry named `name` (without regard to case), tables first, or nullptr.
static const CatalogEntry* FindObject(const DatabaseFile::Impl& impl, const std::string& name) {
    if (const CatalogEntry* table = impl.FindTable(name)) return table;
    for (const CatalogEntry& e : impl.catalog) {
        if (schema::NamesEqual(e.name, name)) return &e;
    }
    return nullptr;
}

Result<std::vector<uint8_t>> DatabaseFile::ObjectProperties(const std::string& name) {
    const CatalogEntry* entry = FindObject(*impl_, name);
    if (entry == nullptr) return Status::Error(ErrorNumber::kItemNotFound, name);
    return impl_->ReadPropertyBlob(entry->catalog_row);
}

Status DatabaseFile::SetObjectProperties(const std::string& name, const std::vector<uint8_t>& blob) {
    JET_RETURN_IF_ERROR(impl_->StartChange(*this));
    const CatalogEntry* entry = FindObject(*impl_, name);
    if (entry == nullptr) return Status::Error(ErrorNumber::kItemNotFound, name);
    schema::TableDefinition* t = nullptr;
    if (entry->type == schema::catalog::kTypeTable) {
        JET_ASSIGN_OR_RETURN(t, impl_->LoadTable(*entry));
        // The column properties the engine enforces come from the blob: it must read as one.
        schema::TableDefinition check = *t;
        JET_RETURN_IF_ERROR(schema::ApplyColumnProperties(blob, &check));
    }
    CounterGuard guard(*impl_);
    guard.Watch(*impl_->msys_objects);
    storage::WriteBatch batch(*impl_->file);
    engine::TableWriter writer(*impl_->file, batch);
    writer.allocator().UseFreePages(&State(*impl_).free_pages);
    JET_RETURN_IF_ERROR(WritePropertyBlob(*this, *impl_, writer, entry->catalog_row, blob));
    JET_RETURN_IF_ERROR(batch.Commit());
    guard.Keep();
    if (t != nullptr) {
        for (schema::ColumnDef& c : t->columns) c.properties = {};
        return schema::ApplyColumnProperties(blob, t);
    }
    return Status::OK();
}

namespace {

// What a new object of the Tables container gets, as in files Access writes: the owner of the
// database object, and the permission rows the container hands down to its objects.
struct NewObjectRights {
    std::vector<uint8_t> owner;
    schema::TableDefinition* aces = nullptr;  // MSysACEs, when the file has it
    std::vector<Row> grants;
};

Result<NewObjectRights> RightsOfNewObject(DatabaseFile& db, DatabaseFile::Impl& impl) {
    NewObjectRights rights;
    schema::TableDefinition& objects = *impl.msys_objects;
    rights.owner.assign(schema::catalog::kOwnerSid, schema::catalog::kOwnerSid + 2);
    for (const CatalogEntry& e : impl.catalog) {
        if (e.name != "MSysDb") continue;
        JET_ASSIGN_OR_RETURN(Row db_row, db.ReadRow(objects, e.catalog_row));
        size_t k = ColumnPosition(objects, "Owner");
        if (k < db_row.size() && db_row[k].kind() == Value::Kind::kBinary) rights.owner = db_row[k].bytes();
    }
    const CatalogEntry* aces_entry = impl.FindTable("MSysACEs");
    if (aces_entry != nullptr) {
        JET_ASSIGN_OR_RETURN(rights.aces, impl.LoadTable(*aces_entry));
        size_t object = ColumnPosition(*rights.aces, "ObjectId");
        JET_RETURN_IF_ERROR(db.ScanRows(*rights.aces, [&](RowId, const Row& r) {
            if (object < r.size() && r[object] == Value::Long(schema::catalog::kTablesContainerId))
                rights.grants.push_back(r);
            return true;
        }));
    }
    return rights;
}

// The container's grants, given to the object `id` with full rights.
Status InsertGrants(DatabaseFile::Impl& impl, engine::TableWriter& writer, const NewObjectRights& rights,
                    int32_t id) {
    if (rights.aces == nullptr) return Status::OK();
    schema::TableDefinition& aces = *rights.aces;
    size_t object = ColumnPosition(aces, "ObjectId"), acm = ColumnPosition(aces, "ACM");
    size_t inheritable = ColumnPosition(aces, "FInheritable");
    for (Row grant : rights.grants) {
        if (object < grant.size()) grant[object] = Value::Long(id);
        if (acm < grant.size()) grant[acm] = Value::Long(schema::catalog::kFullAccess);
        if (inheritable < grant.size()) grant[inheritable] = Value::Boolean(false);
        JET_RETURN_IF_ERROR(
            writer.Insert(aces, State(impl).IndexesOf(aces, writer.index_store()), grant).status());
    }
    return Status::OK();
}

}  // namespace

Status DatabaseFile::SetIndexLinks(const std::string& table,
                                   const std::vector<schema::LogicalIndexDef>& links) {
    JET_RETURN_IF_ERROR(impl_->StartChange(*this));
    const CatalogEntry* entry = impl_->FindTable(table);
    if (entry == nullptr) return Status::Error(ErrorNumber::kTableNotFound, table);
    JET_ASSIGN_OR_RETURN(schema::TableDefinition * t, impl_->LoadTable(*entry));
    std::vector<uint8_t> raw = t->raw;
    for (const schema::LogicalIndexDef& link : links) {
        bool known = false;
        for (const schema::LogicalIndexDef& l : t->logical_indexes) known = known || l.number == link.number;
        if (!known)
            return Status::Error(ErrorNumber::kItemNotFound, "index number " + std::to_string(link.number));
        JET_ASSIGN_OR_RETURN(raw, schema::SetLogicalIndexLink(raw, link, t->tdef_page));
    }
    CounterGuard guard(*impl_);
    storage::WriteBatch batch(*impl_->file);
    engine::TableWriter writer(*impl_->file, batch);
    writer.allocator().UseFreePages(&State(*impl_).free_pages);
    std::vector<uint32_t> pages = t->tdef_pages.empty() ? std::vector<uint32_t>{t->tdef_page} : t->tdef_pages;
    JET_RETURN_IF_ERROR(schema::WriteTableDefinitionPages(writer.allocator(), pages, raw));
    JET_RETURN_IF_ERROR(schema::WriteTableCounters(batch, *t));  // the buffer holds the counters as read
    JET_RETURN_IF_ERROR(batch.Commit());
    guard.Keep();
    for (const schema::LogicalIndexDef& link : links) {
        for (schema::LogicalIndexDef& l : t->logical_indexes) {
            if (l.number != link.number) continue;
            l.index_type = link.index_type;
            l.related_table_type = link.related_table_type;
            l.related_index = link.related_index;
            l.related_table_page = link.related_table_page;
            l.cascade_updates = link.cascade_updates;
            l.cascade_deletes = link.cascade_deletes;
        }
    }
    t->tdef_pages = pages;
    t->raw = std::move(raw);
    return Status::OK();
}

Status DatabaseFile::CreateTable(const schema::TableDefinition& definition) {
    JET_RETURN_IF_ERROR(impl_->StartChange(*this));
    for (const CatalogEntry& e : impl_->catalog) {
        if (e.parent_id == schema::catalog::kTablesContainerId &&
            schema::NamesEqual(e.name, definition.name)) {
            return Status::WithDescription(ErrorNumber::kInvalidOperation,
                                           "Table '" + definition.name + "' already exists.",
                                           definition.name);
        }
    }
    auto t = std::make_unique<schema::TableDefinition>(definition);
    t->tdef_page = 0;
    t->system = false;
    t->row_count = 0;
    t->last_auto_number = 0;
    for (schema::ColumnDef& c : t->columns) TakeDefaultSortOrder(*impl_, c);
    JET_RETURN_IF_ERROR(engine::PrepareNewTable(*t));

    schema::TableDefinition& objects = *impl_->msys_objects;
    JET_ASSIGN_OR_RETURN(NewObjectRights rights, RightsOfNewObject(*this, *impl_));
    std::vector<uint8_t>& owner = rights.owner;
    schema::TableDefinition* aces = rights.aces;

    CounterGuard guard(*impl_);
    guard.Watch(objects);
    if (aces != nullptr) guard.Watch(*aces);
    storage::WriteBatch batch(*impl_->file);
    engine::TableWriter writer(*impl_->file, batch);
    writer.allocator().UseFreePages(&State(*impl_).free_pages);
    uint32_t holder = 0;
    JET_RETURN_IF_ERROR(engine::WriteNewTable(writer.allocator(), *t, &holder));

    std::vector<uint8_t> blob;
    for (const schema::ColumnDef& c : t->columns) {
        const auto& p = c.properties;
        if (!p.allow_zero_length && !p.required && !p.default_value) continue;
        JET_ASSIGN_OR_RETURN(blob, schema::SetColumnPropertiesInBlob(blob, c.name, p));
    }
    double now = NowOleDays();
    Row row(objects.columns.size());
    SetByName(objects, row, "Id", Value::Long(static_cast<int32_t>(t->tdef_page)));
    SetByName(objects, row, "ParentId", Value::Long(schema::catalog::kTablesContainerId));
    SetByName(objects, row, "Name", Value::Text(t->name));
    SetByName(objects, row, "Type", Value::Integer(schema::catalog::kTypeTable));
    SetByName(objects, row, "DateCreate", Value::DateTime(now));
    SetByName(objects, row, "DateUpdate", Value::DateTime(now));
    SetByName(objects, row, "Owner", Value::Binary(owner));
    SetByName(objects, row, "Flags", Value::Long(0));
    if (!blob.empty()) SetByName(objects, row, "LvProp", Value::Binary(blob));
    JET_ASSIGN_OR_RETURN(RowId catalog_row,
                         writer.Insert(objects, State(*impl_).IndexesOf(objects, writer.index_store()), row));
    JET_RETURN_IF_ERROR(InsertGrants(*impl_, writer, rights, static_cast<int32_t>(t->tdef_page)));
    JET_RETURN_IF_ERROR(batch.Commit());
    guard.Keep();

    CatalogEntry e;
    e.name = t->name;
    e.tdef_page = t->tdef_page;
    e.type = schema::catalog::kTypeTable;
    e.id = static_cast<int32_t>(t->tdef_page);
    e.parent_id = schema::catalog::kTablesContainerId;
    e.catalog_row = catalog_row;
    impl_->catalog.push_back(e);
    uint32_t page = t->tdef_page;
    impl_->tables[page] = std::move(t);
    return Status::OK();
}

Result<int32_t> DatabaseFile::CreateCatalogObject(const CatalogObjectDef& link) {
    JET_RETURN_IF_ERROR(impl_->StartChange(*this));
    for (const CatalogEntry& e : impl_->catalog) {
        if (e.parent_id == schema::catalog::kTablesContainerId && schema::NamesEqual(e.name, link.name)) {
            return Status::WithDescription(ErrorNumber::kInvalidOperation,
                                           "Table '" + link.name + "' already exists.", link.name);
        }
    }
    if (link.type != schema::catalog::kTypeLinkedTable &&
        link.type != schema::catalog::kTypeLinkedOdbcTable && link.type != schema::catalog::kTypeQuery)
        return Status::Error(ErrorNumber::kInvalidOperation, link.name + ": not a linked table or query");
    // Objects that are not tables take ids of their own below zero, one past the highest (a table's
    // id is its definition's page).
    int32_t id = INT32_MIN;
    for (const CatalogEntry& e : impl_->catalog) {
        if (e.id < 0) id = std::max(id, e.id);
    }
    if (id == -1) return Status::Error(ErrorNumber::kInvalidOperation, link.name + ": no object id is left");
    ++id;
    schema::TableDefinition& objects = *impl_->msys_objects;
    JET_ASSIGN_OR_RETURN(NewObjectRights rights, RightsOfNewObject(*this, *impl_));

    CounterGuard guard(*impl_);
    guard.Watch(objects);
    if (rights.aces != nullptr) guard.Watch(*rights.aces);
    storage::WriteBatch batch(*impl_->file);
    engine::TableWriter writer(*impl_->file, batch);
    writer.allocator().UseFreePages(&State(*impl_).free_pages);
    const double now = NowOleDays();
    Row row(objects.columns.size());
    SetByName(objects, row, "Id", Value::Long(id));
    SetByName(objects, row, "ParentId", Value::Long(schema::catalog::kTablesContainerId));
    SetByName(objects, row, "Name", Value::Text(link.name));
    SetByName(objects, row, "Type", Value::Integer(link.type));
    SetByName(objects, row, "DateCreate", Value::DateTime(now));
    SetByName(objects, row, "DateUpdate", Value::DateTime(now));
    SetByName(objects, row, "Owner", Value::Binary(rights.owner));
    SetByName(objects, row, "Flags", Value::Long(link.flags));
    if (!link.database.empty()) SetByName(objects, row, "Database", Value::Text(link.database));
    if (!link.foreign_name.empty()) SetByName(objects, row, "ForeignName", Value::Text(link.foreign_name));
    if (!link.connect.empty()) SetByName(objects, row, "Connect", Value::Text(link.connect));
    if (!link.properties.empty()) SetByName(objects, row, "LvProp", Value::Binary(link.properties));
    JET_ASSIGN_OR_RETURN(RowId catalog_row,
                         writer.Insert(objects, State(*impl_).IndexesOf(objects, writer.index_store()), row));
    JET_RETURN_IF_ERROR(InsertGrants(*impl_, writer, rights, id));
    JET_RETURN_IF_ERROR(batch.Commit());
    guard.Keep();

    CatalogEntry e;
    e.name = link.name;
    e.type = link.type;
    e.flags = link.flags;
    e.id = id;
    e.parent_id = schema::catalog::kTablesContainerId;
    e.catalog_row = catalog_row;
    impl_->catalog.push_back(e);
    return id;
}

}  // namespace jet
