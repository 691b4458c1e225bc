// The index part of DatabaseFile::Check. jet/index owns the checks themselves (index_check.h); this
// file hands them the table's rows and the page file, read-only.
#include <set>

#include "jet/engine/database_file_impl.h"
#include "jet/index/index_check.h"
#include "jet/index/page_file_store.h"
#include "jet/storage/usage_map.h"

namespace jet {

std::vector<std::string> CheckIndexes(DatabaseFile::Impl& impl, const schema::TableDefinition& table,
                                      const std::vector<std::pair<RowId, Row>>& rows) {
    if (table.real_indexes.empty()) return {};
    index::PageFileIndexStore store(*impl.file);  // no allocator: the check never writes
    auto owned = [&](const schema::RealIndexDef& index) -> Result<std::set<uint32_t>> {
        JET_ASSIGN_OR_RETURN(storage::UsageMap map,
                             storage::ReadUsageMap(*impl.file, index.usage_map.page, index.usage_map.row));
        return std::set<uint32_t>(map.pages.begin(), map.pages.end());
    };
    return index::CheckTableIndexes(store, table, rows, owned);
}

}  // namespace jet
