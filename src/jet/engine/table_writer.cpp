/*
 * Stores new rows and changes old ones inside a write batch, keeping AutoNumber counters, long
 * values, usage maps and indexes in step. Insert and Update both fill in automatic values, check
 * the row's rules, trial-encode the row and plan the index changes; only then do they write long
 * values, place the row, apply the plan and record the counters. An error in the early steps
 * therefore returns before a row or long value is written. Both work in the shared buffers behind
 * values_ and row_, so a writer handles one row at a time.
 */
#include "jet/engine/table_writer.h"

#include <array>
#include <optional>
#include <span>

#include "jet/rows/lval_format.h"
#include "jet/rows/lval_writer.h"
#include "jet/rows/random_guid.h"
#include "jet/rows/row_format.h"
#include "jet/rows/row_writer.h"
#include "jet/rows/row_writer_rules.h"
#include "jet/schema/tdef_writer.h"
#include "jet/storage/byte_order.h"
#include "jet/storage/data_page_writer.h"
#include "jet/storage/page_format.h"
#include "jet/storage/row_pointer.h"

namespace jet::engine {

namespace {

using storage::data_page::kSlotDeleted;
using storage::data_page::kSlotRelocated;

// The bytes of a variable column in a stored row; nullopt when the row holds Null for it (or was
// written before the column existed). 3343 when the row's offsets do not fit it.
Result<std::optional<std::span<const uint8_t>>> VariableField(std::span<const uint8_t> row,
                                                              const schema::ColumnDef& c, uint32_t page) {
    using Field = std::optional<std::span<const uint8_t>>;
    namespace r = rows::row;
    // A stored row is read from both ends: the column count is at the front, the null mask is
    // last, the variable count sits just before the mask and the offset table before that.
    if (row.size() < r::kFixedArea) return Status::Corrupt(page, "short row");
    uint16_t count = storage::LoadU16(row.data() + r::kColumnCount);
    if (c.column_id >= count) return Field();
    // Ten columns need (10 + 7) / 8 = 2 mask bytes; column 9 is then bit 1 of the second byte. A
    // set bit means the column has a value.
    size_t mask = (count + 7u) / 8u;
    if (row.size() < r::kFixedArea + mask + r::kVariableCountSize) return Status::Corrupt(page, "short row");
    size_t end = row.size() - mask;
    if ((row[end + c.column_id / 8] & (1u << (c.column_id % 8))) == 0) return Field();
    uint16_t n = storage::LoadU16(row.data() + end - r::kVariableCountSize);
    if (c.variable_index >= n) return Field();
    // Offsets below the count, last column first; entry n is the end of the variable data.
    size_t table_size = r::kVariableCountSize + r::kOffsetSize * (n + 1u);
    // Entry i lies i + 1 places below the count. The highest entry read is variable_index + 1, at
    // most n, so a table of n + 1 entries covers each read.
    if (end < table_size) return Status::Corrupt(page, "variable offsets outside the row");
    auto offset = [&](size_t i) {
        return storage::LoadU16(row.data() + end - r::kVariableCountSize - r::kOffsetSize * (i + 1));
    };
    size_t start = offset(c.variable_index), stop = offset(c.variable_index + 1u);
    if (start > stop || stop > end) return Status::Corrupt(page, "variable column outside the row");
    // Equal offsets give an engaged span of length 0, which is an empty value and not Null. The
    // span points into `row`, so the caller must keep those bytes alive and unchanged.
    return Field(row.subspan(start, stop - start));
}

bool HasLongValueColumn(const schema::TableDefinition& table) {
    for (const schema::ColumnDef& c : table.columns)
        if (c.is_long_value()) return true;
    return false;
}

}  // namespace

// Members are built in the order the class declares them, not the order of this list: allocator_
// must come before maps_, and both before index_store_. Rows, long values and index pages thus
// share one allocator and batch.
TableWriter::TableWriter(storage::PageFile& file, storage::WriteBatch& batch)
    : file_(file), batch_(batch), allocator_(batch), maps_(allocator_), index_store_(allocator_, maps_) {}

// While the batch is holding and a set is supplied, only the definition's page number is noted and
// the counters stay in memory; whoever supplied the set has to write them later.
Status TableWriter::WriteCounters(const schema::TableDefinition& table) {
    if (owed_counters_ != nullptr && batch_.holding()) {
        owed_counters_->insert(table.tdef_page);
        return Status::OK();
    }
    return schema::WriteTableCounters(batch_, table);
}

// Needs `values` already resized to the column count. The counter is raised in the definition at
// once and not put back if a later step fails, so the refused row's number is skipped unless the
// caller restores it.
Status TableWriter::AssignAutoNumbers(schema::TableDefinition& table, Row& values) {
    for (size_t i = 0; i < table.columns.size(); ++i) {
        const schema::ColumnDef& c = table.columns[i];
        if (c.is_auto_guid() && values[i].is_null()) {
            values[i] = rows::RandomGuid();
            continue;
        }
        if (!c.is_auto_number() || c.type != ColumnType::kLong) continue;
        if (values[i].is_null()) {
            // Added in 64 bits so that passing the Long range can be seen: 2147483647 plus 1 gives
            // 2147483648, which is refused with the counter unchanged.
            int64_t next = static_cast<int64_t>(table.last_auto_number) + table.auto_number_increment;
            if (next > INT32_MAX || next < INT32_MIN) {
                return Status::WithDescription(ErrorNumber::kInvalidOperation,
                                               "The AutoNumber range is used up.", "column " + c.name);
            }
            table.last_auto_number = static_cast<int32_t>(next);
            values[i] = Value::Long(table.last_auto_number);
        } else if (values[i].kind() == Value::Kind::kLong && values[i].integer() > table.last_auto_number) {
            // The counter never lags behind a number stored, or the next row would get it again.
            table.last_auto_number = static_cast<int32_t>(values[i].integer());
        }
    }
    return Status::OK();
}

// The result stays wholly empty when no long-value column holds a value, and callers test that
// with empty(). Otherwise it has one slot per column, filled only for long values that are not
// Null.
Result<TableWriter::LongBytes> TableWriter::StoredLongValues(const schema::TableDefinition& table,
                                                             const Row& values) {
    LongBytes stored;
    for (size_t i = 0; i < table.columns.size(); ++i) {
        if (!table.columns[i].is_long_value() || values[i].is_null()) continue;
        if (stored.empty()) stored.resize(table.columns.size());
        JET_ASSIGN_OR_RETURN(stored[i], rows::LongValueWriter::StoredBytes(table.columns[i], values[i]));
    }
    return stored;
}

// Builds the bytes each long-value column puts in the row, writing and releasing stored values on
// the way, so it must run after the trial encoding. Insert passes no old row, which skips the
// comparison and the release.
Result<TableWriter::LongBytes> TableWriter::LongFields(const schema::TableDefinition& table,
                                                       const Row& values, const LongBytes& stored,
                                                       const Row* old_values,
                                                       std::span<const uint8_t> old_raw, uint32_t old_page,
                                                       bool allow_inline) {
    rows::LongValueWriter writer(allocator_, maps_);
    LongBytes fields(table.columns.size());
    for (size_t i = 0; i < table.columns.size(); ++i) {
        const schema::ColumnDef& c = table.columns[i];
        if (!c.is_long_value()) continue;
        std::optional<std::span<const uint8_t>> old_field;
        if (old_values != nullptr) {
            JET_ASSIGN_OR_RETURN(old_field, VariableField(old_raw, c, old_page));
            if (i < old_values->size() && (*old_values)[i] == values[i]) {
                // Unchanged: the row keeps pointing at the stored value.
                if (old_field) fields[i] = std::vector<uint8_t>(old_field->begin(), old_field->end());
                // Skipping also avoids Release, which would free a value the row still points at.
                // If the row has no field for a value that is not Null, control falls through and
                // the value is written anew.
                if (old_field || values[i].is_null()) continue;
            }
            if (old_field) JET_RETURN_IF_ERROR(writer.Release(c, *old_field, old_page));
        }
        if (values[i].is_null()) continue;
        // StoredLongValues fills a slot for each long value that is not Null, so the dereference
        // relies on both loops choosing the same columns.
        JET_ASSIGN_OR_RETURN(fields[i], writer.Write(c, *stored[i], allow_inline));
    }
    return fields;
}

// Tries only the last page in the free-space map. The row goes there if it fits, or fits after
// compaction; otherwise the page is unmarked and a new one is allocated.
Result<uint32_t> TableWriter::PageWithRoom(schema::TableDefinition& table, size_t length) {
    JET_ASSIGN_OR_RETURN(std::optional<uint32_t> last, maps_.LastPage(table.free_space_map));
    if (last && *last < batch_.page_count()) {
        JET_ASSIGN_OR_RETURN(const storage::PageBytes* page, batch_.Read(*last));
        // The map alone is not enough to go by: a page of another type or another table must not
        // receive this table's row, so it is unmarked like a full one.
        if ((*page)[0] == storage::kPageTypeData &&
            storage::LoadU32(page->data() + storage::data_page::kOwner) == table.tdef_page) {
            if (storage::RowFits(*page, length)) return *last;
            // A 60-byte row needs 62 bytes here, so 40 free and 30 reclaimable bytes justify
            // compaction. The fit is tested again afterwards, since only the repacked page
            // decides.
            if (storage::FreeSpace(*page) + storage::ReclaimableSpace(*page, false) >= length + 2) {
                JET_ASSIGN_OR_RETURN(storage::PageBytes * changed, batch_.Modify(*last));
                storage::CompactPage(*changed, false);
                if (storage::RowFits(*changed, length)) return *last;
            }
        }
        // Sequential inserts leave only the newest page marked, as Access does.
        JET_RETURN_IF_ERROR(maps_.Remove(table.free_space_map, *last));
    }
    storage::PageBytes* bytes = nullptr;
    JET_ASSIGN_OR_RETURN(uint32_t number, allocator_.Allocate(&bytes));
    storage::InitDataPage(*bytes, table.tdef_page);
    // The new page goes in both maps: the first records it as the table's own, the second offers
    // it to the next row.
    JET_RETURN_IF_ERROR(maps_.Add(table.owned_pages_map, number));
    JET_RETURN_IF_ERROR(maps_.Add(table.free_space_map, number));
    return number;
}

// Returns whether short long values may stay in the row. `row` is left holding the whole encoding
// with zeros in the long fields, which PlaceLongFields can fill without encoding again.
Result<bool> TableWriter::InlineFits(const rows::RowWriter& encoder, const schema::TableDefinition& table,
                                     const Row& values, const LongBytes& stored, std::vector<uint8_t>* row) {
    if (stored.empty()) {
        JET_RETURN_IF_ERROR(encoder.EncodeInto(values, {}, row));
        return true;
    }
    // Stand-ins of the long values' field sizes, so the row's encoding is checked before anything
    // is written.
    LongBytes stand_ins(table.columns.size());
    bool any_inline = false;
    for (size_t i = 0; i < table.columns.size(); ++i) {
        if (!stored[i]) continue;
        // A short value takes the descriptor plus its own bytes, so 20 bytes within kMaxInline
        // take kDescriptorSize + 20. An empty or longer value takes the descriptor alone.
        bool inline_value = !stored[i]->empty() && stored[i]->size() <= rows::lval::kMaxInline;
        any_inline = any_inline || inline_value;
        stand_ins[i] =
            std::vector<uint8_t>(rows::lval::kDescriptorSize + (inline_value ? stored[i]->size() : 0), 0);
    }
    Status with_inline = encoder.EncodeInto(values, stand_ins, row);
    if (with_inline.ok()) return true;
    // A second try helps only if the row was too long and some value can leave it; any other error
    // would come back the same.
    if (!any_inline || with_inline.number() != ErrorNumber::kFieldTooSmall) return with_inline;
    // Too long with the short values in the row: they go to long-value pages, as Jet moves them.
    for (auto& s : stand_ins) {
        // All inline values move out together, not just enough of them to make the row fit.
        if (s) s->resize(rows::lval::kDescriptorSize);
    }
    JET_RETURN_IF_ERROR(encoder.EncodeInto(values, stand_ins, row));
    return false;
}

Result<RowId> TableWriter::Insert(schema::TableDefinition& table, index::TableIndexes& indexes,
                                  const Row& given) {
    Row& values = *values_;
    // Working on a copy leaves the caller's row untouched; the automatic values end up only in the
    // shared buffer.
    values = given;
    values.resize(table.columns.size());
    JET_RETURN_IF_ERROR(AssignAutoNumbers(table, values));
    JET_RETURN_IF_ERROR(rows::CheckRowRules(table, values));
    JET_ASSIGN_OR_RETURN(LongBytes stored, StoredLongValues(table, values));
    std::vector<uint8_t>& row = *row_;
    const rows::RowWriter encoder(table);
    JET_ASSIGN_OR_RETURN(bool allow_inline, InlineFits(encoder, table, values, stored, &row));
    // The store has to be set before planning, so that the index work goes through this writer's
    // allocator and maps.
    indexes.UseStore(index_store_);
    JET_ASSIGN_OR_RETURN(index::IndexPlan plan, indexes.PrepareInsert(values));

    if (!stored.empty()) {
        JET_ASSIGN_OR_RETURN(LongBytes fields,
                             LongFields(table, values, stored, nullptr, {}, 0, allow_inline));
        if (!encoder.PlaceLongFields(fields, row))
            JET_RETURN_IF_ERROR(encoder.EncodeInto(values, fields, &row));
    }
    // The page is chosen only now because the row's length is final once the real long fields are
    // in it.
    JET_ASSIGN_OR_RETURN(uint32_t page_number, PageWithRoom(table, row.size()));
    JET_ASSIGN_OR_RETURN(storage::PageBytes * page, batch_.Modify(page_number));
    uint16_t slot = storage::AddRow(*page, row);
    RowId id{page_number, static_cast<uint8_t>(slot)};

    // Index entries need the row's id, which exists only after AddRow, so the plan made earlier is
    // applied here.
    JET_RETURN_IF_ERROR(indexes.ApplyChanges(table, plan, id).status());
    table.row_count += 1;
    JET_RETURN_IF_ERROR(WriteCounters(table));
    return id;
}

// The row keeps its id whatever happens to its bytes. `id` is its home slot, which the indexes go
// on naming, while `at` is where the bytes lie; the two differ once the row has been relocated.
Status TableWriter::Update(schema::TableDefinition& table, index::TableIndexes& indexes, RowId id,
                           const Row& old_values, const Row& given) {
    Row& values = *values_;
    values = given;
    values.resize(table.columns.size());
    // An AutoNumber keeps its value when the caller leaves it Null.
    for (size_t i = 0; i < table.columns.size(); ++i) {
        bool automatic = table.columns[i].is_auto_number() || table.columns[i].is_auto_guid();
        // If the old value is Null or absent as well, AssignAutoNumbers gives the row a fresh one.
        if (automatic && values[i].is_null() && i < old_values.size()) values[i] = old_values[i];
    }
    JET_RETURN_IF_ERROR(AssignAutoNumbers(table, values));
    JET_RETURN_IF_ERROR(rows::CheckRowRules(table, values));

    // Where the row's bytes are now: its own slot, or the slot its pointer names.
    JET_ASSIGN_OR_RETURN(const storage::PageBytes* home, batch_.Read(id.page));
    JET_ASSIGN_OR_RETURN(storage::RowExtent home_row, storage::FindRow(*home, id.page, id.row));
    if ((home_row.flags & kSlotDeleted) != 0) return Status::Error(ErrorNumber::kNoCurrentRecord);
    RowId at = id;
    if ((home_row.flags & kSlotRelocated) != 0) {
        if (home_row.length < 4) return Status::Corrupt(id.page, "short relocation pointer");
        uint32_t pointer = storage::LoadU32(home->data() + home_row.offset);
        // One hop is enough, because a further move rewrites the pointer in the home slot and does
        // not chain from the previous place.
        at = storage::UnpackRowPointer(pointer);
    }
    JET_ASSIGN_OR_RETURN(const storage::PageBytes* stored_page, batch_.Read(at.page));
    JET_ASSIGN_OR_RETURN(storage::RowExtent stored, storage::FindRow(*stored_page, at.page, at.row));
    // A copy is needed: LongFields still reads the old fields from it while long values are
    // released and written through the batch.
    std::vector<uint8_t> old_raw(stored_page->begin() + stored.offset,
                                 stored_page->begin() + stored.offset + stored.length);

    rows::RowWriter encoder(table);
    indexes.UseStore(index_store_);
    JET_ASSIGN_OR_RETURN(index::IndexPlan plan, indexes.PrepareUpdate(id, old_values, values));
    JET_ASSIGN_OR_RETURN(LongBytes long_values, StoredLongValues(table, values));
    std::vector<uint8_t>& row = *row_;
    JET_ASSIGN_OR_RETURN(bool allow_inline, InlineFits(encoder, table, values, long_values, &row));
    // Long values the row gave up are released even when the new row has none.
    if (HasLongValueColumn(table)) {
        JET_ASSIGN_OR_RETURN(LongBytes fields, LongFields(table, values, long_values, &old_values, old_raw,
                                                          at.page, allow_inline));
        // An unchanged value keeps its stored field, which may not be the size of its stand-in.
        if (!long_values.empty() && !encoder.PlaceLongFields(fields, row))
            JET_RETURN_IF_ERROR(encoder.EncodeInto(values, fields, &row));
    }

    if (row.size() <= stored.length) {
        // Padding to the old length leaves the slot and its neighbours as they are: a 42-byte row
        // replacing a 50-byte one is written as 50 bytes.
        encoder.PadTo(row, stored.length);
        JET_ASSIGN_OR_RETURN(storage::PageBytes * page, batch_.Modify(at.page));
        std::copy(row.begin(), row.end(), page->begin() + stored.offset);
    } else {
        JET_ASSIGN_OR_RETURN(storage::PageBytes * page, batch_.Modify(at.page));
        if (storage::ResizeRow(*page, at.row, row)) {
            // The page had room once repacked: the row stays where it is, and so does any pointer to it.
        } else {
            JET_ASSIGN_OR_RETURN(uint32_t target_page, PageWithRoom(table, row.size()));
            JET_ASSIGN_OR_RETURN(storage::PageBytes * target, batch_.Modify(target_page));
            // The moved copy is flagged deleted so that it does not count as a row of its own;
            // Update refuses such a slot as a home slot and reaches the copy only through the
            // pointer.
            uint16_t slot = storage::AddRow(*target, row, kSlotDeleted);
            // The row's own slot now points at the new place; an earlier new place is left behind.
            JET_ASSIGN_OR_RETURN(storage::PageBytes * origin, batch_.Modify(id.page));
            if (home_row.length < rows::row::kRelocationPointerSize) {
                return Status::WithDescription(ErrorNumber::kInvalidOperation, "The row cannot grow.",
                                               "row too short for a relocation pointer");
            }
            std::fill(origin->begin() + home_row.offset, origin->begin() + home_row.offset + home_row.length,
                      0);
            // The pointer takes the first four bytes of the home slot, where the read above looks
            // for it. A row with id page 12, slot 3 that moves to page 40, slot 1 leaves a pointer
            // to 40, 1 and is still known as 12, 3.
            storage::StoreU32(origin->data() + home_row.offset, storage::PackRowPointer(target_page, slot));
            storage::SetSlotFlags(*origin, id.row, kSlotRelocated);
        }
    }
    JET_RETURN_IF_ERROR(indexes.ApplyChanges(table, plan, id).status());
    // row_count does not change here, but AssignAutoNumbers may have raised the AutoNumber
    // counter.
    JET_RETURN_IF_ERROR(WriteCounters(table));
    return Status::OK();
}

}  // namespace jet::engine
