#include "jet/schema/tdef_writer.h"

#include <algorithm>
#include <cstring>

#include "jet/schema/tdef_format.h"
#include "jet/storage/byte_order.h"
#include "jet/storage/page_format.h"
#include "jet/unicode.h"

namespace jet::schema {

using storage::StoreU16;
using storage::StoreU32;

namespace {

// The kind and foreign-key fields of a logical index block.
void PutLink(uint8_t* block, const LogicalIndexDef& l) {
    block[tdef::logical_index::kRelatedTableType] = l.related_table_type;
    StoreU32(block + tdef::logical_index::kRelatedIndex, static_cast<uint32_t>(l.related_index));
    StoreU32(block + tdef::logical_index::kRelatedTablePage, l.related_table_page);
    block[tdef::logical_index::kCascadeUpdates] = l.cascade_updates;
    block[tdef::logical_index::kCascadeDeletes] = l.cascade_deletes;
    block[tdef::logical_index::kIndexType] = l.index_type;
}

void PutName(std::vector<uint8_t>& b, const std::string& name) {
    std::vector<uint8_t> utf16 = unicode::Utf8ToUtf16Le(name);
    storage::AppendU16(b, static_cast<uint16_t>(utf16.size()));
    b.insert(b.end(), utf16.begin(), utf16.end());
}

std::vector<uint8_t> ColumnDescriptor(const ColumnDef& c) {
    std::vector<uint8_t> d(tdef::kColumnSize, 0);
    d[tdef::column::kType] = static_cast<uint8_t>(c.type);
    StoreU32(d.data() + tdef::column::kMagic, tdef::kMagicValue);
    StoreU16(d.data() + tdef::column::kId, c.column_id);
    StoreU16(d.data() + tdef::column::kVariableIndex, c.is_fixed() ? 0 : c.variable_index);
    StoreU16(d.data() + tdef::column::kIdAgain, c.column_id);
    if (c.type == ColumnType::kNumeric) {
        d[tdef::column::kPrecision] = c.precision;
        d[tdef::column::kScale] = c.scale;
    } else if (c.type == ColumnType::kText || c.type == ColumnType::kMemo) {
        StoreU16(d.data() + tdef::column::kSortOrder, c.sort_order);
        d[tdef::column::kSortVersion] = c.sort_version;
    } else {
        StoreU16(d.data() + tdef::column::kSortOrder, 0x0409);  // as Access writes it on every column
    }
    d[tdef::column::kFlags] = c.flags;
    d[tdef::column::kExtendedFlags] = c.extended_flags;
    StoreU16(d.data() + tdef::column::kFixedOffset, c.is_fixed() ? c.fixed_offset : 0);
    StoreU16(d.data() + tdef::column::kLength, c.length);
    return d;
}

std::vector<uint8_t> LongValueRecord(const ColumnDef& c) {
    std::vector<uint8_t> r;
    storage::AppendU16(r, c.column_id);
    storage::AppendU32(r, storage::PackRowPointer(c.lval_owned_map));
    storage::AppendU32(r, storage::PackRowPointer(c.lval_free_map));
    return r;
}

}  // namespace

std::vector<uint8_t> EncodeTableDefinition(const TableDefinition& t) {
    std::vector<uint8_t> b(tdef::kRealIndexCounts, 0);
    b[0] = storage::kPageTypeTableDefinition;
    b[1] = 0x01;
    StoreU32(b.data() + tdef::kMagic, tdef::kMagicValue);
    StoreU32(b.data() + tdef::kRowCount, t.row_count);
    StoreU32(b.data() + tdef::kLastAutoNumber, static_cast<uint32_t>(t.last_auto_number));
    StoreU32(b.data() + tdef::kAutoNumberIncrement, static_cast<uint32_t>(t.auto_number_increment));
    b[tdef::kTableType] = t.system ? tdef::kTableTypeSystem : tdef::kTableTypeUser;
    StoreU16(b.data() + tdef::kMaxColumnCount, t.max_column_count);
    StoreU16(b.data() + tdef::kVariableColumnCount, t.variable_column_count);
    StoreU16(b.data() + tdef::kColumnCount, static_cast<uint16_t>(t.columns.size()));
    StoreU32(b.data() + tdef::kLogicalIndexCount, static_cast<uint32_t>(t.logical_indexes.size()));
    StoreU32(b.data() + tdef::kRealIndexCount, static_cast<uint32_t>(t.real_indexes.size()));
    StoreU32(b.data() + tdef::kOwnedPagesMap, storage::PackRowPointer(t.owned_pages_map));
    StoreU32(b.data() + tdef::kFreeSpaceMap, storage::PackRowPointer(t.free_space_map));
    for (const RealIndexDef& r : t.real_indexes) {
        storage::AppendU32(b, 0);
        storage::AppendU32(b, r.unique_entry_count);
        storage::AppendU32(b, 0);
    }
    for (const ColumnDef& c : t.columns) {
        std::vector<uint8_t> d = ColumnDescriptor(c);
        b.insert(b.end(), d.begin(), d.end());
    }
    for (const ColumnDef& c : t.columns) PutName(b, c.name);
    for (const RealIndexDef& r : t.real_indexes) {
        size_t at = b.size();
        b.resize(at + tdef::kRealIndexSize, 0);
        uint8_t* p = b.data() + at;
        StoreU32(p + tdef::real_index::kMagic, tdef::real_index::kMagicValue);
        for (size_t i = 0; i < tdef::real_index::kMaxColumns; ++i) {
            uint8_t* e = p + tdef::real_index::kColumns + i * tdef::real_index::kColumnEntrySize;
            if (i < r.columns.size()) {
                StoreU16(e, r.columns[i].column_id);
                e[2] = r.columns[i].ascending ? tdef::real_index::kAscending : 0;
            } else {
                StoreU16(e, tdef::real_index::kUnusedColumn);
                e[2] = 0;
            }
        }
        StoreU32(p + tdef::real_index::kUsageMap, storage::PackRowPointer(r.usage_map));
        StoreU32(p + tdef::real_index::kRootPage, r.root_page);
        p[tdef::real_index::kFlags] = r.flags;
    }
    for (const LogicalIndexDef& l : t.logical_indexes) {
        size_t at = b.size();
        b.resize(at + tdef::kLogicalIndexSize, 0);
        uint8_t* p = b.data() + at;
        StoreU32(p, tdef::kMagicValue);
        StoreU32(p + tdef::logical_index::kNumber, l.number);
        StoreU32(p + tdef::logical_index::kRealIndex, l.real_index);
        PutLink(p, l);
    }
    for (const LogicalIndexDef& l : t.logical_indexes) PutName(b, l.name);
    for (const ColumnDef& c : t.columns) {
        if (!c.is_long_value()) continue;
        std::vector<uint8_t> r = LongValueRecord(c);
        b.insert(b.end(), r.begin(), r.end());
    }
    storage::AppendU16(b, tdef::kEndMarker);
    StoreU32(b.data() + tdef::kLength, static_cast<uint32_t>(b.size()));
    return b;
}

namespace {

// Where the parts of a definition as read begin.
struct Sections {
    uint16_t columns = 0;
    uint32_t logical = 0, real = 0;
    size_t names_at = 0;    // column names (after the descriptors)
    size_t names_end = 0;   // real index blocks, then the logical ones
    size_t logical_at = 0;  // logical index blocks
};

Result<Sections> FindSections(const std::vector<uint8_t>& raw, uint32_t first_page) {
    auto bad = [&](const char* what) { return Status::Corrupt(first_page, what); };
    if (raw.size() < tdef::kRealIndexCounts) return bad("short table definition");
    const uint8_t* p = raw.data();
    Sections s;
    s.columns = storage::LoadU16(p + tdef::kColumnCount);
    s.logical = storage::LoadU32(p + tdef::kLogicalIndexCount);
    s.real = storage::LoadU32(p + tdef::kRealIndexCount);
    if (s.logical > 1000 || s.real > 1000) return bad("index counts out of range");
    size_t columns_at = tdef::kRealIndexCounts + tdef::kRealIndexCountSize * s.real;
    s.names_at = columns_at + tdef::kColumnSize * s.columns;
    size_t pos = s.names_at;
    for (uint16_t i = 0; i < s.columns; ++i) {
        if (pos + 2 > raw.size()) return bad("column names run past the definition");
        pos += 2 + storage::LoadU16(p + pos);
    }
    s.names_end = pos;
    s.logical_at = pos + tdef::kRealIndexSize * s.real;
    if (s.logical_at + tdef::kLogicalIndexSize * s.logical > raw.size())
        return bad("index blocks run past the definition");
    return s;
}

}  // namespace

Result<std::vector<uint8_t>> SetLogicalIndexLink(const std::vector<uint8_t>& raw, const LogicalIndexDef& link,
                                                 uint32_t first_page) {
    JET_ASSIGN_OR_RETURN(Sections s, FindSections(raw, first_page));
    std::vector<uint8_t> out = raw;
    for (uint32_t i = 0; i < s.logical; ++i) {
        uint8_t* block = out.data() + s.logical_at + tdef::kLogicalIndexSize * i;
        if (storage::LoadU32(block + tdef::logical_index::kNumber) != link.number) continue;
        PutLink(block, link);
        return out;
    }
    return Status::Corrupt(first_page, "no logical index " + std::to_string(link.number));
}

Result<std::vector<uint8_t>> AppendColumnDefinition(const std::vector<uint8_t>& raw, const ColumnDef& column,
                                                    uint32_t first_page) {
    auto bad = [&](const char* what) { return Status::Corrupt(first_page, what); };
    JET_ASSIGN_OR_RETURN(Sections s, FindSections(raw, first_page));
    const uint8_t* p = raw.data();
    const uint16_t columns = s.columns;
    const uint32_t logical = s.logical;
    const size_t names_at = s.names_at;
    const size_t names_end = s.names_end;
    size_t pos = s.logical_at + tdef::kLogicalIndexSize * logical;
    for (uint32_t i = 0; i < logical; ++i) {
        if (pos + 2 > raw.size()) return bad("index names run past the definition");
        pos += 2 + storage::LoadU16(p + pos);
    }
    // The long-value list ends with FF FF.
    while (true) {
        if (pos + 2 > raw.size()) return bad("long-value list runs past the definition");
        if (storage::LoadU16(p + pos) == tdef::kEndMarker) break;
        pos += tdef::kLongValueMapRecordSize;
    }
    size_t end_marker = pos;
    if (names_end > raw.size()) return bad("column names run past the definition");

    std::vector<uint8_t> out;
    out.reserve(raw.size() + 64);
    std::vector<uint8_t> descriptor = ColumnDescriptor(column);
    std::vector<uint8_t> name;
    PutName(name, column.name);
    out.insert(out.end(), raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(names_at));
    out.insert(out.end(), descriptor.begin(), descriptor.end());
    out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(names_at),
               raw.begin() + static_cast<std::ptrdiff_t>(names_end));
    out.insert(out.end(), name.begin(), name.end());
    out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(names_end),
               raw.begin() + static_cast<std::ptrdiff_t>(end_marker));
    if (column.is_long_value()) {
        std::vector<uint8_t> r = LongValueRecord(column);
        out.insert(out.end(), r.begin(), r.end());
    }
    storage::AppendU16(out, tdef::kEndMarker);

    uint8_t* h = out.data();
    StoreU16(h + tdef::kMaxColumnCount, static_cast<uint16_t>(column.column_id + 1));
    if (!column.is_fixed()) {
        uint16_t var = storage::LoadU16(h + tdef::kVariableColumnCount);
        StoreU16(h + tdef::kVariableColumnCount,
                 std::max<uint16_t>(var, static_cast<uint16_t>(column.variable_index + 1)));
    }
    StoreU16(h + tdef::kColumnCount, static_cast<uint16_t>(columns + 1));
    StoreU32(h + tdef::kLength, static_cast<uint32_t>(out.size()));
    return out;
}

