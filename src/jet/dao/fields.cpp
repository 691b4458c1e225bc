/*
 * Answers column lookups from one of two sources, chosen by whether the collection's db is set.
 * With it, each call consults the table's current definition and makes a new handle; without it,
 * the record set is locked, checked to be open, and hands out the handles it made for itself. Only
 * the table side accepts Append, which writes to the file and then turns the caller's handle into
 * one for the stored column.
 */
#include "jet/dao/fields.h"

#include "jet/dao/dao_internal.h"

namespace jet::dao {
namespace {

// The handle gets its own copy of the definition, so it does not follow later changes to the
// table. Marking it appended makes the property setters write to the file at once.
Field TableField(const Fields::Impl& fields, const schema::ColumnDef& def) {
    auto field = std::make_shared<Field::Impl>();
    field->def = def;
    field->db = fields.db;
    field->table = fields.table;
    field->appended = true;
    return Field(std::move(field));
}

}  // namespace

Fields::Fields(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

int32_t Fields::Count() const {
    if (impl_->db) return static_cast<int32_t>(impl_->db->CurrentTable(impl_->table).columns.size());
    auto rs = impl_->recordset.lock();
    // The lock fails once the record set itself is gone; CheckOpen then catches one that still
    // exists but was closed.
    if (!rs) Fail(ErrorNumber::kObjectClosed);
    rs->CheckOpen();
    return static_cast<int32_t>(rs->columns.size());
}

Field Fields::operator[](int32_t index) const {
    if (impl_->db) {
        const auto& columns = impl_->db->CurrentTable(impl_->table).columns;
        if (index < 0 || static_cast<size_t>(index) >= columns.size())
            Fail(ErrorNumber::kItemNotFound, "column " + std::to_string(index));
        return TableField(*impl_, columns[static_cast<size_t>(index)]);
    }
    auto rs = impl_->recordset.lock();
    if (!rs) Fail(ErrorNumber::kObjectClosed);
    rs->CheckOpen();
    if (index < 0 || static_cast<size_t>(index) >= rs->fields.size())
        Fail(ErrorNumber::kItemNotFound, "column " + std::to_string(index));
    return rs->fields[static_cast<size_t>(index)];
}

Field Fields::operator()(const std::string& name) const {
    if (impl_->db) {
        const schema::ColumnDef* column = impl_->db->CurrentTable(impl_->table).FindColumn(name);
        if (column == nullptr) Fail(ErrorNumber::kItemNotFound, "column " + name);
        return TableField(*impl_, *column);
    }
    auto rs = impl_->recordset.lock();
    if (!rs) Fail(ErrorNumber::kObjectClosed);
    rs->CheckOpen();
    const size_t column = rs->ColumnNamed(name);
    // SIZE_MAX is ColumnNamed's answer for an unknown name and must not reach the subscript below.
    if (column == SIZE_MAX) Fail(ErrorNumber::kItemNotFound, "column " + name);
    return rs->fields[column];
}

void Fields::Append(const Field& field) {
    if (!impl_->db) Fail(ErrorNumber::kNotSupported, "a record set's columns are fixed");
    Field::Impl& column = field.impl();
    // Only a column that belongs to nothing yet can be appended: a record set's field or one
    // already in a table is refused.
    if (column.in_recordset || column.appended)
        Fail(ErrorNumber::kInvalidOperation, "column " + column.def.name);
    const schema::TableDefinition& table = impl_->db->CurrentTable(impl_->table);
    if (table.FindColumn(column.def.name) != nullptr)
        Fail(ErrorNumber::kFieldExists, "column " + column.def.name + " in " + impl_->table);
    DatabaseFile& file = impl_->db->File();
    // Snapshots and decoded rows are given up before the write, so none stays in use if a later
    // step throws.
    impl_->db->snapshots->Invalidate(impl_->table);
    ++impl_->db->changes;  // rows decoded before have no value for the new column
    ThrowIfError(file.AddColumn(impl_->table, column.def));
    const schema::ColumnProperties& p = column.def.properties;
    if (p.allow_zero_length || p.required || p.default_value)
        ThrowIfError(file.SetColumnProperties(impl_->table, column.def.name, p));
    // From now on the handle is the table's column: its properties are stored as they are set.
    column.db = impl_->db;
    column.table = impl_->table;
    column.appended = true;
    // The definition is looked up again because AddColumn has changed the table; the handle then
    // carries the column as stored, not as the caller built it.
    if (const schema::ColumnDef* stored = impl_->db->CurrentTable(impl_->table).FindColumn(column.def.name))
        column.def = *stored;
}

}  // namespace jet::dao
