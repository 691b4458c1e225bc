#include "jet/storage/usage_map_writer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>

#include "jet/storage/byte_order.h"
#include "jet/storage/data_page_writer.h"
#include "jet/storage/usage_map_format.h"

namespace jet::storage {

using namespace usage_map;

// A 69-byte table map holds 17 bitmap-page pointers once it is a reference map.
constexpr size_t kMinReferencePointers = 17;

namespace {

struct Record {
    const PageBytes* page;
    RowExtent row;
    const uint8_t* bytes() const { return page->data() + row.offset; }
};

Result<Record> Locate(WriteBatch& batch, RowPointer map) {
    JET_ASSIGN_OR_RETURN(const PageBytes* page, batch.Read(map.page));
    JET_ASSIGN_OR_RETURN(RowExtent row, FindRow(*page, map.page, map.row));
    if (row.length < 1) return Status::Corrupt(map.page, "empty usage map record");
    uint8_t type = page->data()[row.offset];
    if (type == kInline && row.length < kInlineBitmap)
        return Status::Corrupt(map.page, "short usage map record");
    if (type != kInline && type != kReference) return Status::Corrupt(map.page, "unknown usage map type");
    return Record{page, row};
}

void CollectBits(const uint8_t* bitmap, size_t bytes, uint32_t base, std::vector<uint32_t>& out) {
    for (size_t i = 0; i < bytes; ++i) {
        if (bitmap[i] == 0) continue;
        for (int b = 0; b < 8; ++b) {
            if (bitmap[i] & (1u << b)) out.push_back(base + static_cast<uint32_t>(i * 8 + b));
        }
    }
}

// The highest bit set in the bitmap, if any. A table's pages fill a bitmap page from its start, so
// the zero bytes above them are passed eight at a time (the last page is looked up on every row
// added).
std::optional<uint32_t> HighestBit(const uint8_t* bitmap, size_t bytes) {
    size_t i = bytes;
    for (uint64_t word = 0; i >= sizeof word; i -= sizeof word) {
        std::memcpy(&word, bitmap + i - sizeof word, sizeof word);
        if (word != 0) break;
    }
    while (i-- > 0) {
        if (bitmap[i] != 0) return static_cast<uint32_t>(i * 8 + 7 - std::countl_zero(bitmap[i]));
    }
    return std::nullopt;
}

}  // namespace

std::vector<uint8_t> EncodeInlineMap(uint32_t start, const std::vector<uint32_t>& pages,
                                     size_t bitmap_bytes) {
    std::vector<uint8_t> record(kInlineBitmap + bitmap_bytes, 0);
    record[0] = kInline;
    StoreU32(record.data() + kInlineStart, start);
    for (uint32_t p : pages) {
        uint32_t bit = p - start;
        record[kInlineBitmap + bit / 8] |= static_cast<uint8_t>(1u << (bit % 8));
    }
    return record;
}

Result<std::vector<uint32_t>> UsageMapWriter::Pages(RowPointer map) {
    WriteBatch& batch = allocator_.batch();
    JET_ASSIGN_OR_RETURN(Record rec, Locate(batch, map));
    std::vector<uint32_t> pages;
    const uint8_t* r = rec.bytes();
    if (r[0] == kInline) {
        CollectBits(r + kInlineBitmap, rec.row.length - kInlineBitmap, LoadU32(r + kInlineStart), pages);
        return pages;
    }
    size_t count = (rec.row.length - 1) / 4;
    for (size_t k = 0; k < count; ++k) {
        uint32_t bitmap_page = BitmapPage(LoadU32(r + kReferencePages + 4 * k));
        if (bitmap_page == 0) continue;
        JET_ASSIGN_OR_RETURN(const PageBytes* bitmap, batch.Read(bitmap_page));
        if ((*bitmap)[0] != kPageTypeUsageBitmap)
            return Status::Corrupt(bitmap_page, "not a usage bitmap page");
        CollectBits(bitmap->data() + kBitmapPageData, kPageSize - kBitmapPageData,
                    static_cast<uint32_t>(k * kPagesPerBitmapPage), pages);
        // The record may be re-read from a changed page; refresh the pointer.
        JET_ASSIGN_OR_RETURN(rec, Locate(batch, map));
        r = rec.bytes();
    }
    return pages;
}

Result<std::optional<uint32_t>> UsageMapWriter::LastPage(RowPointer map) {
    WriteBatch& batch = allocator_.batch();
    JET_ASSIGN_OR_RETURN(Record rec, Locate(batch, map));
    const uint8_t* r = rec.bytes();
    if (r[0] == kInline) {
        auto bit = HighestBit(r + kInlineBitmap, rec.row.length - kInlineBitmap);
        if (!bit) return std::optional<uint32_t>();
        return std::optional<uint32_t>(LoadU32(r + kInlineStart) + *bit);
    }
    std::vector<uint32_t> pointers((rec.row.length - 1) / 4);
    for (size_t k = 0; k < pointers.size(); ++k)
        pointers[k] = BitmapPage(LoadU32(r + kReferencePages + 4 * k));
    for (size_t k = pointers.size(); k-- > 0;) {
        if (pointers[k] == 0) continue;
        JET_ASSIGN_OR_RETURN(const PageBytes* bitmap, batch.Read(pointers[k]));
        if ((*bitmap)[0] != kPageTypeUsageBitmap)
            return Status::Corrupt(pointers[k], "not a usage bitmap page");
        auto bit = HighestBit(bitmap->data() + kBitmapPageData, kPageSize - kBitmapPageData);
        if (bit) return std::optional<uint32_t>(static_cast<uint32_t>(k * kPagesPerBitmapPage + *bit));
    }
    return std::optional<uint32_t>();
}

Status UsageMapWriter::Add(RowPointer map, uint32_t page) { return SetBit(map, page, true); }
Status UsageMapWriter::Remove(RowPointer map, uint32_t page) { return SetBit(map, page, false); }

Status UsageMapWriter::SetBit(RowPointer map, uint32_t page, bool value) {
    WriteBatch& batch = allocator_.batch();
    JET_ASSIGN_OR_RETURN(Record rec, Locate(batch, map));
    const uint8_t* r = rec.bytes();
    if (r[0] == kInline) {
        uint32_t start = LoadU32(r + kInlineStart);
        uint32_t bits = static_cast<uint32_t>(rec.row.length - kInlineBitmap) * 8;
        if (page >= start && page - start < bits) {
            size_t byte = rec.row.offset + kInlineBitmap + (page - start) / 8;
            uint8_t mask = static_cast<uint8_t>(1u << ((page - start) % 8));
            if ((((*rec.page)[byte] & mask) != 0) == value) return Status::OK();
            JET_ASSIGN_OR_RETURN(PageBytes * p, batch.Modify(map.page));
            (*p)[byte] = static_cast<uint8_t>(value ? ((*p)[byte] | mask) : ((*p)[byte] & ~mask));
            return Status::OK();
        }
        if (!value) return Status::OK();
        // Outside the window: move the window when everything still fits, else go by reference.
        JET_ASSIGN_OR_RETURN(std::vector<uint32_t> pages, Pages(map));
        pages.push_back(page);
        uint32_t lo = *std::min_element(pages.begin(), pages.end());
        uint32_t hi = *std::max_element(pages.begin(), pages.end());
        uint32_t new_start = lo - lo % 8;
        if (hi - new_start < bits) {
            std::vector<uint8_t> record = EncodeInlineMap(new_start, pages, bits / 8);
            JET_ASSIGN_OR_RETURN(PageBytes * p, batch.Modify(map.page));
            std::memcpy(p->data() + rec.row.offset, record.data(), record.size());
            return Status::OK();
        }
        return ToReference(map, page);
    }
    size_t k = page / kPagesPerBitmapPage;
    size_t count = (rec.row.length - 1) / 4;
    if (k >= count) {
        if (!value) return Status::OK();
        return Status::WithDescription(ErrorNumber::kNotSupported,
                                       "the database has grown past what its usage map can hold",
                                       "page " + std::to_string(page));
    }
    uint32_t bitmap_page = BitmapPage(LoadU32(r + kReferencePages + 4 * k));
    if (bitmap_page == 0) {
        if (!value) return Status::OK();
        PageBytes* bytes = nullptr;
        JET_ASSIGN_OR_RETURN(bitmap_page, allocator_.Allocate(&bytes));
        (*bytes)[0] = kPageTypeUsageBitmap;
        (*bytes)[1] = 0x01;
        JET_ASSIGN_OR_RETURN(PageBytes * holder, batch.Modify(map.page));
        StoreU32(holder->data() + rec.row.offset + kReferencePages + 4 * k, bitmap_page);
    }
    JET_ASSIGN_OR_RETURN(const PageBytes* bitmap, batch.Read(bitmap_page));
    if ((*bitmap)[0] != kPageTypeUsageBitmap) return Status::Corrupt(bitmap_page, "not a usage bitmap page");
    uint32_t bit = page % kPagesPerBitmapPage;
    size_t byte = kBitmapPageData + bit / 8;
    uint8_t mask = static_cast<uint8_t>(1u << (bit % 8));
    if ((((*bitmap)[byte] & mask) != 0) == value) return Status::OK();
    JET_ASSIGN_OR_RETURN(PageBytes * p, batch.Modify(bitmap_page));
    (*p)[byte] = static_cast<uint8_t>(value ? ((*p)[byte] | mask) : ((*p)[byte] & ~mask));
    return Status::OK();
}

Status UsageMapWriter::ToReference(RowPointer map, uint32_t extra_page) {
    WriteBatch& batch = allocator_.batch();
    JET_ASSIGN_OR_RETURN(std::vector<uint32_t> pages, Pages(map));
    pages.push_back(extra_page);
    JET_ASSIGN_OR_RETURN(Record rec, Locate(batch, map));
    if (rec.row.length < 1 + 4 * kMinReferencePointers) {
        return Status::Corrupt(map.page, "usage map record too short to grow");
    }
    uint16_t offset = rec.row.offset, length = rec.row.length;
    {
        JET_ASSIGN_OR_RETURN(PageBytes * holder, batch.Modify(map.page));
        std::memset(holder->data() + offset, 0, length);
        (*holder)[offset] = kReference;
    }
    for (uint32_t p : pages) JET_RETURN_IF_ERROR(SetBit(map, p, true));
    return Status::OK();
}

}  // namespace jet::storage