Status WriteTableDefinitionPages(storage::PageAllocator& allocator, std::vector<uint32_t>& pages,
                                 const std::vector<uint8_t>& buffer) {
    constexpr size_t kPage = storage::kPageSize;
    constexpr size_t kContinuation = kPage - tdef::kPageHeaderSize;
    size_t needed =
        buffer.size() <= kPage ? 1 : 1 + (buffer.size() - kPage + kContinuation - 1) / kContinuation;
    if (needed > tdef::kMaxPages) {
        return Status::WithDescription(ErrorNumber::kInvalidOperation, "The table definition is too large.");
    }
    while (pages.size() < needed) {
        storage::PageBytes* bytes = nullptr;
        JET_ASSIGN_OR_RETURN(uint32_t number, allocator.Allocate(&bytes));
        pages.push_back(number);
    }
    storage::WriteBatch& batch = allocator.batch();
    size_t at = 0;
    for (size_t i = 0; i < pages.size(); ++i) {
        JET_ASSIGN_OR_RETURN(storage::PageBytes * page, batch.Modify(pages[i]));
        page->fill(0);
        size_t used;
        if (i == 0) {
            used = std::min(kPage, buffer.size());
            std::memcpy(page->data(), buffer.data(), used);
            at = used;
        } else {
            size_t n = std::min(kContinuation, buffer.size() > at ? buffer.size() - at : 0);
            std::memcpy(page->data() + tdef::kPageHeaderSize, buffer.data() + at, n);
            at += n;
            used = tdef::kPageHeaderSize + n;
        }
        (*page)[0] = storage::kPageTypeTableDefinition;
        (*page)[1] = 0x01;
        // A definition on one page counts its header as used, as Access writes it.
        size_t free_space = kPage - used;
        if (pages.size() == 1 && free_space >= tdef::kPageHeaderSize) free_space -= tdef::kPageHeaderSize;
        StoreU16(page->data() + tdef::kPageFreeSpace, static_cast<uint16_t>(free_space));
        StoreU32(page->data() + tdef::kNextPage, i + 1 < pages.size() ? pages[i + 1] : 0);
    }
    return Status::OK();
}

