/*
 * Stores long values outside or inside their row and takes them back. StoredBytes turns a Value
 * into bytes, Write places those bytes and returns the descriptor for the row, and Release undoes
 * a placement from that descriptor. Page changes go through the allocator's write batch, while two
 * page maps per column record which pages it owns and which may have room; the methods must keep
 * both in step with the pages.
 */
#include "jet/rows/lval_writer.h"

#include <algorithm>
#include <cstring>

#include "jet/rows/lval_format.h"
#include "jet/rows/text_codec.h"
#include "jet/storage/byte_order.h"
#include "jet/storage/data_page_writer.h"
#include "jet/storage/page_format.h"
#include "jet/storage/row_pointer.h"

namespace jet::rows {

namespace {

constexpr size_t kMaxChainData = lval::kMaxChainRow - lval::kChainPointerSize;  // 4072

// The form sits in the two bits above the length: 100 bytes in single form give 0x40000064. For
// the inline form the caller appends the value after these 12 bytes.
std::vector<uint8_t> Descriptor(uint32_t length, uint32_t form, uint32_t first_row) {
    std::vector<uint8_t> d(lval::kDescriptorSize, 0);
    storage::StoreU32(d.data() + lval::kLengthAndForm, (length & lval::kLengthMask) | form);
    storage::StoreU32(d.data() + lval::kFirstRow, first_row);
    return d;  // chain stamp 0, and 0 on the first chain page
}

}  // namespace

// Memo columns accept only text, and other columns reaching here only binary; a Null must be
// handled by the caller, as it is refused like any other kind.
Result<std::vector<uint8_t>> LongValueWriter::StoredBytes(const schema::ColumnDef& column,
                                                          const Value& value) {
    if (column.type == ColumnType::kMemo) {
        if (value.kind() != Value::Kind::kText) {
            return Status::WithDescription(ErrorNumber::kInvalidOperation, "Data type conversion error.",
                                           "column " + column.name);
        }
        std::vector<uint8_t> stored = EncodeText(value.text(), column.compressible());
        // Compression is kept only when the result fits a single row; longer text is encoded again
        // without it before it is split.
        if (stored.size() > kMaxSingleRow && column.compressible()) stored = EncodeText(value.text(), false);
        return stored;
    }
    if (value.kind() != Value::Kind::kBinary) {
        return Status::WithDescription(ErrorNumber::kInvalidOperation, "Data type conversion error.",
                                       "column " + column.name);
    }
    return value.bytes();
}

// Finds a page that can take a row of `length` bytes, trying just the last page of the free map
// before allocating. A new page is not tested for room, so the caller must keep `length` within
// kMaxSingleRow.
Result<uint32_t> LongValueWriter::PageWithRoom(const schema::ColumnDef& column, size_t length) {
    storage::WriteBatch& batch = allocator_.batch();
    JET_ASSIGN_OR_RETURN(std::optional<uint32_t> last, maps_.LastPage(column.lval_free_map));
    // The map entry is not taken at its word: the page must lie within the file, be a data page
    // and have the long-value owner before a row is put there.
    if (last && *last < batch.page_count()) {
        JET_ASSIGN_OR_RETURN(const storage::PageBytes* page, batch.Read(*last));
        if ((*page)[0] == storage::kPageTypeData &&
            storage::LoadU32(page->data() + storage::data_page::kOwner) ==
                storage::data_page::kLongValueOwner) {
            if (storage::RowFits(*page, length)) return *last;
            // Rows of values replaced since are given back before the page is given up.
            if (storage::FreeSpace(*page) + storage::ReclaimableSpace(*page, true) >= length + 2) {
                JET_ASSIGN_OR_RETURN(storage::PageBytes * changed, batch.Modify(*last));
                storage::CompactPage(*changed, true);
                if (storage::RowFits(*changed, length)) return *last;
            }
            // Too full for this value: the next value looks elsewhere too, as Access keeps it.
            if (!storage::RowFits(*page, lval::kMaxInline + 1)) {
                JET_RETURN_IF_ERROR(maps_.Remove(column.lval_free_map, *last));
            }
        }
    }
    storage::PageBytes* bytes = nullptr;
    JET_ASSIGN_OR_RETURN(uint32_t number, allocator_.Allocate(&bytes));
    storage::InitDataPage(*bytes, storage::data_page::kLongValueOwner);
    // Entered in both maps: the first lets the column account for the page, the second lets the
    // next value find it.
    JET_RETURN_IF_ERROR(maps_.Add(column.lval_owned_map, number));
    JET_RETURN_IF_ERROR(maps_.Add(column.lval_free_map, number));
    return number;
}

Result<std::vector<uint8_t>> LongValueWriter::Write(const schema::ColumnDef& column,
                                                    std::span<const uint8_t> stored, bool allow_inline) {
    // The descriptor has 30 bits for the length; a larger one would be cut by the mask and run
    // into the form bits' place.
    if (stored.size() > lval::kLengthMask) {
        return Status::WithDescription(ErrorNumber::kFieldTooSmall,
                                       ErrorDescription(ErrorNumber::kFieldTooSmall),
                                       "column " + column.name);
    }
    uint32_t length = static_cast<uint32_t>(stored.size());
    // An empty value is inline even when `allow_inline` is false, as there is nothing to put on a
    // page. A 64-byte value makes a 76-byte field.
    if (stored.empty() || (allow_inline && stored.size() <= lval::kMaxInline)) {
        std::vector<uint8_t> field = Descriptor(length, lval::kFormInline, 0);
        field.insert(field.end(), stored.begin(), stored.end());
        return field;
    }
    storage::WriteBatch& batch = allocator_.batch();
    if (stored.size() <= kMaxSingleRow) {
        JET_ASSIGN_OR_RETURN(uint32_t page_number, PageWithRoom(column, stored.size()));
        JET_ASSIGN_OR_RETURN(storage::PageBytes * page, batch.Modify(page_number));
        uint16_t slot = storage::AddRow(*page, stored);
        return Descriptor(length, lval::kFormSingle, storage::PackRowPointer(page_number, slot));
    }
    // Chain: every piece on a fresh page, slot 0, so the next pointers are known before writing.
    size_t pieces = (stored.size() + kMaxChainData - 1) / kMaxChainData;
    // The count rounds up: 10000 bytes need 3 pieces, of 4072, 4072 and 1856 bytes.
    std::vector<uint32_t> pages(pieces);
    for (size_t i = 0; i < pieces; ++i) {
        storage::PageBytes* bytes = nullptr;
        JET_ASSIGN_OR_RETURN(pages[i], allocator_.Allocate(&bytes));
        storage::InitDataPage(*bytes, storage::data_page::kLongValueOwner);
        // Only ownership is recorded here; of a chain's pages, just the last may be offered to
        // other values, further down.
        JET_RETURN_IF_ERROR(maps_.Add(column.lval_owned_map, pages[i]));
    }
    std::vector<uint8_t> piece;
    for (size_t i = 0; i < pieces; ++i) {
        size_t begin = i * kMaxChainData;
        size_t n = std::min(kMaxChainData, stored.size() - begin);
        piece.assign(lval::kChainPointerSize, 0);
        // The last piece keeps a pointer of 0, which is where Release stops.
        if (i + 1 < pieces) storage::StoreU32(piece.data(), storage::PackRowPointer(pages[i + 1], 0));
        piece.insert(piece.end(), stored.begin() + static_cast<std::ptrdiff_t>(begin),
                     stored.begin() + static_cast<std::ptrdiff_t>(begin + n));
        JET_ASSIGN_OR_RETURN(storage::PageBytes * page, batch.Modify(pages[i]));
        storage::AddRow(*page, piece);
    }
    // The last page keeps room for small values of the column.
    JET_ASSIGN_OR_RETURN(const storage::PageBytes* tail, batch.Read(pages.back()));
    if (storage::RowFits(*tail, lval::kMaxInline + 1))
        JET_RETURN_IF_ERROR(maps_.Add(column.lval_free_map, pages.back()));
    return Descriptor(length, lval::kFormChain, storage::PackRowPointer(pages[0], 0));
}

// Flags the value's rows as deleted, then frees the pages left empty. An error midway returns
// without undoing the changes already made in the batch, so the caller must not treat the batch as
// complete.
Status LongValueWriter::Release(const schema::ColumnDef& column, std::span<const uint8_t> field,
                                uint32_t row_page) {
    if (field.size() < lval::kDescriptorSize) return Status::Corrupt(row_page, "short long-value descriptor");
    uint32_t word = storage::LoadU32(field.data() + lval::kLengthAndForm);
    uint32_t form = word & lval::kFormMask;
    if (form == lval::kFormInline) return Status::OK();
    uint32_t pointer = storage::LoadU32(field.data() + lval::kFirstRow);
    storage::WriteBatch& batch = allocator_.batch();
    // Follow the chain (one row for the single form); at most as many rows as the length needs.
    size_t limit = form == lval::kFormSingle ? 1 : (word & lval::kLengthMask) / kMaxChainData + 2;
    std::vector<uint32_t> touched;
    for (size_t i = 0; i < limit && pointer != 0; ++i) {
        storage::RowPointer at = storage::UnpackRowPointer(pointer);
        uint32_t page_number = at.page;
        uint16_t slot = at.row;
        JET_ASSIGN_OR_RETURN(const storage::PageBytes* page, batch.Read(page_number));
        // Checked before anything is changed, so a wrong pointer cannot delete a row of an
        // ordinary table page.
        if (storage::LoadU32(page->data() + storage::data_page::kOwner) !=
            storage::data_page::kLongValueOwner) {
            return Status::Corrupt(page_number, "long value outside a long-value page");
        }
        JET_ASSIGN_OR_RETURN(storage::RowExtent row, storage::FindRow(*page, page_number, slot));
        uint32_t next = 0;
        if (form == lval::kFormChain) {
            if (row.length < lval::kChainPointerSize)
                return Status::Corrupt(page_number, "short long-value row");
            next = storage::LoadU32(page->data() + row.offset);
        }
        JET_ASSIGN_OR_RETURN(storage::PageBytes * changed, batch.Modify(page_number));
        // The row is only flagged; its bytes come back when PageWithRoom compacts the page.
        storage::SetSlotFlags(*changed, slot,
                              storage::data_page::kSlotDeleted | storage::data_page::kSlotRelocated);
        JET_RETURN_IF_ERROR(maps_.Add(column.lval_free_map, page_number));  // its space can be had again
        touched.push_back(page_number);
        pointer = next;
    }
    // A page left without rows (every piece of a chain has one of its own) leaves the column and
    // goes back to the file, for any table's next page.
    std::sort(touched.begin(), touched.end());
    // Each page is listed once, so that none is handed to the allocator twice.
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    for (uint32_t page_number : touched) {
        JET_ASSIGN_OR_RETURN(const storage::PageBytes* page, batch.Read(page_number));
        if (storage::HasLiveRows(*page)) continue;
        // The page leaves both maps, including the free-map entry made above, before it is
        // released; otherwise PageWithRoom could still pick it for this column after it had gone
        // to another table.
        JET_RETURN_IF_ERROR(maps_.Remove(column.lval_owned_map, page_number));
        JET_RETURN_IF_ERROR(maps_.Remove(column.lval_free_map, page_number));
        allocator_.Release(page_number);
    }
    return Status::OK();
}

}  // namespace jet::rows
