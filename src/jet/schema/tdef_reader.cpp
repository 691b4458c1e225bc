#include "jet/schema/tdef_reader.h"

#include <algorithm>
#include <string>

#include "jet/schema/tdef_format.h"
#include "jet/storage/byte_order.h"
#include "jet/unicode.h"

namespace jet::schema {
namespace {

using storage::LoadI32;
using storage::LoadU16;
using storage::LoadU32;

// A bounds-checked reading position in the logical buffer.
class Cursor {
 public:
    Cursor(std::span<const uint8_t> buffer, size_t pos, uint32_t page)
        : buf_(buffer), pos_(pos), page_(page) {}
    Status Need(size_t n, const char* what) const {
        if (pos_ > buf_.size() || buf_.size() - pos_ < n) {
            return Status::Corrupt(page_, std::string("table definition ends inside the ") + what);
        }
        return Status::OK();
    }
    const uint8_t* at() const { return buf_.data() + pos_; }
    void Skip(size_t n) { pos_ += n; }
    size_t pos() const { return pos_; }
    // A name: u16 byte length + UTF-16LE.
    Status Name(std::string* out, const char* what) {
        JET_RETURN_IF_ERROR(Need(2, what));
        uint16_t length = LoadU16(at());
        Skip(2);
        JET_RETURN_IF_ERROR(Need(length, what));
        *out = unicode::Utf16LeToUtf8(std::span<const uint8_t>(at(), length));
        Skip(length);
        return Status::OK();
    }

