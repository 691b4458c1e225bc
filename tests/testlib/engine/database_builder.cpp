#include "testlib/engine/database_builder.h"

#include "jet/create/database_creator.h"
#include "jet/dao/dao_internal.h"
#include "jet/engine/database_file.h"
#include "jet/file_system.h"

namespace testlib {

DatabaseBuilder::DatabaseBuilder(std::string path) : path_(std::move(path)) {}

DatabaseBuilder::PendingTable& DatabaseBuilder::Current() {
    if (tables_.empty()) throw jet::dao::Error(3219, "Invalid operation.", "DatabaseBuilder: Table() first");
    return tables_.back();
}

DatabaseBuilder& DatabaseBuilder::Table(const jet::schema::TableDefinition& definition) {
    PendingTable table;
    table.definition = definition;
    tables_.push_back(std::move(table));
    return *this;
}

DatabaseBuilder& DatabaseBuilder::Rows(const std::vector<std::vector<jet::dao::Variant>>& rows) {
    PendingTable& table = Current();
    for (const auto& values : rows) {
        std::vector<std::pair<bool, jet::dao::Variant>> row(table.definition.columns.size());
        size_t next = 0;
        for (size_t i = 0; i < row.size(); ++i) {
            if (table.definition.columns[i].is_auto_number()) continue;
            if (next < values.size()) row[i] = {true, values[next]};
            ++next;
        }
        if (next != values.size())
            throw jet::dao::Error(3219, "Invalid operation.",
                                  "DatabaseBuilder: row has " + std::to_string(values.size()) +
                                      " values for " + std::to_string(next) + " columns");
        table.rows.push_back(std::move(row));
    }
    return *this;
}

DatabaseBuilder& DatabaseBuilder::Row(const std::vector<std::pair<std::string, jet::dao::Variant>>& values) {
    PendingTable& table = Current();
    std::vector<std::pair<bool, jet::dao::Variant>> row(table.definition.columns.size());
    for (const auto& [name, value] : values) {
        const jet::schema::ColumnDef* column = table.definition.FindColumn(name);
        if (column == nullptr)
            throw jet::dao::Error(3265, "Item not found in this collection.", "column " + name);
        row[static_cast<size_t>(column - table.definition.columns.data())] = {true, value};
    }
    table.rows.push_back(std::move(row));
    return *this;
}

DatabaseBuilder& DatabaseBuilder::StoredRows(const std::vector<jet::Row>& rows) {
    PendingTable& table = Current();
    table.stored_rows.insert(table.stored_rows.end(), rows.begin(), rows.end());
    return *this;
}

std::string DatabaseBuilder::Build() {
    using jet::dao::ThrowIfError;
    using jet::dao::ValueOrThrow;
    auto file = ValueOrThrow(jet::create::CreateDatabase(jet::DefaultFileSystem(), path_));
    for (const PendingTable& pending : tables_) {
        ThrowIfError(file->CreateTable(pending.definition));
        const jet::schema::TableDefinition& table = *ValueOrThrow(file->Table(pending.definition.name));
        for (const jet::Row& row : pending.stored_rows) (void)ValueOrThrow(file->InsertRow(table, row));
        for (const auto& values : pending.rows) {
            jet::Row row(table.columns.size());
            for (size_t i = 0; i < table.columns.size(); ++i) {
                const jet::schema::ColumnDef& column = table.columns[i];
                const jet::schema::ColumnDef* declared = pending.definition.FindColumn(column.name);
                const size_t k =
                    declared ? static_cast<size_t>(declared - pending.definition.columns.data()) : 0;
                if (declared && values[k].first)
                    row[i] = jet::dao::ToColumnValue(values[k].second, column);
                else if (column.is_auto_number())
                    row[i] = jet::Value::Long(ValueOrThrow(file->NextAutoNumber(table)));
                else
                    row[i] = jet::dao::DefaultFor(column).value();
            }
            (void)ValueOrThrow(file->InsertRow(table, row));
        }
    }
    return path_;
}

}  // namespace testlib
