/*
 * Finds a column by name or id with a linear scan; the first match wins, and the pointer refers
 * into `columns`, whose growth can invalidate it.
 */
#include "jet/schema/table_definition.h"

#include "jet/schema/names.h"

namespace jet::schema {

const ColumnDef* TableDefinition::FindColumn(const std::string& column_name) const {
    for (const ColumnDef& c : columns) {
        if (NamesEqual(c.name, column_name)) return &c;
    }
    return nullptr;
}

const ColumnDef* TableDefinition::FindColumnById(uint16_t column_id) const {
    for (const ColumnDef& c : columns) {
        if (c.column_id == column_id) return &c;
    }
    return nullptr;
}

}  // namespace jet::schema
