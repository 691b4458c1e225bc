/*
 * Collects the stored bytes of a long value by decoding its descriptor and copying from the row
 * itself, from one row elsewhere, or piece by piece along linked rows. The descriptor's length
 * decides how much is copied in each form. Page and slot failures are passed on to the caller.
 */
#include "jet/rows/lval_reader.h"

#include <string>
#include <unordered_set>

#include "jet/rows/lval_format.h"
#include "jet/schema/tdef_reader.h"
#include "jet/storage/byte_order.h"
#include "jet/storage/data_page.h"

namespace jet::rows {

// `out` is emptied first, so a failure never leaves an earlier value in it, though a chain that
// fails midway leaves the pieces read so far.
Status ReadLongValue(const storage::PageFile& file, std::span<const uint8_t> field, uint32_t row_page,
                     std::vector<uint8_t>* out) {
    out->clear();
    if (field.size() < lval::kDescriptorSize) {
        return Status::Corrupt(row_page,
                               "long value descriptor of " + std::to_string(field.size()) + " bytes");
    }
    const uint8_t* d = field.data();
    uint32_t word = storage::LoadU32(d + lval::kLengthAndForm);
    size_t length = word & lval::kLengthMask;
    uint32_t form = word & lval::kFormMask;
    if (form == lval::kFormInline) {
        // The size check above keeps this subtraction from wrapping.
        if (field.size() - lval::kInlineData < length) {
            return Status::Corrupt(row_page, "inline long value longer than its column");
        }
        out->assign(d + lval::kInlineData, d + lval::kInlineData + length);
        return Status::OK();
    }
    // An empty value needs no row, so its pointer is not looked at.
    if (length == 0) return Status::OK();
    // Checked before the reserve below, since a damaged 30-bit length could ask for nearly 1 GB.
    if (length > static_cast<uint64_t>(file.page_count()) * storage::kPageSize) {
        return Status::Corrupt(row_page,
                               "long value of " + std::to_string(length) + " bytes is larger than the file");
    }
    schema::RowPointer next = storage::UnpackRowPointer(storage::LoadU32(d + lval::kFirstRow));
    if (form == lval::kFormSingle) {
        JET_ASSIGN_OR_RETURN(storage::PageRef page, file.ReadPage(next.page));
        JET_ASSIGN_OR_RETURN(storage::SlotView slot, storage::ReadSlot(*page, next.row));
        // A longer row is accepted and its extra bytes are ignored.
        if (slot.bytes.size() < length) {
            return Status::Corrupt(next.page,
                                   "long value row " + std::to_string(next.row) + " shorter than its value");
        }
        out->assign(slot.bytes.begin(), slot.bytes.begin() + static_cast<std::ptrdiff_t>(length));
        return Status::OK();
    }
    if (form != lval::kFormChain)
        return Status::Corrupt(row_page, "long value descriptor has an unknown form");
    out->reserve(length);
    // Each pass adds at least one byte, so the loop would end anyway; remembering the rows visited
    // turns a loop into an error instead of a value made of repeated pieces.
    std::unordered_set<uint32_t> seen;
    while (out->size() < length) {
        if (next.page == 0) return Status::Corrupt(row_page, "long value chain ends before its length");
        uint32_t key = storage::PackRowPointer(next);
        if (!seen.insert(key).second) return Status::Corrupt(next.page, "long value chain loops");
        JET_ASSIGN_OR_RETURN(storage::PageRef page, file.ReadPage(next.page));
        JET_ASSIGN_OR_RETURN(storage::SlotView slot, storage::ReadSlot(*page, next.row));
        if (slot.bytes.size() <= lval::kChainPointerSize) {
            return Status::Corrupt(next.page,
                                   "long value chain row " + std::to_string(next.row) + " holds no data");
        }
        uint32_t pointer = storage::LoadU32(slot.bytes.data());
        // The last piece is cut to the length: 5000 bytes come as 4072 and then 928.
        size_t chunk = std::min(slot.bytes.size() - lval::kChainPointerSize, length - out->size());
        out->insert(out->end(), slot.bytes.begin() + lval::kChainPointerSize,
                    slot.bytes.begin() + static_cast<std::ptrdiff_t>(lval::kChainPointerSize + chunk));
        next = storage::UnpackRowPointer(pointer);
    }
    return Status::OK();
}

}  // namespace jet::rows
