#include "jet/create/compact.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "jet/schema/catalog_format.h"
#include "jet/schema/names.h"

namespace jet::create {

namespace {

// The source's definition as CreateTable takes it: columns in order (their ids renumbered, gaps of
// deleted columns closed), indexes over the new ids, no properties yet (the blob comes last, once
// every row is in, so rows the source holds are never refused by a rule set on it later).
Result<schema::TableDefinition> NewDefinition(const schema::TableDefinition& source) {
    schema::TableDefinition t;
    t.name = source.name;
    t.auto_number_increment = source.auto_number_increment;
    std::map<uint16_t, uint16_t> new_id;
    for (const schema::ColumnDef& c : source.columns) {
        schema::ColumnDef copy;
        copy.name = c.name;
        copy.type = c.type;
        copy.length = c.length;
        // Fixed-length Text stays fixed; the other kinds follow from the type.
        copy.flags = static_cast<uint8_t>(c.flags & (c.type == ColumnType::kText ? 0xFF : 0xFE));
        copy.extended_flags = c.extended_flags;
        copy.precision = c.precision;
        copy.scale = c.scale;
        copy.sort_order = c.sort_order;
        copy.sort_version = c.sort_version;
        new_id[c.column_id] = static_cast<uint16_t>(t.columns.size());
        t.columns.push_back(std::move(copy));
    }
    for (const schema::RealIndexDef& r : source.real_indexes) {
        schema::RealIndexDef copy;
        copy.flags = r.flags;
        for (const schema::IndexColumn& ic : r.columns) {
            auto it = new_id.find(ic.column_id);
            if (it == new_id.end()) {
                return Status::Corrupt(source.tdef_page, "index on a column the table does not have");
            }
            copy.columns.push_back({it->second, ic.ascending});
        }
        t.real_indexes.push_back(std::move(copy));
    }
    std::map<uint32_t, uint32_t> real_position;
    for (size_t i = 0; i < source.real_indexes.size(); ++i) real_position[source.real_indexes[i].number] = i;
    // In the order of their numbers, so that the copy numbers them as the source does (the new
    // definition numbers them by position): readers match an index's columns to it by number.
    std::vector<const schema::LogicalIndexDef*> by_number;
    for (const schema::LogicalIndexDef& l : source.logical_indexes) by_number.push_back(&l);
    std::stable_sort(by_number.begin(), by_number.end(),
                     [](const auto* a, const auto* b) { return a->number < b->number; });
    for (const schema::LogicalIndexDef* from : by_number) {
        const schema::LogicalIndexDef& l = *from;
        schema::LogicalIndexDef copy = l;
        auto it = real_position.find(l.real_index);
        if (it == real_position.end())
            return Status::Corrupt(source.tdef_page, "logical index without its index");
        copy.real_index = it->second;
        t.logical_indexes.push_back(std::move(copy));
    }
    return t;
}

// Every row of `from` that `wanted` takes added to `to`, column by column of the same name, after
// `change` (AutoNumbers keep their values, so the target's counters end after the highest).
Status CopyRows(
    DatabaseFile& source, const schema::TableDefinition& from, DatabaseFile& target,
    const schema::TableDefinition& to,
    const std::function<bool(const Row&)>& wanted = [](const Row&) { return true; },
    const std::function<void(Row&)>& change = [](Row&) {}) {
    std::vector<size_t> position(from.columns.size(), to.columns.size());
    for (size_t i = 0; i < from.columns.size(); ++i) {
        const schema::ColumnDef* c = to.FindColumn(from.columns[i].name);
        if (c != nullptr) position[i] = static_cast<size_t>(c - to.columns.data());
    }
    Status inserted;
    Row row(to.columns.size());
    JET_RETURN_IF_ERROR(source.ScanRows(from, [&](RowId, const Row& values) {
        if (!wanted(values)) return true;
        std::fill(row.begin(), row.end(), Value());
        for (size_t i = 0; i < values.size() && i < position.size(); ++i) {
            if (position[i] < row.size()) row[position[i]] = values[i];
        }
        change(row);
        inserted = target.InsertRow(to, row).status();
        return inserted.ok();
    }));
    return inserted;
}

bool IsLinkedTable(const CatalogEntry& e) {
    return e.type == schema::catalog::kTypeLinkedTable || e.type == schema::catalog::kTypeLinkedOdbcTable;
}

// A linked table or query of `source` as CreateCatalogObject takes it: what its catalog row names,
// its flags and its property blob.
Result<DatabaseFile::CatalogObjectDef> ObjectOf(DatabaseFile& source, const CatalogEntry& e) {
    JET_ASSIGN_OR_RETURN(const schema::TableDefinition* objects, source.Table("MSysObjects"));
    JET_ASSIGN_OR_RETURN(Row row, source.ReadRow(*objects, e.catalog_row));
    auto text = [&](const char* column) {
        const schema::ColumnDef* c = objects->FindColumn(column);
        size_t k = c == nullptr ? row.size() : static_cast<size_t>(c - objects->columns.data());
        return k < row.size() && row[k].kind() == Value::Kind::kText ? row[k].text() : std::string();
    };
    DatabaseFile::CatalogObjectDef link;
    link.name = e.name;
    link.type = e.type;
    link.flags = e.flags;
    link.database = text("Database");
    link.foreign_name = text("ForeignName");
    link.connect = text("Connect");
    const schema::ColumnDef* lvprop = objects->FindColumn("LvProp");
    size_t k = lvprop == nullptr ? row.size() : static_cast<size_t>(lvprop - objects->columns.data());
    if (k < row.size() && row[k].kind() == Value::Kind::kBinary) link.properties = row[k].bytes();
    return link;
}

}  // namespace

std::vector<DroppedObject> ObjectsNotCopied(DatabaseFile& source) {
    std::vector<DroppedObject> dropped;
    for (const CatalogEntry& e : source.Catalog()) {
        // Tables are copied (the system ones the new database has of its own), and so are the
        // containers and the database object.
        if (e.type == schema::catalog::kTypeTable || e.type == schema::catalog::kTypeContainer ||
            e.type == schema::catalog::kTypeDatabase || e.type == schema::catalog::kTypeQuery ||
            IsLinkedTable(e))
            continue;
        dropped.push_back({e.name, schema::catalog::KindName(e.type)});
    }
    return dropped;
}

Status CopyDatabase(DatabaseFile& source, DatabaseFile& target, std::vector<std::string>* notes) {
    std::vector<const schema::TableDefinition*> tables;
    for (const CatalogEntry& e : source.Catalog()) {
        if (e.type == schema::catalog::kTypeTable && !e.system) {
            JET_ASSIGN_OR_RETURN(const schema::TableDefinition* t, source.Table(e.name));
            tables.push_back(t);
        }
    }
    for (const DroppedObject& d : ObjectsNotCopied(source)) {
        notes->push_back("'" + d.name + "' is " + d.kind +
                         (d.kind == "a relationship"
                              ? ": its rows in MSysRelationships are copied, not its catalog entry"
                              : ": not copied"));
    }

    // Every table with its rows first, its indexes without their foreign-key links; then the links,
    // once every table they may name has its place in the copy.
    std::map<uint32_t, uint32_t> new_page;  // source TDEF page -> target TDEF page
    for (const schema::TableDefinition* from : tables) {
        JET_ASSIGN_OR_RETURN(schema::TableDefinition def, NewDefinition(*from));
        for (schema::LogicalIndexDef& l : def.logical_indexes) {
            if (!l.foreign_key()) continue;
            l.index_type = 0;
            l.related_table_page = 0;
            l.related_index = -1;
            l.related_table_type = 0;
        }
        JET_RETURN_IF_ERROR(target.CreateTable(def));
        JET_ASSIGN_OR_RETURN(const schema::TableDefinition* to, target.Table(def.name));
        new_page[from->tdef_page] = to->tdef_page;
        JET_RETURN_IF_ERROR(CopyRows(source, *from, target, *to));
        JET_ASSIGN_OR_RETURN(std::vector<uint8_t> blob, source.ObjectProperties(from->name));
        if (!blob.empty()) JET_RETURN_IF_ERROR(target.SetObjectProperties(to->name, blob));
    }
    // The copy numbers its indexes afresh: a link is carried by the names of the indexes it joins.
    std::map<uint32_t, const schema::TableDefinition*> by_page;
    for (const schema::TableDefinition* t : tables) by_page[t->tdef_page] = t;
    auto number_in = [](const schema::TableDefinition& t,
                        const std::string& name) -> std::optional<uint32_t> {
        for (const schema::LogicalIndexDef& l : t.logical_indexes) {
            if (l.name == name) return l.number;
        }
        return std::nullopt;
    };
    for (const schema::TableDefinition* from : tables) {
        JET_ASSIGN_OR_RETURN(const schema::TableDefinition* to, target.Table(from->name));
        std::vector<schema::LogicalIndexDef> links;
        for (const schema::LogicalIndexDef& l : from->logical_indexes) {
            if (!l.foreign_key()) continue;
            auto related = by_page.find(l.related_table_page);
            std::optional<uint32_t> number = number_in(*to, l.name), related_number;
            if (related != by_page.end()) {
                JET_ASSIGN_OR_RETURN(const schema::TableDefinition* related_copy,
                                     target.Table(related->second->name));
                for (const schema::LogicalIndexDef& r : related->second->logical_indexes) {
                    if (static_cast<int64_t>(r.number) == l.related_index)
                        related_number = number_in(*related_copy, r.name);
                }
            }
            if (related == by_page.end() || !number || !related_number) {
                notes->push_back("table '" + from->name + "' index '" + l.name +
                                 "': its foreign-key link names no index of a table of the copy (TDEF page " +
                                 std::to_string(l.related_table_page) + ", index " +
                                 std::to_string(l.related_index) + "); the index is copied without it");
                continue;
            }
            schema::LogicalIndexDef link = l;
            link.number = *number;
            link.related_table_page = new_page.at(l.related_table_page);
            link.related_index = static_cast<int32_t>(*related_number);
            links.push_back(link);
        }
        if (!links.empty()) JET_RETURN_IF_ERROR(target.SetIndexLinks(to->name, links));
    }

    // Linked tables (their catalog rows name what they stand for) and queries (their catalog rows and
    // their rows in MSysQueries, which name tables and columns, not pages), each under a new id.
    std::map<int32_t, int32_t> new_id;  // a query's id in the source -> in the copy
    for (const CatalogEntry& e : source.Catalog()) {
        if (!IsLinkedTable(e) && e.type != schema::catalog::kTypeQuery) continue;
        JET_ASSIGN_OR_RETURN(DatabaseFile::CatalogObjectDef object, ObjectOf(source, e));
        JET_ASSIGN_OR_RETURN(int32_t id, target.CreateCatalogObject(object));
        if (e.type == schema::catalog::kTypeQuery) new_id[e.id] = id;
    }
    if (!new_id.empty()) {
        JET_ASSIGN_OR_RETURN(const schema::TableDefinition* from_queries, source.Table("MSysQueries"));
        JET_ASSIGN_OR_RETURN(const schema::TableDefinition* to_queries, target.Table("MSysQueries"));
        const schema::ColumnDef* object = from_queries->FindColumn("ObjectId");
        const schema::ColumnDef* to_object = to_queries->FindColumn("ObjectId");
        if (object == nullptr || to_object == nullptr)
            return Status::Corrupt(from_queries->tdef_page, "MSysQueries has no ObjectId");
        const size_t k = static_cast<size_t>(object - from_queries->columns.data());
        const size_t to_k = static_cast<size_t>(to_object - to_queries->columns.data());
        auto of_a_query = [&](const Row& r) {
            return k < r.size() && r[k].kind() == Value::Kind::kLong && new_id.count(r[k].integer()) != 0;
        };
        auto renumbered = [&](Row& r) {
            r[to_k] = Value::Long(new_id.at(static_cast<int32_t>(r[to_k].integer())));
        };
        JET_RETURN_IF_ERROR(CopyRows(source, *from_queries, target, *to_queries, of_a_query, renumbered));
    }

    // The database's own properties, and the relationships (they name their tables and columns).
    JET_ASSIGN_OR_RETURN(std::vector<uint8_t> database, source.ObjectProperties("MSysDb"));
    if (!database.empty()) JET_RETURN_IF_ERROR(target.SetObjectProperties("MSysDb", database));
    auto from_relations = source.Table("MSysRelationships");
    auto to_relations = target.Table("MSysRelationships");
    if (from_relations.ok() && to_relations.ok()) {
        // Only those between tables of the copy (Access relates some of its own system tables).
        std::set<std::string> copied;
        for (const schema::TableDefinition* t : tables) copied.insert(schema::FoldName(t->name));
        auto names = [&](const Row& r, const char* column) {
            const schema::ColumnDef* c = (*from_relations)->FindColumn(column);
            size_t k = c == nullptr ? r.size() : static_cast<size_t>(c - (*from_relations)->columns.data());
            return k < r.size() && r[k].kind() == Value::Kind::kText &&
                   copied.count(schema::FoldName(r[k].text())) != 0;
        };
        std::set<std::string> left;
        JET_RETURN_IF_ERROR(CopyRows(source, **from_relations, target, **to_relations, [&](const Row& r) {
            if (names(r, "szObject") && names(r, "szReferencedObject")) return true;
            const schema::ColumnDef* c = (*from_relations)->FindColumn("szRelationship");
            size_t k = c == nullptr ? r.size() : static_cast<size_t>(c - (*from_relations)->columns.data());
            if (k < r.size() && r[k].kind() == Value::Kind::kText) left.insert(r[k].text());
            return false;
        }));
        for (const std::string& name : left) {
            notes->push_back("relationship '" + name +
                             "': it relates a table that is not copied; its rows are left behind");
        }
    }
    return Status::OK();
}

}  // namespace jet::create