 private:
    std::span<const uint8_t> buf_;
    size_t pos_;
    uint32_t page_;
};

}  // namespace

Result<TableDefinition> DecodeTableDefinition(std::span<const uint8_t> buffer, uint32_t first_page) {
    using namespace tdef;
    if (buffer.size() < kRealIndexCounts) return Status::Corrupt(first_page, "table definition too short");
    const uint8_t* b = buffer.data();
    if (b[0] != storage::kPageTypeTableDefinition)
        return Status::Corrupt(first_page, "not a table definition page");

    TableDefinition t;
    t.tdef_page = first_page;
    t.system = b[kTableType] == kTableTypeSystem;
    t.row_count = LoadU32(b + kRowCount);
    t.last_auto_number = LoadI32(b + kLastAutoNumber);
    t.auto_number_increment = LoadI32(b + kAutoNumberIncrement);
    t.max_column_count = LoadU16(b + kMaxColumnCount);
    t.variable_column_count = LoadU16(b + kVariableColumnCount);
    uint16_t column_count = LoadU16(b + kColumnCount);
    uint32_t logical_count = LoadU32(b + kLogicalIndexCount);
    uint32_t real_count = LoadU32(b + kRealIndexCount);
    t.owned_pages_map = storage::UnpackRowPointer(LoadU32(b + kOwnedPagesMap));
    t.free_space_map = storage::UnpackRowPointer(LoadU32(b + kFreeSpaceMap));
    // The counts bound every loop below; a buffer cannot hold more than this many blocks anyway.
    if (real_count > buffer.size() / kRealIndexSize || logical_count > buffer.size() / kLogicalIndexSize ||
        column_count > buffer.size() / kColumnSize) {
        return Status::Corrupt(first_page, "table definition counts do not fit its pages");
    }

    Cursor c(buffer, kRealIndexCounts, first_page);
    JET_RETURN_IF_ERROR(c.Need(kRealIndexCountSize * real_count, "index counts"));
    std::vector<uint32_t> unique_counts(real_count);
    for (uint32_t i = 0; i < real_count; ++i) {
        unique_counts[i] = LoadU32(c.at() + kUniqueEntryCountInCounts);
        c.Skip(kRealIndexCountSize);
    }

    JET_RETURN_IF_ERROR(c.Need(kColumnSize * column_count, "column descriptors"));
    t.columns.resize(column_count);
    for (ColumnDef& col : t.columns) {
        const uint8_t* d = c.at();
        col.type = static_cast<ColumnType>(d[column::kType]);
        col.column_id = LoadU16(d + column::kId);
        col.variable_index = LoadU16(d + column::kVariableIndex);
        col.flags = d[column::kFlags];
        col.extended_flags = d[column::kExtendedFlags];
        col.fixed_offset = LoadU16(d + column::kFixedOffset);
        col.length = LoadU16(d + column::kLength);
        if (col.type == ColumnType::kNumeric) {
            col.precision = d[column::kPrecision];
            col.scale = d[column::kScale];
        } else if (col.type == ColumnType::kText || col.type == ColumnType::kMemo) {
            col.sort_order = LoadU16(d + column::kSortOrder);
            col.sort_version = d[column::kSortVersion];
        }
        c.Skip(kColumnSize);
    }
    for (ColumnDef& col : t.columns) JET_RETURN_IF_ERROR(c.Name(&col.name, "column names"));

    JET_RETURN_IF_ERROR(c.Need(kRealIndexSize * real_count, "index definitions"));
    t.real_indexes.resize(real_count);
    for (uint32_t i = 0; i < real_count; ++i) {
        RealIndexDef& r = t.real_indexes[i];
        const uint8_t* d = c.at();
        r.number = i;
        for (size_t k = 0; k < real_index::kMaxColumns; ++k) {
            const uint8_t* e = d + real_index::kColumns + k * real_index::kColumnEntrySize;
            uint16_t id = LoadU16(e);
            if (id == real_index::kUnusedColumn) continue;
            r.columns.push_back(IndexColumn{id, e[2] == real_index::kAscending});
        }
        r.usage_map = storage::UnpackRowPointer(LoadU32(d + real_index::kUsageMap));
        r.root_page = LoadU32(d + real_index::kRootPage);
        r.flags = d[real_index::kFlags];
        r.unique_entry_count = unique_counts[i];
        c.Skip(kRealIndexSize);
    }

    JET_RETURN_IF_ERROR(c.Need(kLogicalIndexSize * logical_count, "logical index blocks"));
    t.logical_indexes.resize(logical_count);
    for (LogicalIndexDef& l : t.logical_indexes) {
        const uint8_t* d = c.at();
        l.number = LoadU32(d + logical_index::kNumber);
        l.real_index = LoadU32(d + logical_index::kRealIndex);
        l.related_table_type = d[logical_index::kRelatedTableType];
        l.related_index = LoadI32(d + logical_index::kRelatedIndex);
        l.related_table_page = LoadU32(d + logical_index::kRelatedTablePage);
        l.cascade_updates = d[logical_index::kCascadeUpdates];
        l.cascade_deletes = d[logical_index::kCascadeDeletes];
        l.index_type = d[logical_index::kIndexType];
        if (l.real_index >= real_count) {
            return Status::Corrupt(first_page,
                                   "index " + std::to_string(l.number) + " uses a missing index block");
        }
        c.Skip(kLogicalIndexSize);
    }
    for (LogicalIndexDef& l : t.logical_indexes) JET_RETURN_IF_ERROR(c.Name(&l.name, "index names"));

    // Long-value usage maps, one record per Memo/OLE column, up to FF FF.
    for (;;) {
        JET_RETURN_IF_ERROR(c.Need(2, "long-value map list"));
        uint16_t id = LoadU16(c.at());
        if (id == kEndMarker) break;
        JET_RETURN_IF_ERROR(c.Need(kLongValueMapRecordSize, "long-value map list"));
        RowPointer owned = storage::UnpackRowPointer(LoadU32(c.at() + 2));
        RowPointer free = storage::UnpackRowPointer(LoadU32(c.at() + 6));
        for (ColumnDef& col : t.columns) {
            if (col.column_id == id) {
                col.lval_owned_map = owned;
                col.lval_free_map = free;
            }
        }
        c.Skip(kLongValueMapRecordSize);
    }
    t.raw.assign(buffer.begin(), buffer.end());
    return t;
}

Result<TableDefinition> ReadTableDefinition(const storage::PageFile& file, uint32_t first_page) {
    std::vector<uint8_t> buffer;
    std::vector<uint32_t> pages;
    uint32_t page_number = first_page;
    while (page_number != 0) {
        if (pages.size() >= tdef::kMaxPages ||
            std::find(pages.begin(), pages.end(), page_number) != pages.end()) {
            return Status::Corrupt(first_page, "table definition page chain loops or is too long");
        }
        JET_ASSIGN_OR_RETURN(storage::PageRef page, file.ReadPage(page_number));
        if (page->type() != storage::kPageTypeTableDefinition) {
            return Status::Corrupt(page_number, pages.empty()
                                                    ? "not a table definition page"
                                                    : "table definition continues on a page of another type");
        }
        pages.push_back(page_number);
        const uint8_t* p = page->data();
        if (buffer.empty()) {
            buffer.assign(p, p + storage::kPageSize);
        } else {
            buffer.insert(buffer.end(), p + tdef::kPageHeaderSize, p + storage::kPageSize);
        }
        page_number = LoadU32(p + tdef::kNextPage);
    }
    JET_ASSIGN_OR_RETURN(TableDefinition t, DecodeTableDefinition(buffer, first_page));
    t.tdef_pages = std::move(pages);
    return t;
}

}  // namespace jet::schema
