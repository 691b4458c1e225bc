/*
 * Compares the entries stored in an index with those its table's rows should produce, and returns
 * the differences as text lines. CheckTableIndexes runs CheckIndex once per real index, handing
 * over the set of pages the index owns when that could be read. CheckIndex first has the tree test
 * its own structure, then computes a key for the rows, reads the stored entries along the leaf
 * chain and ticks them off against those keys. Missing rows and repeated keys are judged after
 * that pass, because they depend on the sets it fills.
 */
#include "jet/index/index_check.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

#include "jet/index/index_tree.h"
#include "jet/index/key_encoder.h"

namespace jet::index {
namespace {

// Enough lines to show what is wrong without burying the rest of the report.
constexpr size_t kMaxProblemsPerIndex = 20;

std::string RowName(schema::RowPointer row) {
    return "row " + std::to_string(row.page) + ":" + std::to_string(row.row);
}

std::string Hex(const Key& key) {
    std::string s;
    // Two digits and the terminating zero written by snprintf take three of these bytes.
    char buf[4];
    for (uint8_t b : key) {
        std::snprintf(buf, sizeof buf, "%02X", b);
        s += buf;
    }
    return s;
}

}  // namespace

std::string IndexDisplayName(const schema::TableDefinition& table, const schema::RealIndexDef& index) {
    std::string name;
    for (const schema::LogicalIndexDef& logical : table.logical_indexes) {
        if (logical.real_index != index.number) continue;
        if (!name.empty()) name += "/";
        name += logical.name;
    }
    return name.empty() ? "#" + std::to_string(index.number) : name;
}

std::vector<std::string> CheckIndex(IndexPageStore& store, const schema::TableDefinition& table,
                                    const schema::RealIndexDef& index, const std::vector<RowWithId>& rows,
                                    const std::set<uint32_t>* owned_pages) {
    std::vector<std::string> problems;
    const std::string prefix = "table '" + table.name + "' index '" + IndexDisplayName(table, index) + "': ";
    size_t dropped = 0;
    // Problems past the cap are only counted, so a badly damaged index still gives a bounded list:
    // 25 problems become 20 lines and a last one announcing 5 more.
    auto report = [&](const std::string& what) {
        if (problems.size() < kMaxProblemsPerIndex)
            problems.push_back(prefix + what);
        else
            ++dropped;
    };

    IndexTree tree(store, index, table.tdef_page);
    for (const std::string& p : tree.CheckStructure(owned_pages)) report(p);

    // What the rows call for. Rows whose key the engine cannot compute are matched by row alone.
    std::map<schema::RowPointer, Key> expected;
    std::set<schema::RowPointer> unverifiable;
    for (const auto& [id, values] : rows) {
        // A row skipped here gets no place in `expected`, so an entry the index does hold for it
        // is reported below as matching no row.
        if (index.ignore_nulls() && AllKeyColumnsNull(table, index, values)) continue;
        Result<Key> key = EncodeKey(table, index, values);
        if (key.ok())
            expected.emplace(id, std::move(*key));
        else
            unverifiable.insert(id);
    }

    std::vector<uint8_t> previous;
    bool first = true;
    size_t entries = 0;
    std::set<schema::RowPointer> seen;
    std::map<Key, size_t> key_uses;
    Status walked = tree.ForEachEntry([&](const IndexEntry& e) {
        ++entries;
        std::vector<uint8_t> bytes = LeafEntryBytes(e.key, e.row);
        // Key and row pointer are compared together, so equal keys are in order when their rows
        // ascend. The test is strict: an entry identical to the one before it is reported too.
        if (!first && !(previous < bytes)) report("entries out of order at " + RowName(e.row));
        first = false;
        previous = std::move(bytes);
        if (!seen.insert(e.row).second) report(RowName(e.row) + " is in the index twice");
        ++key_uses[e.key];
        auto it = expected.find(e.row);
        if (it == expected.end()) {
            // A row whose key could not be computed still exists, so its entry is accepted without
            // comparing keys.
            if (unverifiable.count(e.row) == 0)
                report("entry for " + RowName(e.row) + " matches no row of the table");
        } else if (it->second != e.key) {
            report("entry for " + RowName(e.row) + " has key " + Hex(e.key) + ", its row calls for " +
                   Hex(it->second));
        }
        // Going on after a problem lets one pass fill `seen` and `key_uses` as far as the chain
        // can be read.
        return true;
    });
    // After a failed read `seen` holds only the rows met so far, so rows further along the chain
    // are reported missing as well.
    if (!walked.ok()) report("cannot read the index: " + walked.ToString());
    for (const auto& [id, key] : expected) {
        if (seen.count(id) == 0) report(RowName(id) + " is missing from the index");
    }
    for (const schema::RowPointer& id : unverifiable) {
        if (seen.count(id) == 0) report(RowName(id) + " is missing from the index");
    }

    // A primary key over this index demands unique keys even if the real index does not carry the
    // unique flag.
    bool unique = index.unique();
    for (const schema::LogicalIndexDef& logical : table.logical_indexes) {
        if (logical.real_index == index.number && logical.primary_key()) unique = true;
    }
    if (unique) {
        // All-Null keys may repeat in a unique index.
        Result<Key> null_key_or = EncodeKey(table, index, std::vector<Value>(table.columns.size()));
        Key null_key = null_key_or.ok() ? *null_key_or : Key();
        for (const auto& [key, uses] : key_uses) {
            // Uses are counted per key, without the row pointer: a key held by rows 7:0 and 7:1
            // has two uses and yields one line.
            if (uses > 1 && key != null_key)
                report("key " + Hex(key) + " appears " + std::to_string(uses) + " times in a unique index");
        }
    }
    // Pushed directly, since `report` would only count it: the list is already at its cap whenever
    // something was dropped.
    if (dropped > 0) problems.push_back(prefix + std::to_string(dropped) + " more problems");
    return problems;
}

std::vector<std::string> CheckTableIndexes(IndexPageStore& store, const schema::TableDefinition& table,
                                           const std::vector<RowWithId>& rows,
                                           const OwnedPages& owned_pages) {
    std::vector<std::string> problems;
    for (const schema::RealIndexDef& index : table.real_indexes) {
        // Stays empty without a callback or when its read fails. CheckIndex then gets a null
        // pointer and leaves out just the usage map test.
        std::optional<std::set<uint32_t>> owned;
        if (owned_pages) {
            Result<std::set<uint32_t>> pages = owned_pages(index);
            if (pages.ok()) {
                owned = std::move(*pages);
            } else {
                problems.push_back("table '" + table.name + "' index '" + IndexDisplayName(table, index) +
                                   "': cannot read its usage map: " + pages.status().ToString());
            }
        }
        std::vector<std::string> p = CheckIndex(store, table, index, rows, owned ? &*owned : nullptr);
        problems.insert(problems.end(), p.begin(), p.end());
    }
    return problems;
}

}  // namespace jet::index
