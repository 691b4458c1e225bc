// What a database opened for writing may hold from writers that did not finish, and how the engine
// settles it with its own first change (inside that change's transaction when there is one; opening
// alone writes nothing):
//   - an AutoNumber counter behind the table's highest number (real files store 10248 where the
//     highest ID is 11077): the counter continues after the highest number, as Jet does, instead of
//     handing out numbers the table holds;
//   - a row without its index entries: an insert cut off between its data page and its index pages
//     (a killed process). The row is there for every scan, so the insert is completed: its missing
//     entries are added and the counter raised past its number. Each one is reported in the notes.
#include <algorithm>
#include <vector>

#include "jet/engine/database_file_impl.h"
#include "jet/engine/table_writer.h"
#include "jet/engine/writer_state.h"
#include "jet/index/index_tree.h"
#include "jet/index/key_encoder.h"
#include "jet/index/page_file_store.h"
#include "jet/rows/row_reader.h"
#include "jet/rows/table_scan.h"
#include "jet/schema/catalog_format.h"
#include "jet/schema/tdef_writer.h"
#include "jet/storage/write_batch.h"

namespace jet {

namespace {

const schema::ColumnDef* AutoNumberColumn(const schema::TableDefinition& t) {
    for (const schema::ColumnDef& c : t.columns) {
        if (c.is_auto_number() && c.type == ColumnType::kLong) return &c;
    }
    return nullptr;
}

std::string RowText(RowId id) { return std::to_string(id.page) + ":" + std::to_string(id.row); }

}  // namespace

Status DatabaseFile::Impl::RaiseStaleCounter(schema::TableDefinition& t) {
    if (counters_checked.count(t.tdef_page) != 0) return Status::OK();
    const schema::ColumnDef* c = AutoNumberColumn(t);
    if (c == nullptr || t.auto_number_increment <= 0) {
        counters_checked.insert(t.tdef_page);
        return Status::OK();
    }
    const size_t position = static_cast<size_t>(c - t.columns.data());
    rows::RowReader reader(*file, t, std::span<const size_t>(&position, 1));
    std::vector<Value> values;
    Status failed;
    int64_t highest = t.last_auto_number;
    JET_RETURN_IF_ERROR(rows::ScanTableRows(*file, t, [&](const rows::RawRow& raw) {
        failed = reader.Decode(raw.bytes, raw.stored_page, &values);
        if (!failed.ok()) return false;
        if (values[0].kind() == Value::Kind::kLong) highest = std::max(highest, values[0].integer());
        return true;
    }));
    JET_RETURN_IF_ERROR(failed);
    if (highest > t.last_auto_number) {
        std::string note = "table '" + t.name + "': AutoNumber counter " +
                           std::to_string(t.last_auto_number) + " was behind the highest number " +
                           std::to_string(highest) + "; numbering continues after it";
        // Found again after a rollback, it is still one finding.
        if (std::find(notes.begin(), notes.end(), note) == notes.end()) notes.push_back(std::move(note));
        t.last_auto_number = static_cast<int32_t>(highest);
    }
    counters_checked.insert(t.tdef_page);
    return Status::OK();
}

Status DatabaseFile::Impl::SettleUnfinishedInserts(DatabaseFile& db) {
    for (const CatalogEntry& entry : catalog) {
        if (entry.type != schema::catalog::kTypeTable) continue;
        auto loaded = LoadTable(entry);
        if (!loaded.ok()) continue;  // a table the engine cannot read is not written either
        schema::TableDefinition& t = **loaded;
        // Indexes that hold every row: their entry counts must match the rows.
        std::vector<size_t> complete;
        for (size_t i = 0; i < t.real_indexes.size(); ++i) {
            if (!t.real_indexes[i].ignore_nulls()) complete.push_back(i);
        }
        if (complete.empty()) continue;
        auto rows = db.CountRows(t);
        if (!rows.ok()) continue;
        // The common case, every complete index holding as many entries as the table has live
        // slots, is told from the leaves' end bitmaps and the slot directories alone; only a short
        // (or unreadable) count is looked at row by row below.
        bool counts_match = true;
        for (size_t i : complete) {
            auto entries = db.CountIndexEntries(t, t.real_indexes[i]);
            if (!entries.ok() || *entries != *rows) {
                counts_match = false;
                break;
            }
        }
        if (counts_match) continue;
        // Rows whose relocation pointers do not lead to them cannot be settled: left to the check.
        if (!db.ScanRowIds(t, [](RowId) { return true; }).ok()) continue;
        // The rows each index holds, as sorted lists: a file opened for writing is walked this way
        // on every open, so the lists are plain arrays rather than a tree of nodes.
        std::vector<std::vector<RowId>> indexed(t.real_indexes.size());
        bool short_index = false, readable = true;
        for (size_t i : complete) {
            std::vector<RowId>& ids = indexed[i];
            ids.reserve(static_cast<size_t>(*rows));
            Status walked = db.ForEachIndexEntry(t, t.real_indexes[i], [&](RowId id) {
                ids.push_back(id);
                return true;
            });
            readable = readable && walked.ok();  // a damaged index is left to the check
            std::sort(ids.begin(), ids.end());
            ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
            short_index = short_index || ids.size() < *rows;
        }
        const auto holds = [&](size_t i, RowId id) {
            return std::binary_search(indexed[i].begin(), indexed[i].end(), id);
        };
        if (!readable || !short_index) continue;

        std::vector<std::pair<RowId, Row>> orphans;
        JET_RETURN_IF_ERROR(db.ScanRows(t, [&](RowId id, const Row& values) {
            for (size_t i : complete) {
                if (!holds(i, id)) {
                    orphans.emplace_back(id, values);
                    break;
                }
            }
            return true;
        }));
        if (orphans.empty()) continue;

        JET_RETURN_IF_ERROR(RaiseStaleCounter(t));
        const schema::TableDefinition saved = t;
        storage::WriteBatch batch(*file);
        engine::TableWriter table_writer(*file, batch);
        index::IndexPageStore& store = table_writer.index_store();
        std::vector<std::string> settled;
        Status status;
        for (const auto& [id, values] : orphans) {
            for (size_t i : complete) {
                if (holds(i, id)) continue;
                index::IndexTree tree(store, t.real_indexes[i], t.tdef_page);
                auto key = index::EncodeKey(t, t.real_indexes[i], values);
                Result<bool> added = key.ok() ? tree.Insert(*key, id) : Result<bool>(key.status());
                // Inside a transaction the tree keeps the pages it changed: they go into the batch
                // here, as the tree goes.
                if (added.ok()) {
                    Status written = tree.WriteDeferred();
                    if (!written.ok()) added = written;
                }
                if (!added.ok()) {
                    status = added.status();
                    break;
                }
                if (*added) t.real_indexes[i].unique_entry_count += 1;
            }
            if (!status.ok()) break;
            t.row_count += 1;
            settled.push_back("table '" + t.name + "': row " + RowText(id) +
                              " was left without its index entries by an insert that did not finish; "
                              "its entries were added");
        }
        if (status.ok()) status = schema::WriteTableCounters(batch, t);
        if (status.ok()) status = batch.Commit();
        if (writer) writer->Forget(t.tdef_page);
        if (!status.ok()) {
            t = saved;
            notes.push_back("table '" + t.name + "': " + std::to_string(orphans.size()) +
                            " row(s) without their index entries could not be settled: " +
                            (status.detail().empty() ? status.description() : status.detail()));
            continue;
        }
        notes.insert(notes.end(), settled.begin(), settled.end());
    }
    return Status::OK();
}

}  // namespace jet
