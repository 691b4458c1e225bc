#include "app/ovs_jet/tool_support.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <ostream>

#include "app/ovs_jet/json_text.h"
#include "jet/schema/names.h"
#include "jet/schema/property_reader.h"
#include "jet/unicode.h"

namespace ovs_jet {
namespace {

// Orders values of one column the way an index on it would, close enough for listing rows: Null
// first, numbers by value, text without regard to case, bytes as unsigned.
int CompareValues(const jet::Value& a, const jet::Value& b) {
    using Kind = jet::Value::Kind;
    if (a.is_null() || b.is_null()) return a.is_null() == b.is_null() ? 0 : a.is_null() ? -1 : 1;
    switch (a.kind()) {
        case Kind::kBoolean:
        case Kind::kByte:
        case Kind::kInteger:
        case Kind::kLong:
        case Kind::kCurrency:
            return a.integer() < b.integer() ? -1 : a.integer() > b.integer() ? 1 : 0;
        case Kind::kSingle:
        case Kind::kDouble:
        case Kind::kDateTime:
            return a.real() < b.real() ? -1 : a.real() > b.real() ? 1 : 0;
        case Kind::kText: {
            std::string fa = jet::schema::FoldName(a.text()), fb = jet::schema::FoldName(b.text());
            return fa < fb ? -1 : fa > fb ? 1 : 0;
        }
        case Kind::kBinary:
        case Kind::kGuid:
            return a.bytes() < b.bytes() ? -1 : a.bytes() > b.bytes() ? 1 : 0;
        default:
            return 0;
    }
}

}  // namespace

std::string ErrorText(const jet::Status& status) { return status.ToString(); }

size_t DisplayWidth(const std::string& utf8) {
    return static_cast<size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;  // not a continuation byte
    }));
}

std::string ColumnText(const jet::schema::ColumnDef& c) {
    std::string s = TypeName(c.type);
    if (c.type == jet::ColumnType::kText || c.type == jet::ColumnType::kBinary)
        s += "(" + std::to_string(c.size()) + ")";
    if (c.type == jet::ColumnType::kNumeric) {
        s += "(" + std::to_string(c.precision) + "," + std::to_string(c.scale) + ")";
    }
    if ((c.flags & 0x04) != 0) s += " AutoNumber";
    if (c.is_auto_guid()) s += " AutoNumber(GUID)";
    if (c.compressible()) s += " UnicodeCompression";
    const auto& p = c.properties;
    if (p.required) s += std::string(" Required=") + (*p.required ? "Yes" : "No");
    if (p.allow_zero_length) s += std::string(" AllowZeroLength=") + (*p.allow_zero_length ? "Yes" : "No");
    // An empty expression printed bare ("DefaultValue=") reads like a cut-off line.
    if (p.default_value) s += " DefaultValue=" + (p.default_value->empty() ? "\"\"" : *p.default_value);
    return s;
}

std::string IndexText(const jet::schema::TableDefinition& t, const jet::schema::LogicalIndexDef& l) {
    std::string s = "(";
    const jet::schema::RealIndexDef* r = nullptr;
    for (const auto& real : t.real_indexes) {
        if (real.number == l.real_index) r = &real;
    }
    if (r == nullptr) return "(no index data)";
    for (size_t k = 0; k < r->columns.size(); ++k) {
        const auto* c = t.FindColumnById(r->columns[k].column_id);
        s += (k ? ", " : "") + (c ? c->name : "#" + std::to_string(r->columns[k].column_id)) +
             (r->columns[k].ascending ? "" : " DESC");
    }
    s += ")";
    if (l.primary_key()) s += " PRIMARY KEY";
    if (r->unique()) s += " UNIQUE";
    if (r->ignore_nulls()) s += " IGNORE NULLS";
    if (r->required()) s += " REQUIRED";
    if (l.foreign_key()) s += " FOREIGN KEY";
    return s;
}

std::unique_ptr<jet::DatabaseFile> OpenDatabase(const std::string& path, std::ostream& err) {
    auto db = jet::DatabaseFile::Open(jet::DefaultFileSystem(), path, false);
    if (!db.ok()) {
        err << "ovs-jet: " << path << ": " << ErrorText(db.status()) << "\n";
        return nullptr;
    }
    return std::move(db).value();
}

std::vector<const jet::CatalogEntry*> ListTables(const jet::DatabaseFile& db, bool with_system) {
    std::vector<const jet::CatalogEntry*> tables;
    for (const jet::CatalogEntry& e : db.Catalog()) {
        if (e.type != 1 || (e.system && !with_system)) continue;
        tables.push_back(&e);
    }
    std::sort(tables.begin(), tables.end(),
              [](const jet::CatalogEntry* a, const jet::CatalogEntry* b) { return a->name < b->name; });
    return tables;
}

