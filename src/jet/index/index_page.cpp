/*
 * Converts index pages between their stored bytes and the IndexPage form that the tree edits.
 * Decoding walks the bitmap of entry ends, cuts the entry area at each marked position and puts
 * the shared prefix back; encoding picks a prefix, strips it from the entries after the first and
 * marks the ends again. EncodedEntrySize computes the size by the same prefix rule, so a caller
 * can test the fit before encoding. The small functions at the end read and build the big-endian
 * pointers that close an entry.
 */
#include "jet/index/index_page.h"

#include <algorithm>
#include <bit>

namespace jet::index {
namespace {

// Each byte is widened to 32 unsigned bits before its shift; as a plain int, a high byte of 0x80
// or more would be shifted into the sign bit.
uint32_t Le32(const PageBytes& b, size_t off) {
    return uint32_t{b[off]} | (uint32_t{b[off + 1]} << 8) | (uint32_t{b[off + 2]} << 16) |
           (uint32_t{b[off + 3]} << 24);
}
uint16_t Le16(const PageBytes& b, size_t off) { return static_cast<uint16_t>(b[off] | (b[off + 1] << 8)); }
void PutLe32(PageBytes& b, size_t off, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) b[off + i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutLe16(PageBytes& b, size_t off, uint16_t v) {
    b[off] = static_cast<uint8_t>(v);
    b[off + 1] = static_cast<uint8_t>(v >> 8);
}

size_t CommonPrefix(EntryBytes a, EntryBytes b) {
    size_t n = std::min(a.size(), b.size());
    size_t i = 0;
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

// The shared prefix of sorted entries is the one of the first and the last. It must leave every
// entry at least one byte of its own, or its end could not be marked.
size_t BestPrefix(const EntryList& entries) {
    // With one entry there is nothing to share, and on an empty list front() would have no entry
    // to return.
    if (entries.size() < 2) return 0;
    size_t prefix = CommonPrefix(entries.front(), entries.back());
    // For the entries 12 34 and 12 34 56 the common prefix is 2 but the shortest entry has 2
    // bytes, so the result is 1 and the second is stored as 34 56.
    return std::min(prefix, entries.min_entry_size() - 1);
}

}  // namespace

// Checks the form of the page but not the order of its entries, which IndexTree::CheckStructure
// tests.
Result<IndexPage> DecodeIndexPage(uint32_t number, const PageBytes& bytes) {
    IndexPage page;
    page.number = number;
    if ((bytes[0] != format::kNodePage && bytes[0] != format::kLeafPage) || bytes[1] != 0x01) {
        return Status::Corrupt(number, "not an index page");
    }
    page.leaf = bytes[0] == format::kLeafPage;
    page.owner = Le32(bytes, format::kOwnerOffset);
    page.prev = Le32(bytes, format::kPrevPageOffset);
    page.next = Le32(bytes, format::kNextPageOffset);
    page.tail = Le32(bytes, format::kChildTailOffset);
    page.level = bytes[format::kLevelOffset];
    const size_t prefix = Le16(bytes, format::kPrefixLengthOffset);
    // The size test against this minimum, 4 on a leaf and 8 on a node, lets EntryRowPointer and
    // NodeEntryChild index from the end of a decoded entry without checks of their own.
    const size_t min_entry = format::kRowPointerSize + (page.leaf ? 0 : format::kChildPointerSize);

    page.entries.reserve(64, format::kMaxEntryBytes + 256);
    size_t start = 0;
    const uint8_t* area = bytes.data() + format::kEntriesOffset;
    for (size_t p = 0; p < format::kEntryMaskSize * 8; ++p) {
        const uint8_t mask = bytes[format::kEntryMaskOffset + p / 8];
        if (mask == 0) {
            // Moves to the last bit of this bitmap byte, and the loop's own step then enters the
            // next one: from 8 to 15, then 16.
            p += 7 - p % 8;  // no entry ends in this byte
            continue;
        }
        if ((mask & (1u << (p % 8))) == 0) continue;
        // Position 3616 is the end of a full page and valid; the bitmap's last bits, 3617 to 3623,
        // point beyond it. Testing before `raw` is formed keeps the span inside the page.
        if (p > format::kMaxEntryBytes) return Status::Corrupt(number, "index entry ends past the page");
        if (p <= start) return Status::Corrupt(number, "empty index entry");
        EntryBytes raw(area + start, p - start);
        if (page.entries.empty()) {
            // Later entries copy their prefix from the start of the area, so the first entry must
            // be long enough to contain it.
            if (raw.size() < prefix)
                return Status::Corrupt(number, "index prefix longer than the first entry");
            page.entries.push_back(raw);
        } else {
            page.entries.push_back(EntryBytes(area, prefix), raw);
        }
        if (page.entries.back().size() < min_entry) return Status::Corrupt(number, "index entry too short");
        start = p;
    }
    if (page.entries.empty() && prefix != 0) return Status::Corrupt(number, "index prefix on an empty page");
    return page;
}

Result<size_t> CountEntryEnds(uint32_t number, const PageBytes& bytes) {
    const uint8_t* mask = bytes.data() + format::kEntryMaskOffset;
    // Bit 0 would end an entry of no bytes; bits past kMaxEntryBytes lie outside the page.
    if ((mask[0] & 1u) != 0) return Status::Corrupt(number, "empty index entry");
    size_t count = 0;
    for (size_t i = 0; i < format::kEntryMaskSize; ++i) {
        uint8_t m = mask[i];
        if (m == 0) continue;
        const size_t last = i * 8 + 7;
        // Only the last bitmap byte gets here: it covers positions 3616 to 3623, so `keep` is 1
        // and any bit above bit 0 is an error.
        if (last > format::kMaxEntryBytes) {
            const size_t keep = format::kMaxEntryBytes - i * 8 + 1;  // bits up to kMaxEntryBytes
            if (keep < 8 && (m >> keep) != 0)
                return Status::Corrupt(number, "index entry ends past the page");
        }
        count += static_cast<size_t>(std::popcount(m));
    }
    return count;
}

uint32_t LeafNextPage(const PageBytes& bytes) { return Le32(bytes, format::kNextPageOffset); }

size_t EncodedEntrySize(const EntryList& entries, bool leaf) {
    if (entries.empty()) return 0;
    size_t prefix = leaf ? BestPrefix(entries) : 0;
    // The first entry keeps its prefix and the others drop it: three entries of 10 bytes sharing 6
    // take 30 - 2 * 6 = 18.
    return entries.byte_size() - (entries.size() - 1) * prefix;
}

PageBytes EncodeIndexPage(const IndexPage& page) {
    // Starts all zero, which the bitmap needs because its bits are only ever OR-ed in, and which
    // leaves the unused entry area zero.
    PageBytes b{};
    b[0] = page.leaf ? format::kLeafPage : format::kNodePage;
    b[1] = 0x01;
    PutLe32(b, format::kOwnerOffset, page.owner);
    PutLe32(b, format::kPrevPageOffset, page.prev);
    PutLe32(b, format::kNextPageOffset, page.next);
    PutLe32(b, format::kChildTailOffset, page.leaf ? 0 : page.tail);
    b[format::kLevelOffset] = page.leaf ? 0 : page.level;
    // Must stay the same choice as in EncodedEntrySize, or FitsOnePage would approve a size other
    // than the one written.
    const size_t prefix = page.leaf ? BestPrefix(page.entries) : 0;
    PutLe16(b, format::kPrefixLengthOffset, static_cast<uint16_t>(prefix));
    size_t pos = 0;
    for (size_t i = 0; i < page.entries.size(); ++i) {
        EntryBytes e = page.entries[i];
        size_t skip = i == 0 ? 0 : prefix;
        std::copy(e.begin() + static_cast<std::ptrdiff_t>(skip), e.end(),
                  b.begin() + static_cast<std::ptrdiff_t>(format::kEntriesOffset + pos));
        pos += e.size() - skip;
        // `pos` is now the end of this entry. Two 10-byte entries sharing 6 bytes end at 10 and
        // 14, which sets bits 2 and 6 of bitmap byte 1.
        b[format::kEntryMaskOffset + pos / 8] |= static_cast<uint8_t>(1u << (pos % 8));
    }
    PutLe16(b, format::kFreeSpaceOffset, static_cast<uint16_t>(format::kMaxEntryBytes - pos));
    return b;
}

uint32_t NodeEntryChild(EntryBytes entry) {
    size_t n = entry.size();
    return (uint32_t{entry[n - 4]} << 24) | (uint32_t{entry[n - 3]} << 16) | (uint32_t{entry[n - 2]} << 8) |
           uint32_t{entry[n - 1]};
}

schema::RowPointer EntryRowPointer(EntryBytes entry, size_t tail_bytes) {
    // In a 12-byte node entry with 4 tail bytes this is 4: bytes 4 to 6 hold the page and byte 7
    // the row.
    size_t at = entry.size() - tail_bytes - format::kRowPointerSize;
    schema::RowPointer row;
    row.page = (uint32_t{entry[at]} << 16) | (uint32_t{entry[at + 1]} << 8) | uint32_t{entry[at + 2]};
    row.row = entry[at + 3];
    return row;
}

void LeafEntryBytesInto(const std::vector<uint8_t>& key, schema::RowPointer row, std::vector<uint8_t>* out) {
    // `key` must not be the vector `out` points to, as assign may not read from the vector it
    // replaces.
    out->assign(key.begin(), key.end());
    // High byte first, so that byte order is also row order: page 0x123, row 5 becomes 00 01 23
    // 05.
    const uint8_t pointer[format::kRowPointerSize] = {static_cast<uint8_t>(row.page >> 16),
                                                      static_cast<uint8_t>(row.page >> 8),
                                                      static_cast<uint8_t>(row.page), row.row};
    out->insert(out->end(), pointer, pointer + format::kRowPointerSize);
}

std::vector<uint8_t> LeafEntryBytes(const std::vector<uint8_t>& key, schema::RowPointer row) {
    std::vector<uint8_t> e;
    LeafEntryBytesInto(key, row, &e);
    return e;
}

}  // namespace jet::index
