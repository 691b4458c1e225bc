// testlib/engine/index_test_table.h
// A TidxTexts-like table laid out for the index layer alone (no file behind it): ID (AutoNumber
// primary key, root page 10), Name (unique text, root 11), ParentID (plain, ignoring Nulls, root 12).
#pragma once

#include <cstdint>

#include "jet/schema/table_definition.h"

namespace testlib {

inline jet::schema::TableDefinition IndexTestTable(uint32_t tdef_page) {
    using jet::ColumnType;
    namespace schema = jet::schema;
    schema::TableDefinition t;
    t.name = "TidxTexts";
    t.tdef_page = tdef_page;
    schema::ColumnDef id, name, parent;
    id.name = "ID", id.type = ColumnType::kLong, id.column_id = 0;
    name.name = "Name", name.type = ColumnType::kText, name.length = 510, name.column_id = 1;
    parent.name = "ParentID", parent.type = ColumnType::kLong, parent.column_id = 2;
    t.columns = {id, name, parent};
    schema::RealIndexDef pk, by_name, by_parent;
    pk.number = 0, pk.columns = {{0, true}}, pk.root_page = 10, pk.flags = 0x89;
    by_name.number = 1, by_name.columns = {{1, true}}, by_name.root_page = 11, by_name.flags = 0x81;
    by_parent.number = 2, by_parent.columns = {{2, true}}, by_parent.root_page = 12, by_parent.flags = 0x82;
    t.real_indexes = {pk, by_name, by_parent};
    schema::LogicalIndexDef l0, l1, l2;
    l0.name = "PrimaryKey", l0.real_index = 0, l0.index_type = 1;
    l1.name = "Name", l1.number = 1, l1.real_index = 1;
    l2.name = "ParentID", l2.number = 2, l2.real_index = 2;
    t.logical_indexes = {l0, l1, l2};
    return t;
}

}  // namespace testlib
