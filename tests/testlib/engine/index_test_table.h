// testlib/engine/index_test_table.h
// A TidxTexts-like table laid out for the index layer alone (no file behind it): ID (AutoNumber
// primary key, root page 10), Name (unique text, root 11), ParentID (plain, ignoring Nulls, root 12).
#pragma once

#include <cstdint>

#include "jet/schema/table_definition.h"
#include "testlib/engine/new_table.h"

namespace testlib {

inline jet::schema::TableDefinition IndexTestTable(uint32_t tdef_page) {
    jet::schema::TableDefinition t = LaidOut(NewTable("TidxTexts")
                                                 .AutoId("ID")
                                                 .Text("Name", 255)
                                                 .Long("ParentID")
                                                 .Index("Name", {1}, 0x81)
                                                 .Index("ParentID", {2}, 0x82));
    t.tdef_page = tdef_page;
    for (uint32_t i = 0; i < t.real_indexes.size(); ++i) t.real_indexes[i].root_page = 10 + i;
    return t;
}

}  // namespace testlib
