#include "jet/create/compact.h"

#include <algorithm>
#include <map>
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
    for (const schema::LogicalIndexDef& l : source.logical_indexes) {
        schema::LogicalIndexDef copy = l;
        auto it = real_position.find(l.real_index);
        if (it == real_position.end())
            return Status::Corrupt(source.tdef_page, "logical index without its index");
        copy.real_index = it->second;
        t.logical_indexes.push_back(std::move(copy));
    }
    return t;
}

// Tables in an order where each comes after the tables its foreign keys name (those in a cycle,
// itself included, last).
std::vector<const schema::TableDefinition*> CreationOrder(
    const std::vector<const schema::TableDefinition*>& tables) {
    std::vector<const schema::TableDefinition*> order, rest = tables;
    std::set<uint32_t> placed;
    while (!rest.empty()) {
        bool progress = false;
        for (auto it = rest.begin(); it != rest.end();) {
            bool ready = true;
            for (const schema::LogicalIndexDef& l : (*it)->logical_indexes) {
                if (l.foreign_key() && l.related_table_page != (*it)->tdef_page &&
                    placed.count(l.related_table_page) == 0) {
                    bool known = false;
                    for (const schema::TableDefinition* t : tables)
                        known = known || t->tdef_page == l.related_table_page;
                    ready = ready && !known;
                }
            }
            if (ready) {
                placed.insert((*it)->tdef_page);
                order.push_back(*it);
                it = rest.erase(it);
                progress = true;
            } else {
                ++it;
            }
        }
        if (!progress) {  // a cycle: take the rest as they come
            order.insert(order.end(), rest.begin(), rest.end());
            break;
        }
    }
    return order;
}

// Every row of `from` added to `to`, column by column of the same name (AutoNumbers keep their
// values, so the target's counters end after the highest).
Status CopyRows(DatabaseFile& source, const schema::TableDefinition& from, DatabaseFile& target,
                const schema::TableDefinition& to) {
    std::vector<size_t> position(from.columns.size(), to.columns.size());
    for (size_t i = 0; i < from.columns.size(); ++i) {
        const schema::ColumnDef* c = to.FindColumn(from.columns[i].name);
        if (c != nullptr) position[i] = static_cast<size_t>(c - to.columns.data());
    }
    Status inserted;
    Row row(to.columns.size());
    JET_RETURN_IF_ERROR(source.ScanRows(from, [&](RowId, const Row& values) {
        std::fill(row.begin(), row.end(), Value());
        for (size_t i = 0; i < values.size() && i < position.size(); ++i) {
            if (position[i] < row.size()) row[position[i]] = values[i];
        }
        inserted = target.InsertRow(to, row).status();
        return inserted.ok();
    }));
    return inserted;
}

}  // namespace

Status CopyDatabase(DatabaseFile& source, DatabaseFile& target, std::vector<std::string>* notes) {
    std::vector<const schema::TableDefinition*> tables;
    for (const CatalogEntry& e : source.Catalog()) {
        if (e.type == schema::catalog::kTypeTable && !e.system) {
            JET_ASSIGN_OR_RETURN(const schema::TableDefinition* t, source.Table(e.name));
            tables.push_back(t);
        } else if (e.type == schema::catalog::kTypeLinkedTable || e.type == schema::catalog::kTypeQuery) {
            notes->push_back("'" + e.name + "' is " +
                             (e.type == schema::catalog::kTypeQuery ? "a query" : "a linked table") +
                             ": not copied");
        }
    }

    std::map<uint32_t, uint32_t> new_page;  // source TDEF page -> target TDEF page
    for (const schema::TableDefinition* from : CreationOrder(tables)) {
        JET_ASSIGN_OR_RETURN(schema::TableDefinition def, NewDefinition(*from));
        for (schema::LogicalIndexDef& l : def.logical_indexes) {
            if (!l.foreign_key()) continue;
            auto it = new_page.find(l.related_table_page);
            if (it != new_page.end()) {
                l.related_table_page = it->second;
            } else {
                notes->push_back("table '" + from->name + "' index '" + l.name +
                                 "': its foreign-key link names a table copied after it; the index is copied "
                                 "without the link");
                l.index_type = 0;
                l.related_table_page = 0;
                l.related_index = -1;
                l.related_table_type = 0;
            }
        }
        JET_RETURN_IF_ERROR(target.CreateTable(def));
        JET_ASSIGN_OR_RETURN(const schema::TableDefinition* to, target.Table(def.name));
        new_page[from->tdef_page] = to->tdef_page;
        JET_RETURN_IF_ERROR(CopyRows(source, *from, target, *to));
        JET_ASSIGN_OR_RETURN(std::vector<uint8_t> blob, source.ObjectProperties(from->name));
        if (!blob.empty()) JET_RETURN_IF_ERROR(target.SetObjectProperties(to->name, blob));
    }

    // The database's own properties, and the relationships (they name their tables and columns).
    JET_ASSIGN_OR_RETURN(std::vector<uint8_t> database, source.ObjectProperties("MSysDb"));
    if (!database.empty()) JET_RETURN_IF_ERROR(target.SetObjectProperties("MSysDb", database));
    auto from_relations = source.Table("MSysRelationships");
    auto to_relations = target.Table("MSysRelationships");
    if (from_relations.ok() && to_relations.ok()) {
        JET_RETURN_IF_ERROR(CopyRows(source, **from_relations, target, **to_relations));
    }
    return Status::OK();
}

}  // namespace jet::create
