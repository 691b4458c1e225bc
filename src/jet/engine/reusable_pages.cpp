// The pages inside a file that a write may use again before the file grows. The global free map is
// what Jet engines allocate from, but a page is reused only when nothing in the file names it as
// well: a free bit on a page some map still lists would otherwise let a new row overwrite an old one.
#include <set>

#include "jet/engine/database_file_impl.h"
#include "jet/engine/writer_state.h"
#include "jet/schema/catalog_format.h"
#include "jet/storage/data_page.h"
#include "jet/storage/page_allocator.h"
#include "jet/storage/page_format.h"
#include "jet/storage/usage_map.h"
#include "jet/storage/write_batch.h"

namespace jet {

Result<std::set<uint32_t>> FindReusablePages(DatabaseFile::Impl& impl) {
    const storage::PageFile& file = *impl.file;
    JET_ASSIGN_OR_RETURN(storage::UsageMap global,
                         storage::ReadUsageMap(file, storage::kGlobalMapPage, storage::kGlobalFreeMapRow));
    std::set<uint32_t> free(global.pages.begin(), global.pages.end());
    if (free.empty()) return free;

    std::set<uint32_t> named = {0, storage::kGlobalMapPage};
    std::set<uint32_t> tables;
    auto map = [&](schema::RowPointer where) -> Status {
        named.insert(where.page);  // the holder page
        JET_ASSIGN_OR_RETURN(storage::UsageMap m, storage::ReadUsageMap(file, where.page, where.row));
        named.insert(m.pages.begin(), m.pages.end());
        return Status::OK();
    };
    for (const CatalogEntry& entry : impl.catalog) {
        if (entry.type != schema::catalog::kTypeTable) continue;
        JET_ASSIGN_OR_RETURN(schema::TableDefinition * t, impl.LoadTable(entry));
        tables.insert(t->tdef_page);
        named.insert(t->tdef_pages.begin(), t->tdef_pages.end());
        named.insert(t->tdef_page);
        JET_RETURN_IF_ERROR(map(t->owned_pages_map));
        JET_RETURN_IF_ERROR(map(t->free_space_map));
        for (const schema::RealIndexDef& r : t->real_indexes) {
            named.insert(r.root_page);
            JET_RETURN_IF_ERROR(map(r.usage_map));
        }
        for (const schema::ColumnDef& c : t->columns) {
            if (!c.is_long_value()) continue;
            JET_RETURN_IF_ERROR(map(c.lval_owned_map));
            JET_RETURN_IF_ERROR(map(c.lval_free_map));
        }
    }

    std::set<uint32_t> reusable;
    for (uint32_t p : free) {
        if (named.count(p) != 0 || p >= file.page_count()) continue;
        JET_ASSIGN_OR_RETURN(storage::PageRef page, file.ReadPage(p));
        // A bitmap page of a reference map is named by no map; a data page of a table with live rows
        // that no map lists is kept for the check to report.
        if (page->type() == storage::kPageTypeUsageBitmap) continue;
        if (page->type() == storage::kPageTypeData && tables.count(storage::DataPageOwner(*page)) != 0) {
            auto count = storage::SlotCount(*page);
            bool live = !count.ok();
            for (uint16_t slot = 0; count.ok() && slot < *count && !live; ++slot) {
                auto view = storage::ReadSlot(*page, slot);
                live = !view.ok() || !view->deleted();
            }
            if (live) continue;
        }
        reusable.insert(p);
    }
    return reusable;
}

Status MarkGivenBackFree(DatabaseFile::Impl& impl) {
    if (!impl.writer) return Status::OK();
    const std::vector<uint32_t> pages = impl.writer->free_pages.Committed();
    if (pages.empty()) return Status::OK();
    storage::WriteBatch batch(*impl.file);
    storage::PageAllocator allocator(batch);
    for (uint32_t p : pages) JET_RETURN_IF_ERROR(allocator.MarkFree(p));
    return batch.Commit();
}

}  // namespace jet
