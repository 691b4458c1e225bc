#include "jet/index/index_page.h"

#include <algorithm>

namespace jet::index {
namespace {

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

size_t CommonPrefix(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    size_t n = std::min(a.size(), b.size());
    size_t i = 0;
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

// The shared prefix of sorted entries is the one of the first and the last. It must leave every
// entry at least one byte of its own, or its end could not be marked.
size_t BestPrefix(const std::vector<std::vector<uint8_t>>& entries) {
    if (entries.size() < 2) return 0;
    size_t prefix = CommonPrefix(entries.front(), entries.back());
    for (const auto& e : entries) prefix = std::min(prefix, e.size() - 1);
    return prefix;
}

}  // namespace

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
    const size_t min_entry = format::kRowPointerSize + (page.leaf ? 0 : format::kChildPointerSize);

    size_t start = 0;
    std::vector<uint8_t> first;
    for (size_t p = 0; p < format::kEntryMaskSize * 8; ++p) {
        const uint8_t mask = bytes[format::kEntryMaskOffset + p / 8];
        if (mask == 0) {
            p += 7 - p % 8;  // no entry ends in this byte
            continue;
        }
        if ((mask & (1u << (p % 8))) == 0) continue;
        if (p > format::kMaxEntryBytes) return Status::Corrupt(number, "index entry ends past the page");
        if (p <= start) return Status::Corrupt(number, "empty index entry");
        const uint8_t* raw = bytes.data() + format::kEntriesOffset + start;
        std::vector<uint8_t> entry;
        if (page.entries.empty()) {
            entry.assign(raw, raw + (p - start));
            if (entry.size() < prefix) return Status::Corrupt(number, "index prefix longer than the first entry");
            first = entry;
        } else {
            entry.assign(first.begin(), first.begin() + static_cast<std::ptrdiff_t>(prefix));
            entry.insert(entry.end(), raw, raw + (p - start));
        }
        if (entry.size() < min_entry) return Status::Corrupt(number, "index entry too short");
        page.entries.push_back(std::move(entry));
        start = p;
    }
    if (page.entries.empty() && prefix != 0) return Status::Corrupt(number, "index prefix on an empty page");
    return page;
}

size_t EncodedEntrySize(const std::vector<std::vector<uint8_t>>& entries, bool leaf) {
    size_t prefix = leaf ? BestPrefix(entries) : 0;
    size_t total = 0;
    for (const auto& e : entries) total += e.size() - prefix;
    return total + (entries.empty() ? 0 : prefix);
}

PageBytes EncodeIndexPage(const IndexPage& page) {
    PageBytes b{};
    b[0] = page.leaf ? format::kLeafPage : format::kNodePage;
    b[1] = 0x01;
    PutLe32(b, format::kOwnerOffset, page.owner);
    PutLe32(b, format::kPrevPageOffset, page.prev);
    PutLe32(b, format::kNextPageOffset, page.next);
    PutLe32(b, format::kChildTailOffset, page.leaf ? 0 : page.tail);
    b[format::kLevelOffset] = page.leaf ? 0 : page.level;
    const size_t prefix = page.leaf ? BestPrefix(page.entries) : 0;
    PutLe16(b, format::kPrefixLengthOffset, static_cast<uint16_t>(prefix));
    size_t pos = 0;
    for (size_t i = 0; i < page.entries.size(); ++i) {
        const auto& e = page.entries[i];
        size_t skip = i == 0 ? 0 : prefix;
        std::copy(e.begin() + static_cast<std::ptrdiff_t>(skip), e.end(),
                  b.begin() + static_cast<std::ptrdiff_t>(format::kEntriesOffset + pos));
        pos += e.size() - skip;
        b[format::kEntryMaskOffset + pos / 8] |= static_cast<uint8_t>(1u << (pos % 8));
    }
    PutLe16(b, format::kFreeSpaceOffset, static_cast<uint16_t>(format::kMaxEntryBytes - pos));
    return b;
}

uint32_t NodeEntryChild(const std::vector<uint8_t>& entry) {
    size_t n = entry.size();
    return (uint32_t{entry[n - 4]} << 24) | (uint32_t{entry[n - 3]} << 16) | (uint32_t{entry[n - 2]} << 8) |
           uint32_t{entry[n - 1]};
}

schema::RowPointer EntryRowPointer(const std::vector<uint8_t>& entry, size_t tail_bytes) {
    size_t at = entry.size() - tail_bytes - format::kRowPointerSize;
    schema::RowPointer row;
    row.page = (uint32_t{entry[at]} << 16) | (uint32_t{entry[at + 1]} << 8) | uint32_t{entry[at + 2]};
    row.row = entry[at + 3];
    return row;
}

std::vector<uint8_t> LeafEntryBytes(const std::vector<uint8_t>& key, schema::RowPointer row) {
    std::vector<uint8_t> e(key);
    e.push_back(static_cast<uint8_t>(row.page >> 16));
    e.push_back(static_cast<uint8_t>(row.page >> 8));
    e.push_back(static_cast<uint8_t>(row.page));
    e.push_back(row.row);
    return e;
}

}  // namespace jet::index
