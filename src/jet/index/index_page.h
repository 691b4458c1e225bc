// jet/index/index_page.h
// One index page decoded: header fields and whole entries (the shared prefix put back), and the
// reverse. Decoding distrusts the bytes: page type, prefix length, bitmap ends and entry sizes are
// checked and a bad page is kUnrecognizedFormat naming the page. Encoding always writes the
// longest prefix the entries of a leaf share, as Jet does.
#pragma once

#include <cstdint>
#include <vector>

#include "jet/index/entry_list.h"
#include "jet/index/index_page_store.h"
#include "jet/result.h"

namespace jet::index {

struct IndexPage {
    uint32_t number = 0;
    bool leaf = true;
    uint32_t owner = 0;  // TDEF page of the table
    uint32_t prev = 0, next = 0, tail = 0;
    uint8_t level = 0;  // 0 on leaves
    // Whole entries in page order: leaf = key + row pointer, node = key + row pointer + child.
    EntryList entries;
};

// Decodes `bytes` as index page `number`.
Result<IndexPage> DecodeIndexPage(uint32_t number, const PageBytes& bytes);
// The number of entries a page's end bitmap marks, without decoding them. An end marked at the
// very start of the entry area or past it is kUnrecognizedFormat naming the page, as for decoding.
Result<size_t> CountEntryEnds(uint32_t number, const PageBytes& bytes);
// The next page on the same level (the header field), 0 for none.
uint32_t LeafNextPage(const PageBytes& bytes);
// Bytes the entries take on a page: leaves with the best shared prefix, nodes without one (as
// Jet writes its node pages).
size_t EncodedEntrySize(const EntryList& entries, bool leaf);
// Whether the page's entries fit it.
inline bool FitsOnePage(const IndexPage& page) {
    return EncodedEntrySize(page.entries, page.leaf) <= format::kMaxEntryBytes;
}
// The full page. REQUIRES: FitsOnePage(page).
PageBytes EncodeIndexPage(const IndexPage& page);

// Child page of a node entry (its last four bytes).
uint32_t NodeEntryChild(EntryBytes entry);
// Row pointer of an entry's last four bytes before `tail_bytes` (0 for leaves, 4 for nodes).
schema::RowPointer EntryRowPointer(EntryBytes entry, size_t tail_bytes);
// key + row pointer bytes, as stored.
std::vector<uint8_t> LeafEntryBytes(const std::vector<uint8_t>& key, schema::RowPointer row);
// The same into `out` (its old contents replaced, its capacity reused).
void LeafEntryBytesInto(const std::vector<uint8_t>& key, schema::RowPointer row, std::vector<uint8_t>* out);

}  // namespace jet::index
