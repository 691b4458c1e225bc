/*
 * Walks a table's data pages and hands out its rows. The walk takes its page list from the usage
 * map and passes each live slot to a callback; a separate helper turns a slot into row bytes by
 * following relocation pointers. Scanning uses both, counting uses only the walk, and fetching by
 * id checks its one slot itself before resolving it. Nothing is kept between calls, and the first
 * page or slot error ends the call.
 */
#include "jet/rows/table_scan.h"

#include <string>

#include "jet/rows/row_format.h"
#include "jet/schema/tdef_reader.h"
#include "jet/storage/byte_order.h"
#include "jet/storage/data_page.h"
#include "jet/storage/usage_map.h"

namespace jet::rows {
namespace {

// Access moves a row at most once (a second move rewrites the first pointer); a few hops allow for
// other writers and still end a cycle.
constexpr int kMaxRelocationHops = 4;

// The page type alone is not enough: another table's data page has slots too, so the owner must be
// this table's definition page.
bool IsTablePage(const storage::Page& page, const schema::TableDefinition& table) {
    return page.type() == storage::kPageTypeData && storage::DataPageOwner(page) == table.tdef_page;
}

// Resolves slot `row` of `page` (live, maybe relocated) into `out`.
Status Resolve(const storage::PageFile& file, const schema::TableDefinition& table, storage::PageRef page,
               uint16_t row, const storage::SlotView& slot, RawRow* out) {
    // The id is taken before the loop, because each hop overwrites both `page` and `row`.
    out->id = schema::RowPointer{page->number, static_cast<uint8_t>(row)};
    storage::SlotView current = slot;
    for (int hop = 0; current.relocated(); ++hop) {
        // Tested only while the slot still points onward: four pointers may be followed (hop 0 to
        // 3) and a row reached by the fourth is accepted, while a fifth pointer is the error.
        if (hop == kMaxRelocationHops) return Status::Corrupt(page->number, "relocated row pointers loop");
        if (current.bytes.size() < row::kRelocationPointerSize) {
            return Status::Corrupt(page->number, "relocated row " + std::to_string(row) + " has no pointer");
        }
        schema::RowPointer target = storage::UnpackRowPointer(storage::LoadU32(current.bytes.data()));
        JET_ASSIGN_OR_RETURN(page, file.ReadPage(target.page));
        if (!IsTablePage(*page, table)) {
            return Status::Corrupt(target.page, "relocated row points to a page the table does not own");
        }
        JET_ASSIGN_OR_RETURN(current, storage::ReadSlot(*page, target.row));
        row = target.row;
        // The target slot is flagged deleted so that scans do not see the row twice.
        if (current.bytes.empty()) return Status::Corrupt(target.page, "relocated row target is empty");
    }
    out->stored_page = page->number;
    out->stored_row = static_cast<uint8_t>(row);
    out->bytes = current.bytes;
    // Moved last, because `stored_page` is read through it above; `bytes` points into this page,
    // so the reference must travel with it.
    out->page = std::move(page);
    return Status::OK();
}

// Calls `visit(page, row, slot)` for every live slot of the table's pages, in page and slot order;
// `visit` returns false to stop, or an error that ends the walk.
template <typename Visit>
Status ForEachLiveSlot(const storage::PageFile& file, const schema::TableDefinition& table, Visit&& visit) {
    JET_ASSIGN_OR_RETURN(storage::UsageMap map,
                         storage::ReadUsageMap(file, table.owned_pages_map.page, table.owned_pages_map.row));
    for (uint32_t page_number : map.pages) {
        JET_ASSIGN_OR_RETURN(storage::PageRef page, file.ReadPage(page_number));
        if (!IsTablePage(*page, table)) continue;
        JET_ASSIGN_OR_RETURN(uint16_t count, storage::SlotCount(*page));
        // Row ids are built with the slot cast to one byte, so slot 256 would come out as 0; the
        // walk ends at 255.
        for (uint16_t row = 0; row < count && row < 256; ++row) {
            JET_ASSIGN_OR_RETURN(storage::SlotView slot, storage::ReadSlot(*page, row));
            if (slot.deleted()) continue;
            JET_ASSIGN_OR_RETURN(bool go_on, visit(page, row, slot));
            if (!go_on) return Status::OK();
        }
    }
    return Status::OK();
}

}  // namespace

Status ScanTableRows(const storage::PageFile& file, const schema::TableDefinition& table,
                     const std::function<bool(const RawRow&)>& visit) {
    // One RawRow serves the whole scan and is overwritten for the next row, so a visitor must copy
    // what it wants to keep.
    RawRow raw;
    return ForEachLiveSlot(
        file, table,
        [&](const storage::PageRef& page, uint16_t row, const storage::SlotView& slot) -> Result<bool> {
            JET_RETURN_IF_ERROR(Resolve(file, table, page, row, slot, &raw));
            return visit(raw);
        });
}

Result<size_t> CountTableRows(const storage::PageFile& file, const schema::TableDefinition& table) {
    size_t live = 0;
    JET_RETURN_IF_ERROR(ForEachLiveSlot(
        file, table, [&live](const storage::PageRef&, uint16_t, const storage::SlotView&) -> Result<bool> {
            ++live;
            return true;
        }));
    return live;
}

Result<RawRow> FetchRow(const storage::PageFile& file, const schema::TableDefinition& table,
                        schema::RowPointer id) {
    // Shared answer for an id that leads to no live row; the detail reads page:row, such as 12:3.
    auto none = [&id] {
        return Status::Error(ErrorNumber::kNoCurrentRecord,
                             "row " + std::to_string(id.page) + ":" + std::to_string(id.row));
    };
    if (id.page >= file.page_count()) return none();
    JET_ASSIGN_OR_RETURN(storage::PageRef page, file.ReadPage(id.page));
    if (!IsTablePage(*page, table)) return none();
    JET_ASSIGN_OR_RETURN(uint16_t count, storage::SlotCount(*page));
    if (id.row >= count) return none();
    JET_ASSIGN_OR_RETURN(storage::SlotView slot, storage::ReadSlot(*page, id.row));
    if (slot.deleted()) return none();
    RawRow raw;
    JET_RETURN_IF_ERROR(Resolve(file, table, page, id.row, slot, &raw));
    return raw;
}

}  // namespace jet::rows