Status WriteTableCounters(storage::WriteBatch& batch, const TableDefinition& table) {
    // When nothing but these counters changed, the definition goes out before the rows: a process
    // killed in between then leaves a raised AutoNumber counter (one number unused, as Jet itself
    // burns numbers) and a row count one ahead, never a row whose number is handed out again.
    const size_t real_indexes = table.real_indexes.size();
    batch.AllowEarly(table.tdef_page,
                     [real_indexes](const storage::PageBytes& stored, const storage::PageBytes& changed) {
                         auto counter = [&](size_t at) {
                             if (at >= tdef::kRowCount && at < tdef::kLastAutoNumber + 4) return true;
                             if (at < tdef::kRealIndexCounts) return false;
                             size_t k = (at - tdef::kRealIndexCounts) / tdef::kRealIndexCountSize;
                             size_t in = (at - tdef::kRealIndexCounts) % tdef::kRealIndexCountSize;
                             return k < real_indexes && in >= tdef::kUniqueEntryCountInCounts &&
                                    in < tdef::kUniqueEntryCountInCounts + 4;
                         };
                         // Whole blocks that did not change are passed over with one comparison.
                         constexpr size_t kBlock = 64;
                         static_assert(storage::kPageSize % kBlock == 0);
                         for (size_t block = 0; block < storage::kPageSize; block += kBlock) {
                             if (std::memcmp(stored.data() + block, changed.data() + block, kBlock) == 0)
                                 continue;
                             for (size_t at = block; at < block + kBlock; ++at) {
                                 if (stored[at] != changed[at] && !counter(at)) return false;
                             }
                         }
                         return true;
                     });
    JET_ASSIGN_OR_RETURN(storage::PageBytes * page, batch.Modify(table.tdef_page));
    if ((*page)[0] != storage::kPageTypeTableDefinition)
        return Status::Corrupt(table.tdef_page, "not a table definition");
    uint8_t* p = page->data();
    StoreU32(p + tdef::kRowCount, table.row_count);
    StoreU32(p + tdef::kLastAutoNumber, static_cast<uint32_t>(table.last_auto_number));
    for (const RealIndexDef& r : table.real_indexes) {
        size_t at =
            tdef::kRealIndexCounts + tdef::kRealIndexCountSize * r.number + tdef::kUniqueEntryCountInCounts;
        if (at + 4 > storage::kPageSize)
            return Status::Corrupt(table.tdef_page, "index counts outside the first page");
        StoreU32(p + at, r.unique_entry_count);
    }
    return Status::OK();
}

}  // namespace jet::schema
