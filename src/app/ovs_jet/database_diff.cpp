#include "app/ovs_jet/database_diff.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>

#include "app/ovs_jet/json_text.h"
#include "app/ovs_jet/tool_support.h"
#include "jet/schema/catalog_format.h"
#include "jet/schema/names.h"

namespace ovs_jet {
namespace {

using jet::Value;
using Kind = jet::Value::Kind;
constexpr uint32_t kNone = UINT32_MAX;
constexpr size_t kNoColumn = SIZE_MAX;

// Kinds that hold the same sort of value share a tag, so that a column whose type changed from INT
// to LONG still matches its rows and compares its values.
char KindTag(Kind kind) {
    switch (kind) {
        case Kind::kNull:
            return 'N';
        case Kind::kBoolean:
            return 'b';
        case Kind::kByte:
        case Kind::kInteger:
        case Kind::kLong:
            return 'i';
        case Kind::kCurrency:
            return 'c';
        case Kind::kSingle:
        case Kind::kDouble:
            return 'r';
        case Kind::kDateTime:
            return 'd';
        case Kind::kText:
            return 't';
        case Kind::kBinary:
            return 'x';
        case Kind::kGuid:
            return 'g';
        case Kind::kNumeric:
            return 'n';
    }
    return '?';
}

void AppendSized(const std::string& bytes, std::string* key) {
    uint32_t n = static_cast<uint32_t>(bytes.size());
    key->append(reinterpret_cast<const char*>(&n), sizeof n);
    key->append(bytes);
}

// One value's part of a match key: a tag, then the value's bytes (variable ones with their length,
// so no two different rows make the same key). `fold_text` folds text as a key's index does.
void AppendKeyPart(const Value& v, bool fold_text, std::string* key) {
    key->push_back(KindTag(v.kind()));
    switch (v.kind()) {
        case Kind::kNull:
            return;
        case Kind::kBoolean:
        case Kind::kByte:
        case Kind::kInteger:
        case Kind::kLong:
        case Kind::kCurrency: {
            int64_t i = v.integer();
            key->append(reinterpret_cast<const char*>(&i), sizeof i);
            return;
        }
        case Kind::kSingle:
        case Kind::kDouble:
        case Kind::kDateTime: {
            double d = v.real();
            if (d == 0) d = 0;  // -0 is 0
            if (std::isnan(d)) d = std::nan("");
            key->append(reinterpret_cast<const char*>(&d), sizeof d);
            return;
        }
        case Kind::kText:
            AppendSized(fold_text ? jet::schema::FoldName(v.text()) : v.text(), key);
            return;
        case Kind::kBinary:
        case Kind::kGuid:
            AppendSized(std::string(v.bytes().begin(), v.bytes().end()), key);
            return;
        case Kind::kNumeric: {
            // 1.50 and 1.5 are the same number; a change of scale alone changes no value.
            std::string text = DecimalText(v.numeric());
            if (text.find('.') != std::string::npos) {
                text.erase(text.find_last_not_of('0') + 1);
                if (text.back() == '.') text.pop_back();
            }
            AppendSized(text, key);
            return;
        }
    }
}

bool ValuesEqual(const Value& a, const Value& b) {
    if (a.kind() == b.kind()) {
        if (a.kind() == Kind::kSingle || a.kind() == Kind::kDouble || a.kind() == Kind::kDateTime) {
            return a.real() == b.real() || (std::isnan(a.real()) && std::isnan(b.real()));
        }
        return a == b;
    }
    std::string ka, kb;
    AppendKeyPart(a, false, &ka);
    AppendKeyPart(b, false, &kb);
    return ka == kb;
}

// Positions of the columns both tables have, in B's order: {in A, in B}.
using ColumnPairs = std::vector<std::pair<size_t, size_t>>;

ColumnPairs CommonColumns(const jet::schema::TableDefinition& a, const jet::schema::TableDefinition& b) {
    ColumnPairs pairs;
    for (size_t kb = 0; kb < b.columns.size(); ++kb) {
        for (size_t ka = 0; ka < a.columns.size(); ++ka) {
            if (jet::schema::NamesEqual(a.columns[ka].name, b.columns[kb].name)) pairs.emplace_back(ka, kb);
        }
    }
    return pairs;
}

// The primary key's columns by position, or empty when the table has none.
std::vector<size_t> KeyColumns(const jet::schema::TableDefinition& t) {
    std::vector<size_t> positions;
    const jet::schema::LogicalIndexDef* pk = PrimaryKey(t);
    if (pk == nullptr) return positions;
    for (const auto& r : t.real_indexes) {
        if (r.number != pk->real_index) continue;
        for (const auto& ic : r.columns) {
            const jet::schema::ColumnDef* c = t.FindColumnById(ic.column_id);
            if (c == nullptr) return {};
            positions.push_back(static_cast<size_t>(c - t.columns.data()));
        }
    }
    return positions;
}

// The pairs to match rows by: the primary key when both tables have the same one (by column
// names) and it is among the common columns; otherwise every common column.
ColumnPairs MatchColumns(const jet::schema::TableDefinition& a, const jet::schema::TableDefinition& b,
                         const ColumnPairs& common, bool* by_key) {
    std::vector<size_t> key_a = KeyColumns(a), key_b = KeyColumns(b);
    *by_key = !key_b.empty() && key_a.size() == key_b.size();
    ColumnPairs key;
    for (size_t k = 0; *by_key && k < key_b.size(); ++k) {
        *by_key = jet::schema::NamesEqual(a.columns[key_a[k]].name, b.columns[key_b[k]].name) &&
                  std::find(common.begin(), common.end(), std::make_pair(key_a[k], key_b[k])) != common.end();
        key.emplace_back(key_a[k], key_b[k]);
    }
    return *by_key ? key : common;
}

// `describe_a` and `describe_b` give the text of an A and of a B definition.
template <typename Definition, typename DescribeA, typename DescribeB>
std::vector<DefinitionChange> CompareByName(const std::vector<Definition>& a,
                                            const std::vector<Definition>& b, const DescribeA& describe_a,
                                            const DescribeB& describe_b) {
    std::vector<DefinitionChange> changes;
    std::vector<bool> seen(a.size(), false);
    for (const Definition& nb : b) {
        size_t ka = 0;
        while (ka < a.size() && !jet::schema::NamesEqual(a[ka].name, nb.name)) ++ka;
        std::string new_text = describe_b(nb);
        if (ka == a.size()) {
            changes.push_back({nb.name, "", new_text});
            continue;
        }
        seen[ka] = true;
        std::string old_text = describe_a(a[ka]);
        if (old_text != new_text) changes.push_back({nb.name, old_text, new_text});
    }
    for (size_t ka = 0; ka < a.size(); ++ka) {
        if (!seen[ka]) changes.push_back({a[ka].name, describe_a(a[ka]), ""});
    }
    return changes;
}

// The same failure, its detail naming the file and the table.
jet::Status InTable(const jet::DatabaseFile& db, const std::string& name, const jet::Status& s) {
    return jet::Status::WithDescription(
        s.number(), s.description(),
        db.path() + ": table " + name + (s.detail().empty() ? "" : ": " + s.detail()));
}

jet::Status CompareRows(jet::DatabaseFile& a, const jet::schema::TableDefinition& ta, jet::DatabaseFile& b,
                        const jet::schema::TableDefinition& tb, TableDiff* diff) {
    ColumnPairs common = CommonColumns(ta, tb);
    bool by_key = false;
    ColumnPairs match = MatchColumns(ta, tb, common, &by_key);
    if (by_key) {
        for (const auto& [ka, kb] : match) diff->key_columns.push_back(tb.columns[kb].name);
    }
    // Values of matched rows compare over every column of either table: a column only one side has
    // holds Null on the other, so the values a merge put into a new column show as changes.
    ColumnPairs compared = common;
    for (size_t kb = 0; kb < tb.columns.size(); ++kb) {
        if (ta.FindColumn(tb.columns[kb].name) == nullptr) compared.emplace_back(kNoColumn, kb);
    }
    for (size_t ka = 0; ka < ta.columns.size(); ++ka) {
        if (tb.FindColumn(ta.columns[ka].name) == nullptr) compared.emplace_back(ka, kNoColumn);
    }
    const jet::Value null;
    auto key_of = [&](const jet::Row& row, bool side_a, std::string* key) {
        key->clear();
        for (const auto& [ka, kb] : match) AppendKeyPart(row[side_a ? ka : kb], by_key, key);
    };

    // A's rows are held with their keys; equal keys (rows matched by every column may repeat) are
    // chained in A's order, and each B row takes the first one not taken yet.
    std::vector<jet::Row> rows_a;
    jet::Status read_a = ExportRows(a, ta, [&rows_a](const jet::Row& row) { rows_a.push_back(row); });
    if (!read_a.ok()) return InTable(a, ta.name, read_a);
    std::unordered_map<std::string, uint32_t> first;
    first.reserve(rows_a.size());
    std::vector<uint32_t> next(rows_a.size(), kNone);
    std::string key;
    for (size_t i = rows_a.size(); i-- > 0;) {
        key_of(rows_a[i], true, &key);
        auto [it, fresh] = first.try_emplace(key, static_cast<uint32_t>(i));
        if (!fresh) {
            next[i] = it->second;
            it->second = static_cast<uint32_t>(i);
        }
    }
    std::vector<bool> matched(rows_a.size(), false);
    size_t rows_b = 0;
    jet::Status read_b = ExportRows(b, tb, [&](const jet::Row& row) {
        ++rows_b;
        key_of(row, false, &key);
        auto it = first.find(key);
        if (it == first.end() || it->second == kNone) {
            diff->rows_added.push_back(row);
            return;
        }
        uint32_t ia = it->second;
        it->second = next[ia];
        matched[ia] = true;
        if (!by_key) return;  // every common column is in the key: nothing left to differ
        RowChange change;
        for (const auto& [ka, kb] : compared) {
            const jet::Value& old_value = ka == kNoColumn ? null : rows_a[ia][ka];
            const jet::Value& new_value = kb == kNoColumn ? null : row[kb];
            if (!ValuesEqual(old_value, new_value))
                change.changes.push_back(
                    {kb == kNoColumn ? ta.columns[ka].name : tb.columns[kb].name, old_value, new_value});
        }
        if (change.changes.empty()) return;
        for (const auto& [ka, kb] : match) change.key.push_back(row[kb]);
        diff->rows_changed.push_back(std::move(change));
    });
    if (!read_b.ok()) return InTable(b, tb.name, read_b);
    for (size_t i = 0; i < rows_a.size(); ++i) {
        if (!matched[i]) diff->rows_removed.push_back(std::move(rows_a[i]));
    }
    diff->rows_in_a = rows_a.size();
    diff->rows_in_b = rows_b;
    return jet::Status::OK();
}

jet::Result<size_t> RowCount(jet::DatabaseFile& db, const std::string& name) {
    JET_ASSIGN_OR_RETURN(const jet::schema::TableDefinition* t, db.Table(name));
    return db.CountRows(*t);
}

}  // namespace

bool TableDiff::Differs() const {
    return presence != Presence::kBoth || !columns.empty() || !indexes.empty() || !rows_added.empty() ||
           !rows_removed.empty() || !rows_changed.empty();
}

bool DatabaseDiff::Equal() const {
    return linked_tables.empty() &&
           std::none_of(tables.begin(), tables.end(), [](const TableDiff& t) { return t.Differs(); });
}

namespace {

bool IsLinkedTable(const jet::CatalogEntry& e) {
    return e.type == jet::schema::catalog::kTypeLinkedTable ||
           e.type == jet::schema::catalog::kTypeLinkedOdbcTable;
}

// What a linked table names: "'Foreign' in 'Database'", with its connect string when it has one.
jet::Result<std::string> LinkedText(jet::DatabaseFile& db, const jet::CatalogEntry& e) {
    JET_ASSIGN_OR_RETURN(const jet::schema::TableDefinition* objects, db.Table("MSysObjects"));
    JET_ASSIGN_OR_RETURN(jet::Row row, db.ReadRow(*objects, e.catalog_row));
    auto text = [&](const char* column) {
        const jet::schema::ColumnDef* c = objects->FindColumn(column);
        size_t k = c == nullptr ? row.size() : static_cast<size_t>(c - objects->columns.data());
        return k < row.size() && row[k].kind() == jet::Value::Kind::kText ? row[k].text() : std::string();
    };
    std::string s = "'" + text("ForeignName") + "' in '" + text("Database") + "'";
    if (std::string connect = text("Connect"); !connect.empty()) s += " connect '" + connect + "'";
    return s;
}

// The linked tables of both sides, by name, and the objects neither side's comparison covers.
jet::Status CompareOtherObjects(jet::DatabaseFile& a, jet::DatabaseFile& b, DatabaseDiff* diff) {
    std::map<std::string, std::pair<std::string, std::string>> linked;  // folded name -> texts
    std::map<std::string, std::string> names;                           // folded name -> as spelt
    std::map<std::string, std::pair<std::string, int>> others;          // folded -> kind, sides (1 A, 2 B)
    for (auto [db, in_a] : {std::pair<jet::DatabaseFile*, bool>{&a, true}, {&b, false}}) {
        for (const jet::CatalogEntry& e : db->Catalog()) {
            const std::string key = jet::schema::FoldName(e.name);
            if (IsLinkedTable(e)) {
                JET_ASSIGN_OR_RETURN(std::string text, LinkedText(*db, e));
                (in_a ? linked[key].first : linked[key].second) = text;
                names[key] = e.name;
            } else if (e.type != jet::schema::catalog::kTypeTable &&
                       e.type != jet::schema::catalog::kTypeContainer &&
                       e.type != jet::schema::catalog::kTypeDatabase) {
                auto& o = others[std::to_string(e.type) + ":" + key];
                o.first = "'" + e.name + "' (" + jet::schema::catalog::KindName(e.type);
                o.second |= in_a ? 1 : 2;
            }
        }
    }
    for (const auto& [key, texts] : linked) {
        if (texts.first != texts.second)
            diff->linked_tables.push_back({names[key], texts.first, texts.second});
    }
    for (const auto& [key, o] : others) {
        diff->not_compared.push_back(o.first + (o.second == 3   ? ", in both)"
                                                : o.second == 1 ? ", only in A)"
                                                                : ", only in B)"));
    }
    return jet::Status::OK();
}

}  // namespace

jet::Status DiffDatabases(jet::DatabaseFile& a, jet::DatabaseFile& b, const std::vector<std::string>& only,
                          DatabaseDiff* diff) {
    // Table names of both sides by folded name: {name in A, name in B}, "" where a side lacks it.
    std::vector<std::pair<std::string, std::string>> names;
    auto side = [&names](const jet::CatalogEntry* e, bool in_a) {
        for (auto& n : names) {
            if (jet::schema::NamesEqual(in_a ? n.second : n.first, e->name)) {
                (in_a ? n.first : n.second) = e->name;
                return;
            }
        }
        names.push_back(in_a ? std::make_pair(e->name, std::string())
                             : std::make_pair(std::string(), e->name));
    };
    for (const jet::CatalogEntry* e : ListTables(a, !only.empty())) side(e, true);
    for (const jet::CatalogEntry* e : ListTables(b, !only.empty())) side(e, false);
    if (!only.empty()) {
        std::vector<std::pair<std::string, std::string>> chosen;
        for (const std::string& wanted : only) {
            auto it = std::find_if(names.begin(), names.end(), [&wanted](const auto& n) {
                return jet::schema::NamesEqual(n.first.empty() ? n.second : n.first, wanted);
            });
            if (it == names.end()) return jet::Status::Error(jet::ErrorNumber::kTableNotFound, wanted);
            if (std::find(chosen.begin(), chosen.end(), *it) == chosen.end()) chosen.push_back(*it);
        }
        names = chosen;
    }
    for (const auto& [name_a, name_b] : names) {
        TableDiff t;
        t.name = name_b.empty() ? name_a : name_b;
        if (name_a.empty() || name_b.empty()) {
            t.presence = name_a.empty() ? TableDiff::Presence::kOnlyInB : TableDiff::Presence::kOnlyInA;
            auto count = RowCount(name_a.empty() ? b : a, t.name);
            if (!count.ok()) return InTable(name_a.empty() ? b : a, t.name, count.status());
            (name_a.empty() ? t.rows_in_b : t.rows_in_a) = *count;
            diff->tables.push_back(std::move(t));
            continue;
        }
        auto ta = a.Table(name_a);
        if (!ta.ok()) return InTable(a, name_a, ta.status());
        auto tb = b.Table(name_b);
        if (!tb.ok()) return InTable(b, name_b, tb.status());
        t.columns = CompareByName((*ta)->columns, (*tb)->columns, ColumnText, ColumnText);
        t.indexes = CompareByName((*ta)->logical_indexes, (*tb)->logical_indexes,
                                  [&](const jet::schema::LogicalIndexDef& l) { return IndexText(**ta, l); },
                                  [&](const jet::schema::LogicalIndexDef& l) { return IndexText(**tb, l); });
        for (const auto& c : (*ta)->columns) t.columns_of_a.push_back(c.name);
        for (const auto& c : (*tb)->columns) t.columns_of_b.push_back(c.name);
        JET_RETURN_IF_ERROR(CompareRows(a, **ta, b, **tb, &t));
        diff->tables.push_back(std::move(t));
    }
    std::sort(diff->tables.begin(), diff->tables.end(),
              [](const TableDiff& x, const TableDiff& y) { return x.name < y.name; });
    if (only.empty()) JET_RETURN_IF_ERROR(CompareOtherObjects(a, b, diff));
    return jet::Status::OK();
}

}  // namespace ovs_jet
