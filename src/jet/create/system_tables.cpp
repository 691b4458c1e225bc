/*
 * Builds the definitions of the system tables as plain in-memory structs and returns them by
 * value; nothing here touches a file. Small helpers fill in columns and indexes, and the one
 * public function assembles them table by table. The parts refer to each other by zero-based
 * position: an index names its columns by their place in the column list, and a logical index
 * names its real index by place in the real index list. Reordering a list therefore means
 * renumbering whatever points into it.
 */
#include "jet/create/system_tables.h"

#include <string>

namespace jet::create {

namespace {

// The column flag every system-table column carries besides fixed/updatable.
constexpr uint8_t kSystemColumnFlag = 0x10;

// A length of 0 leaves the size to the type. The lengths given are bytes, so a text column of 510
// holds 255 two-byte characters.
schema::ColumnDef Column(const char* name, ColumnType type, uint16_t length = 0) {
    schema::ColumnDef c;
    c.name = name;
    c.type = type;
    c.length = length;
    c.flags = kSystemColumnFlag;
    return c;
}

// The order of `columns` is the order of the key: {1, 2} sorts by column 1 first and by column 2
// within it.
schema::RealIndexDef Index(std::vector<uint16_t> columns, uint8_t flags) {
    schema::RealIndexDef r;
    for (uint16_t id : columns) r.columns.push_back(schema::IndexColumn{id, true});
    r.flags = flags;
    return r;
}

schema::LogicalIndexDef Logical(const char* name, uint32_t real, uint8_t type) {
    schema::LogicalIndexDef l;
    l.name = name;
    l.real_index = real;
    l.index_type = type;
    return l;
}

}  // namespace

// The push order is what callers rely on: the table at position i belongs to TDEF page i + 2, so a
// table can't be moved or inserted in the middle.
std::vector<schema::TableDefinition> SystemTableDefinitions() {
    std::vector<schema::TableDefinition> tables;

    schema::TableDefinition objects;
    objects.name = "MSysObjects";
    objects.system = true;
    objects.columns = {
        Column("Id", ColumnType::kLong),
        Column("ParentId", ColumnType::kLong),
        Column("Name", ColumnType::kText, 510),
        Column("Type", ColumnType::kInteger),
        Column("DateCreate", ColumnType::kDateTime),
        Column("DateUpdate", ColumnType::kDateTime),
        Column("Owner", ColumnType::kBinary, 510),
        Column("Flags", ColumnType::kLong),
        Column("Database", ColumnType::kMemo),
        Column("Connect", ColumnType::kMemo),
        Column("ForeignName", ColumnType::kText, 510),
        Column("RmtInfoShort", ColumnType::kBinary, 510),
        Column("RmtInfoLong", ColumnType::kOle),
        Column("Lv", ColumnType::kOle),
        Column("LvProp", ColumnType::kOle),
        Column("LvModule", ColumnType::kOle),
        Column("LvExtra", ColumnType::kOle),
    };
    // Real index 0 covers ParentId and Name, real index 1 covers Id. The logical indexes below are
    // listed the other way round, so "Id" points to 1 and "ParentIdName" to 0.
    objects.real_indexes = {Index({1, 2}, 0x01), Index({0}, 0x01)};
    objects.logical_indexes = {Logical("Id", 1, 1), Logical("ParentIdName", 0, 0)};
    tables.push_back(std::move(objects));

    schema::TableDefinition aces;
    aces.name = "MSysACEs";
    aces.system = true;
    aces.columns = {Column("ObjectId", ColumnType::kLong), Column("SID", ColumnType::kBinary, 510),
                    Column("ACM", ColumnType::kLong), Column("FInheritable", ColumnType::kBoolean)};
    aces.real_indexes = {Index({0}, 0x08)};
    aces.logical_indexes = {Logical("ObjectId", 0, 0)};
    tables.push_back(std::move(aces));

    schema::TableDefinition queries;
    queries.name = "MSysQueries";
    queries.system = true;
    queries.columns = {Column("ObjectId", ColumnType::kLong),     Column("Attribute", ColumnType::kByte),
                       Column("Order", ColumnType::kBinary, 510), Column("Name1", ColumnType::kText, 510),
                       Column("Name2", ColumnType::kText, 510),   Column("Expression", ColumnType::kMemo),
                       Column("Flag", ColumnType::kInteger),      Column("LvExtra", ColumnType::kLong)};
    // The key takes in Order as well, though the logical index name mentions only the first two
    // columns.
    queries.real_indexes = {Index({0, 1, 2}, 0x01)};
    queries.logical_indexes = {Logical("ObjectIdAttribute", 0, 1)};
    tables.push_back(std::move(queries));

    schema::TableDefinition relationships;
    relationships.name = "MSysRelationships";
    relationships.system = true;
    relationships.columns = {
        Column("szRelationship", ColumnType::kText, 510),
        Column("grbit", ColumnType::kLong),
        Column("ccolumn", ColumnType::kLong),
        Column("icolumn", ColumnType::kLong),
        Column("szObject", ColumnType::kText, 510),
        Column("szColumn", ColumnType::kText, 510),
        Column("szReferencedObject", ColumnType::kText, 510),
        Column("szReferencedColumn", ColumnType::kText, 510),
    };
    // Positions 0, 4 and 6 are szRelationship, szObject and szReferencedObject.
    relationships.real_indexes = {Index({0}, 0x02), Index({4}, 0x02), Index({6}, 0x02)};
    relationships.logical_indexes = {Logical("szRelationship", 0, 0), Logical("szObject", 1, 0),
                                     Logical("szReferencedObject", 2, 0)};
    tables.push_back(std::move(relationships));
    return tables;
}

}  // namespace jet::create
