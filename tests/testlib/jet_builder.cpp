#include "testlib/jet_builder.h"

#include "jet/create/database_creator.h"
#include "jet/dao/dao_internal.h"
#include "jet/engine/database_file.h"
#include "jet/file_system.h"

namespace testlib {
namespace {

using jet::ColumnType;

std::string Joined(const std::vector<std::string>& parts) {
    std::string s;
    for (const auto& p : parts) s += p;
    return s;
}

}  // namespace

JetBuilder::JetBuilder(std::string path) : path_(std::move(path)) {}

JetBuilder::PendingTable& JetBuilder::Current() {
    if (tables_.empty()) throw jet::dao::Error(3219, "Invalid operation.", "JetBuilder: Table() first");
    return tables_.back();
}

jet::schema::ColumnDef& JetBuilder::LastColumn() {
    auto& columns = Current().definition.columns;
    if (columns.empty()) throw jet::dao::Error(3219, "Invalid operation.", "JetBuilder: add a column first");
    return columns.back();
}

JetBuilder& JetBuilder::Table(const std::string& name) {
    PendingTable table;
    table.definition.name = name;
    tables_.push_back(std::move(table));
    return *this;
}

JetBuilder& JetBuilder::AddColumn(const std::string& name, ColumnType type, uint16_t length, uint8_t flags) {
    jet::schema::TableDefinition& def = Current().definition;
    jet::schema::ColumnDef column;
    column.name = name;
    column.type = type;
    column.length = length;
    column.flags = flags;
    column.column_id = static_cast<uint16_t>(def.columns.size());
    if (column.is_fixed()) {
        uint16_t offset = 0;
        for (const auto& c : def.columns)
            if (c.is_fixed() && c.type != ColumnType::kBoolean)
                offset = static_cast<uint16_t>(offset + c.length);
        column.fixed_offset = offset;
    } else {
        column.variable_index = def.variable_column_count++;
    }
    if (type == ColumnType::kText || type == ColumnType::kMemo) column.extended_flags = 0x01;  // compressible
    def.columns.push_back(column);
    def.max_column_count = static_cast<uint16_t>(def.columns.size());
    return *this;
}

JetBuilder& JetBuilder::AutoId(const std::string& name) {
    AddColumn(name, ColumnType::kLong, 4, 0x01 | 0x02 | 0x04);
    jet::schema::TableDefinition& def = Current().definition;
    jet::schema::RealIndexDef real;
    real.number = static_cast<uint32_t>(def.real_indexes.size());
    real.columns.push_back({LastColumn().column_id, true});
    real.flags = 0x80 | 0x08 | 0x01;  // unique, required
    jet::schema::LogicalIndexDef logical;
    logical.name = "PrimaryKey";
    logical.number = static_cast<uint32_t>(def.logical_indexes.size());
    logical.real_index = real.number;
    logical.index_type = 1;
    def.real_indexes.push_back(real);
    def.logical_indexes.push_back(logical);
    return *this;
}

JetBuilder& JetBuilder::Long(const std::string& name) { return AddColumn(name, ColumnType::kLong, 4, 0x03); }
JetBuilder& JetBuilder::Integer(const std::string& name) {
    return AddColumn(name, ColumnType::kInteger, 2, 0x03);
}
JetBuilder& JetBuilder::Byte(const std::string& name) { return AddColumn(name, ColumnType::kByte, 1, 0x03); }
JetBuilder& JetBuilder::Boolean(const std::string& name) {
    return AddColumn(name, ColumnType::kBoolean, 1, 0x03);
}
JetBuilder& JetBuilder::Double(const std::string& name) {
    return AddColumn(name, ColumnType::kDouble, 8, 0x03);
}
JetBuilder& JetBuilder::Currency(const std::string& name) {
    return AddColumn(name, ColumnType::kCurrency, 8, 0x03);
}
JetBuilder& JetBuilder::DateTime(const std::string& name) {
    return AddColumn(name, ColumnType::kDateTime, 8, 0x03);
}
JetBuilder& JetBuilder::Text(const std::string& name, int32_t size) {
    return AddColumn(name, ColumnType::kText, static_cast<uint16_t>(2 * size), 0x02);
}
JetBuilder& JetBuilder::Memo(const std::string& name) { return AddColumn(name, ColumnType::kMemo, 0, 0x02); }
JetBuilder& JetBuilder::Binary(const std::string& name, int32_t size) {
    return AddColumn(name, ColumnType::kBinary, static_cast<uint16_t>(size), 0x02);
}
JetBuilder& JetBuilder::Ole(const std::string& name) { return AddColumn(name, ColumnType::kOle, 0, 0x02); }

JetBuilder& JetBuilder::Required(bool value) {
    LastColumn().properties.required = value;
    return *this;
}
JetBuilder& JetBuilder::AllowZeroLength(bool value) {
    LastColumn().properties.allow_zero_length = value;
    return *this;
}
JetBuilder& JetBuilder::Default(const std::string& expression) {
    LastColumn().properties.default_value = expression;
    return *this;
}

JetBuilder& JetBuilder::Index(const std::string& column, bool unique) {
    return Index(std::vector<std::string>{column}, unique);
}

JetBuilder& JetBuilder::Index(const std::vector<std::string>& columns, bool unique) {
    jet::schema::TableDefinition& def = Current().definition;
    jet::schema::RealIndexDef real;
    real.number = static_cast<uint32_t>(def.real_indexes.size());
    for (const std::string& name : columns) {
        const jet::schema::ColumnDef* column = def.FindColumn(name);
        if (column == nullptr)
            throw jet::dao::Error(3265, "Item not found in this collection.", "column " + name);
        real.columns.push_back({column->column_id, true});
    }
    real.flags = static_cast<uint8_t>(0x80 | (unique ? 0x01 : 0x00));
    jet::schema::LogicalIndexDef logical;
    logical.name = Joined(columns);
    logical.number = static_cast<uint32_t>(def.logical_indexes.size());
    logical.real_index = real.number;
    def.real_indexes.push_back(real);
    def.logical_indexes.push_back(logical);
    return *this;
}

JetBuilder& JetBuilder::Rows(const std::vector<std::vector<jet::dao::Variant>>& rows) {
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
                                  "JetBuilder: row has " + std::to_string(values.size()) + " values for " +
                                      std::to_string(next) + " columns");
        table.rows.push_back(std::move(row));
    }
    return *this;
}

JetBuilder& JetBuilder::Row(const std::vector<std::pair<std::string, jet::dao::Variant>>& values) {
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

std::string JetBuilder::Build() {
    using jet::dao::ThrowIfError;
    using jet::dao::ValueOrThrow;
    auto file = ValueOrThrow(jet::create::CreateDatabase(jet::DefaultFileSystem(), path_));
    for (const PendingTable& pending : tables_) {
        ThrowIfError(file->CreateTable(pending.definition));
        for (const auto& column : pending.definition.columns) {
            const auto& p = column.properties;
            if (p.allow_zero_length || p.required || p.default_value)
                ThrowIfError(file->SetColumnProperties(pending.definition.name, column.name, p));
        }
        const jet::schema::TableDefinition& table = *ValueOrThrow(file->Table(pending.definition.name));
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