std::string FormatName(jet::DatabaseFile& db) {
    auto objects = db.Table("MSysObjects");
    if (!objects.ok()) return "GENERIC_JET4";
    const jet::schema::TableDefinition& t = **objects;
    const jet::schema::ColumnDef* name = t.FindColumn("Name");
    const jet::schema::ColumnDef* lvprop = t.FindColumn("LvProp");
    if (name == nullptr || lvprop == nullptr) return "GENERIC_JET4";
    size_t name_at = static_cast<size_t>(name - t.columns.data());
    size_t prop_at = static_cast<size_t>(lvprop - t.columns.data());
    std::string version;
    jet::Status s = db.ScanRows(t, [&](jet::RowId, const jet::Row& row) {
        if (row[name_at].kind() != jet::Value::Kind::kText || row[name_at].text() != "MSysDb") return true;
        if (row[prop_at].kind() != jet::Value::Kind::kBinary) return false;
        auto blob = jet::schema::ReadPropertyBlob(row[prop_at].bytes());
        if (!blob.ok()) return false;
        for (const auto& owner : *blob) {
            for (const auto& p : owner.properties) {
                if (p.name == "AccessVersion") version = jet::unicode::Utf16LeToUtf8(p.value);
            }
        }
        return false;
    });
    (void)s;  // a catalog that cannot be read again says nothing about the version
    if (version.rfind("08.", 0) == 0) return "V2000";
    if (version.rfind("09.", 0) == 0) return "V2003";
    return "GENERIC_JET4";
}

const jet::schema::LogicalIndexDef* PrimaryKey(const jet::schema::TableDefinition& table) {
    for (const auto& l : table.logical_indexes) {
        if (l.primary_key()) return &l;
    }
    return nullptr;
}

jet::Status ExportRows(jet::DatabaseFile& db, const jet::schema::TableDefinition& table,
                       const std::function<void(const jet::Row&)>& emit) {
    // The primary key's own order: its index entries, as every reader walking the index sees them.
    const jet::schema::LogicalIndexDef* pk = PrimaryKey(table);
    std::vector<jet::RowId> order;
    bool have_order = false;
    if (pk != nullptr && pk->real_index < table.real_indexes.size()) {
        have_order = db.ForEachIndexEntry(table, table.real_indexes[pk->real_index], [&order](jet::RowId id) {
                           order.push_back(id);
                           return true;
                       }).ok();
    }
    // Rows come in scan order; while that agrees with the key order (rows added in key order, the
    // usual case) they go out at once, and only the rest is held and put in order afterwards.
    size_t next = 0;
    std::vector<std::pair<jet::RowId, jet::Row>> held;
    JET_RETURN_IF_ERROR(db.ScanRows(table, [&](jet::RowId id, const jet::Row& row) {
        if (held.empty() && (pk == nullptr || (have_order && next < order.size() && order[next] == id))) {
            emit(row);
            ++next;
        } else {
            held.emplace_back(id, row);
        }
        return true;
    }));
    if (held.empty()) return jet::Status::OK();
    std::vector<std::pair<jet::RowId, size_t>> rank;  // row id -> position in the key order
    for (size_t k = next; k < order.size(); ++k) rank.emplace_back(order[k], k);
    std::sort(rank.begin(), rank.end());
    auto position = [&rank](jet::RowId id) {
        auto it = std::lower_bound(rank.begin(), rank.end(), std::make_pair(id, size_t{0}));
        return it != rank.end() && it->first == id ? it->second : SIZE_MAX;
    };
    std::vector<std::pair<int, size_t>> keys;  // column position, direction
    for (const auto& ic : table.real_indexes[pk->real_index].columns) {
        for (size_t k = 0; k < table.columns.size(); ++k) {
            if (table.columns[k].column_id == ic.column_id) keys.emplace_back(ic.ascending ? 1 : -1, k);
        }
    }
    // Rows the index does not name (a damaged index) follow, ordered by their key values.
    std::stable_sort(held.begin(), held.end(), [&](const auto& a, const auto& b) {
        size_t pa = position(a.first), pb = position(b.first);
        if (pa != pb) return pa < pb;
        for (const auto& [direction, k] : keys) {
            int c = CompareValues(a.second[k], b.second[k]);
            if (c != 0) return direction * c < 0;
        }
        return false;
    });
    for (const auto& [id, row] : held) emit(row);
    return jet::Status::OK();
}

}  // namespace ovs_jet
